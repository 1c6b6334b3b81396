// The current club: its list, choosing and clearing it, what it remembers and signals.

#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/config/IniFile.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Fixture with its own temporary ini files, the two storage keys the club code reads and three
// clubs, two of them sharing a name, loaded once into m_verein before any test runs.
class CurrentClubTest : public test::DatabaseTest {
protected:
    // The order matters here: storage files are set before CheckItem so the defaults go into the
    // temporary files, and the clubs are inserted before Refresh so the list holds them. The
    // signal is connected last, so anything Refresh emits is not recorded.
    CurrentClubTest()
    {
        m_vars.setUserFile(m_dir.filePath("VEqeluser.ini"));
        m_vars.setGenericFile(m_dir.filePath("qelgeneric.ini"));
        // LID_VE starts at -1 in the user file and VE_FIBU at false in the generic file, matching
        // the cleared state the tests expect.
        m_vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, tStoragetyp::stUser);
        m_vars.CheckItem("QEL", "VE_FIBU", StorageDataType::Boolean, false, tStoragetyp::stGeneric);
        addClub(12, "Sonnenschein", "J");
        // An empty flag is written as NULL, so club 7 has no flag while club 30, of the same name,
        // has an explicit N.
        addClub(7, "Am Teich", "");
        addClub(30, "Am Teich", "N");
        m_verein.setDatabase(&db());
        m_verein.Refresh();
        QObject::connect(&m_verein, &TVEREIN::currentChanged, [this](int id) { m_signals << id; });
    }

    void addClub(int id, const char* name, const char* fibu)
    {
        // An empty C string becomes an empty Value, written as NULL, not as an empty text.
        ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VEREIN, MITFIBU) values (?, ?, ?)",
                     {id, name, *fibu ? Value(fibu) : Value()});
    }
    // Reads the ini file from disk rather than through m_vars, so it sees only what was written;
    // 99 marks a missing key, apart from the stored -1 or 0.
    int rememberedClub() const { return IniFile::load(m_vars.UserFile()).readInt("QEL", "LID_VE", 99); }

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    // Members are built in declaration order: m_scoped needs m_prompter, and m_verein needs
    // m_state and m_vars, so these must stay below them.
    ScopedPrompter m_scoped{m_prompter};
    AppState m_state;
    TStorage m_vars;
    TVEREIN m_verein{m_state, &m_vars};
    QList<int> m_signals;
};

TEST_F(CurrentClubTest, ListIsOrderedByNameAndClubsOfTheSameNameStayApart)
{
    // The leading empty entry stands for no club; the two clubs named Am Teich stay separate
    // entries, told apart by their ids.
    EXPECT_EQ(m_verein.comboEntries(), (QStringList{"", "Am Teich | 7", "Am Teich | 30", "Sonnenschein | 12"}));
    // clubs()[0] is club 7, inserted with a NULL flag.
    EXPECT_EQ(m_verein.clubs()[0].MitFiBu, QStringLiteral("N")); // empty counts as N
    EXPECT_EQ(m_verein.ID_VE(), -1);
    EXPECT_EQ(m_verein.comboText(), QString());
}

TEST_F(CurrentClubTest, ChoosingAClubMakesItCurrentRemembersAndSignalsIt)
{
    EXPECT_TRUE(m_verein.setID_VE(12));
    EXPECT_EQ(m_verein.ID_VE(), 12);
    EXPECT_EQ(m_verein.Verein(), QStringLiteral("Sonnenschein"));
    EXPECT_EQ(m_verein.MitFibu(), QStringLiteral("J"));
    EXPECT_EQ(m_verein.comboText(), QStringLiteral("Sonnenschein | 12"));
    EXPECT_EQ(m_state.pID_VE, 12);
    EXPECT_EQ(rememberedClub(), 12); // stored at once
    EXPECT_EQ(m_signals, QList<int>{12});
}

TEST_F(CurrentClubTest, ZeroClearsTheCurrentClub)
{
    m_verein.setID_VE(12);
    EXPECT_FALSE(m_verein.setID_VE(0));
    EXPECT_EQ(m_verein.ID_VE(), -1);
    EXPECT_EQ(m_verein.Verein(), QString());
    EXPECT_EQ(m_verein.comboText(), QString());
    EXPECT_EQ(m_state.pID_VE, -1);
    // Clearing leaves -1 in the object and the state, but 0, the value asked for, in the ini file,
    // unlike the deleted club below, which leaves -1 there.
    EXPECT_EQ(rememberedClub(), 0);
    EXPECT_EQ(m_signals, (QList<int>{12, -1}));
}

TEST_F(CurrentClubTest, BookkeepingPerClubFollowsTheClubsFlag)
{
    struct Case {
        bool perClub;
        int club;
        bool enabled;
    };
    // With VE_FIBU on, only club 12 (flag J) enables bookkeeping; club 7 (NULL) and club 30 (N) do
    // not. With it off, club 7 enables it regardless of its flag.
    for (const Case& c : {Case{true, 7, false}, Case{true, 30, false}, Case{true, 12, true}, Case{false, 7, true}}) {
        m_vars.WriteItem("QEL", "VE_FIBU", c.perClub);
        m_verein.setID_VE(c.club);
        EXPECT_EQ(m_verein.bookkeepingEnabled(), c.enabled) << c.club;
    }
}

TEST_F(CurrentClubTest, AClubAddedElsewhereIsFoundAfterReloadingOneDeletedIsCleared)
{
    addClub(44, "Neuland", "J");
    EXPECT_TRUE(m_verein.setID_VE(44));
    EXPECT_EQ(m_verein.Verein(), QStringLiteral("Neuland"));
    EXPECT_EQ(m_verein.clubs().size(), 4u);

    // A remembered club that is gone by the next start.
    ExecuteIBSQL(db(), "delete from T_VEREINE where ID_VE = 12");
    m_verein.Refresh();
    // After Refresh, club 12 is unknown, so choosing it fails and clears everything, the ini file
    // included, to -1.
    EXPECT_FALSE(m_verein.setID_VE(12));
    EXPECT_EQ(m_verein.ID_VE(), -1);
    EXPECT_EQ(m_state.pID_VE, -1);
    EXPECT_EQ(rememberedClub(), -1);
}

TEST_F(CurrentClubTest, FlagIsNormalised)
{
    // A lower-case j becomes J; anything else, empty included, becomes N.
    for (const auto& [in, out] : {std::pair{"j", "J"}, {"J", "J"}, {"N", "N"}, {"x", "N"}, {"", "N"}}) {
        m_verein.setMitFibu(in);
        EXPECT_EQ(m_verein.MitFibu(), QString(out)) << in;
    }
}

} // namespace
} // namespace qel
