// The one-time move of attachments from the main database's old tables into T_OBJECTS of
// the objects database: no row is deleted before its data are copied.

#include "TestDatabase.h"

#include "foundation/data/Attachments.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

using namespace qel;
using qel::test::Template;
using qel::test::TestDatabase;
using Answer = Prompter::Answer;

namespace {

const QByteArray Pdf = QByteArray("%PDF-1.4\n") + QByteArray(50000, '\x00') + QByteArray("\xff\xfe", 2);
const QDateTime When(QDate(2020, 5, 17), QTime(10, 30));

class Attachments : public ::testing::Test {
protected:
    db::Database& main() { return m_main.db(); }
    db::Database& objects() { return m_objects.db(); }

    void addOld(const QString& table, const QString& owner, const VarArray& row)
    {
        ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into %1 (ID_B, %2, EXT, TITEL, TEXT, DATUM, BILD) "
                                                        "values (?, ?, ?, ?, ?, ?, ?)").arg(table, owner), row));
    }

    qint64 count(db::Database& db, const QString& table)
    {
        return GetIBSQLResult(db, QStringLiteral("N"), QStringLiteral("select count(*) as N from ") + table).toInt64();
    }

    // One T_OBJECTS row per line: key, owner, EXT, TITEL, TEXT, size of OBJECT.
    QStringList stored()
    {
        QStringList result;
        db::Transaction t(objects(), db::Transaction::Mode::ReadOnly);
        {
            db::Statement s(t, QStringLiteral("select ID_B, BEZUG, ID_BEZ, EXT, TITEL, TEXT, DATUM, OBJECT from T_OBJECTS order by ID_B"));
            db::ResultSet rows = s.open();
            while (rows.next()) {
                QStringList cells;
                for (int i = 0; i < 7; ++i)
                    cells << rows.value(i).toString();
                cells << (rows.value(7).isEmpty() ? QStringLiteral("NULL") : QString::number(rows.value(7).toBytes().size()));
                result << cells.join(QLatin1Char('|'));
            }
        }
        t.commit();
        return result;
    }

    TestDatabase m_main{Template::Main};
    TestDatabase m_objects{Template::Objects};
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(Attachments, ClubAttachmentsMoveAndTheOldTablesEmpty)
{
    addOld(QStringLiteral("T_VE_ATTACHMENTS"), QStringLiteral("ID_VE"),
           {Value(), 5, QStringLiteral("PDF"), QStringLiteral("Satzung"), QStringLiteral("Fassung 2020 – geändert"), When, Value::bytes(Pdf)});
    addOld(QStringLiteral("T_VE_ATTACHMENTS"), QStringLiteral("ID_VE"),
           {0, 6, QStringLiteral("JPG"), QStringLiteral("Foto"), Value(), Value(), Value()});
    m_prompter.expectQuestion(Answer::Yes);  // move now
    m_prompter.expectQuestion(Answer::Yes);  // empty T_OBJECTS first
    QList<int> progress;

    Check_Attachments(main(), objects(), [&](int p) { progress << p; });

    EXPECT_TRUE(m_prompter.allAnswersUsed());
    ASSERT_EQ(m_prompter.questions().size(), 2);
    EXPECT_TRUE(m_prompter.questions()[0].startsWith(QStringLiteral("A C H T U N G !\nEine Datenbankanpassung")));
    EXPECT_TRUE(m_prompter.questions()[1].startsWith(QStringLiteral("Soll die externe Objekt-Datenbank vorher geleert werden?")));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(progress, (QList<int>{0, 30, 60, 0}));
    for (const char* table : {"T_PARZ_ATTACHMENTS", "T_VE_ATTACHMENTS", "T_MITGL_ATTACHMENTS"})
        EXPECT_EQ(count(main(), QString::fromLatin1(table)), 0) << table;
    EXPECT_EQ(stored(), (QStringList{
        "1|VE|5|PDF|Satzung|Fassung 2020 – geändert|17.05.2020 10:30:00|" + QString::number(Pdf.size()),
        "2|VE|6|JPG|Foto|||NULL"}));

    // Nothing left: the next start asks nothing.
    Check_Attachments(main(), objects());
    EXPECT_EQ(m_prompter.questions().size(), 2);
}

TEST_F(Attachments, NoMovesNothingAndAsksAgainNextTime)
{
    addOld(QStringLiteral("T_MITGL_ATTACHMENTS"), QStringLiteral("ID_MG"),
           {Value(), 1, QStringLiteral("PNG"), QStringLiteral("Bild"), Value(), When, Value::bytes("png")});
    m_prompter.expectQuestion(Answer::No);
    Check_Attachments(main(), objects());
    EXPECT_EQ(m_prompter.questions().size(), 1);
    EXPECT_EQ(count(main(), QStringLiteral("T_MITGL_ATTACHMENTS")), 1);
    EXPECT_EQ(count(objects(), QStringLiteral("T_OBJECTS")), 0);

    m_prompter.expectQuestion(Answer::No);
    Check_Attachments(main(), objects());
    EXPECT_EQ(m_prompter.questions().size(), 2);
}

TEST_F(Attachments, ARowWhoseCopyFailsKeepsItsData)
{
    // An old row the objects table cannot take (its type text is too long there).
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("alter table T_PARZ_ATTACHMENTS alter EXT type varchar(60)")));
    addOld(QStringLiteral("T_PARZ_ATTACHMENTS"), QStringLiteral("ID_PZ"),
           {Value(), 10, QStringLiteral("PDF"), QStringLiteral("Lageplan"), Value(), When, Value::bytes(Pdf)});
    addOld(QStringLiteral("T_PARZ_ATTACHMENTS"), QStringLiteral("ID_PZ"),
           {Value(), 11, QString(40, QLatin1Char('X')), QStringLiteral("Zu lang"), QStringLiteral("bleibt"), When, Value::bytes(Pdf)});
    addOld(QStringLiteral("T_MITGL_ATTACHMENTS"), QStringLiteral("ID_MG"),
           {Value(), 3, QStringLiteral("TXT"), QStringLiteral("Notiz"), Value(), When, Value::bytes("abc")});
    m_prompter.expectQuestion(Answer::No);  // do not empty T_OBJECTS

    EXPECT_FALSE(Tranfer_Blobs_External(main(), objects()));
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().text.startsWith(QStringLiteral("1 Anhänge konnten nicht übertragen werden")));

    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|PZ|10|PDF|Lageplan|")));
    EXPECT_TRUE(rows[1].contains(QStringLiteral("|MG|3|TXT|Notiz|"))) << rows[1].toStdString();
    EXPECT_EQ(count(main(), QStringLiteral("T_MITGL_ATTACHMENTS")), 0);
    VarArray left;
    ASSERT_TRUE(GetIBSQLResults(main(), QStringLiteral("ID_PZ, TEXT, BILD"),
                                QStringLiteral("select * from T_PARZ_ATTACHMENTS"), left));
    EXPECT_EQ(left[0].toInt(), 11);
    EXPECT_EQ(left[1].toString(), QStringLiteral("bleibt"));
    EXPECT_EQ(left[2].toBytes(), Pdf);
}

TEST_F(Attachments, ARepeatedMoveNeitherBlanksNorOverwritesStoredAttachments)
{
    // Copies of an earlier, interrupted move: 7 belongs to plot 20, 8 to member 4.
    for (const VarArray& row : {VarArray{7, QStringLiteral("PZ"), 20, QStringLiteral("PDF"), QStringLiteral("Vertrag"),
                                         QStringLiteral("alt"), When, Value::bytes(Pdf)},
                                VarArray{8, QStringLiteral("MG"), 4, QStringLiteral("JPG"), QStringLiteral("Passbild"),
                                         Value(), When, Value::bytes("jpg")}})
        ASSERT_TRUE(ExecuteIBSQL(objects(), QStringLiteral(
            "insert into T_OBJECTS (ID_B, BEZUG, ID_BEZ, EXT, TITEL, TEXT, DATUM, OBJECT) values (?, ?, ?, ?, ?, ?, ?, ?)"), row));
    // The old row of 7 was already emptied by that move; another old row claims key 8 of a
    // member's picture; a third carries a key that is free.
    addOld(QStringLiteral("T_PARZ_ATTACHMENTS"), QStringLiteral("ID_PZ"),
           {7, 20, QString(), QStringLiteral("Vertrag"), QString(), When, Value()});
    addOld(QStringLiteral("T_PARZ_ATTACHMENTS"), QStringLiteral("ID_PZ"),
           {8, 21, QStringLiteral("PNG"), QStringLiteral("Skizze"), Value(), When, Value::bytes("png")});
    addOld(QStringLiteral("T_VE_ATTACHMENTS"), QStringLiteral("ID_VE"),
           {12, 2, QStringLiteral("DOC"), QStringLiteral("Protokoll"), Value(), When, Value::bytes("doc")});
    m_prompter.expectQuestion(Answer::No);

    EXPECT_TRUE(Tranfer_Blobs_External(main(), objects()));
    EXPECT_EQ(stored(), (QStringList{
        "1|PZ|21|PNG|Skizze||17.05.2020 10:30:00|3",
        "7|PZ|20|PDF|Vertrag|alt|17.05.2020 10:30:00|" + QString::number(Pdf.size()),
        "8|MG|4|JPG|Passbild||17.05.2020 10:30:00|3",
        "12|VE|2|DOC|Protokoll||17.05.2020 10:30:00|3"}));
    EXPECT_EQ(count(main(), QStringLiteral("T_PARZ_ATTACHMENTS")), 0);

    // New keys skip those taken over.
    for (int expected : {2, 3, 4, 5, 6, 9})
        EXPECT_EQ(GetIBSQLResult(objects(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_B")).toInt(),
                  expected);
}

} // namespace
