// Backup file names: what the dialog proposes, what a run writes, the automatic files and
// their patterns, and what the checks of backup and restore make of a name.

#include "shell/backup/BackupChecks.h"
#include "shell/backup/BackupNames.h"

#include "foundation/core/Error.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qel;

namespace {

// A fixed day and time keep every expected name stable: 26 July 2024 appears as "240726" and
// 10:15:30 as "101530".
const QDate Day(2024, 7, 26);
const QTime Time(10, 15, 30);

// Turns a file mask with * and ? into a regular expression through Qt's wildcard conversion, which
// anchors it, so the mask must cover the whole name and not just a part of it.
bool matches(const QString& mask, const QString& name)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask)).match(name).hasMatch();
}

} // namespace

// Each builder is called while the table is built, so a builder that throws fails the whole test
// before any comparison. A club key of -1 is written literally, as in "FB_QEL_-1_240726.GBK". A
// run name adds the time before the extension and keeps an earlier time, so "_101530" becomes
// "_101530_101612", but a "_META" marker is dropped. Automatic names put "i" after the name part,
// and "QEL  " passed through BackupNamePart comes out as "QELi". A club's bookkeeping file pads
// the key to six digits, while the federation file ignores the key 12.
TEST(BackupNames, NamesOfEveryKindAndClient)
{
    // `what` labels the case in the failure output; `expected` is UTF-8 and is converted only when
    // compared.
    const struct {
        const char* what;
        QString name;
        const char* expected;
    } cases[] = {
        {"proposal, main", ProposedBackupName(BackupKind::Main, BackupNamePart(QString()), 0, Day), "SDB_QEL_240726.GBK"},
        {"proposal, objects", ProposedBackupName(BackupKind::Objects, QStringLiteral("VEREIN"), 0, Day), "OBJ_VEREIN_240726.GBK"},
        {"proposal, federation bookkeeping", ProposedBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), -1, Day), "FB_QEL_-1_240726.GBK"},
        {"proposal, club 12", ProposedBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12, Day), "FB_QEL_12_240726.GBK"},
        {"manual run", BackupRunName(QStringLiteral("SDB_QEL_240726.GBK"), Time, false), "SDB_QEL_240726_101530.GBK"},
        {"second run in the dialog", BackupRunName(QStringLiteral("SDB_QEL_240726_101530.GBK"), QTime(10, 16, 12), false), "SDB_QEL_240726_101530_101612.GBK"},
        {"typed in small letters keeps them", BackupRunName(QStringLiteral("sdb_qel_240726.gbk"), Time, false), "sdb_qel_240726_101530.GBK"},
        {"without extension", BackupRunName(QStringLiteral("SDB_QEL_240726"), Time, false), "SDB_QEL_240726_101530.GBK"},
        {"federation bookkeeping run", BackupRunName(QStringLiteral("FB_QEL_-1_240726.GBK"), Time, false), "FB_QEL_-1_240726_101530.GBK"},
        {"metadata only", BackupRunName(QStringLiteral("SDB_QEL_240726.GBK"), Time, true), "SDB_QEL_240726_101530_META.GBK"},
        {"full run after a metadata run", BackupRunName(QStringLiteral("SDB_QEL_240726_101530_META.GBK"), QTime(10, 16, 12), false), "SDB_QEL_240726_101530_101612.GBK"},
        {"automatic, main", AutoBackupName(BackupKind::Main, BackupNamePart(QStringLiteral("QEL  ")), 0, Day, Time), "SDB_QELi_240726_101530.GBK"},
        {"automatic, objects", AutoBackupName(BackupKind::Objects, QStringLiteral("QEL"), 0, Day, Time), "OBJ_QELi_240726_101530.GBK"},
        {"automatic, federation", AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), -1, Day, Time), "FB_QELi_-1_240726_101530.GBK"},
        {"automatic, club 123", AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 123, Day, Time), "FB_QELi_123_240726_101530.GBK"},
        {"safety copy", SafetyBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12, QDateTime(Day, Time)), "FB_QEL_12_240726_101530_VOR_RUECKSICHERUNG.GBK"},
        {"bookkeeping file, federation", BookkeepingFileName(true, 12), "FBVB.FDB"},
        {"bookkeeping file, club 123", BookkeepingFileName(false, 123), "FB000123.FDB"},
    };
    // Every case runs even after a mismatch, because EXPECT_EQ does not stop the loop.
    for (const auto& c : cases)
        EXPECT_EQ(c.name, QString::fromUtf8(c.expected)) << c.what;
}

// The masks must separate clients by their full key: club 12's mask must not take club 123's file,
// though "12" is a prefix of "123". The federation mask must not take a club file. The automatic
// main mask must not take a manual name without the "i".
TEST(BackupNames, PatternsOfOneClientNeverTakeAnothersFiles)
{
    const QString club12 = AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12, Day, Time);
    const QString club123 = AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 123, Day, Time);
    const QString federation = AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), -1, Day, Time);
    const QString manualMain = QStringLiteral("SDB_QEL_240726_101530.GBK");
    // An automatic main backup at the same time, to check it against the manual name above and
    // against the objects mask.
    const QString autoMain = AutoBackupName(BackupKind::Main, QStringLiteral("QEL"), 0, Day, Time);
    // The same automatic name one day earlier, 25 July; the mask of 26 July must reject it.
    const QString autoMainOtherDay = AutoBackupName(BackupKind::Main, QStringLiteral("QEL"), 0, Day.addDays(-1), Time);

    // `match` is whether the mask must cover the name.
    const struct {
        QString mask;
        QString name;
        bool match;
    } cases[] = {
        {AutoBackupMaskAll(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12), club12, true},
        {AutoBackupMaskAll(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12), club123, false},
        {AutoBackupMaskAll(BackupKind::Bookkeeping, QStringLiteral("QEL"), 123), club12, false},
        {AutoBackupMaskAll(BackupKind::Bookkeeping, QStringLiteral("QEL"), -1), federation, true},
        {AutoBackupMaskAll(BackupKind::Bookkeeping, QStringLiteral("QEL"), -1), club12, false},
        {AutoBackupMaskOfDay(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12, Day), club12, true},
        {AutoBackupMaskAll(BackupKind::Main, QStringLiteral("QEL"), 0), autoMain, true},
        {AutoBackupMaskAll(BackupKind::Main, QStringLiteral("QEL"), 0), manualMain, false},
        {AutoBackupMaskOfDay(BackupKind::Main, QStringLiteral("QEL"), 0, Day), autoMain, true},
        {AutoBackupMaskOfDay(BackupKind::Main, QStringLiteral("QEL"), 0, Day), autoMainOtherDay, false},
        {AutoBackupMaskAll(BackupKind::Objects, QStringLiteral("QEL"), 0), autoMain, false},
    };
    // The output names both the mask and the file, so a failing case can be found without its
    // index.
    for (const auto& c : cases)
        EXPECT_EQ(matches(c.mask, c.name), c.match) << c.mask.toStdString() << " / " << c.name.toStdString();
}

// A parsed name gives kind, metadata marker and client key, or nothing for an unknown name. A
// folder path, small letters and surrounding quotes are all accepted. A name without a prefix,
// like "QEL_alt.GBK", counts as the main database. "FB000123" gives key 123 and "FBVB" gives -1,
// while "FB_sicherung" is bookkeeping with no key. The "FIBU_" prefix is unknown.
TEST(BackupNames, ParsedKindClientAndMetadataMarker)
{
    const struct {
        const char* name;
        bool known;
        BackupKind kind;
        bool metadataOnly;
        std::optional<int> client;
    } cases[] = {
        {"/srv/backup/SDB_QEL_240726_101530.GBK", true, BackupKind::Main, false, std::nullopt},
        {"sdb_qel_240726_101530_META.gbk", true, BackupKind::Main, true, std::nullopt},
        {"QEL_alt.GBK", true, BackupKind::Main, false, std::nullopt},
        {"\"OBJ_QEL_240726.GBK\"", true, BackupKind::Objects, false, std::nullopt},
        {"FB_QEL_123_240726_101530.GBK", true, BackupKind::Bookkeeping, false, 123},
        {"FB_QELi_124_240726_101530.GBK", true, BackupKind::Bookkeeping, false, 124},
        {"FB_QEL_-1_240726_101530.GBK", true, BackupKind::Bookkeeping, false, -1},
        {"FB_QEL2024_12_240726_101530_101612_META.GBK", true, BackupKind::Bookkeeping, true, 12},
        {"FB_QEL_12_240726_101530_VOR_RUECKSICHERUNG.GBK", true, BackupKind::Bookkeeping, false, 12},
        {"FB_FB000123.GBK", true, BackupKind::Bookkeeping, false, 123},
        {"FB_FBVB.GBK", true, BackupKind::Bookkeeping, false, -1},
        {"FB_sicherung.GBK", true, BackupKind::Bookkeeping, false, std::nullopt},
        {"FIBU_QEL_12_240726.GBK", false, BackupKind::Main, false, std::nullopt},
    };
    // ASSERT_EQ on `known` stops the test at the first mismatch, so the fields below are never
    // read from an empty result.
    for (const auto& c : cases) {
        const auto info = ParseBackupFileName(QString::fromUtf8(c.name));
        ASSERT_EQ(info.has_value(), c.known) << c.name;
        // Unknown names carry nothing more to check.
        if (!info)
            continue;
        EXPECT_EQ(info->kind, c.kind) << c.name;
        EXPECT_EQ(info->metadataOnly, c.metadataOnly) << c.name;
        EXPECT_EQ(info->clientKey, c.client) << c.name;
    }
}

// A quoted or small-letter name passes. An empty database path throws before the name is looked
// at. A main name for the objects database throws a message that names the expected prefix.
TEST(BackupChecks, BackupNeedsDatabaseNameAndTheDatabasesPrefix)
{
    EXPECT_NO_THROW(CheckBackupInput(BackupKind::Main, QStringLiteral("/db/QEL.FDB"), QStringLiteral("sdb_qel_240726.gbk")));
    EXPECT_NO_THROW(CheckBackupInput(BackupKind::Bookkeeping, QStringLiteral("/db/FIBU/FB000012.FDB"), QStringLiteral("\"FB_QEL_12_240726.GBK\"")));
    // FAIL returns from the test when no Error comes, so the catch block is only reached by a
    // throw.
    try {
        CheckBackupInput(BackupKind::Main, QString(), QStringLiteral("SDB_QEL.GBK"));
        FAIL() << "no database";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bitte stellen Sie erst eine Verbindung zur Datenbank her!"));
    }
    try {
        CheckBackupInput(BackupKind::Objects, QStringLiteral("/db/QEL_OBJECTS.FDB"), QStringLiteral("SDB_QEL_240726.GBK"));
        FAIL() << "wrong prefix";
    } catch (const Error& e) {
        // The text is compared exactly, including the two spaces around "OBJ..." that the restore
        // message below does not have.
        EXPECT_EQ(e.message(), QStringLiteral("Name der Sicherungsdatei passt nicht zur Datenbank,\nDateiname muß mit  "
                                              "\"OBJ...\"  beginnen!\nOperation wird abgebrochen!"));
    }
}

// Fits restores, Refused stops, Ask leaves it to the user. The main database takes "SDB_" and
// unprefixed names but refuses "OBJ_". Bookkeeping refuses "SDB_". The same club fits, with or
// without the automatic "i". Another club, or a name with no club key, asks. For the federation,
// the key -1 fits and club 5 asks, even though 5 is the club passed in.
TEST(BackupChecks, RestoreTakesOnlyBackupsOfTheSameDatabaseAndAsksForAnotherClient)
{
    using O = RestoreFileCheck::Outcome;
    const struct {
        BackupKind kind;
        const char* file;
        bool federation;
        int club;
        O outcome;
    } cases[] = {
        {BackupKind::Main, "SDB_QEL_240726_101530.GBK", false, 123, O::Fits},
        {BackupKind::Main, "QEL_240726.GBK", false, 123, O::Fits},
        {BackupKind::Main, "OBJ_QEL_240726_101530.GBK", false, 123, O::Refused},
        {BackupKind::Objects, "OBJ_QEL_240726_101530.GBK", false, 123, O::Fits},
        {BackupKind::Objects, "SDB_QEL_240726_101530.GBK", false, 123, O::Refused},
        {BackupKind::Bookkeeping, "SDB_QEL_240726_101530.GBK", false, 123, O::Refused},
        {BackupKind::Bookkeeping, "FB_QEL_123_240726_101530.GBK", false, 123, O::Fits},
        {BackupKind::Bookkeeping, "FB_QEL_124_240726_101530.GBK", false, 123, O::Ask},
        {BackupKind::Bookkeeping, "FB_QELi_124_240726_101530.GBK", false, 123, O::Ask},
        {BackupKind::Bookkeeping, "FB_QELi_123_240726_101530.GBK", false, 123, O::Fits},
        {BackupKind::Bookkeeping, "FB_sicherung.GBK", false, 123, O::Ask},
        {BackupKind::Bookkeeping, "FB_QEL_-1_240726_101530.GBK", true, 5, O::Fits},
        {BackupKind::Bookkeeping, "FB_QEL_5_240726_101530.GBK", true, 5, O::Ask},
    };
    for (const auto& c : cases) {
        const RestoreFileCheck check = CheckRestoreFile(c.kind, QString::fromUtf8(c.file), c.federation, c.club);
        EXPECT_EQ(check.outcome, c.outcome) << c.file;
    }
    // The question names the current bookkeeping file, built from club 123 as "FB000123.FDB".
    EXPECT_EQ(CheckRestoreFile(BackupKind::Bookkeeping, QStringLiteral("FB_QEL_124_240726.GBK"), false, 123).message,
              QStringLiteral("Achtung!\nSicherungsdatei passt nicht zur FIBU (anderer Verein)!\n"
                             "Soll trotzdem in die aktuelle FIBU-Datenbank rückgesichert werden?\n"
                             "(Aktuelle FIBU-Datenbank ist FB000123.FDB.)\nRücksichern?"));
    // For the main kind, the refusal message names the "SDB..." prefix the file should have had.
    EXPECT_EQ(CheckRestoreFile(BackupKind::Main, QStringLiteral("OBJ_X.GBK"), false, 1).message,
              QStringLiteral("Name der Sicherungsdatei passt nicht zur Datenbank,\nDateiname muß mit \"SDB...\" "
                             "beginnen!\nOperation wird abgebrochen!"));
}
