#pragma once

#include "billing/ui/BillingUiSupport.h"

#include <QString>

#include <functional>

class QWidget;

namespace qel {

class AppContext;
class SubPageHost;

namespace db {
class Transaction;
}

// What a billing page's "Daten in neues Jahr kopieren" does of its own.
struct PageYearCopy {
    // Whether the target year holds the page's data already.
    std::function<bool(int to)> filled;
    // What the user confirms before the copy; empty: nothing to ask.
    std::function<QString(int to, bool filled)> question;
    std::function<void(db::Transaction&, int to)> copy;
    // Told when the copy is done; %1 is the target year.
    QString done;
};

// The year copy of a billing page showing `from`: the target year asked (the shown one
// refused), the current sub-page left for the copy and entered again after it, the question
// confirmed, and the copy in one unit of work, its failure shown once.
void CopyPageYear(QWidget* page, AppContext& context, SubPageHost& host, int from, const ModalRunner& runner,
                  const PageYearCopy& steps);

} // namespace qel
