#include "bookkeeping/ui/BookkeepingUiSupport.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"

#include <QSpinBox>

namespace qel {

TDMBu& ConnectedBooks(AppContext& context)
{
    TDMBu* module = context.bookkeeping();
    if (!module || !module->FB().isConnected())
        throw Error(QStringLiteral("Keine Verbindung zur Buchhaltung."));
    return *module;
}

QSpinBox* NewYearBox(int year)
{
    auto* box = new QSpinBox;
    box->setObjectName(QStringLiteral("EGJahr"));
    box->setRange(1990, 2200);
    box->setValue(year);
    return box;
}

} // namespace qel
