/*
 * Builds a dialog with one combo box listing the rows of T_UMLAGE_GRUPPE, showing UGRUPPE and
 * BESCHREIBUNG, and returns the chosen row's UGRUPPE.
 */
#include "members_plots/ui/TfUGruppeDlg.h"

#include "members_plots/ui/MemberDialogSupport.h"

#include "foundation/widgets/controls/TSQLComboBox.h"

namespace qel {

TfUGruppeDlg::TfUGruppeDlg(db::Database& database, QWidget* parent) : QDialog(parent), m_box(new TSQLComboBox(this))
{
    setWindowTitle(QStringLiteral("Eingabe Mitgliedergruppe"));
    m_box->setSQLDataBase(&database);
    m_box->setSQL(QStringLiteral("select * from T_UMLAGE_GRUPPE"));
    m_box->setDisplayedFields(QStringLiteral("UGRUPPE;BESCHREIBUNG"));
    LayOutChoiceDialog(*this, QStringLiteral("Mitgliedergruppe:"), m_box);
    OpenChoiceBox(*m_box);
}

QString TfUGruppeDlg::UGRUPPE() const
{
    // Reads the combo box's current row, with surrounding blanks dropped.
    return m_box->FieldByName(QStringLiteral("UGRUPPE")).toString().trimmed();
}

} // namespace qel
