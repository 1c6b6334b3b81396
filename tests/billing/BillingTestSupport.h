/*
 * Creates billing rows for invoicing tests in a shared database, using bound-parameter inserts and
 * a few query helpers to read results back. BillingData keeps a reference to the database and a
 * running key counter. Every member or federation charge takes the next key from that counter, so
 * the charges of one object get increasing, distinct keys. Charge rows store the member or club
 * key they are given, and nothing here checks that a matching club or member row exists.
 * keyNumbering hands every caller the same empty settings object.
 */
#pragma once

// Clubs, members and target charges for the invoicing tests, written with bound values.

#include "TestDatabase.h"
#include "foundation/core/Money.h"
#include "foundation/core/Value.h"
#include "foundation/db/Database.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"

#include <QString>

namespace qel::test {

// Dereferences the parse result without a check, so the text must be an amount the parser accepts.
inline Money money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Settings in which nothing is registered: invoice numbers are made from the keys.
inline const TStorage& keyNumbering()
{
    // Created on the first call and kept until exit, so every caller and every test gets this same
    // object.
    static const TStorage settings;
    return settings;
}

class BillingData {
public:
    // `lastKey`: the charges' keys follow it (another object's rows on the same database start above).
    explicit BillingData(db::Database& database, qint64 lastKey = 1000) : m_db(database), m_charge(lastKey) {}

    // An empty prefix or club number is stored as SQL null, not as an empty string. Both names
    // come from the key: club 7 gets 'KGV 7'.
    void club(int idVe, const QString& prefix = {}, const QString& vnr = {})
    {
        ExecuteIBSQL(m_db, QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN, NAME, VNR, PREFIX_RE, STRASSE, PLZ, ORT, "
                                          "ZAHLART) values (?, ?, ?, ?, ?, 'Am Anger 1', '04103', 'Leipzig', 'Lastschrift')"),
                     {idVe, QStringLiteral("KGV %1").arg(idVe), QStringLiteral("Kleingärtnerverein %1 e.V.").arg(idVe),
                      vnr.isEmpty() ? Value() : Value(vnr), prefix.isEmpty() ? Value() : Value(prefix)});
    }

    // A default `mnr` is bound as null. `archived` goes unchanged into ARCHIVSATZ.
    void member(int idMg, int idVe, const Value& mnr = {}, const QString& archived = QStringLiteral("N"))
    {
        ExecuteIBSQL(m_db, QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, ANREDE, NAME, VORNAME, STRASSE, PLZ, "
                                          "ORT, ZAHLART, ZAHLUNGSMODUS, ARCHIVSATZ) values (?, ?, ?, 'Frau', 'Müller', "
                                          "'Jörg', 'Gartenstraße 5', '04109', 'Leipzig', 'Überweisung', 'J', ?)"),
                     {idMg, idVe, mnr, archived});
    }

    // A member's charge; returns its key.
    qint64 memberCharge(int idMg, int year, int idKa, const char* quantity, const char* price,
                        const QString& znummer = {}, const QString& renr = {})
    {
        // The counter is incremented before use, so with the default start of 1000 the first
        // charge gets key 1001 and the next gets 1002.
        const qint64 id = ++m_charge;
        const Money q = money(quantity), p = money(price);
        // Quantity and price are bound twice: once as the stored values, and again as factors for
        // GBETRAG. The database computes that total as round(q * p, 2) on numeric(18,4), so
        // quantity "2" and price "1.234" give 2.468 and store 2.47.
        ExecuteIBSQL(m_db, QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, KONTO, ME, BMENGE, "
                                          "EBETRAG, GBETRAG, RENR, ZNUMMER, DA, NKST) values (?, ?, ?, ?, ?, '4010', 'Stk', "
                                          "?, ?, round(cast(? as numeric(18,4)) * cast(? as numeric(18,4)), 2), ?, ?, 'N', 2)"),
                     {id, idMg, year, idKa, QStringLiteral("Kostenart %1").arg(idKa), q, p, q, p,
                      renr.isEmpty() ? Value() : Value(renr), znummer.isEmpty() ? Value() : Value(znummer)});
        return id;
    }

    // A club's charge towards the federation; returns its key.
    qint64 clubCharge(int idVe, int year, int idKa, const char* quantity, const char* price, const QString& renr = {})
    {
        // Uses the same counter as memberCharge, so member and club charges of one object never
        // share a key.
        const qint64 id = ++m_charge;
        const Money q = money(quantity), p = money(price);
        ExecuteIBSQL(m_db, QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, KONTO, BMENGE, "
                                          "EBETRAG, GBETRAG, RENR) values (?, ?, ?, 'V', ?, ?, '4000', ?, ?, "
                                          "round(cast(? as numeric(18,4)) * cast(? as numeric(18,4)), 2), ?)"),
                     {id, idVe, year, idKa, QStringLiteral("Verbandskosten %1").arg(idKa), q, p, q, p,
                      renr.isEmpty() ? Value() : Value(renr)});
        return id;
    }

    Value value(const QString& column, const QString& sql, const db::Params& params = {})
    {
        // Returns the column named `column` from the query's result.
        return GetIBSQLResult(m_db, column, sql, params);
    }

    int count(const QString& tableAndCondition, const db::Params& params = {})
    {
        // The text is placed right after "from ", so callers pass a table with an optional where
        // clause, such as "T_MG_SOLL where ID_MG = ?", plus its params.
        return GetIBSQLResult(m_db, QStringLiteral("N"), QStringLiteral("select count(*) as N from ") + tableAndCondition,
                              params)
            .toInt();
    }

    QString chargeRenr(qint64 idSoll, const QString& table = QStringLiteral("T_MG_SOLL"))
    {
        // The table name is inserted into the SQL text. Only the key is bound.
        return value(QStringLiteral("RENR"), QStringLiteral("select RENR from %1 where ID_SOLL = ?").arg(table), {idSoll})
            .toString();
    }

private:
    db::Database& m_db;
    // The last charge key handed out. The next charge takes this value plus one.
    qint64 m_charge;
};

} // namespace qel::test
