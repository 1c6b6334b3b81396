// Where the takeover's procedures store their texts: every text argument is classified.

#include "TestDatabase.h"

#include "exchange/takeover/TextLimits.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include "support/QtPrinters.h"

#include <QHash>
#include <gtest/gtest.h>

namespace qel::exchange {
namespace {

// Name -> (is text, characters; 0 for a text blob) of the catalogue's rows.
QHash<QString, std::pair<bool, int>> texts(db::Transaction& t, const QString& sql, const QString& owner)
{
    db::Statement select(t, sql);
    db::ResultSet rows = select.open({owner});
    QHash<QString, std::pair<bool, int>> found;
    while (rows.next()) {
        const int type = rows.value(1).toInt();
        const bool text = type == 14 || type == 37 || (type == 261 && rows.value(3).toInt() == 1);
        found.insert(rows.value(0).toString(), {text, type == 261 ? 0 : rows.value(2).toInt()});
    }
    return found;
}

// Every text argument of every procedure the takeover calls is stored in a column of its
// table, declared at least as long as the column (a text the column takes is never refused),
// or kept nowhere as given (a lookup by number, a code); the lists name only real arguments.
TEST(TakeoverTexts, EveryTextArgumentOfEveryProcedureIsClassified)
{
    test::TestDatabase main(test::Template::Main);
    test::TestDatabase fibu(test::Template::Fibu);
    for (const TextTarget& target : takeoverTextTargets()) {
        const std::string name = target.procedure.toStdString();
        db::Database& database = target.procedure.startsWith(QLatin1String("P_F_")) ? fibu.db() : main.db();
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        const auto arguments = texts(t, QStringLiteral(
            "select trim(P.RDB$PARAMETER_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_SUB_TYPE "
            "from RDB$PROCEDURE_PARAMETERS P join RDB$FIELDS F on F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
            "where P.RDB$PROCEDURE_NAME = ? and P.RDB$PARAMETER_TYPE = 0"), target.procedure);
        const auto columns = texts(t, QStringLiteral(
            "select trim(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_SUB_TYPE "
            "from RDB$RELATION_FIELDS R join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
            "where R.RDB$RELATION_NAME = ?"), target.table);
        ASSERT_FALSE(arguments.isEmpty()) << name;
        ASSERT_FALSE(columns.isEmpty()) << name << " " << target.table.toStdString();
        for (const QString& argument : target.notStored)
            EXPECT_TRUE(arguments.contains(argument)) << name << " has no " << argument.toStdString();
        for (const auto& [argument, column] : target.renamed)
            EXPECT_TRUE(arguments.contains(argument)) << name << " has no " << argument.toStdString();
        for (auto it = arguments.begin(); it != arguments.end(); ++it) {
            if (!it->first || target.notStored.contains(it.key()))
                continue;
            QString column = it.key();
            for (const auto& [from, to] : target.renamed) {
                if (from == it.key())
                    column = to;
            }
            if (!columns.contains(column) || !columns.value(column).first) {
                ADD_FAILURE() << name << ": " << it.key().toStdString() << " is stored in no text column of "
                              << target.table.toStdString();
                continue;
            }
            const int declared = it->second;
            const int stored = columns.value(column).second;
            EXPECT_TRUE(declared == 0 || (stored != 0 && declared >= stored))
                << name << ": " << it.key().toStdString() << " declared " << declared << ", column " << stored;
        }
    }
}

TEST(TakeoverTexts, LengthsCountCharactersAsTheDatabaseDoes)
{
    const QString pairs = QStringLiteral("a\U0001F600b\U0001F600c");
    EXPECT_EQ(textLength(pairs), 5);
    EXPECT_EQ(leftText(pairs, 2), QStringLiteral("a\U0001F600"));
    EXPECT_EQ(leftText(pairs, 4), QStringLiteral("a\U0001F600b\U0001F600"));
    EXPECT_EQ(leftText(QStringLiteral("Müller"), 3), QStringLiteral("Mül"));
    EXPECT_EQ(leftText(QStringLiteral("kurz"), 10), QStringLiteral("kurz"));
}

} // namespace
} // namespace qel::exchange
