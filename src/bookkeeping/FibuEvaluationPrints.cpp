/*
 * Each evaluation first writes its rows into the temporary table TEMP through the matching Fill
 * function, then prints them with the report definition of the same purpose. Single previews go
 * through show and ShowFibuReport, which loads the definition, sets the client header and then
 * runs the memo callback, so the evaluation's own texts and variables are written into the loaded
 * definition. ShowFibuReport and PrepareFibuReport close TEMP when they finish, so every print
 * fills TEMP again right before it is shown. Kontoauszuege collects several statements into one
 * prepared report with PrepareFibuReport and shows them once at the end.
 */
#include "bookkeeping/FibuEvaluationPrints.h"

#include "bookkeeping/FibuReports.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

// Formats as two-digit day, two-digit month and four-digit year, separated by dots.
QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Adds the context's client and business year to ShowFibuReport. The callback runs only after the
// definition has loaded and the header is set; an empty callback adds no texts.
bool show(FibuPrintContext& c, const QString& name, const std::function<void()>& memos = {})
{
    return ShowFibuReport(c.reports, name, c.client, c.businessYear, memos);
}

// The period texts of the lists of balances per date.
void setPeriodMemos(TQELR& reports, const Period& period)
{
    reports.SetMemoText(QStringLiteral("sZeitraum"), PeriodText(period));
    // The from and to memos both get the prefix "per ", so they read as balances at that day.
    reports.SetMemoText(QStringLiteral("svon"), QStringLiteral("per ") + dayText(period.from));
    reports.SetMemoText(QStringLiteral("sbis"), QStringLiteral("per ") + dayText(period.to));
}

// Shared by Kontoauszug and Kontoauszuege, so a single statement and each statement in a batch
// carry the same header texts.
void setStatementMemos(TQELR& reports, const QString& account, const QString& accountText, const Period& period)
{
    reports.SetMemoText(QStringLiteral("sKONTO"), account);
    reports.SetMemoText(QStringLiteral("sText"), accountText);
    reports.SetMemoText(QStringLiteral("sZeitraum"), PeriodText(period));
}

} // namespace

// `raw` picks the definition, and `order` goes to FillJournal, which drops column names it does
// not know.
bool Buchungsliste(FibuPrintContext& c, const Period& period, const QString& neutralAccount, const QStringList& order,
                   bool raw)
{
    // TEMP must be filled before show, because ShowFibuReport closes TEMP when the preview is
    // done.
    FillJournal(c.reports.tempTables(), c.fibu, period, neutralAccount, order);
    return show(c, raw ? QStringLiteral("BUCHUNGSLISTE") : QStringLiteral("BUCHUNGSLISTE_NEU"),
                [&] { c.reports.SetMemoText(QStringLiteral("sZeitraum"), PeriodText(period)); });
}

bool Buchungsliste_komp(FibuPrintContext& c, const Period& period, const QString& neutralAccount, bool raw)
{
    FillCompressedJournal(c.reports.tempTables(), c.fibu, c.invoices, period, neutralAccount);
    return show(c, raw ? QStringLiteral("BUCHUNGSLISTE_KOMP") : QStringLiteral("BUCHUNGSLISTE_NEU_KOMP"),
                [&] { c.reports.SetMemoText(QStringLiteral("sZeitraum"), PeriodText(period)); });
}

bool Jahresbericht_Kurz(FibuPrintContext& c)
{
    FillShortAnnualReport(c.reports.tempTables(), c.fibu, c.businessYear);
    return show(c, QStringLiteral("JAHRESBERICHT_KURZ"));
}

bool SummenSaldenListe(FibuPrintContext& c, const Period& period)
{
    FillTrialBalance(c.reports.tempTables(), c.fibu, period);
    // This list writes both ends of the period itself, as "Zeitraum: <from> bis <to>", instead of
    // using PeriodText.
    return show(c, QStringLiteral("SUMMENSALDENLISTE"), [&] {
        c.reports.SetMemoText(QStringLiteral("sZeitraum"),
                              QStringLiteral("Zeitraum: ") + dayText(period.from) + QStringLiteral(" bis ") + dayText(period.to));
    });
}

bool EAGegenueberstellung(FibuPrintContext& c, EalList list, bool paired, const QDate& cutoff,
                          const std::function<void(const QString&)>& tell)
{
    // An EalDefinitionError from FillComparison leaves this function before show, so no preview
    // opens. Accounts that could not be read are only reported here, and the preview still
    // follows.
    const QStringList failures = FillComparison(c.reports.tempTables(), c.fibu, list, paired, cutoff);
    // Each failure message goes to `tell` in the order FillComparison collected them. When `tell`
    // is empty, the messages are dropped.
    for (const QString& failure : failures)
        if (tell)
            tell(failure);
    return show(c, QStringLiteral("EA_VERGLEICH"),
                [&] { c.reports.SetMemoText(QStringLiteral("sZeitraum"), QStringLiteral("bis ") + dayText(cutoff)); });
}

bool VermoegensListe(FibuPrintContext& c, const Period& period)
{
    FillAssetValues(c.reports.tempTables(), c.fibu, c.businessYear, period);
    return show(c, QStringLiteral("VERMOEGENSWERTE"), [&] { setPeriodMemos(c.reports, period); });
}

bool EAUEListe(FibuPrintContext& c, const Period& period)
{
    // The sums come from the rows already in TEMP. The callback captures them by reference, which
    // works because show runs it before this function returns.
    const SurplusSums sums = FillSurplus(c.reports.tempTables(), c.fibu, period);
    return show(c, QStringLiteral("UEBERSCHUSSRECHNUNG"), [&] {
        c.reports.SetMemoText(QStringLiteral("sZeitraum"), PeriodText(period));
        // SumE and SumA are report variables, not memo texts, so the definition can compute with
        // them.
        c.reports.frxReport().setVariable(QStringLiteral("SumE"), sums.income);
        c.reports.frxReport().setVariable(QStringLiteral("SumA"), sums.expense);
    });
}

bool EAUEListe2(FibuPrintContext& c, const Period& period)
{
    FillSurplus2(c.reports.tempTables(), c.fibu, c.businessYear, period);
    return show(c, QStringLiteral("UEBERSCHUSSRECHNUNG2"), [&] { setPeriodMemos(c.reports, period); });
}

bool Kontoauszug(FibuPrintContext& c, const QString& account, const QString& accountText, const Period& period,
                 const StatementChoice& choice)
{
    // Delete_ATAB runs before every statement fill, here and for each account in Kontoauszuege.
    c.reports.tempTables().Delete_ATAB();
    FillStatement(c.reports.tempTables(), c.fibu, c.invoices, account, period, choice);
    return show(c, QStringLiteral("KONTOAUSZUG"), [&] { setStatementMemos(c.reports, account, accountText, period); });
}

// Returns false when the list is empty or when any definition fails to load. After a failure
// partway through, nothing is shown, including the statements already prepared.
bool Kontoauszuege(FibuPrintContext& c, const QList<QPair<QString, QString>>& accountsWithText, const Period& period)
{
    bool first = true;
    for (const auto& [account, text] : accountsWithText) {
        c.reports.tempTables().Delete_ATAB();
        // The empty choice gives each account its plain bookings in the procedure's own order,
        // with no voucher sums.
        FillStatement(c.reports.tempTables(), c.fibu, c.invoices, account, period, {});
        // On the first account `first` is true, which tells PrepareReport to start a new prepared
        // report; later accounts are appended. TEMP is closed after each call and refilled on the
        // next pass.
        if (!PrepareFibuReport(c.reports, QStringLiteral("KONTOAUSZUG"), c.client, c.businessYear, first,
                               [&] { setStatementMemos(c.reports, account, text, period); }))
            return false;
        first = false;
    }
    // `first` is still true only if the loop never ran, so the preview is shown only when at least
    // one statement was prepared.
    if (!first)
        c.reports.ShowPreparedReport();
    return !first;
}

// The caller supplies the opening balance, for example from CashBookOpening. It reaches the
// definition as the variable v_anfStand.
bool Kassenbuch(FibuPrintContext& c, const QString& account, const QString& accountText, const Period& period,
                Money opening)
{
    FillCashBook(c.reports.tempTables(), c.fibu, account, period);
    return show(c, QStringLiteral("KASSENBUCH"), [&] {
        c.reports.SetMemoText(QStringLiteral("sZeitraum"), PeriodText(period));
        c.reports.SetMemoText(QStringLiteral("sKONTO"), account);
        c.reports.SetMemoText(QStringLiteral("sText"), accountText);
        c.reports.frxReport().setVariable(QStringLiteral("v_anfStand"), opening);
    });
}

} // namespace qel
