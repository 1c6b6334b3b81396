/*
 * Copies chosen kinds of yearly data from the business year into NeuJahr(). One check box per
 * YearStep sits in m_steps. The group boxes and "Alles" check or clear whole sets of them through
 * couple and the m_all handler. The Kopieren button collects the checked steps in kOrder order,
 * asks for confirmation (noting when the target year already holds data), runs every step in one
 * transaction with the progress bar, and clears the checks after success.
 */
#include "billing/ui/TfJahresVerw.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// The steps in the order they run.
const YearStep kOrder[] = {
    YearStep::FederationInsurance, YearStep::FederationSettings, YearStep::ClubCharges,
    YearStep::ClubInsurance,       YearStep::ClubSettings,       YearStep::MemberPresets,
    YearStep::PlotInsurance,       YearStep::MemberCharges,      YearStep::Newspapers,
    YearStep::DistrictRates,
};

} // namespace

TfJahresVerw::TfJahresVerw(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfJahresVerw"));
    setWindowTitle(QStringLiteral("Daten in neues Jahr kopieren"));
    // The source year is fixed when the dialog is built, so a later change of the business year
    // does not reach it.
    m_old = m_context.businessYear();
    auto* layout = new QVBoxLayout(this);

    auto* federation = new QGroupBox(QStringLiteral(" Verbandsvorgaben für Vereinsabrechnung  "));
    auto* f = new QVBoxLayout(federation);
    m_federation = new QCheckBox(QStringLiteral("Verbandsvorgaben für Vereine (s. unten)"));
    f->addWidget(m_federation);
    addStep(federation, YearStep::FederationInsurance, QStringLiteral("Versicherungsbedingungen LV als Vorgaben für Vereine"));
    addStep(federation, YearStep::FederationSettings, QStringLiteral("Abrechnungsbedingungen für Vereinsabrechnungen"));
    addStep(federation, YearStep::ClubCharges, QStringLiteral("Sollpositionen für Vereinsabrechnung (Sollpos. der Vereine) "),
            QStringLiteral("Kopiert alle Sollpos. der Vereine (Verbandsversion)"));
    layout->addWidget(federation);

    auto* clubs = new QGroupBox(QStringLiteral(" Vereinsbezogene Daten "));
    auto* c = new QVBoxLayout(clubs);
    m_clubs = new QCheckBox(QStringLiteral("Vereinsdaten (s. unten)"));
    c->addWidget(m_clubs);
    addStep(clubs, YearStep::ClubInsurance, QStringLiteral("Versicherungsbedingungen LV als Vorgaben für Mitglieder"));
    addStep(clubs, YearStep::ClubSettings, QStringLiteral("Abrechnungsbedingungen für Mitgliederabrechnungen"));
    addStep(clubs, YearStep::MemberPresets, QStringLiteral("Sollvorgaben für Mitgliederabrechnung (Vereinsvorgaben) "),
            QStringLiteral("Kopiert alle Sollpos. der Vereine mit Mitgliedervorgaben "));
    layout->addWidget(clubs);

    auto* members = new QGroupBox(QStringLiteral(" Mitglieder- und Parzellenbezogene Daten "));
    auto* m = new QVBoxLayout(members);
    m_members = new QCheckBox(QStringLiteral("Mitglieder / Parzellendaten (s. unten)"));
    m->addWidget(m_members);
    addStep(members, YearStep::MemberCharges,
            QStringLiteral("Sollpositionen Mitglieder (f. VE-Version) ... (wird nicht empfohlen!)"),
            QStringLiteral("Kopiert alle MG-Sollpositionen\nwird nicht empfohlen, Daten sind i.d.R. für Folgejahr nicht "
                           "aktuell, dadurch werden erforderliche Änderungen übersehen"));
    addStep(members, YearStep::PlotInsurance, QStringLiteral("Laubenversicherungen der Parzellen"));
    addStep(members, YearStep::Newspapers, QStringLiteral("Zeitungen"));
    layout->addWidget(members);

    auto* other = new QGroupBox(QStringLiteral("  sonstige Daten "));
    addStep(other, YearStep::DistrictRates, QStringLiteral("Bodenwerte/Hebesätze"));
    // Open invoices are not carried into a year; the box is kept hidden.
    m_openInvoices = new QCheckBox(QStringLiteral("offene Rechnungen"));
    m_openInvoices->setVisible(false);
    other->layout()->addWidget(m_openInvoices);
    layout->addWidget(other);

    m_all = new QCheckBox(QStringLiteral("Alles"));
    layout->addWidget(m_all);

    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->OKBtn()->setText(QStringLiteral("Kopieren"));
    m_okCancel->setOkHandler([this] {
        KopierenClick();
        return true;
    });
    layout->addWidget(m_okCancel);

    // Turning the federation or club group on also checks DistrictRates. Turning either off leaves
    // DistrictRates alone, and the members group never touches it.
    couple(m_federation, {YearStep::FederationInsurance, YearStep::FederationSettings, YearStep::ClubCharges}, true);
    couple(m_clubs, {YearStep::ClubInsurance, YearStep::ClubSettings, YearStep::MemberPresets}, true);
    couple(m_members, {YearStep::MemberCharges, YearStep::PlotInsurance, YearStep::Newspapers}, false);
    // Order matters here. Checking the members group checks MemberCharges through its coupling, so
    // MemberCharges is cleared last.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox* group : {m_federation, m_clubs, m_members})
            group->setChecked(on);
        stepBox(YearStep::DistrictRates)->setChecked(on);
        // "Alles" never takes the members' charges along.
        stepBox(YearStep::MemberCharges)->setChecked(false);
    });
    m_context.formScale(*this);
}

TfJahresVerw::~TfJahresVerw() = default;

QCheckBox* TfJahresVerw::addStep(QGroupBox* group, YearStep step, const QString& caption, const QString& hint)
{
    auto* box = new QCheckBox(caption);
    if (!hint.isEmpty())
        box->setToolTip(hint);
    // The "other" group gets its layout from its first addStep. Adding the hidden box to that
    // layout depends on this.
    if (!group->layout())
        new QVBoxLayout(group);
    group->layout()->addWidget(box);
    // Steps are keyed by int(step), so each step has exactly one box.
    m_steps.insert(int(step), box);
    return box;
}

void TfJahresVerw::couple(QCheckBox* master, QList<YearStep> steps, bool withRates)
{
    connect(master, &QCheckBox::toggled, this, [this, steps, withRates](bool on) {
        for (YearStep step : steps)
            stepBox(step)->setChecked(on);
        // Turning the group off clears the group's step boxes but leaves DistrictRates checked.
        if (on && withRates)
            stepBox(YearStep::DistrictRates)->setChecked(true);
    });
}

void TfJahresVerw::KopierenClick()
{
    m_progress->setValue(0);
    const int oldYear = m_old, newYear = NeuJahr();
    QList<YearStep> chosen;
    // The run order follows kOrder, not the layout. Example: PlotInsurance runs before
    // MemberCharges although its box is shown below it.
    for (YearStep step : kOrder) {
        if (stepBox(step)->isChecked())
            chosen.append(step);
    }
    QString question = QStringLiteral("Alle markierten Einträge aus %1 in das Jahr %2 kopieren?").arg(oldYear).arg(newYear);
    question += QStringLiteral("\nEs werden die Daten des Verbands und aller Vereine kopiert.");
    bool filled = false;
    runGuarded(
        [&] {
            // Once one step reports data, the later steps are not queried. A failed query is
            // reported, and the question is still asked.
            for (YearStep step : chosen)
                filled = filled || YearStepHasData(m_context.mainDatabase(), step, newYear);
        },
        m_context.prompter());
    if (filled)
        question += QStringLiteral("\nDas Jahr %1 enthält bereits Daten: offene Einträge werden ersetzt, berechnete "
                                   "Sollpositionen bleiben unverändert.")
                        .arg(newYear);
    // Declining returns before anything is written.
    if (!m_context.prompter().confirm(question))
        return;

    // One transaction for all steps: a failure leaves the new year as it was.
    WaitCursor wait;
    int done = 0;
    const bool copied = UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& t) {
            done = 0;
            for (YearStep step : chosen) {
                RunYearStep(t, step, oldYear, newYear);
                ++done;
                // The percentage counts against all ten steps in kOrder, not the chosen ones.
                // Example: with 3 chosen steps the bar shows 10, 20 and 30.
                m_progress->setValue(std::min(100, done * 100 / int(std::size(kOrder))));
                // Repaints the bar without letting clicks or keys in while the transaction is
                // open.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        },
        m_context.prompter());
    // After a failure the checks stay as they were, so the same choice can be run again.
    if (copied) {
        for (YearStep step : chosen)
            stepBox(step)->setChecked(false);
        m_openInvoices->setChecked(false);
        m_context.prompter().information(
            QStringLiteral("Die markierten Daten wurden in das Jahr %1 kopiert.").arg(newYear));
    }
    // The bar returns to 0 whether the copy succeeded or failed.
    m_progress->setValue(0);
}

} // namespace qel
