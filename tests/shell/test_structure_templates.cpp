// The real templates: an older copy of each, made here from a trimmed form of its schema
// files (fewer files, fewer columns, shorter texts, no defaults, indices or triggers, every
// other procedure, the rest with an older body) and filled with rows, is brought to the
// template's structure without losing a row: embedded, and through the server.

#include "StructureTestSupport.h"

#include "TestDatabase.h"
#include "TestInstallation.h"
#include "shell/structure/DdlWriter.h"
#include "shell/structure/SchemaComparer.h"
#include "shell/structure/StructureAdapter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace qel;
using namespace qel::structure;
using namespace qel::structtest;
using qel::test::Access;
using qel::test::Template;

namespace {

QString schemaFolder(Template kind)
{
    const QString root = qEnvironmentVariable(
        "QEL_SCHEMA_DIR", QStringLiteral(QEL_TESTS_SOURCE_DIR "/../schema"));
    switch (kind) {
    case Template::Main: return root + QStringLiteral("/main");
    case Template::Objects: return root + QStringLiteral("/objects");
    case Template::User: return root + QStringLiteral("/user");
    case Template::Fibu: return root + QStringLiteral("/fibu");
    }
    return {};
}

bool starts(const QString& statement, const char* pattern)
{
    return QRegularExpression(QStringLiteral("^\\s*") + QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption)
        .match(statement)
        .hasMatch();
}

// The parts of a parenthesised list, cut at the commas outside parentheses and quotes.
QStringList topLevelParts(const QString& list)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : list) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current.trimmed();
    return parts;
}

// Turns the schema files into the structure of an older program version.
class OlderSchema {
public:
    // A CREATE TABLE as an older version had it: every other nullable column missing, long
    // texts half as long, no defaults.
    QString olderTable(const QString& statement)
    {
        const qsizetype open = statement.indexOf(QLatin1Char('('));
        const qsizetype close = statement.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            return statement;
        const QStringList parts = topLevelParts(statement.mid(open + 1, close - open - 1));
        QStringList constraints;
        for (const QString& p : parts)
            if (starts(p, "(CONSTRAINT|PRIMARY|UNIQUE|FOREIGN|CHECK)\\b"))
                constraints << p;
        static const QRegularExpression varchar(QStringLiteral("VARCHAR\\((\\d+)\\)"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression defaultClause(QStringLiteral("\\s+DEFAULT\\s+('(?:[^']|'')*'|[^\\s,)]+)"),
                                                      QRegularExpression::CaseInsensitiveOption);
        QStringList kept;
        for (QString p : parts) {
            if (constraints.contains(p)) {
                kept << p;
                continue;
            }
            const QString name = p.section(QLatin1Char(' '), 0, 0);
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
            const bool droppable = !p.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive)
                                && !p.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)
                                && !p.contains(QLatin1String("COMPUTED"), Qt::CaseInsensitive)
                                && !word.match(constraints.join(QLatin1Char(' '))).hasMatch();
            if (droppable && (m_droppable++ % 2 == 0))
                continue;
            p.remove(defaultClause);
            const auto m = varchar.match(p);
            if (m.hasMatch() && m.captured(1).toInt() >= 20)
                p.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("VARCHAR(%1)").arg(m.captured(1).toInt() / 2));
            kept << p;
        }
        return statement.left(open + 1) + QStringLiteral("\n  ") + kept.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
    }

    // The statement as the older version ran it; empty when it had none.
    QString older(const QString& statement)
    {
        if (starts(statement, "(SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL)|COMMIT\\b)"))
            return {};
        if (starts(statement, "CREATE\\s+(UNIQUE\\s+|ASC\\w*\\s+|DESC\\w*\\s+)*INDEX\\b") || starts(statement, "CREATE\\s+TRIGGER\\b"))
            return {};
        if (starts(statement, "CREATE\\s+PROCEDURE\\b")) {
            if (m_procedures++ % 2 == 1)
                return {};
            QString body = statement;
            return body.insert(body.lastIndexOf(QLatin1String("END"), -1, Qt::CaseInsensitive), QStringLiteral("/* alte Fassung */\n"));
        }
        if (starts(statement, "CREATE\\s+TABLE\\b"))
            return olderTable(statement);
        return statement;
    }

private:
    int m_droppable = 0;
    int m_procedures = 0;
};

// Every other schema file; each statement on its own, those the older structure cannot
// hold (they need what it lacks) left out.
void buildOlderDatabase(db::Database& database, Template kind)
{
    const QDir folder(schemaFolder(kind));
    const QStringList files = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no schema files in " << qPrintable(folder.path());
    OlderSchema older;
    for (int i = 0; i < files.size(); ++i) {
        if (i % 2 == 1)
            continue;
        QFile file(folder.filePath(files[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const ScriptStatement& s : splitScript(QString::fromUtf8(file.readAll()))) {
            const QString sql = older.older(s.text);
            if (sql.isEmpty())
                continue;
            try {
                runScript(database, sql.contains(QLatin1Char(';')) ? QStringLiteral("SET TERM ^ ;\n%1^\nSET TERM ; ^\n").arg(sql) : sql);
            } catch (const Error&) {
                // The older version had no such thing.
            }
        }
    }
}

// A value of the column's type that fits it.
Value sampleValue(const Column& c, int row)
{
    const DataType& t = c.type;
    if (t.isText())
        return QStringLiteral("Alt%1").arg(row).left(std::max(1, t.charLength));
    if (t.isBlob())
        return t.subType == 1 ? Value(QStringLiteral("Notiz %1 – äöü").arg(row)) : Value::bytes(QByteArray("\x01\x02", 2));
    if (t.isExactNumeric())
        return t.decimals() > 0 ? Value(*Money::parse(QStringLiteral("12,5"))) : Value(row + 7);
    if (t.isApproximate())
        return 1.25 + row;
    switch (t.fieldType) {
    case 12: return QDate(2020, 1, 2 + row);
    case 13: return QTime(12, 30);
    case 35: return QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    case 23: return true;
    default: return {};
    }
}

// Two rows in every table that takes them (keys, checks and references may refuse one).
void fillRows(db::Database& database)
{
    const Schema schema = readSchema(database);
    for (const auto& [name, table] : schema.tables) {
        for (int row = 0; row < 2; ++row) {
            QStringList columns, marks;
            db::Params values;
            for (const Column& c : table.columns) {
                if (c.isComputed())
                    continue;
                columns << DdlWriter::quoted(c.name);
                marks << QStringLiteral("?");
                values.push_back(sampleValue(c, row));
            }
            try {
                db::Transaction tx(database);
                db::Statement(tx, QStringLiteral("insert into \"%1\" (%2) values (%3)")
                                      .arg(name, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))
                    .execute(values);
                tx.commit();
            } catch (const Error&) {
            }
        }
    }
}

struct TemplateCase {
    Template kind;
    Access access;
    QStringList expected; // pieces the adaption script must hold
};

std::string caseName(const ::testing::TestParamInfo<TemplateCase>& info)
{
    static const char* kinds[] = {"Main", "Objects", "User", "Fibu"};
    return std::string(kinds[int(info.param.kind)]) + (info.param.access == Access::Server ? "Server" : "Embedded");
}

class OlderTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(OlderTemplateTest, IsBroughtToTheCurrentStructureWithoutDataLoss)
{
    const TemplateCase& c = GetParam();
    if (c.access == Access::Server && serverAddress().isEmpty())
        GTEST_SKIP() << NoServerMessage;

    test::TestDatabase templ(c.kind);
    ScratchDatabase database;
    buildOlderDatabase(database.db(), c.kind);
    fillRows(database.db());

    db::Database remoteTemplate;
    if (c.access == Access::Server) {
        templ.db().detach();
        test::attachThroughServer(remoteTemplate, templ.path());
        database.reachThroughServer();
    }
    db::Database& templateDb = c.access == Access::Server ? remoteTemplate : templ.db();
    const Snapshot before = takeSnapshot(database.db());
    ASSERT_GT(rowCount(before), 0);

    const AdaptionResult result = StructureAdapter(templateDb, database.db()).adapt();

    const QString script = result.script.toText();
    ASSERT_TRUE(result.run.allExecuted()) << qPrintable(script) << "\nfailed: " << qPrintable(result.run.failedStatement)
                                          << "\n" << qPrintable(result.run.error);
    EXPECT_FALSE(result.remaining.hasStatements()) << qPrintable(result.remaining.toText());
    EXPECT_TRUE(result.success());
    for (const QString& piece : c.expected)
        EXPECT_TRUE(script.contains(piece)) << qPrintable(piece) << "\n" << qPrintable(script);
    EXPECT_EQ(retake(database.db(), before).rows, before.rows);
    EXPECT_EQ(compareSchemas(readSchema(templateDb), readSchema(database.db())).statementCount(), 0);
}

std::vector<TemplateCase> templateCases()
{
    const QStringList main = {"CREATE TABLE", "ALTER TABLE \"T_DB_VERSION\" ADD \"VERSNR\"", "TYPE VARCHAR(20)",
                              "SET DEFAULT", "CREATE OR ALTER PROCEDURE", "CREATE OR ALTER TRIGGER", "CREATE INDEX"};
    const QStringList version = {"ALTER TABLE \"T_DB_VERSION\" ADD \"VERSNR\"", "TYPE VARCHAR(20)", "SET DEFAULT 0"};
    std::vector<TemplateCase> cases;
    for (const Access access : {Access::Embedded, Access::Server}) {
        cases.push_back({Template::Main, access, main});
        cases.push_back({Template::Objects, access, version});
        cases.push_back({Template::User, access, version});
        cases.push_back({Template::Fibu, access, version});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Templates, OlderTemplateTest, ::testing::ValuesIn(templateCases()), caseName);

// A main database whose form sets were keyed by sender and name alone gets the key with the
// type from the adaption, its sets kept: then a name holds an M1 and an M2 set.
TEST(FormSetKeyAdaption, AnOlderKeyOfTheFormSetsGainsTheType)
{
    test::TestDatabase templ(Template::Main);
    test::TestDatabase database(Template::Main);
    db::Database& old = database.db();
    const struct {
        const char* table;
        const char* owner;
        const char* key;
    } tables[] = {{"T_VB_REFORM", "ID_VB", "PK_VB_REFORM"}, {"T_VE_REFORM", "ID_VE", "PK_VE_REFORM"}};
    for (const auto& t : tables) {
        // An older database has none of the delivered sets, whose names repeat across the types.
        runScript(old, QStringLiteral("delete from %1;\n"
                                      "alter table %1 drop constraint %2;\n"
                                      "alter table %1 add constraint %2 primary key (%3, FORMULAR);\n"
                                      "insert into %1 (%3, FORMULAR, TYP, TITEL) values (1, 'Mahnung', 'M1', 'Erste');")
                           .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.key), QString::fromLatin1(t.owner)));
        EXPECT_THROW(runScript(old, QStringLiteral("insert into %1 (%2, FORMULAR, TYP) values (1, 'Mahnung', 'M2')")
                                        .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.owner))),
                     Error);
    }

    const AdaptionResult result = StructureAdapter(templ.db(), old).adapt();
    const QString script = result.script.toText();
    ASSERT_TRUE(result.success()) << qPrintable(script) << "\nfailed: " << qPrintable(result.run.failedStatement) << "\n"
                                  << qPrintable(result.run.error);

    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        EXPECT_TRUE(script.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(t.key)))) << qPrintable(script);
        runScript(old, QStringLiteral("insert into %1 (%2, FORMULAR, TYP, TITEL) values (1, 'Mahnung', 'M2', 'Zweite')")
                           .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.owner)));
        db::Transaction tx(old, db::Transaction::Mode::ReadOnly);
        db::Statement select(tx, QStringLiteral("select TYP, TITEL from %1 where FORMULAR = 'Mahnung' order by TYP")
                                     .arg(QString::fromLatin1(t.table)));
        db::ResultSet rows = select.open();
        QStringList found;
        while (rows.next())
            found << rows.value(0).toString().trimmed() + u'=' + rows.value(1).toString().trimmed();
        EXPECT_EQ(found, (QStringList{QStringLiteral("M1=Erste"), QStringLiteral("M2=Zweite")}));
    }
}

} // namespace
