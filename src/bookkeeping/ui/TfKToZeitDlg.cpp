/*
 * Lets the user pick an evaluation period within one year: the whole business year, a month, a
 * half year, or a from-to range. The kind buttons enable their own fields, and kindChosen proposes
 * a value when a field is still empty. OKBtnClick turns the choice into a PeriodChoice and has
 * ResolvePeriod compute the dates. It fills aktJahr, dvon, dbis and sort only when that succeeds,
 * and the dialog is accepted only after it returns true. A year different from the current
 * business year then becomes the program's business year.
 */
#include "bookkeeping/ui/TfKToZeitDlg.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/Period.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

TfKToZeitDlg::TfKToZeitDlg(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfKToZeitDlg"));
    setWindowTitle(QStringLiteral("Zeitraum"));
    // Starts at the business year. A caller may change aktJahr before showing the dialog, and
    // showEvent copies it into the year field.
    aktJahr = m_context.businessYear();

    m_year = NewYearBox(aktJahr);

    m_kinds = new QButtonGroup(this);
    m_businessYear = new QRadioButton(QStringLiteral("Geschäftsjahr"));
    m_month = new QRadioButton(QStringLiteral("Monat"));
    m_half = new QRadioButton(QStringLiteral("Halbjahr"));
    m_range = new QRadioButton(QStringLiteral("von - bis"));
    // Ids 0 to 3 follow the order of the kinds; the handler below only cares that a button was
    // clicked.
    int id = 0;
    for (QRadioButton* button : {m_businessYear, m_month, m_half, m_range})
        m_kinds->addButton(button, id++);
    m_businessYear->setChecked(true);

    m_months = new QComboBox;
    m_months->setObjectName(QStringLiteral("cbMonat"));
    const QLocale german(QLocale::German, QLocale::Germany);
    // German stand-alone month names, so item index 0 is January.
    for (int month = 1; month <= 12; ++month)
        m_months->addItem(german.standaloneMonthName(month, QLocale::LongFormat));
    // No month or half year is chosen yet; kindChosen proposes one the first time that kind is
    // picked.
    m_months->setCurrentIndex(-1);
    m_halves = new QComboBox;
    m_halves->setObjectName(QStringLiteral("cbHalbjahr"));
    m_halves->addItems({QStringLiteral("1. Halbjahr"), QStringLiteral("2. Halbjahr")});
    m_halves->setCurrentIndex(-1);
    m_from = new DateEdit;
    m_from->setObjectName(QStringLiteral("EVon"));
    m_from->setToolTip(QStringLiteral("Von"));
    m_to = new DateEdit;
    m_to->setObjectName(QStringLiteral("EBis"));
    m_to->setToolTip(QStringLiteral("Bis"));

    auto* periodBox = new QGroupBox;
    auto* grid = new QGridLayout(periodBox);
    grid->addWidget(m_businessYear, 0, 0);
    grid->addWidget(m_month, 1, 0);
    grid->addWidget(m_months, 1, 1, 1, 2);
    grid->addWidget(m_half, 2, 0);
    grid->addWidget(m_halves, 2, 1, 1, 2);
    grid->addWidget(m_range, 3, 0);
    grid->addWidget(m_from, 3, 1);
    grid->addWidget(m_to, 3, 2);

    m_voucherSums = new QCheckBox(QStringLiteral("Belegsummen"));
    m_voucherSums->setObjectName(QStringLiteral("cbBelegsummen"));
    // Hidden unless the caller shows it before the dialog opens. showEvent then reveals the sort
    // group along with it.
    m_voucherSums->hide();
    m_sortGroup = new QGroupBox(QStringLiteral("Sortierung"));
    m_sortGroup->setObjectName(QStringLiteral("rgSort"));
    m_byVoucher = new QRadioButton(QStringLiteral("Belegnr."));
    m_byDate = new QRadioButton(QStringLiteral("Datum"));
    m_byVoucher->setChecked(true);
    auto* sortLayout = new QHBoxLayout(m_sortGroup);
    sortLayout->addWidget(m_byVoucher);
    sortLayout->addWidget(m_byDate);
    // Sorting can be chosen only while "Belegsummen" is checked.
    m_sortGroup->setEnabled(false);
    m_sortGroup->setVisible(false);
    connect(m_voucherSums, &QCheckBox::toggled, m_sortGroup, &QWidget::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // OK closes the dialog only when OKBtnClick accepts the input. On failure it stays open, with
    // the message already shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (OKBtnClick())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Jahr:")));
    yearRow->addWidget(m_year);
    yearRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(yearRow);
    layout->addWidget(periodBox);
    layout->addWidget(m_voucherSums);
    layout->addWidget(m_sortGroup);
    layout->addWidget(buttons);

    connect(m_kinds, &QButtonGroup::idClicked, this, [this] { kindChosen(); });
    // Leaving the from-date proposes its month's end as the to-date.
    connect(m_from, &DateEdit::dateEdited, this, [this](const QDate& date) {
        // Goes to the first of the month, adds one month, then steps back one day. The 14th of
        // April therefore proposes the 30th of April, and in a leap year any February date
        // proposes the 29th.
        if (date.isValid())
            m_to->setDate(QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1));
    });
    // Sets the enabled state of the fields for the business-year kind chosen by default.
    kindChosen();
    m_context.formScale(*this);
}

void TfKToZeitDlg::showEvent(QShowEvent* event)
{
    // Runs on every show, so the year field always starts from aktJahr, including after an earlier
    // OK changed it.
    FormActivate();
    // "Belegsummen" brings its sort choice along.
    m_sortGroup->setVisible(!m_voucherSums->isHidden());
    QDialog::showEvent(event);
}

void TfKToZeitDlg::FormActivate()
{
    m_year->setValue(aktJahr);
}

// A month or half year is proposed only when none is chosen yet, so an earlier choice survives
// switching away and back. The range, by contrast, is proposed again, from the year field, each
// time "von - bis" is picked.
void TfKToZeitDlg::kindChosen()
{
    m_months->setEnabled(m_month->isChecked());
    m_halves->setEnabled(m_half->isChecked());
    m_from->setEnabled(m_range->isChecked());
    m_to->setEnabled(m_range->isChecked());
    const QDate today = QDate::currentDate();
    // Today's month, 1 to 12, becomes combo index 0 to 11.
    if (m_month->isChecked() && m_months->currentIndex() < 0)
        m_months->setCurrentIndex(today.month() - 1);
    if (m_half->isChecked() && m_halves->currentIndex() < 0)
        m_halves->setCurrentIndex(ProposedHalfYear(today) - 1);
    if (m_range->isChecked()) {
        const Period proposed = ProposedRange(m_year->value(), today);
        m_from->setDate(proposed.from);
        m_to->setDate(proposed.to);
    }
}

bool TfKToZeitDlg::OKBtnClick()
{
    PeriodChoice choice;
    choice.year = m_year->value();
    if (m_month->isChecked()) {
        choice.kind = PeriodChoice::Kind::Month;
        // std::max guards against index -1, which is read as January.
        choice.month = std::max(0, m_months->currentIndex()) + 1;
    } else if (m_half->isChecked()) {
        choice.kind = PeriodChoice::Kind::HalfYear;
        // Any index other than 1 means the first half year.
        choice.half = m_halves->currentIndex() == 1 ? 2 : 1;
    } else if (m_range->isChecked()) {
        // A text that is no date leaves the field's earlier date behind; taking that would
        // evaluate another period than the one shown.
        if (!InputReadable(m_context.prompter(), {m_from, m_to}))
            return false;
        // The business-year kind sets none of these fields and passes only the year.
        choice.kind = PeriodChoice::Kind::Range;
        choice.from = m_from->date();
        choice.to = m_to->date();
    }
    Period period;
    // If ResolvePeriod throws, runGuarded shows the message and returns false, and no output field
    // has been changed yet.
    if (!runGuarded([&] { period = ResolvePeriod(choice); }, m_context.prompter()))
        return false;
    // The outputs are written only after the period has been resolved.
    aktJahr = choice.year;
    dvon = period.from;
    dbis = period.to;
    // Set to "B" or "D" even when the sort choice was hidden; with the defaults this is "B".
    sort = m_byVoucher->isChecked() ? QStringLiteral("B") : QStringLiteral("D");
    // The chosen year becomes the business year; the main window's year field follows.
    if (m_context.businessYear() != aktJahr) {
        // The state changes first, then the event tells listeners the new year.
        m_context.state().gjahr = aktJahr;
        emit m_context.events().businessYearChanged(aktJahr);
    }
    return true;
}

} // namespace qel
