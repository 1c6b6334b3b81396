/*
 * Edits one meter's data in a dialog whose layout depends on whether the kind is a main meter.
 * Only main meters get the whole-number factor row, and their title and object name differ.
 * setData fills the fields and keeps a copy; data() lays the edited fields over that copy, so
 * members the dialog does not show come back unchanged. OKClick checks the input and hands data()
 * to the optional saver before accepting. BerechnenClick needs a calibration year and takes the
 * beginning and end back from TfEichfristDlg.
 */
#include "members_plots/ui/TfZaehlerdaten.h"

#include "members_plots/ui/MeterDialogSupport.h"
#include "members_plots/ui/TfEichfristDlg.h"

#include "foundation/app/AppContext.h"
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

TfZaehlerdaten::TfZaehlerdaten(AppContext& context, MeterKind kind, QWidget* parent)
    : QDialog(parent), m_context(context), m_kind(kind)
{
    // Decides the object name, the title, the factor row and the capital letter of the
    // created-date label.
    const bool main = IsMainMeter(kind);
    setObjectName(main ? QStringLiteral("fHZaehlerdaten") : QStringLiteral("fZaehlerdaten"));
    setWindowTitle(main ? QStringLiteral("Hauptzählerdaten") : QStringLiteral("Zählerdaten"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Makes a named line edit with a capped length, e.g. 25 characters for the meter number.
    auto line = [this](const char* name, int length) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        return edit;
    };
    m_number = line("eZNummer", 25);
    m_start = new MoneyEdit(this);
    m_start->setObjectName(QStringLiteral("eAStand"));
    // Readings take three decimals; the credit keeps the edit's default.
    m_start->setDecimals(3);
    m_credit = new MoneyEdit(this);
    m_credit->setObjectName(QStringLiteral("eGuthaben"));
    m_active = new QCheckBox(this);
    m_active->setObjectName(QStringLiteral("cbAktiv"));
    m_info = line("eInfo", 200);
    m_created = new DateEdit(this);
    m_created->setObjectName(QStringLiteral("eAngelegt"));
    m_maker = line("eHersteller", 60);
    m_typeName = line("eTypenbez", 60);
    m_calibrationYear = NewYearEdit(this);
    m_calibrationYear->setObjectName(QStringLiteral("eEichjahr"));
    m_validUntil = NewYearEdit(this);
    m_validUntil->setObjectName(QStringLiteral("eGueltigBis"));
    auto* calc = new QPushButton(QStringLiteral("Berechnen"), this);
    calc->setObjectName(QStringLiteral("btBerechnen"));
    calc->setAutoDefault(false);
    connect(calc, &QPushButton::clicked, this, &TfZaehlerdaten::BerechnenClick);
    auto* validity = new QHBoxLayout;
    validity->addWidget(m_validUntil);
    validity->addWidget(calc);
    validity->addStretch(1);

    form->addRow(QStringLiteral("Zählernummer:"), m_number);
    form->addRow(QStringLiteral("Anfangsstand:"), m_start);
    form->addRow(QStringLiteral("Guthaben:"), m_credit);
    form->addRow(QStringLiteral("Zähler aktiv:"), m_active);
    form->addRow(QStringLiteral("Info:"), m_info);
    // m_factor stays null for other meters, and every later use checks it.
    if (main) {
        m_factor = new MoneyEdit(this);
        m_factor->setObjectName(QStringLiteral("eMultiplikator"));
        m_factor->setDecimals(0);
        form->addRow(QStringLiteral("Multiplikator:"), m_factor);
    }
    form->addRow(QStringLiteral("Hersteller:"), m_maker);
    form->addRow(QStringLiteral("Typenbez.:"), m_typeName);
    form->addRow(QStringLiteral("Eichjahr:"), m_calibrationYear);
    form->addRow(QStringLiteral("gültig bis:"), validity);
    form->addRow(main ? QStringLiteral("angelegt am:") : QStringLiteral("Angelegt am:"), m_created);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    m_ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TfZaehlerdaten::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Tab order follows the form's rows, with the factor after Info only when it exists. Ten
    // fields give nine links and eleven give ten, and the last field leads to OK; the chain set
    // here skips Berechnen and Abbrechen.
    QList<QWidget*> order{m_number, m_start, m_credit, m_active, m_info};
    if (m_factor)
        order << m_factor;
    order << m_maker << m_typeName << m_calibrationYear << m_validUntil << m_created;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    setTabOrder(order.last(), m_ok);
    new EnterMovesOn(order, m_ok, this);
    context.formScale(*this);
    EscapeQuestion::askOnChangedFields(*this);
}

void TfZaehlerdaten::setData(const MeterData& data)
{
    // The copy is the base that data() starts from.
    m_data = data;
    m_number->setText(data.number);
    m_start->setMoney(data.start);
    m_credit->setMoney(data.credit);
    m_active->setChecked(data.active);
    m_info->setText(data.info);
    m_created->setDate(data.created);
    m_maker->setText(data.maker);
    m_typeName->setText(data.typeName);
    ShowYear(*m_calibrationYear, data.calibrationYear);
    ShowYear(*m_validUntil, data.validUntil);
    if (m_factor)
        m_factor->setMoney(data.factor);
    m_number->setFocus();
}

MeterData TfZaehlerdaten::data() const
{
    MeterData d = m_data;
    // Trimmed the same way as the check in OKClick.
    d.number = m_number->text().trimmed();
    // An empty or unreadable amount becomes Money().
    d.start = m_start->money().value_or(Money());
    d.credit = m_credit->money().value_or(Money());
    d.active = m_active->isChecked();
    d.info = m_info->text();
    d.created = m_created->date();
    d.maker = m_maker->text();
    d.typeName = m_typeName->text();
    d.calibrationYear = YearOf(*m_calibrationYear);
    d.validUntil = YearOf(*m_validUntil);
    // An empty factor counts as 1; for other meters the factor from the setData copy stays.
    if (m_factor)
        d.factor = m_factor->money().value_or(Money::fromInt(1));
    return d;
}

bool TfZaehlerdaten::OKClick()
{
    Prompter& prompter = m_context.prompter();
    if (m_number->text().trimmed().isEmpty()) {
        prompter.error(QStringLiteral("Geben Sie bitte eine Zählernummer ein. "));
        m_number->setFocus();
        return false;
    }
    // The money edits are checked before the date; a false from either stops OK before any saving.
    if (!InputReadable(prompter, {m_start, m_credit, m_factor}) || !InputReadable(prompter, {m_created}))
        return false;
    // Without a saver, OK only accepts; a saver that returns false keeps the dialog open with its
    // input.
    if (m_saver && !m_saver(data()))
        return false;
    accept();
    return true;
}

void TfZaehlerdaten::BerechnenClick()
{
    const int year = YearOf(*m_calibrationYear);
    // A YearOf result of 0 is taken as no year entered.
    if (year == 0) {
        m_context.prompter().error(QStringLiteral("Bitte Eichjahr eintragen"));
        m_calibrationYear->setFocus();
        return;
    }
    // The dialog gets the meter's kind letter and the calibration year; cancelling it changes
    // nothing.
    TfEichfristDlg dialog(m_context, typ(), year, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // "Beginn:" is the meter's calibration year.
    ShowYear(*m_calibrationYear, dialog.calibrationYear());
    // An end of 0 or less leaves the last year of validity as it was, while the calibration year
    // above is still taken.
    if (dialog.Ende() > 0)
        ShowYear(*m_validUntil, dialog.Ende());
}

} // namespace qel
