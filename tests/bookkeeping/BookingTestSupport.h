#pragma once

#include "TestDatabase.h"

#include "bookkeeping/AssetSaving.h"
#include "bookkeeping/Bookings.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "foundation/core/Money.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDate>

namespace qel::test {

inline Money money(const char* text)
{
    return *Money::parse(QString::fromUtf8(text));
}

// A new asset number 1 of `year`, booked on 1 March, whose voucher is drawn from the circle
// `prefix` when it is saved.
inline AssetSave newAssetDrawingFrom(const QString& prefix, int year)
{
    AssetSave save;
    save.isNew = true;
    save.asset.JAHR = year;
    save.asset.ANLNR = 1;
    save.asset.DATUM = QDate(year, 3, 1);
    save.voucher = {prefix, 0, true};
    return save;
}

// The tax codes the booking tests know: U19 19 %, U7 7 %, U0 0 %; every other code is unknown.
inline std::optional<Money> testTaxRate(const QString& code, const QDate&)
{
    if (code == QLatin1String("U19"))
        return Money::fromInt(19);
    if (code == QLatin1String("U7"))
        return Money::fromInt(7);
    if (code == QLatin1String("U0"))
        return Money();
    return std::nullopt;
}

// A client's bookkeeping database with the delivered club chart of a year, liable to VAT.
class BookingDatabase : public ::testing::Test {
protected:
    static constexpr int Client = 42;
    static constexpr int Year = 2024;

    void SetUp() override
    {
        db::Transaction t(db());
        CreateChartForYear(t, QStringLiteral("VE"), Year);
        t.commit();
        env.client = Client;
        env.vatLiable = true;
        env.inputTaxAccount = QStringLiteral("1610");
        env.outputTaxAccount = QStringLiteral("1720");
        env.vornull = 4;
        env.taxRate = testTaxRate;
    }

    db::Database& db() { return m_database.db(); }

    static BookingRequest request(const char* konto, const char* geldkonto, const char* amount, const char* code = "")
    {
        BookingRequest r;
        r.beleg = QStringLiteral("B0001");
        r.konto = QString::fromLatin1(konto);
        r.geldkonto = QString::fromLatin1(geldkonto);
        r.betrag = money(amount);
        r.steuercode = QString::fromLatin1(code);
        r.text = QStringLiteral("Gartenfest Würstchen");
        r.datum = QDate(Year, 6, 15);
        r.jahr = Year;
        return r;
    }

    // Books in a transaction of its own, committed.
    BookingResult book(const BookingRequest& r)
    {
        db::Transaction t(db());
        BookingResult result = Buche(t, r, env);
        t.commit();
        return result;
    }

    Money saldo(const QString& account, int year = Year)
    {
        return GetIBSQLResult(db(), QStringLiteral("SALDO"), QStringLiteral("select SALDO from T_KONTEN where KONTO = ? and JAHR = ?"),
                              {account, year}).toMoney();
    }
    int count(const QString& sql, const db::Params& params = {})
    {
        return GetIBSQLResult(db(), QStringLiteral("N"), sql, params).toInt();
    }

    BookingEnvironment env;
    TestDatabase m_database{Template::Fibu};
};

} // namespace qel::test
