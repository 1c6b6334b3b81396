// Column titles: a list over the members shows the member form's captions; a field without
// one, and a table without a mapping, show the field name.

#include "TestDatabase.h"

#include "foundation/grid/ColumnTitles.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"

using namespace qel;

namespace {

class ColumnTitles : public test::DatabaseTest {
protected:
    QString title(TfrTabG& frame, const char* field)
    {
        return frame.model()->headerData(frame.ColumnByName(QString::fromLatin1(field)), Qt::Horizontal, Qt::DisplayRole)
            .toString();
    }

    MemoryGridLayoutStore store;
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
};

TEST_F(ColumnTitles, TheMemberListShowsTheMemberFormsCaptions)
{
    TfrTabG frame;
    frame.setLayoutStore(&store);
    frame.OpenIB(QStringLiteral("select M.*, cast('x' as varchar(5)) as EXTRA from T_MITGL M"), QStringLiteral("T_MITGL"),
                 QStringLiteral("MITGL_TITLES"), QStringLiteral("tester"), db());
    const struct {
        const char* field;
        const char* title;
    } cases[] = {
        {"ANREDE", "Anrede"},
        {"NAME", "Name"},
        {"VORNAME", "Vorname"},
        {"STRASSE", "Straße"},
        {"TEL_P", "Tel. privat"},
        {"GEBDATUM", "Geboren am"},
        {"AUSTRITT", "Ende Mitgliedschaft"},
        {"GORDNUNGERHALTEN", "Gartenordn. erh."},
        {"ID_MG", "ID_MG (interne ID)"},
        {"P_NAME", "P_NAME"}, // the partner's fields share their captions with the member's
        {"EXTRA", "EXTRA"},   // not a column of the table
    };
    for (const auto& c : cases)
        EXPECT_EQ(title(frame, c.field), QString::fromUtf8(c.title)) << c.field;
    // The stored layout keeps the titles.
    ASSERT_TRUE(frame.CloseDataset());
    EXPECT_TRUE(store.read(QStringLiteral("tester"), QStringLiteral("MITGL_TITLES")).contains(QStringLiteral("Straße")));
}

TEST_F(ColumnTitles, ATableWithoutAMappingShowsItsFieldNames)
{
    EXPECT_EQ(ColumnTitleOf(QStringLiteral("t_mitgl"), QStringLiteral("strasse")), QStringLiteral("Straße"));
    EXPECT_EQ(ColumnTitleOf(QStringLiteral("T_VEREINE"), QStringLiteral("NAME")), QStringLiteral("Vereinsname"))
        << "each table its own form's captions";
    EXPECT_TRUE(ColumnTitleOf(QStringLiteral("T_ANREDEN"), QStringLiteral("ANREDE")).isEmpty());
    TfrTabG frame;
    frame.OpenIB(QStringLiteral("select * from T_ANREDEN"), QStringLiteral("T_ANREDEN"), QStringLiteral("ANREDEN_TITLES"),
                 QStringLiteral("tester"), db());
    EXPECT_EQ(title(frame, "ANREDE"), QStringLiteral("ANREDE"));
}

} // namespace
