#pragma once

#include "bookkeeping/Period.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qel {

class AppContext;
class WindowRegistry;

// The evaluation menu of the bookkeeping (keys "fibu:..."): each command asks for its period
// or cut-off date and shows its report.
void registerFibuEvaluations(WindowRegistry& registry, AppContext& context);

// What the period dialog returned.
struct EvaluationPeriod {
    Period period;
    int year = 0;
    bool voucherSums = false;
    bool byDate = false;
};
// The period dialog of the business year ("Belegsummen" offered when asked); nothing when
// cancelled. OK makes the chosen year the business year.
std::optional<EvaluationPeriod> AskEvaluationPeriod(AppContext& context, bool offerVoucherSums = false);

// The prints the accounts overview and the journal call. Each shows its failure itself.
// The statement of one account of the year (period dialog; "Belegsummen" for a money account).
void PrintAccountStatement(AppContext& context, const QString& account, int year);
// The statements of several accounts, in the order given, after one period dialog of `year`.
void PrintAccountStatements(AppContext& context, const QStringList& accounts, int year);
// The journal of a period of `year`: `kind` "d" in full, "k" compressed, "r" the raw table;
// `order` the columns it is sorted by (empty: date and voucher).
void PrintBookingJournal(AppContext& context, int year, const QString& kind, const QStringList& order = {});

} // namespace qel
