/*
 * This fixture sets up a main database for the land-parcel tests. The constructor inserts two
 * clubs (the first with bank data), one district and one parcel class, then selects club 1.
 * insertLessor and insertParcel draw keys from database procedures and insert rows built from the
 * seed structs. parcel and lessor read a single column back by key. The scripted prompter is
 * installed for the whole life of each test.
 */
#pragma once

// A main database with two clubs, lessors and land parcels, and a test context over it.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

namespace qel::test {

struct LessorSeed {
    QString name;
    QString vorname;
    QString iban;
    QString bic;
    QString vpnr;
};

struct ParcelSeed {
    int club = 1;
    // A lessor of 0 is stored as NULL.
    qint64 lessor = 0;
    QString number;
    QString area;    // "123.00"
    QString price;   // "0.3333"
    QString date1;   // "15.03."
    QString date2;
};

class ParcelsTest : public DatabaseTest {
protected:
    ParcelsTest()
    {
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, BIC, IBAN) values "
                           "(1, '101', 'KGV Sonnenschein', 'KGV Sonnenschein e.V.', 'BYLADEM1001', "
                           "'DE02120300000000202051')");
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME) values (2, '102', 'KGV Abendrot', "
                           "'KGV Abendrot e.V.')");
        ExecuteIBSQL(db(), "insert into T_GEMARKUNG (GEMARKUNG) values ('Altstadt')");
        ExecuteIBSQL(db(), "insert into T_KLASS_FLURST (KLASSE) values ('A')");
        context.state().pID_VE = 1;
    }

    qint64 insertLessor(const LessorSeed& l)
    {
        const qint64 id = GetIBSQLResult(db(), "ID", "select ID from P_GETNEXT_ID_VP").toInt64();
        ExecuteIBSQL(db(), "insert into T_VERPACHT (ID_VP, NAME, VORNAME, IBAN, BIC, VPNR) values (?, ?, ?, ?, ?, ?)",
                     {id, l.name, l.vorname, l.iban, l.bic, l.vpnr});
        return id;
    }

    qint64 insertParcel(const ParcelSeed& p)
    {
        const qint64 id = GetIBSQLResult(db(), "ID", "select ID from P_GETNEXT_ID_FLST").toInt64();
        // Empty texts become NULL rather than empty strings.
        auto text = [](const QString& s) { return s.isEmpty() ? Value() : Value(s); };
        // A non-empty area or price is assumed to parse as Money, since the result is dereferenced
        // without a check.
        auto amount = [](const QString& s) { return s.isEmpty() ? Value() : Value(*Money::parse(s)); };
        ExecuteIBSQL(db(),
                     "insert into T_FLURST (ID_FL, ID_VE, ID_VP, FLURSTUECK, FLAECHE, EPACHT, ZAHLTERMIN1, ZAHLTERMIN2) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, p.club, p.lessor ? Value(p.lessor) : Value(), text(p.number), amount(p.area),
                      amount(p.price), text(p.date1), text(p.date2)});
        return id;
    }

    Value column(const char* table, const char* key, qint64 id, const char* name)
    {
        // Builds "select NAME from TABLE where KEY = ?" and reads the field called NAME, for
        // example FLAECHE from T_FLURST by ID_FL.
        return GetIBSQLResult(db(), QString::fromLatin1(name),
                              QStringLiteral("select %1 from %2 where %3 = ?")
                                  .arg(QString::fromLatin1(name), QString::fromLatin1(table), QString::fromLatin1(key)),
                              {id});
    }
    Value parcel(qint64 id, const char* name) { return column("T_FLURST", "ID_FL", id, name); }
    Value lessor(qint64 id, const char* name) { return column("T_VERPACHT", "ID_VP", id, name); }
    int count(const char* sql, const db::Params& params = {})
    {
        // The query must name its count N, since that field is the one read.
        return GetIBSQLResult(db(), "N", QString::fromLatin1(sql), params).toInt();
    }

    TestAppContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    // Declared after context and prompter so it installs a prompter that already exists, for as
    // long as the fixture lives.
    ScopedPrompter scope{prompter};
};

} // namespace qel::test
