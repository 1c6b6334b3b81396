#include "foundation/app/AppContext.h"

#include "foundation/config/AppState.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

int AppContext::businessYear()
{
    return state().gjahr;
}

// The defaults below serve contexts without a main window; the program's context and the
// test context implement them all.

void AppContext::closeWindow(const QString&) {}

void AppContext::closeClientDatasets(QObject*) {}

std::optional<QString> AppContext::askPassword()
{
    return prompter().askText(QStringLiteral("Paßwort eingeben:"), {}, QStringLiteral("Paßwort-Dialog"), true);
}

void AppContext::endProgram() {}

void AppContext::showTempTableWithPrints(const QString& table, const QList<TablePrint>&, const QString& title)
{
    showTempTable(table, title);
}

void AppContext::showBackup() {}

bool AppContext::printRows(RecordSet&, const QString&)
{
    return false;
}

QString AppContext::checkStructure(const QString&, const QString&, const QString&)
{
    return {};
}

} // namespace qel
