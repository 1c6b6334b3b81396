#include "bookkeeping/ui/FibuEvaluationCommands.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/FibuEvaluationPrints.h"
#include "bookkeeping/ui/TfKToZeitDlg.h"
#include "bookkeeping/ui/TfKtoAuswahl.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

#include <QCheckBox>

namespace qel {

namespace {


// Runs one evaluation with the print context of the connected client; a failure is shown once.
void runEvaluation(AppContext& context, const std::function<void(FibuPrintContext&, TDMBu&)>& work)
{
    TQELR* reports = context.reports();
    if (!reports)
        return;
    runGuarded([&] {
        TDMBu& module = ConnectedBooks(context);
        FibuPrintContext print{*reports, module.FB(), InvoiceSource{context.mainDatabase(), context.state().vVerband},
                               module.aMandant, context.businessYear()};
        work(print, module);
    }, context.prompter());
}

void askAndRun(AppContext& context, const std::function<void(FibuPrintContext&, const Period&)>& print)
{
    const std::optional<EvaluationPeriod> chosen = AskEvaluationPeriod(context);
    if (!chosen)
        return;
    runEvaluation(context, [&](FibuPrintContext& c, TDMBu&) {
        WaitCursor wait;
        print(c, chosen->period);
    });
}

void comparison(AppContext& context, EalList list, bool paired)
{
    runEvaluation(context, [&](FibuPrintContext& c, TDMBu&) {
        // The comparison goes on with the date shown when the dialog closes, also after "Abbrechen".
        QDate cutoff(c.businessYear, 12, 31);
        context.inputDate(QStringLiteral("Auswertung Buchungen bis zum:"), cutoff);
        try {
            WaitCursor wait;
            EAGegenueberstellung(c, list, paired, cutoff, [&](const QString& failure) { context.prompter().error(failure); });
        } catch (const EalDefinitionError& e) {
            context.prompter().information(e.message());
        }
    });
}

void cashBook(AppContext& context)
{
    const std::optional<EvaluationPeriod> chosen = AskEvaluationPeriod(context);
    if (!chosen)
        return;
    runEvaluation(context, [&](FibuPrintContext& c, TDMBu& module) {
        WaitCursor wait;
        const QString account = module.fibuSettings().cashAccount;
        const int year = chosen->period.from.year();
        QString text = module.GetKontoText(account, year);
        if (text.isEmpty())
            text = QStringLiteral("Konto in %1 nicht gefunden").arg(year);
        Kassenbuch(c, account, text, chosen->period, CashBookOpening(module.FB(), account, chosen->period.from));
    });
}

void statementWithPicker(AppContext& context)
{
    QString account;
    {
        TfKtoAuswahl picker(context, context.dialogParent());
        if (picker.exec() != QDialog::Accepted || picker.skonto.isEmpty())
            return;
        account = picker.skonto;
    }
    PrintAccountStatement(context, account, context.businessYear());
}

} // namespace

std::optional<EvaluationPeriod> AskEvaluationPeriod(AppContext& context, bool offerVoucherSums)
{
    TfKToZeitDlg dialog(context, context.dialogParent());
    dialog.cbBelegsummen()->setVisible(offerVoucherSums);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    EvaluationPeriod chosen;
    chosen.period = {dialog.dvon, dialog.dbis};
    chosen.year = dialog.aktJahr;
    chosen.voucherSums = offerVoucherSums && dialog.cbBelegsummen()->isChecked();
    chosen.byDate = dialog.sort == QLatin1String("D");
    return chosen;
}

void PrintAccountStatement(AppContext& context, const QString& account, int year)
{
    TDMBu* module = context.bookkeeping();
    if (!module || !context.reports())
        return;
    if (context.businessYear() != year) {
        context.state().gjahr = year;
        emit context.events().businessYearChanged(year);
    }
    bool money = false;
    if (!runGuarded([&] { money = ConnectedBooks(context).GetKontoArt(account, year) == QLatin1String("G"); },
                    context.prompter()))
        return;
    const std::optional<EvaluationPeriod> chosen = AskEvaluationPeriod(context, money);
    if (!chosen)
        return;
    runEvaluation(context, [&](FibuPrintContext& c, TDMBu& books) {
        WaitCursor wait;
        StatementChoice choice;
        choice.voucherSums = chosen->voucherSums;
        choice.byDate = chosen->byDate;
        choice.incomingPrefix = books.fibuSettings().ker;
        choice.voucherYear = chosen->year;
        Kontoauszug(c, account, books.GetKontoText(account, chosen->year), chosen->period, choice);
    });
}

void PrintAccountStatements(AppContext& context, const QStringList& accounts, int year)
{
    if (accounts.isEmpty()) {
        context.prompter().information(QStringLiteral("Nichts ausgewählt!"));
        return;
    }
    if (!context.bookkeeping() || !context.reports())
        return;
    if (context.businessYear() != year) {
        context.state().gjahr = year;
        emit context.events().businessYearChanged(year);
    }
    const std::optional<EvaluationPeriod> chosen = AskEvaluationPeriod(context);
    if (!chosen)
        return;
    runEvaluation(context, [&](FibuPrintContext& c, TDMBu& books) {
        WaitCursor wait;
        QList<QPair<QString, QString>> withTexts;
        for (const QString& account : accounts)
            withTexts.append({account, books.GetKontoText(account, chosen->year)});
        Kontoauszuege(c, withTexts, chosen->period);
    });
}

void PrintBookingJournal(AppContext& context, int year, const QString& kind, const QStringList& order)
{
    if (!context.bookkeeping() || !context.reports())
        return;
    if (context.businessYear() != year) {
        context.state().gjahr = year;
        emit context.events().businessYearChanged(year);
    }
    const std::optional<EvaluationPeriod> chosen = AskEvaluationPeriod(context);
    if (!chosen)
        return;
    runEvaluation(context, [&](FibuPrintContext& c, TDMBu&) {
        WaitCursor wait;
        const QString neutral = context.settings().readString(Settings::FKNEUT).trimmed();
        if (kind == QLatin1String("k"))
            Buchungsliste_komp(c, chosen->period, neutral, false);
        else
            Buchungsliste(c, chosen->period, neutral, order, kind == QLatin1String("r"));
    });
}

void registerFibuEvaluations(WindowRegistry& registry, AppContext& context)
{
    registry.registerCommand(QStringLiteral("fibu:Kassenbuch"), [&context] { cashBook(context); });
    registry.registerCommand(QStringLiteral("fibu:Kontoauszug"), [&context] { statementWithPicker(context); });
    registry.registerCommand(QStringLiteral("fibu:EAUEListe"),
                             [&context] { askAndRun(context, [](FibuPrintContext& c, const Period& p) { EAUEListe(c, p); }); });
    registry.registerCommand(QStringLiteral("fibu:EAUEListe2"),
                             [&context] { askAndRun(context, [](FibuPrintContext& c, const Period& p) { EAUEListe2(c, p); }); });
    registry.registerCommand(QStringLiteral("fibu:EAGegenueberlist_unpaar:-"),
                             [&context] { comparison(context, EalList::Standard, false); });
    registry.registerCommand(QStringLiteral("fibu:EAGegenueberlist_unpaar:1"),
                             [&context] { comparison(context, EalList::Variant1, false); });
    registry.registerCommand(QStringLiteral("fibu:EAGegenueberList:-"), [&context] { comparison(context, EalList::Standard, true); });
    registry.registerCommand(QStringLiteral("fibu:EAGegenueberList:1"), [&context] { comparison(context, EalList::Variant1, true); });
    registry.registerCommand(QStringLiteral("fibu:SummenSaldenListe"), [&context] {
        askAndRun(context, [](FibuPrintContext& c, const Period& p) { SummenSaldenListe(c, p); });
    });
    registry.registerCommand(QStringLiteral("fibu:VermoegensListe"), [&context] {
        askAndRun(context, [](FibuPrintContext& c, const Period& p) { VermoegensListe(c, p); });
    });
    registry.registerCommand(QStringLiteral("fibu:Jahresbericht_Kurz"), [&context] {
        runEvaluation(context, [](FibuPrintContext& c, TDMBu&) {
            WaitCursor wait;
            Jahresbericht_Kurz(c);
        });
    });
}

} // namespace qel
