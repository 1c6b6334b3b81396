/*
 * Lets the user pick up to three federal states in a cascade of combo boxes and writes their codes
 * into the storage when OK is pressed. The constructor builds and fills the boxes, and every show
 * refills them, so each opening starts with no selection and only the first box visible. A choice
 * in the first box shows the second unless it is the all-states entry, and a choice in the second
 * shows the third. store runs only through the OK handler and reads the boxes through code.
 */
#include "shell/ui/tools/TfLandeswahl.h"

#include "shell/tools/FederalStates.h"

#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString QEL = QStringLiteral("QEL");

} // namespace

TfLandeswahl::TfLandeswahl(TStorage& vars, QWidget* parent) : QDialog(parent), m_vars(vars)
{
    setObjectName(QStringLiteral("fLandeswahl"));
    setWindowTitle(QStringLiteral("Auswahl Bundesland"));
    auto* label = new QLabel(QStringLiteral("Voreinstellung Bundesland (für Ortsauswahl):"), this);
    auto* row = new QHBoxLayout;
    // Boxes 0 to 2 match the three settings LAND, LAND1 and LAND2 that store writes.
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new QComboBox(this);
        m_boxes[i]->setObjectName(QStringLiteral("cbLand%1").arg(i + 1));
        m_boxes[i]->setMinimumContentsLength(6);
        row->addWidget(m_boxes[i]);
    }
    row->addStretch(1);
    m_okCancel = new TfrmOkCancel(this);
    // OK goes through store, which writes all three settings and always returns true.
    m_okCancel->setOkHandler([this] { return store(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addWidget(m_okCancel);

    // activated fires only on a user's choice, not on the setCurrentIndex calls in fillBoxes and
    // firstChanged, so those resets do not re-enter the handlers.
    connect(m_boxes[0], &QComboBox::activated, this, &TfLandeswahl::firstChanged);
    connect(m_boxes[1], &QComboBox::activated, this, &TfLandeswahl::secondChanged);
    fillBoxes();
}

void TfLandeswahl::fillBoxes()
{
    // Each state shows its name beside its code; the settings keep the code (the item's data).
    auto fill = [](QComboBox* box, const QString& firstEntry) {
        box->clear();
        // The first entry carries its own text as data: AllStates in the first box and an empty
        // string in the other two, so code returns it unchanged.
        box->addItem(firstEntry, firstEntry);
        for (const QString& code : FederalStates())
            box->addItem(code + QStringLiteral("  ") + FederalStateName(code), code);
    };
    fill(m_boxes[0], AllStates);
    for (int i = 1; i < 3; ++i)
        fill(m_boxes[i], QString());
    // Index -1 shows no entry, so code returns empty until the user picks one.
    for (QComboBox* box : m_boxes)
        box->setCurrentIndex(-1);
    m_boxes[1]->setVisible(false);
    m_boxes[2]->setVisible(false);
}

void TfLandeswahl::showEvent(QShowEvent* event)
{
    // Refilling on every show discards an earlier choice; the stored settings are not read back
    // into the boxes.
    fillBoxes();
    QDialog::showEvent(event);
}

void TfLandeswahl::firstChanged()
{
    const QString state = code(0);
    // All states makes further limits meaningless, so the lower boxes are cleared and store writes
    // them empty.
    if (state == AllStates) {
        m_boxes[1]->setCurrentIndex(-1);
        m_boxes[2]->setCurrentIndex(-1);
    }
    // The second box appears only for a concrete state; secondChanged then hides the third when
    // the second is hidden or empty.
    m_boxes[1]->setVisible(!state.isEmpty() && state != AllStates);
    secondChanged();
}

void TfLandeswahl::secondChanged()
{
    // isHidden checks the explicit hide flag, whereas isVisible would be false for every box while
    // the dialog itself is not yet shown.
    const bool show = !m_boxes[1]->isHidden() && !code(1).isEmpty();
    m_boxes[2]->setVisible(show);
}

bool TfLandeswahl::store()
{
    // Confirmed without a state is an answer too: all states, so the start does not ask again
    // (an empty setting means the question was never answered).
    const QString first = code(0);
    // Example: the first box is left untouched, so code(0) is empty, LAND gets AllStates, and
    // LAND1 and LAND2 get empty strings.
    m_vars.WriteItem(Settings::LAND, first.isEmpty() ? AllStates : first);
    m_vars.WriteItem(Settings::LAND1, code(1));
    m_vars.WriteItem(Settings::LAND2, code(2));
    return true;
}

QString TfLandeswahl::code(int box) const
{
    // A negative index means no selection, so an empty string is returned and currentData is not
    // read.
    return m_boxes[box]->currentIndex() < 0 ? QString() : m_boxes[box]->currentData().toString();
}

bool ShowLandeswahl(TStorage& vars, QWidget* parent)
{
    TfLandeswahl dialog(vars, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qel
