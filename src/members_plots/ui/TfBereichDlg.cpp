/*
 * Builds the "Eingabe Bereich" choice dialog. The constructor fills a combo box with the distinct
 * BEREICH values of the club's plots, lays it out and opens it. BEREICH() reads the chosen row's
 * field.
 */
#include "members_plots/ui/TfBereichDlg.h"

#include "members_plots/ui/MemberDialogSupport.h"

#include "foundation/widgets/controls/TSQLComboBox.h"

namespace qel {

TfBereichDlg::TfBereichDlg(db::Database& database, int idVe, QWidget* parent)
    : QDialog(parent), m_box(new TSQLComboBox(this))
{
    setWindowTitle(QStringLiteral("Eingabe Bereich"));
    m_box->setSQLDataBase(&database);
    // The club key is the query's only parameter, so each area of that club's plots is listed
    // once.
    m_box->setSQL(QStringLiteral("select distinct BEREICH from T_PARZ where ID_VE=?"), {idVe});
    m_box->setDisplayedFields(QStringLiteral("BEREICH"));
    LayOutChoiceDialog(*this, QStringLiteral("Bereiche:"), m_box);
    OpenChoiceBox(*m_box);
}

QString TfBereichDlg::BEREICH() const
{
    return m_box->FieldByName(QStringLiteral("BEREICH")).toString();
}

} // namespace qel
