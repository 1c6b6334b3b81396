#pragma once

#include <QGroupBox>
#include <QList>
#include <QPushButton>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace qel {

// A button that shows a colour and lets the user choose another; the colour is a
// window-system colour number ($00BBGGRR) as the settings keep it.
class OptionsColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit OptionsColorButton(QWidget* parent = nullptr);

    int color() const { return m_color; }
    void setColor(int color);

public slots:
    void choose();

private:
    int m_color = 0;
};

// A titled group of radio buttons whose value is the index of the checked item (-1: none).
class OptionsRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    OptionsRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    const QList<QRadioButton*>& buttons() const { return m_buttons; }

private:
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
};

} // namespace qel
