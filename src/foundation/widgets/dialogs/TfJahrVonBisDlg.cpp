/*
 * A from-to year dialog: two spin boxes made by yearEdit and laid out by layOutPeriod; von and bis
 * read the edits live, independently of each other.
 */
#include "foundation/widgets/dialogs/TfJahrVonBisDlg.h"

#include "foundation/widgets/dialogs/DialogLayout.h"

#include <QDate>
#include <QSpinBox>

namespace qel {
namespace {

QSpinBox* yearEdit(QWidget* parent)
{
    auto* edit = new QSpinBox(parent);
    // Years 1 to 9999, starting at the current year in both edits.
    edit->setRange(1, 9999);
    edit->setValue(QDate::currentDate().year());
    return edit;
}

} // namespace

TfJahrVonBisDlg::TfJahrVonBisDlg(QWidget* parent) : QDialog(parent), m_von(yearEdit(this)), m_bis(yearEdit(this))
{
    layOutPeriod(this, QStringLiteral("von Jahr:"), m_von, QStringLiteral("bis Jahr:"), m_bis);
}

int TfJahrVonBisDlg::von() const
{
    return m_von->value();
}

int TfJahrVonBisDlg::bis() const
{
    return m_bis->value();
}

} // namespace qel
