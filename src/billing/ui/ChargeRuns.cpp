/*
 * Runs the billing batch jobs from the UI and reports their results: invoice runs for members and
 * clubs, recomputation of club and member charges, invoicing of chosen charges, and crosstabs of
 * open charges. Each job asks its confirmations before any work. The work runs inside runGuarded,
 * so an Error shows its message and leaves the optional result empty; messages about the result
 * come after the guarded block. Long runs report through a local Progress, which opens its window
 * on the first report and resets the context's percent when it is destroyed. Recomputations take
 * the currency from the settings and the seat of the current user.
 */
#include "billing/ui/ChargeRuns.h"

#include "billing/ClubCharges.h"
#include "billing/charges/ChargeEngine.h"
#include "billing/charges/MediaChargeAdapter.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/dialogs/RunProgress.h"
#include "reports/Crosstabs.h"

#include <QDate>

#include <memory>

namespace qel {

namespace {

// The currency setting (ACTCURR); none stored: "EUR".
QString storedCurrency(AppContext& context)
{
    // A failing read is swallowed like a missing one; a blank setting also falls back to "EUR".
    try {
        const QString currency = context.settings().ReadItem(Settings::ACTCURR).toString().trimmed();
        if (!currency.isEmpty())
            return currency;
    } catch (const Error&) {
        // no stored currency: the default holds
    }
    return QStringLiteral("EUR");
}

// The progress of a run: the window appears with the first report, which carries the total.
class Progress {
public:
    Progress(AppContext& context, QWidget* parent, QString title)
        : m_context(context), m_parent(parent), m_title(std::move(title))
    {
    }
    // Being a local of the guarded lambda, it also resets the percent when the run throws.
    ~Progress() { m_context.setPercent(0, 0); }

    bool operator()(int done, int total)
    {
        // The window is created lazily, because the total is known only with the first report;
        // without a parent it opens on the context's dialog parent.
        if (!m_window)
            m_window = std::make_unique<RunProgress>(m_parent ? m_parent : m_context.dialogParent(), m_title, total);
        m_context.setPercent(done, total);
        // The window's step result is passed on; false asks the run to stop.
        return m_window->step(done);
    }

private:
    AppContext& m_context;
    QWidget* m_parent;
    QString m_title;
    std::unique_ptr<RunProgress> m_window;
};

QString yearCondition(std::optional<int> year)
{
    // Adds one placeholder, so the caller pushes the year after the other parameters. For example,
    // the member crosstab passes {idVe, year}.
    return year ? QStringLiteral(" and S.JAHR = ?") : QString();
}

// Only these columns may lay out a crosstab.
QString crosstabColumn(const QString& column)
{
    // The column is spliced into the SQL text, so only ID_KA and KONTO pass; anything else throws,
    // and runGuarded shows the message.
    if (column != QLatin1String("ID_KA") && column != QLatin1String("KONTO"))
        throw Error(QStringLiteral("Unbekannte Spalte für die Kreuztabelle: %1").arg(column));
    return column;
}

void showChargeRunResult(AppContext& context, const ClubChargeRunResult& result)
{
    // Each note is shown as its own message before the summary.
    for (const QString& note : result.notes)
        context.prompter().information(note);
    // No errors with every amount zero gives a warning, no errors otherwise gives information, and
    // errors give one error message: the errors separated by blank lines, then the summary.
    if (result.errors.isEmpty() && result.allZero())
        context.prompter().warning(result.summary());
    else if (result.errors.isEmpty())
        context.prompter().information(result.summary());
    else
        context.prompter().error(result.errors.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + result.summary());
}

} // namespace

void ShowInvoiceRunResult(AppContext& context, const InvoiceRunResult& result)
{
    // A stopped run, or any failure, turns the summary into an error message.
    if (result.stopped || !result.failures().isEmpty())
        context.prompter().error(result.summary());
    else
        context.prompter().information(result.summary());
}

void TellCutOffChargeRuns(AppContext& context, std::optional<int> idVe)
{
    QStringList cutOff;
    // A failing query shows its message and leaves the list empty, so no warning follows.
    runGuarded([&] { cutOff = CutOffRunMessages(context.mainDatabase(), idVe); }, context.prompter());
    if (!cutOff.isEmpty())
        context.prompter().warning(cutOff.join(QLatin1Char('\n')));
}

std::optional<InvoiceRunResult> RunMemberInvoices(AppContext& context, int idVe, int year, ChargeScope scope,
                                                  QWidget* parent)
{
    Prompter& prompter = context.prompter();
    const QString which = scope == ChargeScope::Year
        ? QStringLiteral("und zwar für alle offenen Soll-Positionen des aktuellen Geschäftsjahres!")
        : QStringLiteral("und zwar für alle offenen Soll-Positionen , auch die der Vorjahre!");
    // The first question only offers a backup; answering no still leads to the second question,
    // which alone can end the run.
    if (prompter.confirm(QStringLiteral("Es werden für alle Mitglieder Rechnungen erstellt,\n") + which
                         + QStringLiteral("\n\nEs wird dringend empfohlen, vorher eine Datensicherung zu machen!\n\n"
                                          "Datensicherung ausführen?")))
        context.showBackup();
    prompter.information(QStringLiteral("Vor der Rechnungserzeugung sollten alle Flags für Druckanhänge korrekt gesetzt sein."));
    if (!prompter.confirm(QStringLiteral("Rechnungen werden jetzt erstellt!\nAusführen?")))
        return std::nullopt;

    std::optional<InvoiceRunResult> result;
    runGuarded(
        [&] {
            Progress progress(context, parent, QStringLiteral("Rechnungen für die Mitglieder werden erstellt ..."));
            InvoiceWriter writer(context.mainDatabase(), context.settings());
            // Invoices are dated today; the progress result goes straight to the writer, so
            // cancelling the window stops the run.
            result = writer.invoiceMembers(idVe, year, scope, QDate::currentDate(),
                                           [&](int done, int total) { return progress(done, total); });
        },
        prompter);
    // Shown only when the guarded block finished without an Error.
    if (result)
        ShowInvoiceRunResult(context, *result);
    return result;
}

std::optional<InvoiceRunResult> RunClubInvoices(AppContext& context, int year, ChargeScope scope, QWidget* parent)
{
    Prompter& prompter = context.prompter();
    const QString which = scope == ChargeScope::Year
        ? QStringLiteral("und zwar für alle offenen Soll-Positionen des akt. Geschäftsjahres!")
        : QStringLiteral("und zwar für alle offenen Soll-Positionen, auch die der Vorjahre!");
    // Club invoicing asks once and offers no backup.
    if (!prompter.confirm(QStringLiteral("Es werden für alle Vereine Rechnungen erstellt,\n") + which
                          + QStringLiteral("\nAusführen?")))
        return std::nullopt;
    std::optional<InvoiceRunResult> result;
    runGuarded(
        [&] {
            Progress progress(context, parent, QStringLiteral("Rechnungen für die Vereine werden erstellt ..."));
            InvoiceWriter writer(context.mainDatabase(), context.settings());
            result = writer.invoiceClubs(year, scope, QDate::currentDate(),
                                         [&](int done, int total) { return progress(done, total); });
        },
        prompter);
    if (result)
        ShowInvoiceRunResult(context, *result);
    return result;
}

std::optional<ClubChargeRunResult> RunClubRecomputation(AppContext& context, int year, const QList<int>& costTypes,
                                                        QWidget* parent)
{
    // The protocol is cleared before the question; an empty list means all cost types and needs
    // confirmation, while a chosen list runs without asking.
    context.resetProtocol();
    if (costTypes.isEmpty()
        && !context.prompter().confirm(QStringLiteral("Es werden für alle Vereine alle Kostenarten neu berechnet.\nAusführen?")))
        return std::nullopt;
    std::optional<ClubChargeRunResult> result;
    runGuarded(
        [&] {
            Progress progress(context, parent, QStringLiteral("Sollstellungen der Vereine werden berechnet ..."));
            // The wait cursor is a local of the lambda, so it is gone before the result messages
            // appear.
            WaitCursor wait;
            result = RecomputeAllClubs(
                context.mainDatabase(), year, costTypes, [&](const QString& line) { context.writeProtocol(line); },
                [&](int done, int total) { return progress(done, total); }, storedCurrency(context),
                ThisSeat(context.state().CurrentUser));
        },
        context.prompter());
    if (result)
        showChargeRunResult(context, *result);
    return result;
}

std::optional<ClubChargeRunResult> RunClubRowRecomputation(AppContext& context, const QList<qint64>& idSolls)
{
    // Recomputing chosen rows overwrites their quantities, prices and texts; it has no progress
    // window.
    if (!context.prompter().confirm(QStringLiteral("Sie überschreiben hiermit evtl. vorhandene Mengen, Preise und Texte \n"
                                                   "mit den Daten, die aus der Datenbank resultieren.\nWeiter?")))
        return std::nullopt;
    std::optional<ClubChargeRunResult> result;
    runGuarded(
        [&] {
            WaitCursor wait;
            result = RecomputeClubRows(context.mainDatabase(), idSolls,
                                       [&](const QString& line) { context.writeProtocol(line); },
                                       storedCurrency(context));
        },
        context.prompter());
    if (result)
        showChargeRunResult(context, *result);
    return result;
}

namespace {

// The options of a computation started from a window, with water and electricity computed by
// the media adapter that lives as long as the run.
struct ComputationSetup {
    // media is declared before options and so is built first; options.media points at this member,
    // which is why copying is deleted. The lambdas hold the context by reference, so the setup
    // must not outlive it.
    explicit ComputationSetup(AppContext& context) : media(context.prompter())
    {
        options.protocol = [&context](const QString& line) { context.writeProtocol(line); };
        options.confirm = [&context](const QString& question) { return context.prompter().confirm(question); };
        options.media = &media;
        options.currency = storedCurrency(context);
        options.seat = ThisSeat(context.state().CurrentUser);
    }
    ComputationSetup(const ComputationSetup&) = delete;
    ComputationSetup& operator=(const ComputationSetup&) = delete;

    charges::MediaChargeAdapter media;
    charges::ChargeRunOptions options;
};

void showComputationResult(AppContext& context, const charges::ChargeRunResult& result)
{
    const QString summary =
        QStringLiteral("Sollstellungen von %1 Mitgliedern berechnet (%2 Sollpositionen).").arg(result.members).arg(result.rows);
    // Priority: a message or failures give an error with the report first; otherwise notices give
    // a warning; otherwise a cancelled run adds its note. For example, a cancelled run with
    // notices shows only the warning.
    if (!result.message.isEmpty() || !result.failures.isEmpty())
        context.prompter().error(result.report() + QStringLiteral("\n\n") + summary);
    else if (!result.notices.isEmpty())
        context.prompter().warning(summary + QStringLiteral("\n\n") + result.report());
    else if (result.cancelled)
        context.prompter().information(summary + QStringLiteral("\nDie Berechnung wurde abgebrochen."));
    else
        context.prompter().information(summary);
}

} // namespace

std::optional<int> RunMemberChargeComputation(AppContext& context, int idVe, int year, const QList<int>& costTypes,
                                              QWidget* parent)
{
    std::optional<charges::ChargeRunResult> result;
    runGuarded(
        [&] {
            Progress progress(context, parent, QStringLiteral("Sollstellungen der Mitglieder werden berechnet ..."));
            // The window's false becomes a flag that the engine polls through options.cancelled.
            bool cancelled = false;
            ComputationSetup setup(context);
            charges::ChargeRunOptions& options = setup.options;
            options.progress = [&](int done, int total) {
                if (!progress(done, total))
                    cancelled = true;
            };
            options.cancelled = [&] { return cancelled; };
            result = charges::RecomputeClubCharges(context.mainDatabase(), options, idVe, year, costTypes);
        },
        context.prompter());
    // Empty only when the guarded block threw; its message has been shown.
    if (!result)
        return std::nullopt;
    // Shown once the progress window is gone: its cancel button means nothing any more.
    showComputationResult(context, *result);
    // The caller gets the number of members computed.
    return result->members;
}

bool RunMemberRowComputation(AppContext& context, int idVe, int idMg, const QList<qint64>& idSolls)
{
    QList<int> rows;
    // The engine takes the row keys as int.
    for (qint64 key : idSolls)
        rows << int(key);
    bool ok = false;
    runGuarded(
        [&] {
            WaitCursor wait;
            ComputationSetup setup(context);
            const charges::ChargeRunResult result =
                charges::RecomputeMemberCharges(context.mainDatabase(), setup.options, idVe, idMg, rows);
            // Failure shows the report as an error, notices as a warning; a clean run shows
            // nothing.
            ok = result.ok();
            if (!ok)
                context.prompter().error(result.report());
            else if (!result.notices.isEmpty())
                context.prompter().warning(result.report());
        },
        context.prompter());
    // No Progress runs here, so the percent is reset explicitly.
    context.setPercent(0, 0);
    return ok;
}

bool InvoiceChargesOf(AppContext& context, InvoiceLevel level, int recipient, const QList<qint64>& charges,
                      const QDate& date, int year, std::optional<int> idRe)
{
    Prompter& prompter = context.prompter();
    InvoiceResult result;
    const bool ran = runGuarded(
        [&] {
            WaitCursor wait;
            InvoiceWriter writer(context.mainDatabase(), context.settings());
            // With an invoice key the charges are added to that invoice, and date and year are not
            // passed; without one a new invoice is written for the recipient.
            result = idRe ? writer.addToInvoice(level, *idRe, charges)
                          : writer.invoiceCharges(level, recipient, charges, date, year);
        },
        prompter);
    // A thrown Error has been shown; nothing else is reported.
    if (!ran)
        return false;
    for (int i = 0; i < result.alreadyInvoiced.size(); ++i)
        prompter.error(QStringLiteral("Bereits berechnete Sollpositionen (RENR vorhanden) werden nicht nochmals berechnet"));
    // Only a written invoice returns true; failure and nothing-to-invoice show their message and
    // return false.
    switch (result.outcome) {
    case InvoiceResult::Outcome::Failed:
        prompter.error(result.message);
        return false;
    case InvoiceResult::Outcome::NothingToInvoice:
        prompter.information(QStringLiteral("Es wurde keine Rechnung erstellt: keine offene Sollposition mit Betrag."));
        return false;
    case InvoiceResult::Outcome::Written:
        prompter.information(idRe ? QStringLiteral("Rechnung %1: %2 hinzugefügt.").arg(result.renr, PositionsText(result.positions))
                                  : QStringLiteral("Rechnung %1 mit %2 erstellt.").arg(result.renr, PositionsText(result.positions)));
        return true;
    }
    // Any outcome not listed above counts as failure.
    return false;
}

void ShowMemberChargeCrosstab(AppContext& context, int idVe, std::optional<int> year, const QString& column)
{
    runGuarded(
        [&] {
            // The checked column, prefixed with the charge table's alias, is used in all three
            // queries.
            const QString c = QStringLiteral("S.") + crosstabColumn(column);
            // Open means not invoiced (RENR null or empty), member not archived, and a nonzero
            // amount.
            const QString open = QStringLiteral(" and (S.RENR is null or S.RENR = '') and coalesce(M.ARCHIVSATZ, 'N') <> 'J' "
                                                "and S.GBETRAG <> 0");
            CrosstabQueries q;
            q.keyField = column;
            q.type = QStringLiteral("S");
            q.columns = QStringLiteral("select distinct ") + c + QStringLiteral(" from T_MG_SOLL S left join T_MITGL M on "
                                                                               "M.ID_MG = S.ID_MG where M.ID_VE = ?")
                        + yearCondition(year) + open + QStringLiteral(" order by 1");
            q.rows = QStringLiteral("select distinct S.ID_MG, M.NAME, M.VORNAME, M.MNR, (select first 1 P.GARTEN from T_PARZ P "
                                    "where P.ID_MG = M.ID_MG) as GARTEN, M.ID_VE, V.VNR from T_MG_SOLL S "
                                    "left join T_MITGL M on M.ID_MG = S.ID_MG left join T_VEREINE V on V.ID_VE = M.ID_VE "
                                    "where M.ID_VE = ?")
                     + yearCondition(year) + open;
            // The club's members only: the rows are theirs.
            q.data = QStringLiteral("select S.ID_MG, M.NAME, M.VORNAME, ") + c
                     + QStringLiteral(", cast(sum(S.GBETRAG) as numeric(14,2)) as BETRAG from T_MG_SOLL S left join T_MITGL M "
                                      "on M.ID_MG = S.ID_MG where M.ID_VE = ?")
                     + yearCondition(year) + open + QStringLiteral(" group by S.ID_MG, M.NAME, M.VORNAME, ") + c;
            // The same parameters serve all three queries: the club, then the year when one is
            // given.
            db::Params params{idVe};
            if (year)
                params.push_back(*year);
            q.params = params;
            GetKreuztab(context, q, false);
        },
        context.prompter());
}

void ShowClubChargeCrosstab(AppContext& context, std::optional<int> year, const QString& column)
{
    runGuarded(
        [&] {
            const QString c = QStringLiteral("S.") + crosstabColumn(column);
            // The club's charges towards the federation: what the club invoice run bills.
            const QString open = QStringLiteral(" where S.BEZUG = 'V' and (S.RENR is null or S.RENR = '') and S.GBETRAG <> 0")
                                 + yearCondition(year);
            CrosstabQueries q;
            q.keyField = column;
            q.type = QStringLiteral("S");
            q.columns = QStringLiteral("select distinct ") + c
                        + QStringLiteral(" from T_VE_SOLL S left join T_VEREINE V on V.ID_VE = S.ID_VE") + open
                        + QStringLiteral(" order by 1");
            q.rows = QStringLiteral("select distinct S.ID_VE, V.VEREIN, V.VNR, V.NAME from T_VE_SOLL S "
                                    "left join T_VEREINE V on V.ID_VE = S.ID_VE")
                     + open;
            q.data = QStringLiteral("select S.ID_VE, V.NAME, ") + c
                     + QStringLiteral(", cast(sum(S.GBETRAG) as numeric(14,2)) as BETRAG from T_VE_SOLL S "
                                      "left join T_VEREINE V on V.ID_VE = S.ID_VE")
                     + open + QStringLiteral(" group by S.ID_VE, V.NAME, ") + c;
            // Club charges have no club filter, so the only parameter is the optional year.
            db::Params params;
            if (year)
                params.push_back(*year);
            q.params = params;
            GetKreuztab(context, q, true);
        },
        context.prompter());
}

} // namespace qel
