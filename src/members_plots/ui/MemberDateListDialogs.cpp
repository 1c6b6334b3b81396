/*
 * Four dialogs build date-based lists into temporary tables: birthdays, wedding anniversaries, the
 * age structure, and member or club jubilees. Each dialog's build() passes its options, the
 * current club (0 for all) and the date fixed when the dialog was made to a Build function. Its
 * run button shows the resulting tables through showList, and "Drucken" previews a report over
 * them through printList. Both helpers build the list afresh, so printing never depends on an
 * earlier search. The functions at the end open each dialog modally, from a grid's print menu,
 * from the window registry or directly.
 */
#include "members_plots/ui/MemberDateListDialogs.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/config/AppState.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"
#include "reports/TQELR.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {

// The club the lists count: the current one, or all clubs (0) when none is chosen.
int listClub(AppContext& context)
{
    // A negative pID_VE becomes 0: -1 lists all clubs, while 12 lists club 12.
    return std::max(context.state().pID_VE, 0);
}

// The range is 0 to maximum, and QSpinBox clamps a start value outside it, so numberEdit(200)
// shows 150.
QSpinBox* numberEdit(int value, int maximum = 150)
{
    auto* edit = new QSpinBox;
    edit->setRange(0, maximum);
    edit->setValue(value);
    return edit;
}

QRadioButton* addRadio(QButtonGroup* group, QLayout* layout, const QString& text, int id)
{
    auto* button = new QRadioButton(text);
    // The enum value becomes the button's id, so checkedId() casts straight back to the enum.
    group->addButton(button, id);
    layout->addWidget(button);
    return button;
}

QRadioButton* radioOf(const QButtonGroup* group, int id)
{
    // Returns null when no button has that id.
    return qobject_cast<QRadioButton*>(group->button(id));
}

// The buttons below a list dialog: its run button (the list in the table window), "Drucken"
// (the list's report) and "Beenden".
std::pair<QPushButton*, QPushButton*> addButtons(QDialog* dialog, QVBoxLayout* layout, const QString& runText)
{
    // The run button is the default, so Enter triggers it. Only "Beenden" is connected here,
    // closing with reject; run and print are returned for the caller to connect.
    auto* row = new QHBoxLayout;
    auto* run = new QPushButton(runText);
    run->setDefault(true);
    auto* print = new QPushButton(QStringLiteral("Drucken"));
    auto* close = new QPushButton(QStringLiteral("Beenden"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addStretch(1);
    row->addWidget(run);
    row->addWidget(print);
    row->addWidget(close);
    layout->addLayout(row);
    return {run, print};
}

// Runs a list: builds its tables, then shows them, or says that nothing was found.
// Each table shown with its title.
void showList(AppContext& context, const std::function<int()>& build, const QList<std::pair<QString, QString>>& tables,
              bool emptyIsNothing = true)
{
    // build runs under runGuarded with a wait cursor, and a failure is reported with nothing
    // shown.
    int rows = 0;
    const bool built = runGuarded(
        [&] {
            WaitCursor wait;
            rows = build();
        },
        context.prompter());
    if (!built)
        return;
    // With emptyIsNothing false, zero rows still show the tables.
    if (rows == 0 && emptyIsNothing) {
        context.prompter().information(QStringLiteral("Nichts gefunden"));
        return;
    }
    // Each table opens in the table window with its title, in list order.
    for (const auto& [table, title] : tables)
        context.showTempTable(table, title);
}

// Builds a list and previews its report over the tables (the second one as "frxTab1"), with
// the business year in "mJahr"; an empty list says "Nichts gefunden" where `emptyIsNothing`.
void printList(AppContext& context, const std::function<int()>& build, const QString& report, const QString& first,
               const QString& second = {}, bool emptyIsNothing = true)
{
    // Without a report object nothing is built at all.
    TQELR* reports = context.reports();
    if (!reports)
        return;
    int rows = 0;
    if (!runGuarded([&] {
            WaitCursor wait;
            rows = build();
        }, context.prompter()))
        return;
    if (rows == 0 && emptyIsNothing) {
        context.prompter().information(QStringLiteral("Nichts gefunden"));
        return;
    }
    TADBs& temp = context.tempTables();
    runGuarded([&] {
        // The first table becomes ATAB and the second ATAB2, with an empty name when there is
        // none. mJahr is set through the callback handed to the print call.
        temp.ATAB().setTableName(first);
        temp.ATAB2().setTableName(second);
        reports->Print_Report_from_ATAB(report, [&] {
            reports->SetMemoText(QStringLiteral("mJahr"), QString::number(context.businessYear()));
        });
    }, context.prompter());
    // Both tables are closed and ATAB is renamed even when the print failed, because runGuarded
    // returns either way.
    temp.ATAB().close();
    temp.ATAB2().close();
    // Every other print fills TEMP and expects frxTab there.
    temp.ATAB().setTableName(QStringLiteral("TEMP"));
}

constexpr int kPeriodIds[] = {0, 1, 2, 3};

} // namespace

// --- Birthdays -----------------------------------------------------------------------------------

TfGebListe::TfGebListe(AppContext& context, QWidget* parent)
    : QDialog(parent), today(QDate::currentDate()), m_context(context)
{
    using Period = BirthdayListOptions::Period;
    using Selection = BirthdayListOptions::Selection;
    // today was fixed when the dialog was made, so a dialog left open past midnight still lists
    // from that day.
    setObjectName(QStringLiteral("TfGebListe"));
    setWindowTitle(QStringLiteral("Dialog: Geburtstagsliste"));
    auto* layout = new QVBoxLayout(this);

    auto* period = new QGroupBox(QStringLiteral(" auszuwertender Zeitraum: "));
    auto* periodLayout = new QHBoxLayout(period);
    m_period = new QButtonGroup(this);
    addRadio(m_period, periodLayout, QStringLiteral("lfd. Monat"), int(Period::CurrentMonth))->setChecked(true);
    addRadio(m_period, periodLayout, QStringLiteral("Heute"), int(Period::Today));
    addRadio(m_period, periodLayout, QStringLiteral("lfd. Jahr"), int(Period::CurrentYear));
    addRadio(m_period, periodLayout, QStringLiteral("Von-Bis"), int(Period::Range));
    layout->addWidget(period);

    m_range = new QGroupBox(QStringLiteral("benutzerdef. Zeitraum"));
    auto* rangeLayout = new QGridLayout(m_range);
    m_from = new DateEdit;
    m_to = new DateEdit;
    rangeLayout->addWidget(new QLabel(QStringLiteral("von:")), 0, 0);
    rangeLayout->addWidget(m_from, 0, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("bis:")), 0, 2);
    rangeLayout->addWidget(m_to, 0, 3);
    m_byMonths = new QRadioButton(QStringLiteral("nur Monate des Zeitraums berücksichtigen"));
    m_byMonths->setChecked(true);
    m_dayExact = new QRadioButton(QStringLiteral("tagesgenau auswerten"));
    rangeLayout->addWidget(m_byMonths, 1, 0, 1, 4);
    rangeLayout->addWidget(m_dayExact, 2, 0, 1, 4);
    m_range->setVisible(false);
    layout->addWidget(m_range);
    // idToggled fires on unchecking too, so the range box hides again when another period is
    // chosen. It starts hidden because the month is preselected.
    connect(m_period, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (id == int(Period::Range))
            m_range->setVisible(on);
    });

    m_empty = new QCheckBox(QStringLiteral("Leere Geburtsdaten mit anzeigen"));
    m_spouses = new QCheckBox(QStringLiteral("Geburtsdaten Ehepartner mit anzeigen"));
    m_children = new QCheckBox(QStringLiteral("Geburtsdaten Familienmitglieder mit anzeigen"));
    for (QCheckBox* box : {m_empty, m_spouses, m_children})
        layout->addWidget(box);

    auto* selection = new QGroupBox(QStringLiteral("Auswahl   (was soll angezeigt werden)  "));
    auto* selectionLayout = new QGridLayout(selection);
    m_selection = new QButtonGroup(this);
    // Works like addRadio, but places each button in column 0 of its own grid row, next to its
    // number fields.
    const auto addSelection = [&](const QString& text, Selection id, int row) {
        auto* button = new QRadioButton(text);
        m_selection->addButton(button, int(id));
        selectionLayout->addWidget(button, row, 0);
        return button;
    };
    addSelection(QStringLiteral("Alle Geburtstage"), Selection::All, 0)->setChecked(true);
    addSelection(QStringLiteral("Runde Geburtstage (5 u. 10)"), Selection::Round5, 1);
    selectionLayout->addWidget(new QLabel(QStringLiteral("von-bis:")), 1, 1);
    // Defaults are round birthdays 60 to 90, from age 70 and up to age 18, each limited to 0 to
    // 150.
    m_roundFrom = numberEdit(60);
    m_roundTo = numberEdit(90);
    selectionLayout->addWidget(m_roundFrom, 1, 2);
    selectionLayout->addWidget(m_roundTo, 1, 3);
    addSelection(QStringLiteral("Geburtstage ab Alter (Jahre)"), Selection::FromAge, 2);
    m_fromAge = numberEdit(70);
    selectionLayout->addWidget(m_fromAge, 2, 2);
    addSelection(QStringLiteral("Geburtstage bis Alter (Jahre)"), Selection::UpToAge, 3);
    m_upToAge = numberEdit(18);
    selectionLayout->addWidget(m_upToAge, 3, 2);
    addSelection(QStringLiteral("Runde Geburtstage (10 Jahre)"), Selection::Round10, 4);
    layout->addWidget(selection);

    auto* order = new QGroupBox(QStringLiteral(" Sortiert nach "));
    auto* orderLayout = new QHBoxLayout(order);
    auto* byMonth = new QRadioButton(QStringLiteral("Monat, Tag"));
    byMonth->setChecked(true);
    m_byAge = new QRadioButton(QStringLiteral("Alter"));
    orderLayout->addWidget(byMonth);
    orderLayout->addWidget(m_byAge);
    layout->addWidget(order);

    const auto [run, print] = addButtons(this, layout, QStringLiteral("Suchen"));
    connect(run, &QPushButton::clicked, this, &TfGebListe::search);
    connect(print, &QPushButton::clicked, this, &TfGebListe::print);
    context.formScale(*this);
}

QRadioButton* TfGebListe::periodButton(BirthdayListOptions::Period period) const
{
    return radioOf(m_period, int(period));
}

QRadioButton* TfGebListe::selectionButton(BirthdayListOptions::Selection selection) const
{
    return radioOf(m_selection, int(selection));
}

BirthdayListOptions TfGebListe::options() const
{
    BirthdayListOptions o;
    // The dates are passed whatever period is chosen; which fields count is up to
    // BuildBirthdayList.
    o.period = BirthdayListOptions::Period(m_period->checkedId());
    o.from = m_from->date();
    o.to = m_to->date();
    o.dayExact = m_dayExact->isChecked();
    o.withoutBirthDate = m_empty->isChecked();
    o.spouses = m_spouses->isChecked();
    o.children = m_children->isChecked();
    o.selection = BirthdayListOptions::Selection(m_selection->checkedId());
    o.roundFrom = m_roundFrom->value();
    o.roundTo = m_roundTo->value();
    // Only one age field is passed: the up-to-age value for UpToAge, otherwise the from-age value,
    // for Round5 and Round10 too.
    o.age = o.selection == BirthdayListOptions::Selection::UpToAge ? m_upToAge->value() : m_fromAge->value();
    o.byAge = m_byAge->isChecked();
    return o;
}

bool TfGebListe::periodGiven()
{
    // A date field keeps its earlier date while its text is no date: the list would cover
    // another period than the one shown.
    if (m_period->checkedId() == int(BirthdayListOptions::Period::Range)
        && !InputReadable(m_context.prompter(), {m_from, m_to}))
        return false;
    // Only both dates missing stops here; a start date alone or an end date alone passes.
    if (m_period->checkedId() == int(BirthdayListOptions::Period::Range) && !m_from->date().isValid() &&
        !m_to->date().isValid()) {
        m_context.prompter().information(QStringLiteral("Bitte geben Sie den Zeitraum ein!"));
        return false;
    }
    return true;
}

int TfGebListe::build()
{
    // The returned count is what showList and printList test for "Nichts gefunden".
    return BuildBirthdayList(m_context.tempTables(), m_context.mainDatabase(), options(), listClub(m_context),
                             m_context.businessYear(), today);
}

void TfGebListe::search()
{
    // The period is checked first, and an unreadable or missing range shows its message and builds
    // nothing.
    if (periodGiven())
        showList(m_context, [this] { return build(); }, {{QStringLiteral("TEMP"), QStringLiteral("Geburtstagsliste")}});
}

void TfGebListe::print()
{
    if (periodGiven())
        printList(m_context, [this] { return build(); }, QStringLiteral("GEBURTSTAGSLISTE"), QStringLiteral("TEMP"));
}

// --- Wedding anniversaries -------------------------------------------------------------------------

TfHochzListe::TfHochzListe(AppContext& context, QWidget* parent)
    : QDialog(parent), today(QDate::currentDate()), m_context(context)
{
    setObjectName(QStringLiteral("TfHochzListe"));
    setWindowTitle(QStringLiteral("Hochzeitsliste"));
    auto* layout = new QVBoxLayout(this);
    m_choice = new QButtonGroup(this);
    // From25Or50In5s is labelled "ab 25" here and "ab 50" in the jubilee dialog; only the label
    // text differs between the dialogs.
    addRadio(m_choice, layout, QStringLiteral("Nur Jubiläen ab 25 Jahren"), int(JubileeChoice::From25Or50In5s))
        ->setChecked(true);
    addRadio(m_choice, layout, QStringLiteral("Alle 5-er Schritte"), int(JubileeChoice::Every5));
    addRadio(m_choice, layout, QStringLiteral("Alle"), int(JubileeChoice::All));
    const auto [run, print] = addButtons(this, layout, QStringLiteral("OK"));
    connect(run, &QPushButton::clicked, this, &TfHochzListe::ok);
    connect(print, &QPushButton::clicked, this, &TfHochzListe::print);
    context.formScale(*this);
}

QRadioButton* TfHochzListe::choiceButton(JubileeChoice choice) const
{
    return radioOf(m_choice, int(choice));
}

int TfHochzListe::build()
{
    // checkedId is cast straight to JubileeChoice; with the first button preselected, one button
    // is always checked.
    return BuildWeddingList(m_context.tempTables(), m_context.mainDatabase(), JubileeChoice(m_choice->checkedId()),
                            listClub(m_context), today);
}

void TfHochzListe::ok()
{
    // There are no checks here, since every choice can be built as it stands.
    showList(m_context, [this] { return build(); }, {{QStringLiteral("TEMP"), QStringLiteral("Hochzeitsliste")}});
}

void TfHochzListe::print()
{
    printList(m_context, [this] { return build(); }, QStringLiteral("HOCHZEITSLISTE"), QStringLiteral("TEMP"));
}

// --- Age structure -------------------------------------------------------------------------------

TfAltStrukt::TfAltStrukt(AppContext& context, QWidget* parent)
    : QDialog(parent), today(QDate::currentDate()), m_context(context)
{
    setObjectName(QStringLiteral("TfAltStrukt"));
    setWindowTitle(QStringLiteral("Dialog: Altersstruktur"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral(
        "Zur Ermittlung der Altersstruktur der Mitglieder können bis zu vier\nGrenzwerte eingegeben werden. "
        "Die Liste wird unterteilt in:\nAlter kleiner Grenzwert 1, \nAlter von Grenzwert 1 bis Grenzwert 2     -1 Jahr,"
        "\nusw..")));
    auto* grid = new QGridLayout;
    // The default limits are 50, 60, 70 and 80, each from 0 to 120. By the label's rule they give
    // bands under 50, 50 to 59, 60 to 69, 70 to 79 and so on.
    const int presets[4] = {50, 60, 70, 80};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Grenzwert %1").arg(i + 1)), i, 0);
        m_limits[i] = numberEdit(presets[i], 120);
        grid->addWidget(m_limits[i], i, 1);
    }
    layout->addLayout(grid);
    auto* status = new QGroupBox(QStringLiteral(" Mitglieder- Status "));
    auto* statusLayout = new QHBoxLayout(status);
    m_status = new QButtonGroup(this);
    addRadio(m_status, statusLayout, QStringLiteral("Alle"), int(MemberStatusFilter::All))->setChecked(true);
    addRadio(m_status, statusLayout, QStringLiteral("Aktive "), int(MemberStatusFilter::Active));
    addRadio(m_status, statusLayout, QStringLiteral("Passive"), int(MemberStatusFilter::Passive));
    layout->addWidget(status);
    const auto [run, print] = addButtons(this, layout, QStringLiteral("Suchen"));
    connect(run, &QPushButton::clicked, this, &TfAltStrukt::search);
    connect(print, &QPushButton::clicked, this, &TfAltStrukt::print);
    context.formScale(*this);
}

QRadioButton* TfAltStrukt::statusButton(MemberStatusFilter status) const
{
    return radioOf(m_status, int(status));
}

int TfAltStrukt::build()
{
    int limits[4];
    for (int i = 0; i < 4; ++i)
        limits[i] = m_limits[i]->value();
    BuildAgeStructure(m_context.tempTables(), m_context.mainDatabase(), limits, MemberStatusFilter(m_status->checkedId()),
                      listClub(m_context), m_context.businessYear(), today);
    // Always returns 1, whatever BuildAgeStructure found, so the empty-list message never fires
    // for this dialog.
    return 1;
}

void TfAltStrukt::search()
{
    // The age structure shows whatever it found: the bands per club, then the shares.
    showList(m_context, [this] { return build(); },
             {{QStringLiteral("TEMP1"), QStringLiteral("Altersstruktur je Verein")},
              {QStringLiteral("TEMPS"), QStringLiteral("Altersstruktur gesamt")}},
             false);
}

void TfAltStrukt::print()
{
    // Two tables: TEMP1 as ATAB, and TEMPS as ATAB2, which is the report's frxTab1.
    printList(m_context, [this] { return build(); }, QStringLiteral("ALTERSSTRUKTUR"), QStringLiteral("TEMP1"),
              QStringLiteral("TEMPS"), false);
}

// --- Jubilees --------------------------------------------------------------------------------------

TfVJubDlg::TfVJubDlg(AppContext& context, const QString& mode, QWidget* parent)
    : QDialog(parent), today(QDate::currentDate()), m_context(context), m_clubs(mode != QLatin1String("M"))
{
    // m_clubs is true for every mode but "M": "V" lists club anniversaries and "M" lists member
    // ones.
    setObjectName(QStringLiteral("TfVJubDlg"));
    setWindowTitle(m_clubs ? QStringLiteral("Vereinsjahrestage") : QStringLiteral("Mitgliedsjahrestage"));
    auto* layout = new QVBoxLayout(this);
    m_choice = new QButtonGroup(this);
    addRadio(m_choice, layout, QStringLiteral("Nur Jubiläen ab 50 Jahren (5-er Schritte)"),
             int(JubileeChoice::From25Or50In5s))
        ->setChecked(true);
    addRadio(m_choice, layout, QStringLiteral("Alle 5-er Schritte"), int(JubileeChoice::Every5));
    addRadio(m_choice, layout, QStringLiteral("Alle"), int(JubileeChoice::All));
    auto* years = new QHBoxLayout;
    addRadio(m_choice, years, QStringLiteral("Jahre:"), int(JubileeChoice::Exactly));
    // The range is 0 to 999, starting at 0, so "Jahre:" needs a number first, which yearsGiven()
    // checks.
    m_years = numberEdit(0, 999);
    years->addWidget(m_years);
    years->addStretch(1);
    layout->addLayout(years);
    const auto [run, print] = addButtons(this, layout, QStringLiteral("OK"));
    connect(run, &QPushButton::clicked, this, &TfVJubDlg::ok);
    connect(print, &QPushButton::clicked, this, &TfVJubDlg::print);
    context.formScale(*this);
}

QRadioButton* TfVJubDlg::choiceButton(JubileeChoice choice) const
{
    return radioOf(m_choice, int(choice));
}

bool TfVJubDlg::yearsGiven()
{
    // A 0 is refused only when "Jahre:" is chosen; for the other choices the number is ignored
    // here.
    if (JubileeChoice(m_choice->checkedId()) == JubileeChoice::Exactly && m_years->value() == 0) {
        m_context.prompter().information(QStringLiteral("Bitte geben Sie die Anzahl Jahre ein!"));
        return false;
    }
    return true;
}

int TfVJubDlg::build()
{
    // The years value goes along whatever choice is checked.
    return BuildJubileeList(m_context.tempTables(), m_context.mainDatabase(), m_clubs, JubileeChoice(m_choice->checkedId()),
                            m_years->value(), listClub(m_context), today);
}

void TfVJubDlg::ok()
{
    // The list's title is the window title, so it names club or member anniversaries.
    if (yearsGiven())
        showList(m_context, [this] { return build(); }, {{QStringLiteral("TEMP"), windowTitle()}});
}

void TfVJubDlg::print()
{
    if (yearsGiven())
        printList(m_context, [this] { return build(); },
                  m_clubs ? QStringLiteral("VEREINE_JUBILAEUM") : QStringLiteral("MITGLIEDER_JUBILAEUM"), QStringLiteral("TEMP"));
}

// --- Registration ----------------------------------------------------------------------------------

namespace {

template <typename Dialog, typename... Args>
void runDialog(AppContext& context, Args&&... args)
{
    // The dialog lives on the stack. It is built with the context, the forwarded arguments and the
    // context's dialog parent, run modally, and destroyed on return.
    Dialog dialog(context, std::forward<Args>(args)..., context.dialogParent());
    dialog.exec();
}

} // namespace

void OpenMemberJubilees(AppContext& context)
{
    // Always opens the member version, whatever vVerband says.
    runDialog<TfVJubDlg>(context, QStringLiteral("M"));
}

void AddMemberDateListEntries(TfrTabG& frame, AppContext& context)
{
    // context is captured by reference, so it must outlive the frame's menu entries.
    frame.AddPrintMenuItem(QStringLiteral("&Geburtstage"), QString(), [&context] { runDialog<TfGebListe>(context); });
    frame.AddPrintMenuItem(QStringLiteral("&Ehe-Jubiläen"), QString(), [&context] { runDialog<TfHochzListe>(context); });
    frame.AddPrintMenuItem(QStringLiteral("&Altersstruktur"), QString(), [&context] { runDialog<TfAltStrukt>(context); });
}

void registerMemberListDialogs(WindowRegistry& registry, AppContext& context)
{
    // context is captured by reference here too, so it must still be alive whenever one of the
    // registry's commands runs.
    registry.registerCommand(QStringLiteral("TfGebListe"), [&context] { runDialog<TfGebListe>(context); });
    registry.registerCommand(QStringLiteral("TfHochzListe"), [&context] { runDialog<TfHochzListe>(context); });
    registry.registerCommand(QStringLiteral("TfAltStrukt"), [&context] { runDialog<TfAltStrukt>(context); });
    registry.registerCommand(QStringLiteral("TfVJubDlg"), [&context] {
        // The mode is read from vVerband at each run, not at registration.
        runDialog<TfVJubDlg>(context, context.state().vVerband ? QStringLiteral("V") : QStringLiteral("M"));
    });
}

} // namespace qel
