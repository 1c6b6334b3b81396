/*
 * Maps each invoice level to its fixed set of table, key-column and procedure names. Both sets are
 * built once as function-local statics and returned by reference, so they stay valid for the whole
 * run. Any level other than Member gets the club set, whose seventh name is empty.
 */
#include "billing/InvoiceLevel.h"

namespace qel {

const InvoiceTables& invoiceTables(InvoiceLevel level)
{
    // The names are filled in by position, in the order the members of InvoiceTables are declared.
    static const InvoiceTables member{
        QStringLiteral("T_VE_REKOPF"),         QStringLiteral("T_VE_REPOS"),       QStringLiteral("T_MG_SOLL"),
        QStringLiteral("ID_MG"),               QStringLiteral("P_WRITE_NEW_RE_VE"), QStringLiteral("P_WRITE_REPOS_MG"),
        QStringLiteral("P_WRITE_REPOS_MG_SET"), QStringLiteral("P_CALC_RESUMME_VE"),   QStringLiteral("P_RESET_RE_1KA_FROM_MGSOLL")};
    static const InvoiceTables club{
        QStringLiteral("T_VB_REKOPF"),         QStringLiteral("T_VB_REPOS"),       QStringLiteral("T_VE_SOLL"),
        QStringLiteral("ID_VE"),               QStringLiteral("P_WRITE_NEW_RE_VB"), QStringLiteral("P_WRITE_REPOS_VE"),
        QString(),                             QStringLiteral("P_CALC_RESUMME_VB"),   QStringLiteral("P_RESET_RE_1KA_FROM_VESOLL")};
    return level == InvoiceLevel::Member ? member : club;
}

} // namespace qel
