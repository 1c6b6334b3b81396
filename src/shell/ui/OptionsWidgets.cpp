/*
 * Two settings controls. One is a push button whose background shows a stored colour number and
 * which opens a colour picker when clicked. The other is a titled box of radio buttons whose value
 * is the position of the checked button. Colour numbers are converted with WinColor/toQColor on
 * the way in and toWinColor on the way out, so the button always keeps the settings' number form.
 */
#include "shell/ui/OptionsWidgets.h"

#include "foundation/grid/GridColors.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel {

OptionsColorButton::OptionsColorButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumWidth(80);
    connect(this, &QPushButton::clicked, this, &OptionsColorButton::choose);
    // Applies the stylesheet for the initial value, so what is shown matches m_color from the
    // start.
    setColor(0);
}

void OptionsColorButton::setColor(int color)
{
    m_color = color;
    const QColor shown = toQColor(WinColor(color));
    // A colour that converts to an invalid QColor clears the stylesheet, so the button falls back
    // to its default look.
    setStyleSheet(shown.isValid() ? QStringLiteral("background-color: %1;").arg(shown.name()) : QString());
}

void OptionsColorButton::choose()
{
    const QColor chosen = QColorDialog::getColor(toQColor(WinColor(m_color)), this);
    // QColorDialog::getColor returns an invalid colour when the user cancels, so cancelling keeps
    // the old value.
    if (chosen.isValid())
        setColor(int(toWinColor(chosen)));
}

OptionsRadioGroup::OptionsRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // The id is the item's position, so checkedId gives the item index directly, and -1 when
        // nothing is checked.
        m_group->addButton(button, i);
        m_buttons << button;
        layout->addWidget(button);
    }
}

int OptionsRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void OptionsRadioGroup::setItemIndex(int index)
{
    // Any index outside the items, -1 included, clears every button instead.
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons[index]->setChecked(true);
        return;
    }
    // No item: the group must allow an empty state for a moment.
    m_group->setExclusive(false);
    for (QRadioButton* button : m_buttons)
        button->setChecked(false);
    // Exclusivity comes back at once, so the user's clicks stay single-choice.
    m_group->setExclusive(true);
}

} // namespace qel
