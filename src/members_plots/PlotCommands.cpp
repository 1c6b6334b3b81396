/*
 * Carries out the bulk commands of the plot list. Each asks its question through the prompter and
 * refuses or stops early on a missing club or a "no". Its work then runs in one transaction of the
 * main database via UnitOfWork::runReported, and it reports the result in a message. scope
 * supplies the wording of which plots a question covers. The meter sheet export goes the other
 * way: it reads the sheet into the temporary table TEMP, then writes it to a file or leaves it to
 * the table window.
 */
#include "members_plots/PlotCommands.h"

#include "members_plots/ChangeJournal.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotRules.h"
#include "members_plots/PlotTenancy.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/GridLayout.h"
#include "foundation/grid/TableExport.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QDir>

namespace qel {

// m_today defaults to the current date; setToday replaces it, and freeAll passes its value to
// FreeAllPlots.
PlotCommands::PlotCommands(AppContext& context) : m_context(context), m_today([] { return QDate::currentDate(); }) {}

QString PlotCommands::scope(int idVe)
{
    // A key of 0 or below stands for every club, matching what the list shows.
    if (idVe <= 0)
        return PlotMessages::ScopeAllClubs;
    QString name;
    // An empty name, whether none was found or the lookup failed under runGuarded, falls back to
    // the key as text, so club 17 reads as "17".
    runGuarded([&] { name = ClubName(m_context.mainDatabase(), idVe); }, m_context.prompter());
    return PlotMessages::ScopeOfClub(name.isEmpty() ? QString::number(idVe) : name);
}

QList<qint64> PlotCommands::createMany(const NewPlotDefaults& defaults, bool journal)
{
    Prompter& prompter = m_context.prompter();
    if (defaults.idVe <= 0) {
        prompter.error(PlotMessages::NeedsClub);
        return {};
    }
    // The yes/no question comes first; only then is the count asked, proposed as "0".
    if (prompter.askYesNo(PlotMessages::CreateManyQuestion) != Prompter::Answer::Yes)
        return {};
    const std::optional<QString> text =
        prompter.askText(PlotMessages::CreateManyPrompt, QStringLiteral("0"), PlotMessages::CreateManyTitle);
    if (!text)
        return {};
    // Text that is no whole number gets a message. A count of zero or below, such as the proposed
    // "0", ends silently with no keys.
    const std::optional<int> count = ParseWholeNumber(*text);
    if (!count) {
        prompter.error(PlotMessages::NotAWholeNumber(*text));
        return {};
    }
    if (*count <= 0)
        return {};
    QList<qint64> keys;
    WaitCursor wait;
    // The plots and their journal lines ('I', empty G, A, B) are written in the same transaction,
    // so they are saved together or not at all.
    UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& transaction) {
            keys = CreatePlots(transaction, defaults, *count);
            if (journal)
                for (qint64 key : keys)
                    WriteJournalEntry(transaction, JournalKind::Plots, {key, u'I', QStringLiteral("G=, A=, B=")});
        },
        prompter);
    return keys;
}

bool PlotCommands::updateLastTenantChange(int idVe)
{
    Prompter& prompter = m_context.prompter();
    if (prompter.askYesNo(PlotMessages::LastChangeQuestion(scope(idVe))) != Prompter::Answer::Yes)
        return false;
    int count = 0;
    WaitCursor wait;
    // A failed transaction has already been reported by runReported, so no count message follows
    // and the command returns false.
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& transaction) { count = UpdateLastTenantChange(transaction, idVe); },
            prompter))
        return false;
    prompter.information(PlotMessages::LastChangeDone(count));
    return true;
}

bool PlotCommands::freeAll(int idVe)
{
    Prompter& prompter = m_context.prompter();
    if (prompter.askYesNo(PlotMessages::FreeAllQuestion(scope(idVe)), {}, true) != Prompter::Answer::Yes)
        return false;
    int count = 0;
    WaitCursor wait;
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& transaction) { count = FreeAllPlots(transaction, idVe, m_today()); }, prompter))
        return false;
    prompter.information(PlotMessages::FreeAllDone(count));
    return true;
}

bool PlotCommands::setReadingOrder(int idVe)
{
    Prompter& prompter = m_context.prompter();
    if (idVe <= 0) {
        prompter.error(PlotMessages::ReadingOrderNeedsClub);
        return false;
    }
    if (prompter.askYesNo(PlotMessages::ReadingOrderQuestion) != Prompter::Answer::Yes)
        return false;
    QStringList withoutDigits;
    WaitCursor wait;
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& transaction) { withoutDigits = SetReadingOrderFromGarden(transaction, idVe); }, prompter))
        return false;
    // Plots whose garden number gives no digits to order by are named afterwards; the others were
    // ordered all the same.
    if (!withoutDigits.isEmpty())
        prompter.information(PlotMessages::ReadingOrderWithoutDigits(withoutDigits));
    return true;
}

QString PlotCommands::exportNewMeterSheet(QChar kind, const QList<qint64>& plots)
{
    Prompter& prompter = m_context.prompter();
    if (plots.isEmpty()) {
        prompter.warning(PlotMessages::NothingSelected);
        return {};
    }
    // Any kind other than 'W' gets the electricity file name.
    const QString fileName = kind == u'W' ? QStringLiteral("WASSERZAEHLERDATEN_NEU.csv")
                                          : QStringLiteral("STROMZAEHLERDATEN_NEU.csv");
    RecordData sheet;
    TADBs& temp = m_context.tempTables();
    const QString table = QStringLiteral("TEMP");
    if (!runGuarded(
            [&] {
                WaitCursor wait;
                sheet = NewMeterSheet(m_context.mainDatabase(), kind, plots);
                // Delete_ATAB runs before the new sheet is stored; a sheet without fields creates
                // no table.
                temp.Delete_ATAB();
                if (!sheet.fields.empty()) {
                    temp.createTable(table, sheet.fields);
                    temp.insertRows(table, sheet.rows);
                }
            },
            prompter))
        return {};
    // An empty sheet leaves nothing to show or write, so Delete_ATAB runs again before returning.
    if (sheet.rows.empty()) {
        prompter.information(PlotMessages::NothingFound);
        temp.Delete_ATAB();
        return {};
    }
    prompter.information(PlotMessages::MeterSheetWarning(true));
    QString written;
    if (prompter.askYesNo(PlotMessages::MeterSheetToFileQuestion) == Prompter::Answer::Yes) {
        runGuarded(
            [&] {
                RecordSet set;
                set.open(sheet);
                const QString path = QDir(m_context.exportDir()).filePath(fileName);
                exportToFile(makeExportSource(set, defaultColumns(sheet.fields)), ExportFormat::TextSemicolon, path);
                written = path;
            },
            prompter);
        // `written` stays empty when the export threw, so no success message appears; TEMP is
        // dropped either way.
        if (!written.isEmpty())
            prompter.information(PlotMessages::MeterSheetWritten(written));
        temp.dropTable(table);
    } else {
        // The window shows the table and exports it; it goes with the next report or export.
        m_context.showTempTable(table, QStringLiteral("Neue Zähler: %1").arg(fileName));
    }
    // Empty when the user chose the table window or when writing failed.
    return written;
}

} // namespace qel
