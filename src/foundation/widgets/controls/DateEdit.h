#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;

namespace qel {

// The date field of every form: a line edit that shows dd.MM.yyyy, reads what users type
// (parseDateInput: "15.04.1921", "15.4.21", "150421", "15041921", ...) and offers a calendar
// behind its button (also F4 and Alt+Down). An empty field is no date (date() is invalid, the
// bound column NULL); there is no stand-in date for "empty".
//
// Typing is free: the text is read on every change, and leaving the field shows a read date
// in full. A text that is no date stays as typed for correcting: leaving the field then says
// why (through the prompter) and hasValidInput() is false; the date stays what it was.
// The calendar opens at the field's date, or at today when the field is empty.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    ~DateEdit() override;

    // The date shown or typed; invalid when the field is empty or holds no date.
    QDate date() const { return m_date; }
    // Shows the date (an invalid one: an empty field). Not a user's edit: no dateEdited.
    void setDate(const QDate& date);
    void clear();
    bool isEmpty() const { return text().trimmed().isEmpty(); }

    // False while the text is neither empty nor a date; inputError() says why.
    bool hasValidInput() const;
    QString inputError() const;

    // The calendar's popup (created on first use) and opening it.
    QCalendarWidget* calendar() const;
    void showCalendar();

signals:
    // The user typed or picked a date (invalid: emptied the field). Emitted as the text
    // changes, so a form sees the date before the field is left.
    void dateEdited(const QDate& date);
    // The date changed, by the user or by setDate.
    void dateChanged(const QDate& date);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readTyped(const QString& text);
    void pick(const QDate& date);
    void setShownDate(const QDate& date);

    QDate m_date;
    QPointer<QCalendarWidget> m_calendar;
    bool m_settingText = false;
};

} // namespace qel
