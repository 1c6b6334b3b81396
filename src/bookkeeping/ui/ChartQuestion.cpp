#include "bookkeeping/ui/ChartQuestion.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

namespace qel {

QString NoAccountsQuestion()
{
    return QStringLiteral("Es sind keine Konten für das Geschäftsjahr vorhanden.\n"
                          "Wollen Sie den Standardkontenrahmen übernehmen?");
}

namespace {

bool yearHasAccounts(TDMBu& books, int year)
{
    return UnitOfWork::read(books.FB(), [&](db::Transaction& t) {
        db::Statement count(t, QStringLiteral("select count(*) from T_KONTEN where JAHR = ?"));
        db::ResultSet row = count.open({year});
        return row.next() && row.value(0).toInt() > 0;
    });
}

} // namespace

void NoteChartDeclined(AppContext& context, int year)
{
    if (TDMBu* books = context.bookkeeping())
        books->chartDeclined.insert({books->aMandant.ID, year});
}

bool OfferStandardChart(AppContext& context)
{
    TDMBu* books = context.bookkeeping();
    if (!books || !books->FB().isConnected())
        return false;
    const int year = context.businessYear();
    bool present = false;
    runGuarded([&] {
        present = yearHasAccounts(*books, year);
        if (present || books->SperrJahr >= year || books->chartDeclined.contains({books->aMandant.ID, year}))
            return;
        if (!context.prompter().confirm(NoAccountsQuestion())) {
            NoteChartDeclined(context, year);
            return;
        }
        WaitCursor wait;
        UnitOfWork::run(books->FB(), [&](db::Transaction& t) {
            CreateChartForYear(t, ChartEdition(context.state().vVerband), year);
        });
        present = true;
    }, context.prompter());
    return present;
}

} // namespace qel
