#pragma once

#include <QString>

namespace qel {

// Who invoices whom: a club its members (headers T_VE_REKOPF, positions T_VE_REPOS, charges
// T_MG_SOLL), or the federation its clubs (T_VB_REKOPF, T_VB_REPOS, the clubs' charges
// towards it in T_VE_SOLL with BEZUG 'V').
enum class InvoiceLevel { Member, Club };

// The tables and procedures of a level. The names come from here only, never from input.
struct InvoiceTables {
    QString header;          // T_VE_REKOPF / T_VB_REKOPF
    QString positions;       // T_VE_REPOS / T_VB_REPOS
    QString charges;         // T_MG_SOLL / T_VE_SOLL
    QString recipientColumn; // ID_MG / ID_VE
    QString newHeader;       // P_WRITE_NEW_RE_VE / P_WRITE_NEW_RE_VB
    QString newPosition;     // P_WRITE_REPOS_MG / P_WRITE_REPOS_VE
    QString newPositions;    // P_WRITE_REPOS_MG_SET (an invoice's positions in one call) / none
    QString totals;          // P_CALC_RESUMME_VE / P_CALC_RESUMME_VB
    QString release;         // P_RESET_RE_1KA_FROM_MGSOLL / P_RESET_RE_1KA_FROM_VESOLL
};

const InvoiceTables& invoiceTables(InvoiceLevel level);

} // namespace qel
