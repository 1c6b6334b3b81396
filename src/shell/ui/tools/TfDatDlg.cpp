#include "shell/ui/tools/TfDatDlg.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// The edit's lowest date stands for "no date" and shows as a blank.
const QDate NoDate(1900, 1, 1);

} // namespace

TfDatDlg::TfDatDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fDatDlg"));
    setWindowTitle(QStringLiteral("Datums-Dialog"));
    m_label = new QLabel(QStringLiteral("Bitte Datum eingeben:"), this);
    m_edit = new QDateEdit(this);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_edit->setMinimumDate(NoDate);
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDate(QDate::currentDate());
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
}

void TfDatDlg::setTitle(const QString& title)
{
    m_label->setText(title);
}

void TfDatDlg::setDate(const QDate& date)
{
    m_edit->setDate(date.isValid() ? date : NoDate);
}

QDate TfDatDlg::date() const
{
    const QDate d = m_edit->date();
    return d == NoDate ? QDate() : d;
}

} // namespace qel
