/*
 * Builds the month dialog and turns its choice into a number. The combo box holds the twelve names
 * from monthNames(). done() maps the shown name back to 1..12 just before the dialog closes.
 * ChooseMonth() runs the dialog modally and hands that number out only after OK.
 */
#include "reports/ui/TfMonatsdlg.h"

#include "foundation/widgets/dialogs/DialogLayout.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace qel {

TfMonatsdlg::TfMonatsdlg(QWidget* parent) : QDialog(parent), m_box(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Auswahl Monat"));
    setObjectName(QStringLiteral("fMonatsdlg"));
    m_box->setObjectName(QStringLiteral("cbMonat"));
    m_box->addItems(monthNames());
    // month() runs 1..12, so minus one is the index into the twelve names; in March, 3 gives index
    // 2, "März".
    m_box->setCurrentIndex(QDate::currentDate().month() - 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Monat:"), m_box);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QStringList TfMonatsdlg::monthNames()
{
    return {QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
            QStringLiteral("Mai"),    QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
            QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
}

void TfMonatsdlg::done(int result)
{
    // indexOf yields -1 for a text that is not among the names, so m_monat becomes 0 then. It is
    // recomputed on every close, OK or cancel alike.
    m_monat = int(monthNames().indexOf(m_box->currentText())) + 1;
    QDialog::done(result);
}

int ChooseMonth(QWidget* parent)
{
    TfMonatsdlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.monat();
}

} // namespace qel
