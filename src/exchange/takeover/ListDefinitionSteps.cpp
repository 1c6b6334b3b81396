// The predecessor's definition of the income and expense list: its entries and the accounts of
// its positions.

#include "exchange/takeover/BookkeepingStep.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

namespace qel::exchange {

namespace {

struct SourceListTables {
    QString entries;
    QString accounts;
};

SourceListTables sourceListTables(bool fromFederation)
{
    if (fromFederation)
        return {QStringLiteral("VBEalstdef"), QStringLiteral("VBEalstKTO")};
    return {QStringLiteral("VEEalstdef"), QStringLiteral("VEEalstKTO")};
}

} // namespace

// The definition replaces the one there is, account rows first. An area that is no whole
// number becomes area 0, in the entries and in their account rows alike, so the two stay paired.
void TakeOverListDefinitions(TakeoverContext& context)
{
    InBookkeeping(context, YearAccess::Reads, [](TakeoverContext& books) {
        const SourceListTables tables = sourceListTables(books.settings().fromFederation);
        const RecordData entries = books.select({tables.entries}, QStringLiteral("select * from ") + tables.entries);
        const RecordData accounts = books.select({tables.accounts}, QStringLiteral("select * from ") + tables.accounts);
        books.execute(QStringLiteral("delete from T_EALSTKTO"));
        books.execute(QStringLiteral("delete from T_EALSTDEF"));

        RowSending entrySending;
        entrySending.arguments = [](const SourceRow& row) {
            return db::Params{row.wholeOrZero(QStringLiteral("BEREICH")), row.text(QStringLiteral("ART")),
                              row.whole(QStringLiteral("POS")), row.text(QStringLiteral("EBENE")), row.text(QStringLiteral("TEXT"))};
        };
        SendRows(books, entries, QStringLiteral("insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (?, ?, ?, ?, ?)"),
                 entrySending);

        RowSending accountSending;
        accountSending.arguments = [](const SourceRow& row) {
            return db::Params{row.wholeOrZero(QStringLiteral("BEREICH")), row.text(QStringLiteral("ART")),
                              row.whole(QStringLiteral("POS")), row.text(QStringLiteral("KONTO"))};
        };
        SendRows(books, accounts, QStringLiteral("insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (?, ?, ?, ?)"),
                 accountSending);
    });
}

} // namespace qel::exchange
