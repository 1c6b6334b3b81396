/*
 * This fixture sets up a main database for the member tests. It writes the settings the member
 * windows read, sets the fiscal year and user, inserts two clubs, selects club 1 and restarts the
 * member key sequence. insertMember draws each key from a database procedure and builds the insert
 * from a MemberSeed. insertPlot, column, journal and count write or read rows directly. vars,
 * state and prompter are references into context and bind only because they are declared after it.
 */
#pragma once

// A main database with two clubs, the settings the member windows read, and helpers to put
// members and plots into it.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"


#include <gtest/gtest.h>

namespace qel::test {

// One member row for insertMember: name, first name, number and the columns to set besides.
struct MemberSeed {
    int club = 1;
    QString name;
    QString vorname;
    qint64 mnr = 0;  // 0: none
    // Extra columns: a name that matches a default column replaces its value, and any other name
    // is appended to the insert.
    std::vector<std::pair<QString, Value>> more{};
};

class MembersTest : public DatabaseTest {
protected:
    MembersTest()
    {
        // The settings the member windows read, as the tests expect them.
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, Value>>{
                 {"MPJOURNALE", true}, {"UNFALL_JA", true}, {"HAFTPFLICHT_JA", false}, {"RECHTSSCHUTZ_JA", false},
                 {"ZAHLART", QStringLiteral("Überweisung")}, {"ZAHLMODUS", QStringLiteral("J")}, {"AUTOMNR", true},
                 {"CHECK_MNR", true}, {"STATUSPROTO", false}, {"OHNEREKOPF", false}})
            setSetting(key, value);

        state.gjahr = 2024;
        state.CurrentUser = QStringLiteral("GÄRTNERIN");

        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (1, '101', 'KGV Sonnenschein')");
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (2, '102', 'KGV Abendrot')");
        // The current club is chosen only after its row has been inserted.
        context.setCurrentClub(1);
        // The first key drawn is 1000.
        ExecuteIBSQL(db(), "alter sequence G_ID_MG restart with 999");
    }

    void setSetting(const char* name, const Value& value) { vars.WriteItem("QEL", name, value); }

    // Inserts a member with the next key; returns the key.
    qint64 insertMember(const MemberSeed& m)
    {
        // The key comes from the database procedure, so it follows the sequence restarted in the
        // constructor rather than a number the caller picks.
        const qint64 id = GetIBSQLResult(db(), "ID", "select ID from P_GETNEXT_ID_MG").toInt64();
        QStringList columns{"ID_MG", "ID_VE", "NAME", "VORNAME", "MNR", "STATUS", "ARCHIVSATZ"};
        // An mnr of 0 is stored as NULL; STATUS 'A' and ARCHIVSATZ 'N' are defaults that more can
        // override.
        db::Params values{id, m.club, m.name, m.vorname, m.mnr ? Value(m.mnr) : Value(), "A", "N"};
        for (const auto& [column, value] : m.more) {
            // Example: {"STATUS", "P"} finds index 5 and replaces 'A', while {"ORT", "Dresden"} is
            // not found and becomes the eighth column and value.
            const qsizetype at = columns.indexOf(column);
            if (at >= 0) {
                values[size_t(at)] = value;
            } else {
                columns << column;
                values.push_back(value);
            }
        }
        // One placeholder per column keeps the values bound in the same order as the column list.
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        ExecuteIBSQL(db(), "insert into T_MITGL (" + columns.join(',') + ") values (" + marks.join(',') + ")", values);
        return id;
    }

    void insertPlot(int idPz, int club, qint64 idMg, const QString& garten, const QString& att = {})
    {
        // A member key of 0 and an empty att are stored as NULL; BEREICH is always 'Nord'.
        ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, BEREICH) values (?, ?, ?, ?, ?, 'Nord')",
                     {idPz, club, idMg ? Value(idMg) : Value(), garten, att.isEmpty() ? Value() : Value(att)});
    }

    Value column(qint64 idMg, const QString& column)
    {
        // The column name is pasted into the SQL and also used as the result field to read.
        return GetIBSQLResult(db(), column, "select " + column + " from T_MITGL where ID_MG=?", {idMg});
    }

    // The member journal's lines as "kind|key|text", oldest first.
    QStringList journal(const char* table = "T_MITGL_JOUR", const char* key = "ID_MG")
    {
        QStringList lines;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        // The defaults read the member journal; another table and key with the same ART/TEXT
        // layout can be passed instead.
        db::Statement s(t, QStringLiteral("select ART, %1, TEXT from %2 order by ID_JOUR").arg(key, table));
        db::ResultSet rows = s.open();
        while (rows.next())
            lines << rows.value(0).toString() + u'|' + rows.value(1).toString() + u'|' + rows.value(2).toString();
        t.commit();
        return lines;
    }

    int count(const QString& sql, const db::Params& params = {})
    {
        // The query must name its count ANZ, since that field is the one read.
        return GetIBSQLResult(db(), "ANZ", sql, params).toInt();
    }

    TestAppContext context{db()};
    TStorage& vars = context.settings();
    AppState& state = context.state();
    ScriptedPrompter& prompter = context.scriptedPrompter();
};

} // namespace qel::test
