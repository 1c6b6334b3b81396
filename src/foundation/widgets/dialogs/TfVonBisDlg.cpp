#include "foundation/widgets/dialogs/TfVonBisDlg.h"

#include "foundation/forms/FormFields.h"
#include "foundation/widgets/dialogs/DialogLayout.h"

#include <QDate>
#include "foundation/widgets/controls/DateEdit.h"

namespace qel {

TfVonBisDlg::TfVonBisDlg(QWidget* parent) : QDialog(parent), m_von(new DateEdit(this)), m_bis(new DateEdit(this))
{
    m_von->setDate(QDate::currentDate());
    m_bis->setDate(QDate::currentDate());
    layOutPeriod(this, QStringLiteral("von:"), m_von, QStringLiteral("bis:"), m_bis);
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
