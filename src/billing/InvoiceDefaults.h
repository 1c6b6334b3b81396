#pragma once

#include "foundation/core/Money.h"

#include <QString>

#include <array>
#include <functional>

namespace qel {

namespace db { class Database; }

// The sender's invoice defaults that the invoice list and the invoice and reminder prints read:
// form names, reminder periods and reminder fees. The caller keeps them (the program keeps one
// set for the invoice windows).
struct InvoiceDefaults {
    QString ReFormular;   // REFORMULAR of the sender
    QString MahnFormular; // MAHNFORMULAR of the sender
    int ReID_VE = 0;      // the club whose settings were loaded last (club edition)
    std::array<int, 2> MahnFrist{0, 0}; // MAHNFRIST1, MAHNFRIST2 of the year's billing settings
    Money MahnGebuehr1;   // unit price of cost type 6200 (first reminder)
    Money MahnGebuehr2;   // unit price of cost type 6210 (second reminder)
};

// Shows a database error's message to the user; the load goes on after it.
using ErrorSink = std::function<void(const QString& message)>;

// Cost types of the reminder fees.
inline constexpr int KaReminderFee1 = 6200;
inline constexpr int KaReminderFee2 = 6210;

// LoadRechnungsVorgaben: loads the defaults of the sender, the federation (idVe 0, federation
// edition) or the club idVe, for the business year, in one read-only transaction. A database
// error while reading the sender row is handed to `showError` and the load goes on; errors of
// the later steps reach the caller as exceptions. Form names stay as they were when the sender
// row is missing; missing billing settings give periods of 0, missing prices fees of 0.
void LoadRechnungsVorgaben(db::Database& database, bool federation, int idVe, int year, InvoiceDefaults& defaults,
                           const ErrorSink& showError);

// The member number of a member as text; empty when there is none.
QString GetMNR_Mitgl(db::Database& database, int idMg);

// The member's plots as one text for invoices: garden number, a blank and the suffix, with a
// blank and the area when `withArea` (setting BEREICH_IN_RECHN); plots joined by "; ". A
// database error is handed to `showError` and the text built so far is returned.
QString GetGaertenText(db::Database& database, int idMg, bool withArea, const ErrorSink& showError);

} // namespace qel
