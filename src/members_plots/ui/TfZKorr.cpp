/*
 * Correction booking dialog for one meter: the booking date defaults to today and the reading
 * takes three decimals. Buchen checks the date, then the reading, then that the reading is not
 * below the start reading given at construction. Only then does it book through BookCorrection
 * inside UnitOfWork::runReported and accept. Any failure keeps the dialog open with the input as
 * typed, and Abbrechen rejects.
 */
#include "members_plots/ui/TfZKorr.h"

#include "members_plots/ui/MeterDialogSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/forms/EscapeQuestion.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qel {

TfZKorr::TfZKorr(AppContext& context, const MeterRef& meter, Money AnfStand, QWidget* parent)
    : QDialog(parent), m_context(context), m_meter(meter), m_anfStand(AnfStand)
{
    setObjectName(QStringLiteral("fZKorr"));
    setWindowTitle(QStringLiteral("Korrekturbuchung Zähler"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("eBuchungsdatum"));
    m_date->setDate(QDate::currentDate());
    m_value = new MoneyEdit(this);
    m_value->setObjectName(QStringLiteral("eZaehlerstand"));
    m_value->setDecimals(3);
    form->addRow(QStringLiteral("Buchungsdatum:"), m_date);
    form->addRow(QStringLiteral("Zählerstand:"), m_value);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_book = new QPushButton(QStringLiteral("Buchen"), this);
    m_book->setObjectName(QStringLiteral("btBuchen"));
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), this);
    // Neither button becomes the default, so Enter in an edit does not press them by itself.
    m_book->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_book);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_book, &QPushButton::clicked, this, &TfZKorr::BuchenClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    new EnterMovesOn({m_date, m_value}, m_book, this);
    context.formScale(*this);
    // The date is already filled in, so input starts at the reading.
    m_value->setFocus();
    EscapeQuestion::askOnChangedFields(*this);
}

bool TfZKorr::BuchenClick()
{
    Prompter& prompter = m_context.prompter();
    if (!m_date->hasValidInput() || !m_date->date().isValid()) {
        // Text the edit cannot read gets the edit's own error; a readable but empty or invalid
        // date gets the request to enter one.
        prompter.error(m_date->hasValidInput() ? QStringLiteral("Bitte geben Sie das Buchungsdatum ein.") : m_date->inputError());
        m_date->setFocus();
        return false;
    }
    const std::optional<Money> value = m_value->money();
    if (!m_value->hasValidInput() || !value) {
        prompter.error(m_value->hasValidInput() ? QStringLiteral("Bitte geben Sie den Zählerstand ein.") : m_value->inputError());
        m_value->setFocus();
        return false;
    }
    // Equal is allowed: with a start reading of 100.000, a reading of 100.000 books and 99.500 is
    // refused.
    if (*value < m_anfStand) {
        prompter.error(QStringLiteral("Zählerstand kann nicht kleiner als der Anfangsstand sein"));
        m_value->setFocus();
        return false;
    }
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { BookCorrection(t, m_meter, m_date->date(), *value); }, prompter))
        return false;
    // Accepted only after the booking succeeded.
    accept();
    return true;
}

} // namespace qel
