#include "exchange/ui/PackageDatabasesOf.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/data/MainDataModule.h"

namespace qel {

PackageDatabases PackageDatabasesOf(AppContext& context)
{
    PackageDatabases databases;
    databases.main = &context.mainDatabase();
    if (TDM* dm = context.dataModule(); dm && dm->ODB().isConnected())
        databases.objects = &dm->ODB();
    databases.bookkeeping = [&context]() -> db::Database* {
        if (!context.connectBookkeeping() || !context.bookkeeping())
            return nullptr;
        return &context.bookkeeping()->FB();
    };
    databases.bookkeepingClient = [&context] { return context.bookkeeping() ? context.bookkeeping()->aMandant.ID : -1; };
    return databases;
}

} // namespace qel
