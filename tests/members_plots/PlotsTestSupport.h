/*
 * This fixture sets up a main database for the plot tests. The constructor sets the settings the
 * plot windows read, the fiscal year and club 1, inserts two clubs, and restarts the member and
 * plot key sequences. It then creates three members whose keys are kept in erika, jens and anna.
 * plot inserts plots with keys the caller picks, while leases and journal render history rows as
 * texts joined by "|". Tests compare those texts with strings built by lease. prompter and scoped
 * bind to the context's scripted prompter.
 */
#pragma once

// A main database with two clubs, a few members and plots, and an application context over
// it; helpers to read the plots and their lease history back.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

namespace qel::test {

class PlotsTest : public DatabaseTest {
protected:
    PlotsTest() : context(db())
    {
        // Settings the plot code reads; LID_VE is set to 0 and the water option is on while power
        // is off.
        context.setSetting(QStringLiteral("MPJOURNALE"), true);
        context.setSetting(QStringLiteral("WASSER_JA"), true);
        context.setSetting(QStringLiteral("STROM_JA"), false);
        context.setSetting(QStringLiteral("LID_VE"), 0);
        context.setSetting(QStringLiteral("VE_FIBU"), false);
        context.state().pID_VE = 1;
        context.state().gjahr = 2024;
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (1, '101', 'KGV Sonnenschein')");
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (2, '102', 'KGV Abendrot')");
        // Keys drawn by the program start above the ones written here.
        ExecuteIBSQL(db(), "alter sequence G_ID_MG restart with 999");
        // Plot keys drawn by the program start above 899, clear of the small keys the tests pass
        // to plot().
        ExecuteIBSQL(db(), "alter sequence G_ID_PARZ restart with 899");
        // Members are created only after both clubs exist; erika and jens belong to club 1 and
        // anna to club 2.
        erika = member(1, "Muster", "Erika", 17);
        jens = member(1, "Größer", "Jens", 18);
        anna = member(2, "Abend", "Anna", 5);
    }

    qint64 member(int club, const QString& name, const QString& vorname, int mnr)
    {
        const qint64 id = GetIBSQLResult(db(), "ID", "select ID from P_GETNEXT_ID_MG").toInt64();
        // Every member gets the same address, so only name, number and club tell them apart.
        ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, NAME, VORNAME, MNR, STATUS, ARCHIVSATZ, STRASSE, PLZ, ORT) "
                           "values (?, ?, ?, ?, ?, 'A', 'N', 'Gartenweg 1', '01069', 'Dresden')",
                     {id, club, name, vorname, mnr});
        return id;
    }

    void plot(qint64 idPz, int club, const QString& garten, const QString& att = {}, const QString& bereich = {},
              qint64 idMg = 0)
    {
        // An empty att or bereich and an idMg of 0 are stored as NULL.
        ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ATT, BEREICH, ID_MG) values (?, ?, ?, ?, ?, ?)",
                     {idPz, club, garten, att.isEmpty() ? Value() : Value(att), bereich.isEmpty() ? Value() : Value(bereich),
                      idMg ? Value(idMg) : Value()});
    }

    Value column(qint64 idPz, const QString& column)
    {
        return GetIBSQLResult(db(), column, "select " + column + " from T_PARZ where ID_PZ=?", {idPz});
    }

    // The lease history of a plot as "member|beginning|end" (dates as yyyy-MM-dd, "-" for none).
    QStringList leases(qint64 idPz)
    {
        QStringList rows;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, "select ID_MG, BEGINN, ENDE, ID_VE from T_PARZ_PACHT where ID_PZ=? order by ID_PACHT");
        db::ResultSet r = s.open({idPz});
        // A NULL date shows as "-", and any other date as yyyy-MM-dd.
        auto date = [](const Value& v) { return v.isEmpty() ? QStringLiteral("-") : v.toDate().toString(Qt::ISODate); };
        while (r.next())
            rows << r.value(0).toString() + u'|' + date(r.value(1)) + u'|' + date(r.value(2));
        t.commit();
        return rows;
    }

    // The plot journal as "kind|key|text", oldest first.
    QStringList journal()
    {
        QStringList lines;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, "select ART, ID_PZ, TEXT from T_PARZ_JOUR order by ID_JOUR");
        db::ResultSet rows = s.open();
        while (rows.next())
            lines << rows.value(0).toString() + u'|' + rows.value(1).toString() + u'|' + rows.value(2).toString();
        t.commit();
        return lines;
    }

    int count(const QString& sql, const db::Params& params = {})
    {
        // The query must name its count ANZ.
        return GetIBSQLResult(db(), "ANZ", sql, params).toInt();
    }

    // Builds an expected leases() line in the same format, with "-" when to is invalid.
    static QString lease(qint64 idMg, const QDate& from, const QDate& to = {})
    {
        return QString::number(idMg) + u'|' + from.toString(Qt::ISODate) + u'|'
             + (to.isValid() ? to.toString(Qt::ISODate) : QStringLiteral("-"));
    }

    TestAppContext context;
    ScriptedPrompter& prompter = context.scriptedPrompter();
    ScopedPrompter scoped{context.scriptedPrompter()};
    qint64 erika = 0, jens = 0, anna = 0;
};

} // namespace qel::test
