/*
 * Edits one meter reading in a dialog and does not close on OK until the reading passes its
 * checks. setReading fills the fields and keeps the original Reading, and reading() merges the
 * typed values into that copy. OKClick runs three gates in order: readable input, a reading
 * entered elsewhere since opening, and CheckReading against the meter's other readings. Only then
 * does the optional Saver write the reading, its key is kept for savedId and the dialog accepts.
 * Main meters (mode H) never get the box that switches the check off.
 */
#include "members_plots/ui/TfAblesung.h"

#include "members_plots/ui/MeterDialogSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qel {

namespace {

// The readings keep four decimals; they show as many as were typed, at least the cubic metre's three.
constexpr int ReadingDecimals = 3;

} // namespace

// Main meters take mode H whatever their kind; other meters take their kind's letter, and the mode
// decides whether the check-off box counts.
TfAblesung::TfAblesung(AppContext& context, const MeterRef& meter, QWidget* parent)
    : QDialog(parent), m_context(context), m_meter(meter), m_mode(IsMainMeter(meter.kind) ? u'H' : KindLetter(meter.kind))
{
    setObjectName(QStringLiteral("fAblesung"));
    setWindowTitle(QStringLiteral("Ablesung"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("eDatum"));
    m_current = new MoneyEdit(this);
    m_current->setObjectName(QStringLiteral("eEndstand"));
    m_previous = new MoneyEdit(this);
    m_previous->setObjectName(QStringLiteral("eAnfstand"));
    for (MoneyEdit* edit : {m_current, m_previous})
        edit->setDecimals(ReadingDecimals);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("eBem"));
    // Remarks are capped at 200 characters while typing.
    m_remark->setMaxLength(200);
    form->addRow(QStringLiteral("Ablesedatum:"), m_date);
    form->addRow(QStringLiteral("Zählerstand neu:"), m_current);
    form->addRow(QStringLiteral("Zählerstand alt:"), m_previous);
    form->addRow(QStringLiteral("Bemerkung:"), m_remark);
    layout->addLayout(form);
    m_free = new QCheckBox(QStringLiteral("Werteprüfung temporär deaktivieren"), this);
    m_free->setObjectName(QStringLiteral("cbFrei"));
    m_free->setToolTip(QStringLiteral("Speichert diese eine Ablesung auch dann, wenn sie vor der letzten liegt "
                                      "oder ihr Stand kleiner ist"));
    // Hidden for main meters; isFree() also tests the mode, so a ticked but hidden box never
    // switches their check off.
    m_free->setVisible(m_mode != u'H');
    layout->addWidget(m_free);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    // A focused button does not become the dialog's default for Enter.
    for (QPushButton* button : {m_ok, cancel})
        button->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TfAblesung::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Tab runs through date, new reading, old reading, remark, check box, OK and Cancel.
    setTabOrder(m_date, m_current);
    setTabOrder(m_current, m_previous);
    setTabOrder(m_previous, m_remark);
    setTabOrder(m_remark, m_free);
    setTabOrder(m_free, m_ok);
    setTabOrder(m_ok, cancel);
    new EnterMovesOn({m_date, m_current, m_previous, m_remark}, m_ok, this);
    context.formScale(*this);
    EscapeQuestion::askOnChangedFields(*this);
}

void TfAblesung::setReading(const Reading& reading)
{
    m_reading = reading;
    // Only a new reading (id 0) without a date gets Default_Date; a stored reading keeps its own
    // date.
    const QDate date = reading.id == 0 && !reading.date.isValid() ? Default_Date : reading.date;
    m_date->setDate(date);
    m_current->setMoney(reading.current);
    m_previous->setMoney(reading.previous);
    m_remark->setText(reading.remark);
    // The check-off applies to a single reading, so each reading shown starts with the box
    // cleared.
    m_free->setChecked(false);
}

void TfAblesung::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With the date preset the reading is what is typed next.
    QLineEdit* first = m_date->date().isValid() ? static_cast<QLineEdit*>(m_current) : static_cast<QLineEdit*>(m_date);
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

bool TfAblesung::isFree() const
{
    // Always false for main meters, whatever the hidden box holds.
    return m_mode != u'H' && m_free->isChecked();
}

Reading TfAblesung::reading() const
{
    // Starts from the stored reading, so fields the dialog does not show, such as its id, carry
    // over.
    Reading r = m_reading;
    r.date = m_date->date();
    r.current = m_current->money();
    // An empty old reading becomes a default-constructed Money.
    r.previous = m_previous->money().value_or(Money());
    r.remark = m_remark->text();
    return r;
}

bool TfAblesung::OKClick()
{
    Prompter& prompter = m_context.prompter();
    // Input that is no date or number is named, never saved as empty.
    if (!InputReadable(prompter, {m_date}) || !InputReadable(prompter, {m_current, m_previous}))
        return false;
    const Reading r = reading();
    // A reading another seat entered since the dialog opened is named as such, before the
    // check would call it a later reading this seat's list does not show; the start shown
    // follows it, so that date and value can be checked and saved again.
    OvertakenReading overtaken;
    // A database failure during this check is shown and keeps the dialog open.
    if (!runGuarded([&] { overtaken = NewReadingOvertaken(m_context.mainDatabase(), m_meter, r, m_reading); }, prompter))
        return false;
    if (!overtaken.refusal.isEmpty()) {
        // m_reading, which is passed to NewReadingOvertaken as the state at opening, takes the
        // adjusted start as well as the field does.
        m_reading.previous = overtaken.start;
        m_previous->setMoney(overtaken.start);
        prompter.error(overtaken.refusal
                       + QStringLiteral("\nDer Zählerstand alt ist angepasst; bitte prüfen Sie Datum und neuen Stand."));
        m_current->setFocus();
        return false;
    }
    ReadingCheck check;
    if (!runGuarded([&] { check = CheckReading(m_context.mainDatabase(), m_meter, r); }, prompter))
        return false;
    // A refused reading passes only when the check-off box counts and the check allows
    // confirmation; a problem that is not confirmable stops here even with the box ticked.
    if (!check.ok() && !(isFree() && check.confirmable())) {
        prompter.error(check.message());
        // Focus goes to the fault. For a reading below the previous one, the neighbour's value is
        // put into the new reading. A missing, too high or negative value focuses the new reading,
        // and any other problem focuses the date.
        if (check.problem == ReadingCheck::Problem::BelowPrevious) {
            m_current->setMoney(check.neighbourValue);
            m_current->setFocus();
        } else if (check.problem == ReadingCheck::Problem::NoValue || check.problem == ReadingCheck::Problem::AboveNext
                   || check.problem == ReadingCheck::Problem::Negative) {
            m_current->setFocus();
        } else {
            m_date->setFocus();
        }
        return false;
    }
    // Without a Saver the dialog accepts without writing anything and savedId stays 0; a Saver
    // that returns nullopt keeps the dialog open.
    if (m_saver) {
        const std::optional<qint64> id = m_saver(r, isFree());
        if (!id)
            return false;
        m_savedId = *id;
    }
    accept();
    return true;
}

} // namespace qel
