#pragma once

#include <QString>

#include <optional>

namespace qel {

namespace db { class Database; }
class RecordSet;

// The checks of the charge-row dialogs before a row is saved.
namespace ChargeMessages {
inline const QString AccountRefused = QStringLiteral("Sie haben ein Vermögens- oder Geldkonto angegeben.\n"
                                                     "Das ist hier nicht zulässig.\n"
                                                     "Nutzen Sie dafür die Anlagebuchhaltung");
inline const QString AccountMissing = QStringLiteral("Buchungs-Konto fehlt!\n"
                                                     "Ohne Konto können Kosten nicht verbucht werden!\n"
                                                     "Trotzdem speichern?");
inline const QString NoCostType = QStringLiteral("Wählen Sie bitte eine Kostenart aus!");
inline const QString CostTypeExists = QStringLiteral("Kostenart schon vorhanden.");
inline const QString MovedToGroup = QStringLiteral("Kostenart wurde in passende Gruppe eingefügt.");
// %1: the invoice number the charge keeps.
inline const QString InvoiceMarksKept = QStringLiteral("Die Sollposition ist mit Rechnung %1 abgerechnet.\n"
                                                       "Rechnungsnummer und Position werden nur über \"bei markierten "
                                                       "Positionen RENR zurücksetzen\" freigegeben.");
// %1: the invoice number of the charge.
inline const QString InvoicedAmountsKept = QStringLiteral("Die Sollposition ist mit Rechnung %1 abgerechnet.\n"
                                                          "Kostenart, Jahr, Menge und Einzelpreis können nicht mehr "
                                                          "geändert werden.");
// %1: the invoice number of the charge.
inline const QString BilledNotDeleted = QStringLiteral("Die Sollposition ist mit Rechnung %1 abgerechnet und kann nicht "
                                                       "gelöscht werden.");
} // namespace ChargeMessages

// Asset ("V") and money ("G") accounts take no charges; income and expense accounts do.
bool IsRefusedAccountKind(const QString& kind);

// Whose charges a row belongs to, as its fields tell: a member's charge (ID_MG, T_MG_SOLL), a
// federation price (ID_VB, T_KA_VB) or a club row (ID_VE, T_VE_SOLL of the level).
struct ChargeOwner {
    enum class Table { Member, Federation, Club };
    Table table = Table::Member;
    qint64 key = 0;
    int year = 0;
    QString level; // BEZUG of a club row
};

// The owner of the current row of a charge grid; nullopt when the row has none of the three
// keys. `level` is the dialog's mode, the level of a club row.
std::optional<ChargeOwner> ChargeOwnerOf(const RecordSet& row, const QString& level);

// How many open rows (no invoice number) of the cost type the owner has in the year: the
// duplicate check before a row's cost type changes. A federation price has no invoice number:
// every row of the cost type counts.
int OpenRowsOfCostType(db::Database& database, const ChargeOwner& owner, int idKa);

} // namespace qel
