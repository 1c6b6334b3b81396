#pragma once

// A small club for the member pages and the bulk operations: two clubs, members inserted
// with explicit keys, and helpers to read back what was written.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <QDate>

#include <gtest/gtest.h>

namespace qel::test {

class MemberPagesTest : public DatabaseTest {
protected:
    MemberPagesTest()
    {
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (1, '101', 'KGV Sonnenschein')");
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (2, '102', 'KGV Abendrot')");
        context.state().pID_VE = 1;
        context.state().gjahr = 2024;
        context.state().CurrentUser = QStringLiteral("GÄRTNERIN");
    }

    // A member of the club with its key, number and the columns given besides.
    void member(qint64 idMg, int club, const QString& name, const Value& mnr = {},
                const std::vector<std::pair<QString, Value>>& more = {})
    {
        QStringList columns{"ID_MG", "ID_VE", "NAME", "MNR", "STATUS", "ARCHIVSATZ"};
        db::Params values{idMg, club, name, mnr, "A", "N"};
        for (const auto& [column, value] : more) {
            const qsizetype at = columns.indexOf(column);
            if (at >= 0) {
                values[size_t(at)] = value;
            } else {
                columns << column;
                values.push_back(value);
            }
        }
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_MITGL (" + columns.join(',') + ") values (" + marks.join(',') + ")",
                                 values));
    }

    void exec(const QString& sql, const db::Params& params = {})
    {
        ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql.toStdString();
    }

    Value value(const QString& sql, const db::Params& params = {})
    {
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, sql);
        db::ResultSet rows = s.open(params);
        Value v = rows.next() ? rows.value(0) : Value();
        rows.close();
        t.commit();
        return v;
    }

    // The values of the first column of every row, as texts.
    QStringList column(const QString& sql, const db::Params& params = {})
    {
        QStringList list;
        db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
        db::Statement s(t, sql);
        db::ResultSet rows = s.open(params);
        while (rows.next())
            list << rows.value(0).toString();
        t.commit();
        return list;
    }

    TestAppContext context{db()};
};

} // namespace qel::test
