#include "reports/ui/ListPrintCommands.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/config/AppState.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "reports/ChosenLists.h"
#include "reports/ClubLists.h"
#include "reports/InsuranceLists.h"
#include "reports/ContributionLists.h"
#include "reports/ParcelLists.h"
#include "reports/PlotLists.h"
#include "reports/MemberLists.h"
#include "reports/TQELR.h"

#include <functional>

namespace qel {

namespace {

using ListCommand = std::function<void(TQELR&)>;

// "-" in a key stands for an empty argument.
QString arg(const char* text)
{
    return QLatin1String(text) == QLatin1String("-") ? QString() : QString::fromLatin1(text);
}

void registerPrint(WindowRegistry& registry, AppContext& context, const QString& key, ListCommand command)
{
    registry.registerCommand(QStringLiteral("print:") + key, [&context, command = std::move(command)] {
        TQELR* reports = context.reports();
        if (!reports)
            return;
        runGuarded([&] { command(*reports); }, context.prompter());
    });
}

} // namespace

void registerListPrintCommands(WindowRegistry& registry, AppContext& context)
{
    auto print = [&](const QString& key, ListCommand command) { registerPrint(registry, context, key, std::move(command)); };
    auto progress = [&context](qint64 position, qint64 total) { context.setPercent(position, total); };

    print(QStringLiteral("Durchschnittsalter"), [](TQELR& r) { Print_Durchschnittsalter(r); });
    print(QStringLiteral("Mitglieder_Schmal"), [](TQELR& r) { Print_Mitglieder_Schmal(r); });
    for (const char* typ : {"-", "A"})
        for (const char* ord : {"N", "G", "M", "BN", "BG", "BM"})
            print(QStringLiteral("Mitglieder_Breit:%1:%2").arg(QLatin1String(typ), QLatin1String(ord)),
                  [typ, ord, progress](TQELR& r) {
                      Print_Mitglieder_Breit(r, arg(typ), arg(ord), {}, {}, {}, progress);
                      progress(0, 0); // the bar goes with the list
                  });
    for (const char* order : {"-", "B"})
        print(QStringLiteral("Parzellenbelegung:%1").arg(QLatin1String(order)),
              [order](TQELR& r) { Print_Parzellenbelegung(r, arg(order)); });
    print(QStringLiteral("Mitglieder_Kurzform:B"), [](TQELR& r) { Print_Mitglieder_Kurzform(r, QStringLiteral("B")); });
    print(QStringLiteral("Propanliste"), [](TQELR& r) { Print_Propanliste(r); });
    for (const char* mode : {"G", "F"})
        for (const char* sort : {"M", "P"})
            for (const char* status : {"A", "P"})
                print(QStringLiteral("Pflichtstunden:%1:%2:%3").arg(QLatin1String(mode), QLatin1String(sort), QLatin1String(status)),
                      [mode, sort, status](TQELR& r) { Print_Pflichtstunden(r, arg(mode), arg(sort), arg(status)); });
    // Closing its preview runs nothing of the main window: the preview is a window of the work
    // area, the main window stays active.
    print(QStringLiteral("Pachtzinsueberweisung_1"), [](TQELR& r) { Print_Pachtzinsueberweisung_1(r); });
    print(QStringLiteral("Vereinsfunktionaere:A"), [](TQELR& r) { Print_Vereinsfunktionaere(r, QStringLiteral("A")); });
    print(QStringLiteral("Vereinsfunktionaere:W"), [](TQELR& r) { Print_Vereinsfunktionaere(r, QStringLiteral("W")); });
    print(QStringLiteral("Sonderfunktionen"), [](TQELR& r) { Print_Sonderfunktionen(r); });
    print(QStringLiteral("Funktion_Auswahl"), [&context](TQELR& r) {
        TDM_QEL_SEL* pickers = context.pickers();
        QString function;
        if (!pickers || pickers->GET_FUNKTION(function) != 0)
            return;
        Print_Funktion_Auswahl(r, CurrentClub(r), function);
    });
    for (const char* sort : {"MNR", "NAME"})
        print(QStringLiteral("Zeitungsbezug:J:%1").arg(QLatin1String(sort)),
              [sort](TQELR& r) { Print_Zeitungsbezug(r, QStringLiteral("J"), arg(sort)); });
    for (const char* type : {"-", "R"})
        print(QStringLiteral("VorstandsGeburtstage:%1").arg(QLatin1String(type)),
              [type](TQELR& r) { Print_VorstandsGeburtstage(r, arg(type)); });
    for (int lines : {1, 2})
        for (const char* sort : {"-", "VNR"})
            print(QStringLiteral("Anwesenheit_VE:0:%1:%2").arg(lines).arg(QLatin1String(sort)),
                  [lines, sort](TQELR& r) { Print_Anwesenheit_VE(r, 0, lines, arg(sort)); });
    print(QStringLiteral("Auszeichnungen:-"), [](TQELR& r) { Print_Auszeichnungen(r, {}); });
    print(QStringLiteral("Auszeichnungen_Auswahl"), [&context](TQELR& r) {
        TDM_QEL_SEL* pickers = context.pickers();
        QString award;
        if (!pickers || pickers->GET_AUSZEICHNUNG(award) != 0)
            return;
        Print_Auszeichnung_Auswahl(r, CurrentClub(r), award);
    });
    for (const char* typ : {"-", "V"})
        for (const char* quelle : {"S", "M"})
            print(QStringLiteral("LaubenUnfallVersListe:%1:%2").arg(QLatin1String(typ), QLatin1String(quelle)),
                  [&context, typ, quelle](TQELR& r) {
                      Print_LaubenUnfallVersListe_Modus(r, context.state().vVerband, arg(typ), arg(quelle));
                  });
    print(QStringLiteral("MitgliederVersicherungenSollSt"), [](TQELR& r) { Print_MitgliederVersicherungenSollSt(r); });
    print(QStringLiteral("MitgliederVersicherungenStamm"), [](TQELR& r) { Print_MitgliederVersicherungenStamm(r); });
    print(QStringLiteral("GSA"), [](TQELR& r) { Print_GSA(r); });
    print(QStringLiteral("GSB"), [](TQELR& r) { Print_GSB(r); });
    print(QStringLiteral("FreieParzellen"), [](TQELR& r) { Print_FreieParzellen(r); });
    print(QStringLiteral("Tabelle_Laubenversicherungen"), [&context](TQELR& r) {
        const QString table = QStringLiteral("Laubenversicherungen");
        {
            WaitCursor wait;
            Fill_Laubenversicherungen_Serienbrief(r, context.state().gjahr, table);
        }
        context.showTempTable(table);
    });
}

} // namespace qel
