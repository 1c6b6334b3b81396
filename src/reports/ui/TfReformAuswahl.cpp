/*
 * Lets the user type or pick the invoice or reminder form to print with. Callers set Formularart
 * and IDf before showing the dialog. showEvent then sets the captions from Formularart. The "..."
 * button asks the picker module for a form of that kind and sender and writes the choice into the
 * name field. Choose_Formular wraps all of this modally and returns the field's text on OK.
 */
#include "reports/ui/TfReformAuswahl.h"

#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfReformAuswahl::TfReformAuswahl(TDM_QEL_SEL* pickers, QWidget* parent) : QDialog(parent), m_pickers(pickers)
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QGridLayout;
    m_label = new QLabel(QStringLiteral("Rechnungsformular:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EReformname"));
    m_choose = new QPushButton(QStringLiteral("..."), this);
    m_choose->setToolTip(QStringLiteral("Empfänger auswählen"));
    m_choose->setFixedWidth(30);
    row->addWidget(m_label, 0, 0);
    row->addWidget(m_name, 0, 1);
    row->addWidget(m_choose, 0, 2);
    layout->addLayout(row);
    m_buttons = new TfrmOkCancel(this);
    layout->addWidget(m_buttons);
    connect(m_choose, &QPushButton::clicked, this, &TfReformAuswahl::chooseForm);
    resize(420, 110);
}

void TfReformAuswahl::FormShow()
{
    // Only exactly "M" means reminder forms. Any other value, lowercase "m" included, gives the
    // invoice captions.
    const bool reminder = Formularart == u"M";
    setWindowTitle(QStringLiteral("Auswahl des ") + (reminder ? QStringLiteral("Mahnformulars") : QStringLiteral("Rechnungsformulars")));
    m_label->setText(reminder ? QStringLiteral("Mahnformular:") : QStringLiteral("Rechnungsformular:"));
}

void TfReformAuswahl::showEvent(QShowEvent* event)
{
    // Captions are set on every show, so a Formularart set after construction still takes effect.
    FormShow();
    QDialog::showEvent(event);
}

void TfReformAuswahl::chooseForm()
{
    if (!m_pickers)
        return;
    QString formular;
    // Key 0 is the federation (its letters to the clubs): its own forms, not those of a club 0.
    const QString sender = IDf == 0 ? QStringLiteral("VB") : QStringLiteral("VE");
    // The picker's result 0 means a form was chosen. Any other result leaves the typed name as it
    // was.
    const int result = Formularart == u"M" ? m_pickers->Get_MA_FORMULAR(sender, IDf, formular)
                                           : m_pickers->Get_RE_FORMULAR(sender, IDf, formular);
    if (result == 0)
        m_name->setText(formular);
}

std::optional<QString> Choose_Formular(TDM_QEL_SEL* pickers, int id, const QString& kind, QWidget* parent)
{
    TfReformAuswahl dialog(pickers, parent);
    // Kind and key must be set before exec(), because the captions are taken when the dialog is
    // shown.
    dialog.Formularart = kind;
    dialog.IDf = id;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.EReformname()->text();
}

} // namespace qel
