#include "bookkeeping/NewYear.h"

#include "bookkeeping/Bookings.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

void CloneAnlagen_Jahr(db::Transaction& transaction, int oldYear, int newYear)
{
    db::Statement clone(transaction, QStringLiteral("execute procedure P_F_CLONE_ANLAGEN(?, ?)"));
    clone.execute({oldYear, newYear});
}

void CarryIntoNewYear(db::Transaction& t, int client, int oldYear, const NewYearCopy& copy,
                      const std::function<void(int)>& progress)
{
    const int newYear = oldYear + 1;
    RefuseLockedYear(t, client, newYear);
    const auto report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    report(0);
    if (copy.assets)
        CloneAnlagen_Jahr(t, oldYear, newYear);
    report(50);
    if (copy.chart)
        CloneKONTEN_Jahr(t, client, oldYear, newYear);
    report(70);
    report(100);
}

} // namespace qel
