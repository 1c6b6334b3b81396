#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace qel {

// Readings are typed from a paper list, many in a row: in the meter dialogs Enter moves to the
// next field in focus order, and Enter in the last field presses the dialog's OK button.
class EnterMovesOn : public QObject {
    Q_OBJECT
public:
    // `fields` in focus order; `ok` is pressed by Enter in the last one.
    EnterMovesOn(QList<QWidget*> fields, QPushButton* ok, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_fields;
    QPointer<QPushButton> m_ok;
};

// The year edit of the meter dialogs: four digits, empty for none (0).

QLineEdit* NewYearEdit(QWidget* parent = nullptr);
int YearOf(const QLineEdit& edit);
void ShowYear(QLineEdit& edit, int year);

} // namespace qel
