/*
 * Implements the date field. The constructor limits typing to date characters and adds a calendar
 * action. readTyped turns each user edit into m_date and the dateEdited/dateChanged signals, and
 * focusOutEvent shows a read date in full or marks a refused text. The calendar popup is created
 * on first use by showCalendar and reports clicks to pick. setShownDate is the only method that
 * writes the text; m_settingText keeps that write from being read back as typing.
 */
#include "foundation/widgets/controls/DateEdit.h"

#include "foundation/core/DateInput.h"
#include "foundation/interaction/Prompter.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace qel {

namespace {

// A small calendar sheet for the field's button.
QIcon calendarIcon(const QPalette& palette)
{
    // Drawn at run time from the palette, so the icon follows the current text and base colours.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(palette.color(QPalette::Text));
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0xC0, 0x30, 0x30));
    // A four-by-three grid of short dashes stands for the days.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            p.fillRect(3 + column * 3, 7 + row * 2, 2, 1, palette.color(QPalette::Text));
    return QIcon(pixmap);
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    // Ten characters fit the full dd.MM.yyyy form; the validator allows the same maximum.
    setMaxLength(10);
    // Digits and the separators a date may be typed with; letters are no date.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./ -]{0,10}")), this));
    // The trailing action is the calendar button; the object name gives it a name to look it up
    // by.
    QAction* pickDate = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    pickDate->setObjectName(QStringLiteral("calendarButton"));
    pickDate->setToolTip(QStringLiteral("Kalender (F4)"));
    connect(pickDate, &QAction::triggered, this, &DateEdit::showCalendar);
    // textEdited fires only for user edits, not for setText, so programmatic text does not pass
    // through the parser here.
    connect(this, &QLineEdit::textEdited, this, &DateEdit::readTyped);
    // The width is fixed from the font rather than from the content, so the field does not resize
    // as the date changes.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40;
    setMinimumWidth(width);
    setMaximumWidth(width + 60);
}

DateEdit::~DateEdit() = default;

QCalendarWidget* DateEdit::calendar() const
{
    return m_calendar;
}

void DateEdit::setShownDate(const QDate& date)
{
    // Every invalid date is stored as the null QDate, so the change test below compares like with
    // like.
    const QDate shown = date.isValid() ? date : QDate();
    const bool changed = shown != m_date;
    m_date = shown;
    const QString text = dateInputText(shown);
    // Rewriting identical text is skipped, which leaves the cursor where it is.
    if (this->text() != text) {
        m_settingText = true;
        setText(text);
        m_settingText = false;
    }
    // Showing a date removes any refusal mark and message that focusOutEvent left.
    setToolTip({});
    setStyleSheet({});
    if (changed)
        emit dateChanged(m_date);
}

void DateEdit::setDate(const QDate& date)
{
    setShownDate(date);
}

void DateEdit::clear()
{
    setShownDate({});
}

bool DateEdit::hasValidInput() const
{
    return isEmpty() || parseDateInput(text()).has_value();
}

QString DateEdit::inputError() const
{
    QString error;
    parseDateInput(text(), &error);
    return error;
}

void DateEdit::readTyped(const QString& text)
{
    if (m_settingText)
        return;
    QString error;
    const std::optional<QDate> date = parseDateInput(text, &error);
    if (!date && !error.isEmpty()) {
        // Half typed or wrong: kept for correcting; the date stays what it was.
        setToolTip(error);
        return;
    }
    setToolTip({});
    setStyleSheet({});
    // No date without an error, such as an emptied field, counts as an invalid date. dateEdited
    // fires on every readable edit, but dateChanged only when the value differs. For example,
    // retyping the current date gives dateEdited alone.
    const QDate read = date.value_or(QDate());
    const bool changed = read != m_date;
    m_date = read;
    emit dateEdited(m_date);
    if (changed)
        emit dateChanged(m_date);
}

void DateEdit::pick(const QDate& date)
{
    // A read-only field ignores picks even if the popup was open.
    if (isReadOnly())
        return;
    setShownDate(date);
    // setShownDate has already emitted dateChanged if the date changed; a pick is a user's edit,
    // so dateEdited follows as well.
    emit dateEdited(m_date);
    if (m_calendar)
        m_calendar->hide();
    setFocus(Qt::PopupFocusReason);
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // Created once, with this field as QObject parent. The Popup flag makes it a separate
    // top-level window that closes on a click outside it.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("calendarPopup"));
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
        // activated covers Enter and double-click, clicked covers a single click; both end in
        // pick.
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);
    }
    // At the field's date, or at today for an empty field (never at a stand-in date).
    const QDate typed = parseDateInput(text()).value_or(QDate());
    // A refused or empty text opens the calendar at today.
    const QDate start = typed.isValid() ? typed : QDate::currentDate();
    m_calendar->setSelectedDate(start);
    m_calendar->setCurrentPage(start.year(), start.month());
    m_calendar->adjustSize();
    // Placed under the field's bottom-left corner, in global coordinates.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // If the calendar would reach past the screen's bottom, it opens above the field instead.
        if (at.y() + m_calendar->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_calendar->height());
        // Keeps the calendar inside the screen horizontally. Example: with an area from 0 to 1919,
        // width 300 and x 1800, x becomes 1619. The max keeps the clamp bounds ordered when the
        // calendar is wider than the area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_calendar->width())));
    }
    m_calendar->move(at);
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // F4 and Alt+Down open the calendar and are consumed, so the line edit never handles them.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, so the line edit finishes its own focus handling even when the
    // checks below return early.
    QLineEdit::focusOutEvent(event);
    // A message box or the calendar taking the focus is no leaving of the field.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || isReadOnly())
        return;
    QString error;
    const std::optional<QDate> date = parseDateInput(text(), &error);
    // A read date is rewritten in its full form through setShownDate.
    if (date) {
        setShownDate(*date);
        return;
    }
    // No date and no error means an empty field, which needs no mark.
    if (error.isEmpty())
        return;
    // Refused: the text stays for correcting, marked, and the user learns why when moving on
    // with the keyboard (a click elsewhere, e.g. on "Abbrechen", is not interrupted; saving
    // reports it).
    setStyleSheet(QStringLiteral("QLineEdit { background-color: #FFD8D8; }"));
    setToolTip(error);
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        prompter().error(error);
}

} // namespace qel
