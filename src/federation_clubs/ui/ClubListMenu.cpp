#include "federation_clubs/ui/ClubListMenu.h"

#include "federation_clubs/ClubListPrints.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/interaction/Prompter.h"
#include "members_plots/ui/MemberDateListDialogs.h"
#include "reports/ContributionLists.h"
#include "reports/MemberLists.h"
#include "reports/TQELR.h"
#include "reports/ui/TfMonatsdlg.h"

#include <QMenu>

namespace qel {

namespace {

class ClubListMenuBuilder {
public:
    ClubListMenuBuilder(AppContext& context, const ClubListHost& host) : m_context(context), m_host(host) {}

    // An entry printing with the report module; `save` writes the club row first.
    QAction* add(QMenu& menu, const QString& caption, bool save, std::function<void(TQELR&)> print)
    {
        QAction* action = menu.addAction(caption);
        QObject::connect(action, &QAction::triggered, &menu, [this, save, print = std::move(print)] {
            TQELR* reports = m_context.reports();
            if (!reports || (save && !m_host.saveClub()))
                return;
            runGuarded([&] { print(*reports); }, m_context.prompter());
        });
        return action;
    }

    // The same after the status choice ("Auswahl Status"); a cancelled choice prints nothing.
    QAction* addWithStatus(QMenu& menu, const QString& caption, std::function<void(TQELR&, const QString&)> print)
    {
        return add(menu, caption, true, [this, print = std::move(print)](TQELR& reports) {
            const QString letters = m_context.chooseStatusList().toUpper();
            if (!letters.isEmpty())
                print(reports, letters);
        });
    }

    int club() const { return m_host.club(); }
    int billingYear() const { return m_host.billingYear(); }
    int businessYear() const { return m_context.state().gjahr; }
    AppContext& context() { return m_context; }

private:
    AppContext& m_context;
    ClubListHost m_host;
};

void contributionList(AppContext& context, TQELR& reports, int club, int year, const QString& letters, const QString& order)
{
    if (PrintContributionList(reports, club, year, letters, order) == ClubListResult::NothingFound)
        context.prompter().information(QStringLiteral("Nichts gefunden"));
}

} // namespace

ClubListActions FillClubListMenu(QMenu& menu, AppContext& context, const ClubListHost& host)
{
    ClubListActions actions;
    // The plot, lease, meter and insurance lists are printed by their own module (not yet).
    auto later = [](QMenu& m, const char* caption) {
        QAction* action = m.addAction(QString::fromUtf8(caption));
        action->setEnabled(false);
        return action;
    };
    // The builder lives as long as the menu's entries.
    auto* b = new ClubListMenuBuilder(context, host);
    QObject::connect(&menu, &QObject::destroyed, [b] { delete b; });

    QMenu* members = menu.addMenu(QStringLiteral("Mitgliederliste  ..."));
    b->addWithStatus(*members, QStringLiteral("sortiert nach MNR"), [b](TQELR& r, const QString& letters) {
        contributionList(b->context(), r, b->club(), b->billingYear(), letters, QStringLiteral("MNR"));
    });
    b->addWithStatus(*members, QStringLiteral("sortiert nach Name, Vorname"), [b](TQELR& r, const QString& letters) {
        contributionList(b->context(), r, b->club(), b->billingYear(), letters, QStringLiteral("NAME,VORNAME"));
    });
    QObject::connect(menu.addAction(QStringLiteral("Mitglieder-Jubiläen")), &QAction::triggered, &menu,
                     [&context] { OpenMemberJubilees(context); });
    b->add(menu, QStringLiteral("Beitragsliste lt. Sollstellung"), true, [b](TQELR& r) {
        Print_Beitragsliste(r, b->club(), b->businessYear(),
                            [b](qint64 position, qint64 total) { b->context().setPercent(position, total); });
        b->context().setPercent(0, 0);
    });
    QMenu* attendance = menu.addMenu(QStringLiteral("Anwesenheitsliste ..."));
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
        const QString sort = QString::fromLatin1(entry.sort);
        const QString plotFlag = QString::fromLatin1(entry.plotFlag);
        b->addWithStatus(*attendance, QString::fromUtf8(entry.caption), [b, sort, plotFlag](TQELR& r, const QString& letters) {
            Print_Anwesenheit_MG(r, b->club(), letters, plotFlag, sort);
        });
    }
    b->add(menu, QStringLiteral("Mitglieder-Bewegung"), false, [b](TQELR& r) {
        QDate from(QDate::currentDate().year(), 1, 1);
        QDate to = QDate::currentDate();
        if (b->context().inputPeriod(from, to))
            PrintMemberMovement(r, b->club(), from, to);
    });
    QMenu* newspapers = menu.addMenu(QStringLiteral("Zeitungsliste jahresbezogen"));
    b->add(*newspapers, QStringLiteral("Sortiert nach MNR"), false,
           [](TQELR& r) { Print_Zeitungsbezug(r, QStringLiteral("J"), QStringLiteral("MNR")); });
    b->add(*newspapers, QStringLiteral("Sortiert nach Name"), false,
           [](TQELR& r) { Print_Zeitungsbezug(r, QStringLiteral("J"), QStringLiteral("NAME")); });
    b->add(menu, QStringLiteral("Zeitungsliste monatsbezogen"), false, [b](TQELR& r) {
        Print_Zeitungsbezug(r, QStringLiteral("M"), QStringLiteral("MNR"),
                            [b] { return ChooseMonth(b->context().dialogParent()); });
    });
    later(menu, "Versicherungen aus MG-Sollstellung (UV,HV,RV)");
    later(menu, "Versicherungen aus Mitgliedsdaten (UV,HV,RV) ");
    QMenu* gardenHouse = menu.addMenu(QStringLiteral("Laubenversicherungen ..."));
    later(*gardenHouse, "Standard");
    later(*gardenHouse, "Zusatzversicherungen (falls vorhanden)");
    QMenu* plots = menu.addMenu(QStringLiteral("Parzellen"));
    later(*plots, "Sortiert nach Parzelle");
    later(*plots, "Sortiert nach Name");
    later(menu, "Daten freier Parzellen");
    later(menu, "Liste freier Parzellen");
    later(menu, "Grundsteuer A");
    later(menu, "Grundsteuer B");
    later(menu, "Pachtzins Uberweisungsliste");
    later(menu, "Pachtliste Vereinspachtflächen");
    b->add(menu, QStringLiteral("Offen vom Vorjahr"), false, [b](TQELR& r) { Print_OP_VE(r, b->club(), b->billingYear()); });
    for (const auto& [caption, mode] : {std::pair{"geleistete Pflichtstunden (Arbeitsleistungen)", "G"},
                                        std::pair{"fehlende Pflichtstunden (Arbeitsleistungen)", "F"}}) {
        QMenu* hours = menu.addMenu(QString::fromUtf8(caption));
        const QString m = QString::fromLatin1(mode);
        b->addWithStatus(*hours, QStringLiteral("sortiert nach Namen"),
                         [m](TQELR& r, const QString& letters) { Print_Pflichtstunden(r, m, QStringLiteral("M"), letters); });
        b->addWithStatus(*hours, QStringLiteral("sortiert nach Parzellen"),
                         [m](TQELR& r, const QString& letters) { Print_Pflichtstunden(r, m, QStringLiteral("P"), letters); });
    }
    later(menu, "Wasserverbrauch (von-bis)");
    later(menu, "Energieverbauch (von-bis)");
    later(menu, "nicht abgerechn. Wasserverbrauch ");
    later(menu, "nicht abgerechn. Energieverbrauch");
    later(menu, "Vordruck Zählerablesung Wasser");
    later(menu, "Vordruck Zählerablesung Strom");
    actions.mainWaterForm = later(menu, "Vordruck Hauptzählerablesung Wasser");
    actions.mainPowerForm = later(menu, "Vordruck Hauptzählerablesung Strom");
    QMenu* calibration = menu.addMenu(QStringLiteral("Zählerliste für Eichamt ..."));
    later(*calibration, "Wasserzähler");
    later(*calibration, "Stromzähler");
    QMenu* expiry = menu.addMenu(QStringLiteral("Liste Ablauf Eichfristen ..."));
    later(*expiry, "Wasser");
    later(*expiry, "Strom");
    later(*expiry, "Wasser ohne Eichdaten");
    later(*expiry, "Strom ohne Eichdaten");
    return actions;
}

} // namespace qel
