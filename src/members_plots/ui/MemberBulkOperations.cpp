/*
 * Bundles the member grid's bulk commands into a QObject that addTo hangs on a menu. Each command
 * reads or marks rows of the grid's RecordSet. Marking commands build a set of member keys, mostly
 * from the database after pending grid edits are applied, and mark the matching ID_MG rows.
 * Writing commands first need marked rows, then confirm, apply pending edits and write inside
 * UnitOfWork::runReported. Where the write reports changed values, these are copied back into the
 * grid rows. The chooser and clipboard functors are members set in the constructor, so they can be
 * replaced to drive the commands without dialogs.
 */
#include "members_plots/ui/MemberBulkOperations.h"

#include "members_plots/MemberBulk.h"
#include "members_plots/MemberDetails.h"
#include "members_plots/MemberMessages.h"
#include "members_plots/ui/TfBereichDlg.h"
#include "members_plots/ui/TfUGruppeDlg.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/pickers/TDM_QEL_SEL.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace qel {

namespace {

// "bei 1 Mitglied", "bei 3 Mitgliedern": every message names the members after "bei".
QString membersText(int count)
{
    // A count of 1 gives "1 Mitglied" and a count of 3 gives "3 Mitgliedern", to follow "bei" in
    // each closing message.
    return count == 1 ? QStringLiteral("1 Mitglied") : QStringLiteral("%1 Mitgliedern").arg(count);
}

} // namespace

MemberBulkOperations::MemberBulkOperations(AppContext& context, TfrTabG& grid, std::function<int()> clubKey,
                                           QObject* parent)
    : QObject(parent), m_context(context), m_grid(grid), m_clubKey(std::move(clubKey))
{
    // Each default chooser returns an empty string when its dialog is cancelled, and callers treat
    // empty as nothing chosen.
    chooseGroup = [this]() -> QString {
        TfUGruppeDlg dialog(m_context.mainDatabase(), m_context.dialogParent());
        // Group names are upper-cased here, so comparisons and writes use the upper-case form.
        return dialog.exec() == QDialog::Accepted ? dialog.UGRUPPE().toUpper() : QString();
    };
    chooseArea = [this]() -> QString {
        TfBereichDlg dialog(m_context.mainDatabase(), m_context.state().pID_VE, m_context.dialogParent());
        return dialog.exec() == QDialog::Accepted ? dialog.BEREICH() : QString();
    };
    chooseFunction = [this]() -> QString {
        QString function;
        // Without a picker module the function stays empty.
        if (TDM_QEL_SEL* pickers = m_context.pickers())
            pickers->GET_FUNKTION(function);
        return function;
    };
    toClipboard = [](const QString& text) { QApplication::clipboard()->setText(text); };
}

void MemberBulkOperations::addTo(QMenu& menu)
{
    QMenu* papers = menu.addMenu(QStringLiteral("Anzahl Zeitungen ..."));
    connect(papers->addAction(QStringLiteral("bei markierten Mitgliedern setzen")), &QAction::triggered, this,
            &MemberBulkOperations::SetZeitungMarkierte);
    connect(papers->addAction(QStringLiteral("bei markierten Mitgliedern löschen")), &QAction::triggered, this,
            &MemberBulkOperations::ResetZeitungMarkierte);
    connect(menu.addAction(QStringLiteral("MNR als Mandatsreferenz setzen")), &QAction::triggered, this,
            &MemberBulkOperations::SetMandatsRefAusMNR);
    QMenu* groups = menu.addMenu(QStringLiteral("Mitgliedergruppe bei ..."));
    connect(groups->addAction(QStringLiteral("allen markierten Mitgliedern setzen")), &QAction::triggered, this,
            &MemberBulkOperations::AddUGruppeMarkierte);
    connect(groups->addAction(QStringLiteral("allen markierten Mitgliedern löschen")), &QAction::triggered, this,
            &MemberBulkOperations::DelUGruppeMarkierte);
    QMenu* mark = menu.addMenu(QStringLiteral("Mitglieder markieren ..."));
    connect(mark->addAction(QStringLiteral("mit &offener Rechnung")), &QAction::triggered, this,
            &MemberBulkOperations::MarkOffeneRechnung);
    connect(mark->addAction(QStringLiteral("mit Mitgliedergruppe")), &QAction::triggered, this,
            &MemberBulkOperations::MarkUGruppe);
    connect(mark->addAction(QStringLiteral("mit Garten in einem Bereich")), &QAction::triggered, this,
            &MemberBulkOperations::MarkBereich);
    connect(mark->addAction(QStringLiteral("mit Zeitungsbezug im akt. Geschäftsjahr")), &QAction::triggered, this,
            &MemberBulkOperations::MarkZeitungsbezug);
    connect(mark->addAction(QStringLiteral("mit Wahl-/Sonderfunktion")), &QAction::triggered, this,
            &MemberBulkOperations::MarkFunktion);
    connect(mark->addAction(QStringLiteral("mit Vorstandsfunktion")), &QAction::triggered, this,
            &MemberBulkOperations::MarkVorstandsmitglieder);
    connect(mark->addAction(QStringLiteral("mit Geburtstag im lfd. Monat")), &QAction::triggered, this,
            &MemberBulkOperations::MarkGeburtstagImMonat);
    connect(menu.addAction(QStringLiteral("EMail-Adressen von markierten Mitgliedern in Zwischenablage kopieren")),
            &QAction::triggered, this, &MemberBulkOperations::CopyEMailAdressen);
}

// Grid edits not yet written are saved first, so database queries and writes see them. False stops
// the command.
bool MemberBulkOperations::applyPending()
{
    return m_grid.ApplyPendingUpdates();
}

bool MemberBulkOperations::nothingMarked()
{
    // A closed grid counts as nothing marked. The warning is shown here, so callers only return.
    if (m_grid.CD().isOpen() && m_grid.CD().markCount() > 0)
        return false;
    m_context.prompter().warning(MemberMessages::NothingSelected);
    return true;
}

// --- Marking ---------------------------------------------------------------------------------------

namespace {

// Marks the rows whose member is in the set; -1 when the criterion could not be read.
int markMembers(AppContext& context, TfrTabG& grid, const std::function<QSet<qint64>()>& members)
{
    RecordSet& rows = grid.CD();
    if (!rows.isOpen())
        return 0;
    // The result stays -1 when the criterion or the marking throws, because runGuarded reports the
    // error and marked is never assigned.
    int marked = -1;
    runGuarded(
        [&] {
            WaitCursor wait;
            // The member set is fetched once, and each row is then checked against it by its ID_MG
            // value.
            const QSet<qint64> keys = members();
            const int key = rows.fieldIndex(QStringLiteral("ID_MG"));
            marked = MarkRows(rows, [&](RecordSet::RowId id) { return keys.contains(rows.valueOf(id, key).toInt64()); });
        },
        context.prompter());
    return marked;
}

} // namespace

int MemberBulkOperations::MarkOffeneRechnung()
{
    return markMembers(m_context, m_grid, [&] { return MembersWithOpenInvoice(m_context.mainDatabase()); });
}

int MemberBulkOperations::MarkUGruppe()
{
    // The group is tested against each row's UGRUPPE value in the grid, so no pending edits are
    // applied and no database query runs.
    const QString group = chooseGroup ? chooseGroup() : QString();
    RecordSet& rows = m_grid.CD();
    if (!rows.isOpen())
        return 0;
    const int field = rows.fieldIndex(QStringLiteral("UGRUPPE"));
    return MarkRows(rows, [&](RecordSet::RowId id) { return HasGroup(rows.valueOf(id, field).toString(), group); });
}

int MemberBulkOperations::MarkBereich()
{
    const QString area = chooseArea ? chooseArea() : QString();
    // A blank area is not searched at all.
    if (area.trimmed().isEmpty() || !applyPending())
        return 0;
    return markMembers(m_context, m_grid, [&] { return MembersInArea(m_context.mainDatabase(), area); });
}

int MemberBulkOperations::MarkZeitungsbezug()
{
    if (!applyPending())
        return 0;
    return markMembers(m_context, m_grid,
                       [&] { return MembersWithNewspaper(m_context.mainDatabase(), m_context.businessYear()); });
}

int MemberBulkOperations::MarkFunktion()
{
    const QString function = chooseFunction ? chooseFunction() : QString();
    if (!applyPending())
        return 0;
    // Nothing chosen marks nobody.
    return markMembers(m_context, m_grid, [&] { return MembersWithFunction(m_context.mainDatabase(), function); });
}

int MemberBulkOperations::MarkVorstandsmitglieder()
{
    if (!applyPending())
        return 0;
    return markMembers(m_context, m_grid, [&] { return MembersOnBoard(m_context.mainDatabase()); });
}

int MemberBulkOperations::MarkGeburtstagImMonat()
{
    if (!applyPending())
        return 0;
    RecordSet& rows = m_grid.CD();
    if (!rows.isOpen())
        return 0;
    const int field = rows.fieldIndex(QStringLiteral("GEBDATUM"));
    // Only the current month counts, so a member born in this month of any year is marked.
    const int month = QDate::currentDate().month();
    return MarkRows(rows, [&](RecordSet::RowId id) { return BornInMonth(rows.valueOf(id, field), month); });
}

void MemberBulkOperations::CopyEMailAdressen()
{
    if (m_context.prompter().askYesNo(QStringLiteral("Für alle markierten Mitglieder werden die Emailadressen in die "
                                                     "Zwischenablage kopiert!\nWeiter?"))
        != Prompter::Answer::Yes)
        return;
    // Addresses come from the marked rows only. A closed grid copies an empty string.
    const QString addresses = m_grid.CD().isOpen() ? MarkedEmails(m_grid.CD()) : QString();
    if (toClipboard)
        toClipboard(addresses);
}

// --- Writes ----------------------------------------------------------------------------------------

void MemberBulkOperations::AddUGruppeMarkierte()
{
    groupsOfMarked(true);
}

void MemberBulkOperations::DelUGruppeMarkierte()
{
    groupsOfMarked(false);
}

void MemberBulkOperations::groupsOfMarked(bool add)
{
    // The check for marked rows comes before the group dialog, so nothing is asked when no row is
    // marked.
    if (nothingMarked())
        return;
    const QString group = chooseGroup ? chooseGroup() : QString();
    if (group.trimmed().isEmpty() || !applyPending())
        return;
    // The marked keys are taken before the transaction and are not read again inside it.
    const QList<qint64> members = MarkedMembers(m_grid.CD());
    QHash<qint64, QString> changed;
    int count = 0;
    // runReported shows its own error. On false the grid is not touched and no success message
    // appears.
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& t) {
                // The map is emptied at the start of the body, so it holds only what the last run
                // of the body reported.
                changed.clear();
                count = add ? AddGroupToMembers(t, members, group, &changed)
                            : RemoveGroupFromMembers(t, members, group, &changed);
            },
            m_context.prompter()))
        return;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        TakeWrittenValue(m_grid.CD(), it.key(), QStringLiteral("UGRUPPE"),
                         it.value().isEmpty() ? Value() : Value(it.value()));
    m_context.prompter().information(
        (add ? QStringLiteral("Die Mitgliedergruppe %1 wurde bei %2 gesetzt.")
             : QStringLiteral("Die Mitgliedergruppe %1 wurde bei %2 gelöscht."))
            .arg(group.trimmed(), membersText(count)));
}

void MemberBulkOperations::ResetZeitungMarkierte()
{
    // Newspaper counts belong to a club's business year, so a current club is needed as well as
    // marked rows.
    if (nothingMarked() || !m_context.checkClub())
        return;
    const int year = m_context.businessYear();
    if (m_context.prompter().askYesNo(QStringLiteral("Für %1 wird bei den markierten\nMitgliedern der Zeitungsbezug auf 0 "
                                                     "gesetzt\nWeiter?")
                                          .arg(year))
        != Prompter::Answer::Yes)
        return;
    const QList<qint64> members = MarkedMembers(m_grid.CD());
    int count = 0;
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& t) { count = SetNewspaperOfMembers(t, members, NewspaperInput{0, {}}, year); },
            m_context.prompter()))
        return;
    m_context.prompter().information(
        QStringLiteral("Der Zeitungsbezug %1 wurde bei %2 auf 0 gesetzt.").arg(year).arg(membersText(count)));
}

void MemberBulkOperations::SetZeitungMarkierte()
{
    if (nothingMarked() || !m_context.checkClub())
        return;
    const int year = m_context.businessYear();
    if (m_context.prompter().askYesNo(
            QStringLiteral("Es werden eine einzugebende Anzahl von Zeitungen\nbei den markierten Mitgliedern für %1 gesetzt.\n"
                           "Weniger als 12 Zeitungen werden auf die Monate verteilt, beginnend ab Jahresanfang.\n"
                           "Sie können auch eine Monatsaufzählung f. 12 Monate eingeben, \n"
                           "z.B. 001001001001 wenn im März,Juni,Sept. und Dez. eine Zeitung gesetzt wird\n"
                           "Beachten Sie bitte, dass eine Übernahme ins Folgejahr nur erfolgt, wenn Dez=1 ist.\nWeiter?")
                .arg(year))
        != Prompter::Answer::Yes)
        return;
    const std::optional<QString> text = m_context.prompter().askText(
        QStringLiteral("Anzahl Zeitungen oder Monatsaufzählung (z.B. 0010..)"), QStringLiteral("0"),
        QStringLiteral("Anzahl oder Muster"));
    // A cancelled text prompt ends the command without a message.
    if (!text)
        return;
    QString error;
    // The text may be a count or a twelve-digit month pattern. A parse failure shows the parser's
    // error and nothing is written.
    const std::optional<NewspaperInput> input = ParseNewspaperInput(*text, &error);
    if (!input) {
        m_context.prompter().error(error);
        return;
    }
    const QList<qint64> members = MarkedMembers(m_grid.CD());
    int count = 0;
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& t) { count = SetNewspaperOfMembers(t, members, *input, year); },
            m_context.prompter()))
        return;
    m_context.prompter().information(
        QStringLiteral("Der Zeitungsbezug %1 wurde bei %2 gesetzt.").arg(year).arg(membersText(count)));
}

void MemberBulkOperations::SetMandatsRefAusMNR()
{
    // The club comes from the page's key function, not from the application state. Without a
    // positive club, checkClub is called only for its effect, its result is ignored and nothing is
    // written.
    const int club = m_clubKey ? m_clubKey() : 0;
    if (club <= 0) {
        m_context.checkClub();
        return;
    }
    // This acts on every member of the club, not only the marked ones, so no check for marked rows
    // is made.
    if (m_context.prompter().askYesNo(QStringLiteral("Bei allen Mitgliedern wird die Mandatsreferenznr mit der MNR "
                                                     "überschreiben.\nWeiter?"))
        != Prompter::Answer::Yes)
        return;
    if (!applyPending())
        return;
    QHash<qint64, QString> changed;
    int count = 0;
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& t) { count = SetMandateReferencesFromNumbers(t, club, &changed); },
            m_context.prompter()))
        return;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        TakeWrittenValue(m_grid.CD(), it.key(), QStringLiteral("MANDATS_REF"), it.value());
    m_context.prompter().information(
        QStringLiteral("Die Mandatsreferenz wurde bei %1 auf die Mitgliedsnummer gesetzt "
                       "(archivierte Mitglieder und Mitglieder ohne Nummer bleiben unverändert).")
            .arg(membersText(count)));
}

} // namespace qel
