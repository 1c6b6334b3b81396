#include "foundation/widgets/dialogs/TfVonBisDlg.h"

#include "foundation/forms/FormFields.h"
#include "foundation/widgets/dialogs/DialogLayout.h"

#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"

#include <QDate>

namespace qel {

TfVonBisDlg::TfVonBisDlg(QWidget* parent) : QDialog(parent), m_von(new DateEdit(this)), m_bis(new DateEdit(this))
{
    m_von->setDate(QDate::currentDate());
    m_bis->setDate(QDate::currentDate());
    layOutPeriod(this, QStringLiteral("von:"), m_von, QStringLiteral("bis:"), m_bis);
}

void TfVonBisDlg::accept()
{
    // The edits keep the last date they could read while the user typed: that is no answer.
    if (InputReadable(prompter(), {m_von, m_bis}))
        QDialog::accept();
}

QDate TfVonBisDlg::von() const
{
    return m_von->date();
}

QDate TfVonBisDlg::bis() const
{
    return m_bis->date();
}

} // namespace qel
