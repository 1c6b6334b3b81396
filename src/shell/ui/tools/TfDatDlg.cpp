#include "shell/ui/tools/TfDatDlg.h"

#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfDatDlg::TfDatDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fDatDlg"));
    setWindowTitle(QStringLiteral("Datums-Dialog"));
    m_label = new QLabel(QStringLiteral("Bitte Datum eingeben:"), this);
    m_edit = new DateEdit(this);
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
    m_edit->setDate(date);
}

void TfDatDlg::accept()
{
    // The edit keeps the last date it could read while the user typed: that is no answer.
    if (InputReadable(prompter(), {m_edit}))
        QDialog::accept();
}

QDate TfDatDlg::date() const
{
    return m_edit->date();
}

} // namespace qel
