#include "foundation/ui/dialogs/TfVonBisDlg.h"

#include "foundation/ui/dialogs/DialogLayout.h"

#include <QDateEdit>

namespace qel {
namespace {

QDateEdit* dateEdit(QWidget* parent)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

TfVonBisDlg::TfVonBisDlg(QWidget* parent) : QDialog(parent), m_von(dateEdit(this)), m_bis(dateEdit(this))
{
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
