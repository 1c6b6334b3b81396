#pragma once

#include "bookkeeping/FibuEvaluations.h"

#include <QList>
#include <QString>
#include <functional>

namespace qel {

namespace db { class Database; }
class TQELR;
struct TMandant;

// What every bookkeeping evaluation prints with: the report module, the client's database,
// the invoices payments name, the client (header texts) and the business year.
struct FibuPrintContext {
    TQELR& reports;
    db::Database& fibu;
    InvoiceSource invoices;
    const TMandant& client;
    int businessYear = 0;
};

// The evaluations in the preview. Each is false when its definition could not be loaded;
// failures of the data throw qel::Error.

// "Roh": BUCHUNGSLISTE (BUCHUNGSLISTE_KOMP), else BUCHUNGSLISTE_NEU (BUCHUNGSLISTE_NEU_KOMP).
bool Buchungsliste(FibuPrintContext& c, const Period& period, const QString& neutralAccount, const QStringList& order,
                   bool raw);
bool Buchungsliste_komp(FibuPrintContext& c, const Period& period, const QString& neutralAccount, bool raw);
bool Jahresbericht_Kurz(FibuPrintContext& c);
bool SummenSaldenListe(FibuPrintContext& c, const Period& period);
// The comparison up to the cut-off date; `tell` shows each account whose movements could not
// be read (it counts 0). A broken definition throws its message and nothing is printed.
bool EAGegenueberstellung(FibuPrintContext& c, EalList list, bool paired, const QDate& cutoff,
                          const std::function<void(const QString&)>& tell);
bool VermoegensListe(FibuPrintContext& c, const Period& period);
bool EAUEListe(FibuPrintContext& c, const Period& period);
bool EAUEListe2(FibuPrintContext& c, const Period& period);
bool Kontoauszug(FibuPrintContext& c, const QString& account, const QString& accountText, const Period& period,
                 const StatementChoice& choice);
// The plain statements of several accounts, in the given order, in one preview.
bool Kontoauszuege(FibuPrintContext& c, const QList<QPair<QString, QString>>& accountsWithText, const Period& period);
bool Kassenbuch(FibuPrintContext& c, const QString& account, const QString& accountText, const Period& period,
                Money opening);

} // namespace qel
