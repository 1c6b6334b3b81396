/*
 * Fills the club form's lists menu with print entries and submenus. Each entry goes through one
 * heap-allocated ClubListMenuBuilder. The builder enables the entry only when the report module
 * exists, can save the club row through the host first and can ask for a status choice. It then
 * runs the print guarded, so errors reach the prompter. Club and years are read from the host and
 * the app state when an entry fires, not when the menu is built. The returned ClubListActions give
 * the host the additional-insurance entry and the main meter forms.
 */
#include "federation_clubs/ui/ClubListMenu.h"

#include "federation_clubs/ClubListPrints.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/interaction/Prompter.h"
#include "members_plots/ui/MemberDateListDialogs.h"
#include "members_plots/LeasePrints.h"
#include "reports/ChosenLists.h"
#include "reports/ContributionLists.h"
#include "reports/InsuranceLists.h"
#include "reports/MeterLists.h"
#include "reports/ParcelLists.h"
#include "reports/PlotLists.h"
#include "reports/MemberLists.h"
#include "reports/TQELR.h"
#include "reports/ui/TfMonatsdlg.h"
#include "foundation/widgets/dialogs/TfJahrVonBisDlg.h"

#include <QMenu>

#include <tuple>

namespace qel {

namespace {

// Holds the context by reference and a copy of the host; the entries reach it through a raw
// pointer.
class ClubListMenuBuilder {
public:
    ClubListMenuBuilder(AppContext& context, const ClubListHost& host) : m_context(context), m_host(host) {}

    // An entry printing with the report module; `save` writes the club row first.
    QAction* add(QMenu& menu, const QString& caption, bool save, std::function<void(TQELR&)> print)
    {
        // Enabling is decided once, when the menu is built.
        QAction* action = menu.addAction(caption);
        action->setEnabled(m_context.reports() != nullptr);
        // The print function is moved into the slot, so each entry owns its own copy.
        QObject::connect(action, &QAction::triggered, &menu, [this, save, print = std::move(print)] {
            // Checked again on triggering; a missing module or a failed saveClub prints nothing.
            TQELR* reports = m_context.reports();
            if (!reports || (save && !m_host.saveClub()))
                return;
            // runGuarded passes any failure of the print to the prompter.
            runGuarded([&] { print(*reports); }, m_context.prompter());
        });
        return action;
    }

    // The same after the status choice ("Auswahl Status"); a cancelled choice prints nothing.
    QAction* addWithStatus(QMenu& menu, const QString& caption, std::function<void(TQELR&, const QString&)> print)
    {
        // Always saves the club row first, before the status is chosen.
        return add(menu, caption, true, [this, print = std::move(print)](TQELR& reports) {
            // The letters are upper-cased; an empty result means the choice was cancelled.
            const QString letters = m_context.chooseStatusList().toUpper();
            if (!letters.isEmpty())
                print(reports, letters);
        });
    }

    // "Zusatzversicherungen (falls vorhanden)" only while the club's garden-house insurance of
    // the billing year is billed in the detailed mode "D".
    void updateAdditionalInsurance(QAction& action)
    {
        TQELR* reports = m_context.reports();
        QString mode;
        // Without the module, or when the guarded lookup fails, mode stays empty and the entry is
        // disabled.
        if (reports)
            runGuarded([&] { mode = InsuranceBillingMode(*reports, false, club(), billingYear()); });
        action.setEnabled(reports && mode == QLatin1String("D"));
    }

    // Read from the host on each call, so entries follow the current record.
    int club() const { return m_host.club(); }
    int billingYear() const { return m_host.billingYear(); }
    // The business year of the app state, not the host's billing year.
    int businessYear() const { return m_context.state().gjahr; }
    AppContext& context() { return m_context; }

private:
    AppContext& m_context;
    ClubListHost m_host;
};

void contributionList(AppContext& context, TQELR& reports, int club, int year, const QString& letters, const QString& order)
{
    // Only NothingFound is reported; other results pass silently.
    if (PrintContributionList(reports, club, year, letters, order) == ClubListResult::NothingFound)
        context.prompter().information(QStringLiteral("Nichts gefunden"));
}

} // namespace

// Returns the handles of the entries the host may change later.
ClubListActions FillClubListMenu(QMenu& menu, AppContext& context, const ClubListHost& host)
{
    ClubListActions actions;
    // The builder lives as long as the menu's entries.
    auto* b = new ClubListMenuBuilder(context, host);
    QObject::connect(&menu, &QObject::destroyed, [b] { delete b; });

    QMenu* members = menu.addMenu(QStringLiteral("Mitgliederliste  ..."));
    // Both member lists use the billing year and the chosen status.
    b->addWithStatus(*members, QStringLiteral("sortiert nach MNR"), [b](TQELR& r, const QString& letters) {
        contributionList(b->context(), r, b->club(), b->billingYear(), letters, QStringLiteral("MNR"));
    });
    b->addWithStatus(*members, QStringLiteral("sortiert nach Name, Vorname"), [b](TQELR& r, const QString& letters) {
        contributionList(b->context(), r, b->club(), b->billingYear(), letters, QStringLiteral("NAME,VORNAME"));
    });
    // Not built through the builder, so it is always enabled and saves no club row.
    QObject::connect(menu.addAction(QStringLiteral("Mitglieder-Jubiläen")), &QAction::triggered, &menu,
                     [&context] { OpenMemberJubilees(context); });
    // Uses the business year; progress goes to setPercent and is reset to 0, 0 after the print.
    b->add(menu, QStringLiteral("Beitragsliste lt. Sollstellung"), true, [b](TQELR& r) {
        Print_Beitragsliste(r, b->club(), b->businessYear(),
                            [b](qint64 position, qint64 total) { b->context().setPercent(position, total); });
        b->context().setPercent(0, 0);
    });
    QMenu* attendance = menu.addMenu(QStringLiteral("Anwesenheitsliste ..."));
    // Each row gives the caption, the sort and a flag, passed as they stand to
    // Print_Anwesenheit_MG; every entry asks for a status.
    const struct {
        const char* caption;
        const char* sort;
        const char* plotFlag;
    } attendanceEntries[] = {
        {"nach &Name sort.", "NAME,VORNAME", ""},
        {"nach Name sort., mit Gartennr.", "NAME,VORNAME", "G"},
        {"nach Name sort., bereichsbezogen", "B", ""},
        {"nach Garten sortiert", "GARTEN,ATT", ""},
        {"nach Garten sort., mit Gartennr.", "GARTEN,ATT", "G"},
        {"nach Garten sort., bereichsbezogen", "B", "G"},
    };
    for (const auto& entry : attendanceEntries) {
        // Converted to QString once per entry and captured by value in that entry's lambda.
        const QString sort = QString::fromLatin1(entry.sort);
        const QString plotFlag = QString::fromLatin1(entry.plotFlag);
        b->addWithStatus(*attendance, QString::fromUtf8(entry.caption), [b, sort, plotFlag](TQELR& r, const QString& letters) {
            Print_Anwesenheit_MG(r, b->club(), letters, plotFlag, sort);
        });
    }
    b->add(menu, QStringLiteral("Mitglieder-Bewegung"), false, [b](TQELR& r) {
        // The period defaults to 1 January of the current year through today; a cancelled input
        // prints nothing.
        QDate from(QDate::currentDate().year(), 1, 1);
        QDate to = QDate::currentDate();
        if (b->context().inputPeriod(from, to))
            PrintMemberMovement(r, b->club(), from, to);
    });
    QMenu* newspapers = menu.addMenu(QStringLiteral("Zeitungsliste jahresbezogen"));
    // The yearly list "J" in two sorts; the monthly "M" below passes a month chooser that the
    // print calls itself.
    b->add(*newspapers, QStringLiteral("Sortiert nach MNR"), false,
           [](TQELR& r) { Print_Zeitungsbezug(r, QStringLiteral("J"), QStringLiteral("MNR")); });
    b->add(*newspapers, QStringLiteral("Sortiert nach Name"), false,
           [](TQELR& r) { Print_Zeitungsbezug(r, QStringLiteral("J"), QStringLiteral("NAME")); });
    b->add(menu, QStringLiteral("Zeitungsliste monatsbezogen"), false, [b](TQELR& r) {
        Print_Zeitungsbezug(r, QStringLiteral("M"), QStringLiteral("MNR"),
                            [b] { return ChooseMonth(b->context().dialogParent()); });
    });
    // These two insurance lists, like the plot, tax and lease lists below, take no club key from
    // the host.
    b->add(menu, QStringLiteral("Versicherungen aus MG-Sollstellung (UV,HV,RV)"), false,
           [](TQELR& r) { Print_MitgliederVersicherungenSollSt(r); });
    b->add(menu, QStringLiteral("Versicherungen aus Mitgliedsdaten (UV,HV,RV) "), false,
           [](TQELR& r) { Print_MitgliederVersicherungenStamm(r); });
    QMenu* gardenHouse = menu.addMenu(QStringLiteral("Laubenversicherungen ..."));
    // The Standard list uses the billing mode looked up for the club and billing year.
    b->add(*gardenHouse, QStringLiteral("Standard"), false, [b](TQELR& r) {
        Print_LaubenVersListe(r, InsuranceBillingMode(r, false, b->club(), b->billingYear()), QStringLiteral("VE_LV_D"));
    });
    QAction* additional = b->add(*gardenHouse, QStringLiteral("Zusatzversicherungen (falls vorhanden)"), false,
                                 [](TQELR& r) { Print_LaubenVersListe(r, QStringLiteral("D"), QStringLiteral("VE_LV_DZ")); });
    actions.additionalInsurance = additional;
    // The additional insurances exist only in the detailed mode "D" of the billing year.
    QObject::connect(gardenHouse, &QMenu::aboutToShow, &menu, [b, additional] { b->updateAdditionalInsurance(*additional); });
    b->updateAdditionalInsurance(*additional);
    QMenu* plots = menu.addMenu(QStringLiteral("Parzellen"));
    b->add(*plots, QStringLiteral("Sortiert nach Parzelle"), false,
           [](TQELR& r) { Print_ParzellenListe(r, QStringLiteral("GARTEN,ATT"), {}); });
    b->add(*plots, QStringLiteral("Sortiert nach Name"), false,
           [](TQELR& r) { Print_ParzellenListe(r, QStringLiteral("NAME,VORNAME"), {}); });
    b->add(menu, QStringLiteral("Daten freier Parzellen"), false, [](TQELR& r) { Print_FreieParzellen(r); });
    b->add(menu, QStringLiteral("Liste freier Parzellen"), false, [](TQELR& r) { Print_FreieParzellen_List(r, {}); });
    b->add(menu, QStringLiteral("Grundsteuer A"), false, [](TQELR& r) { Print_GSA(r); });
    b->add(menu, QStringLiteral("Grundsteuer B"), false, [](TQELR& r) { Print_GSB(r); });
    b->add(menu, QStringLiteral("Pachtzins Uberweisungsliste"), false, [](TQELR& r) { Print_Pachtzinsueberweisung(r); });
    b->add(menu, QStringLiteral("Pachtliste Vereinspachtflächen"), false, [](TQELR& r) { Print_Pachtzinsueberweisung_1(r); });
    // Takes the club and billing year from the host.
    b->add(menu, QStringLiteral("Offen vom Vorjahr"), false, [b](TQELR& r) { Print_OP_VE(r, b->club(), b->billingYear()); });
    // Modes "G" and "F" each get a submenu with a name sort and a plot sort, both after the status
    // choice.
    for (const auto& [caption, mode] : {std::pair{"geleistete Pflichtstunden (Arbeitsleistungen)", "G"},
                                        std::pair{"fehlende Pflichtstunden (Arbeitsleistungen)", "F"}}) {
        QMenu* hours = menu.addMenu(QString::fromUtf8(caption));
        const QString m = QString::fromLatin1(mode);
        b->addWithStatus(*hours, QStringLiteral("sortiert nach Namen"),
                         [m](TQELR& r, const QString& letters) { Print_Pflichtstunden(r, m, QStringLiteral("M"), letters); });
        b->addWithStatus(*hours, QStringLiteral("sortiert nach Parzellen"),
                         [m](TQELR& r, const QString& letters) { Print_Pflichtstunden(r, m, QStringLiteral("P"), letters); });
    }
    // Shared by both consumption lists in mode "V"; mode "N" gets no period.
    const PeriodChooser period = [b](QDate& from, QDate& to) { return b->context().inputPeriod(from, to); };
    b->add(menu, QStringLiteral("Wasserverbrauch (von-bis)"), false,
           [period](TQELR& r) { Print_WasserListe(r, QStringLiteral("V"), period); });
    b->add(menu, QStringLiteral("Energieverbrauch (von-bis)"), false,
           [period](TQELR& r) { Print_StromListe(r, QStringLiteral("V"), period); });
    b->add(menu, QStringLiteral("nicht abgerechn. Wasserverbrauch "), false,
           [](TQELR& r) { Print_WasserListe(r, QStringLiteral("N")); });
    b->add(menu, QStringLiteral("nicht abgerechn. Energieverbrauch"), false,
           [](TQELR& r) { Print_StromListe(r, QStringLiteral("N")); });
    b->add(menu, QStringLiteral("Vordruck Zählerablesung Wasser"), false,
           [](TQELR& r) { Print_VerbrauchsErfassung(r, QStringLiteral("W")); });
    b->add(menu, QStringLiteral("Vordruck Zählerablesung Strom"), false,
           [](TQELR& r) { Print_VerbrauchsErfassung(r, QStringLiteral("E")); });
    // Kept in actions so the host can reach these two entries.
    actions.mainWaterForm = b->add(menu, QStringLiteral("Vordruck Hauptzählerablesung Wasser"), false,
                                   [](TQELR& r) { Print_VerbrauchsErfassung_HZ(r, QStringLiteral("W")); });
    actions.mainPowerForm = b->add(menu, QStringLiteral("Vordruck Hauptzählerablesung Strom"), false,
                                   [](TQELR& r) { Print_VerbrauchsErfassung_HZ(r, QStringLiteral("E")); });
    QMenu* calibration = menu.addMenu(QStringLiteral("Zählerliste für Eichamt ..."));
    // Caption and type letter go together: "W" with water, "E" with power.
    b->add(*calibration, QStringLiteral("Wasserzähler"), false, [](TQELR& r) { Print_Eichamtsliste(r, QStringLiteral("W")); });
    b->add(*calibration, QStringLiteral("Stromzähler"), false, [](TQELR& r) { Print_Eichamtsliste(r, QStringLiteral("E")); });
    QMenu* expiry = menu.addMenu(QStringLiteral("Liste Ablauf Eichfristen ..."));
    // Returns false when the dialog is cancelled; from and to are set only on OK.
    const YearRangeChooser years = [b](int& from, int& to) {
        TfJahrVonBisDlg dialog(b->context().dialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        from = dialog.von();
        to = dialog.bis();
        return true;
    };
    // Four entries: water and power with mode "Z", and the same pair with an empty mode for the
    // captions "ohne Eichdaten".
    for (const auto& [caption, typ, mode] : {std::tuple{"Wasser", "W", "Z"}, std::tuple{"Strom", "E", "Z"},
                                             std::tuple{"Wasser ohne Eichdaten", "W", ""},
                                             std::tuple{"Strom ohne Eichdaten", "E", ""}}) {
        const QString t = QString::fromLatin1(typ);
        const QString m = QString::fromLatin1(mode);
        b->add(*expiry, QString::fromUtf8(caption), false, [t, m, years](TQELR& r) { Print_Ablauffrist(r, t, m, years); });
    }
    return actions;
}

} // namespace qel
