// Settings store: registration against INI files, typed text forms, storing in INI and
// database mode, the take-over between generic file and table, secrets and password hashes.

#include "TestDatabase.h"
#include "TestInstallation.h"

#include "foundation/config/IniFile.h"
#include "foundation/core/Error.h"
#include "foundation/settings/IniSpeicher.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Template;
using test::TestDatabase;

// Short names for the two storage kinds: U items go to the user file, G items to the generic file
// or table.
constexpr auto U = tStoragetyp::stUser;
constexpr auto G = tStoragetyp::stGeneric;

// Reads a whole file as UTF-8; a file that cannot be opened reads as empty.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Writes UTF-8 text and replaces the file. An open failure records a fatal failure for the calling
// test.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Each test gets its own temporary directory for the user and generic INI files, and a scripted
// prompter that collects messages.
class StorageTest : public ::testing::Test {
protected:
    StorageTest()
    {
        m_vars.setUserFile(m_dir.filePath(QStringLiteral("qeluser.ini")));
        m_vars.setGenericFile(m_dir.filePath(QStringLiteral("qelgeneric.ini")));
    }

    QString userFile() const { return m_vars.UserFile(); }
    QString genericFile() const { return m_vars.GenericFile(); }

    QTemporaryDir m_dir;
    TStorage m_vars;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

TEST_F(StorageTest, RegisteringAMissingKeyAddsItWithTheDefault)
{
    // When the key is missing, CheckItem returns the default and writes it to the file right away.
    // Integers are written as text, 110 as "110".
    EXPECT_EQ(m_vars.CheckItem("QEL", "BACKUPFILE", StorageDataType::String, "QEL", G), Value("QEL"));
    EXPECT_EQ(m_vars.CheckItem("QEL", "POPPORT", StorageDataType::Integer, 110, U), Value(110));
    EXPECT_EQ(IniFile::load(genericFile()).readString("QEL", "BACKUPFILE"), QStringLiteral("QEL"));
    EXPECT_EQ(IniFile::load(userFile()).readString("QEL", "POPPORT"), QStringLiteral("110"));
}

TEST_F(StorageTest, RegisteringAKeyPresentInTheFileLoadsItsValue)
{
    writeText(userFile(), "[QEL]\nPOPPORT=995\nAUTOVEREIN=0\nNAME=Gartenfreunde e.V.\n");
    // Values in the file win over the default: 995 over 110, and AUTOVEREIN=0 reads false over a
    // default of true.
    EXPECT_EQ(m_vars.CheckItem("QEL", "POPPORT", StorageDataType::Integer, 110, U).toInt(), 995);
    EXPECT_FALSE(m_vars.CheckItem("QEL", "AUTOVEREIN", StorageDataType::Boolean, true, U).toBool());
    EXPECT_EQ(m_vars.CheckItem("QEL", "NAME", StorageDataType::String, "", U).toString(),
              QStringLiteral("Gartenfreunde e.V."));
}

TEST_F(StorageTest, RegisteringTwiceKeepsOneItemAndReloadsIt)
{
    m_vars.CheckItem("QEL", "POPPORT", StorageDataType::Integer, 110, U);
    writeText(userFile(), "[QEL]\nPOPPORT=587\n");
    // The second CheckItem reads the file again and takes 587, written in between, while the item
    // count stays 1.
    EXPECT_EQ(m_vars.CheckItem("QEL", "POPPORT", StorageDataType::Integer, 110, U).toInt(), 587);
    EXPECT_EQ(m_vars.items().size(), 1u);
}

TEST_F(StorageTest, UnregisteredOrDifferentlySpelledItemIsAnError)
{
    m_vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, U);
    try {
        // Section and key are matched case-sensitively, so lid_ve is not LID_VE. The error text
        // names the section and key as given.
        m_vars.ReadItem("QEL", "lid_ve");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Item nicht gefunden: QEL lid_ve"));
    }
    // The section is matched the same way for WriteItem.
    EXPECT_THROW(m_vars.WriteItem("qel", "LID_VE", 3), Error);
}

TEST_F(StorageTest, ValuesAreKeptInMemoryUntilStored)
{
    m_vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, U);
    m_vars.CheckItem("QEL", "LAND", StorageDataType::String, "", G);
    EXPECT_TRUE(m_vars.WriteItem("QEL", "LID_VE", 42));
    EXPECT_EQ(m_vars.readInt("QEL", "LID_VE"), 42);
    // WriteItem changes only memory. The file still holds -1, the default CheckItem put there,
    // until Store.
    EXPECT_EQ(IniFile::load(userFile()).readString("QEL", "LID_VE"), QStringLiteral("-1"));
    m_vars.Store();
    EXPECT_EQ(IniFile::load(userFile()).readString("QEL", "LID_VE"), QStringLiteral("42"));
}

TEST_F(StorageTest, TypesHaveTheirTextFormsAndReadBack)
{
    const QDateTime stamp(QDate(2024, 3, 9), QTime(14, 5, 7));
    const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 0));
    struct Case {
        const char* name;
        StorageDataType type;
        Value written;
        QString text;
    };
    // Floats use a decimal comma and no needless decimals, so 19.0 becomes "19". Booleans are
    // written as 1 and 0, and date-times drop a midnight time.
    const Case cases[] = {
        {"S", StorageDataType::String, Value("Grüne Aue"), "Grüne Aue"},
        {"I", StorageDataType::Integer, Value(-15), "-15"},
        {"BT", StorageDataType::Boolean, Value(true), "1"},
        {"BF", StorageDataType::Boolean, Value(false), "0"},
        {"F", StorageDataType::Float, Value(0.8), "0,8"},
        {"F2", StorageDataType::Float, Value(19.0), "19"},
        {"D", StorageDataType::DateTime, Value(stamp), "09.03.2024 14:05:07"},
        {"D0", StorageDataType::DateTime, Value(midnight), "31.12.2024"},
    };
    for (const Case& c : cases) {
        m_vars.CheckItem("T", c.name, c.type, Value(), U);
        m_vars.WriteItem("T", c.name, c.written);
    }
    m_vars.Store();
    const IniFile ini = IniFile::load(userFile());
    // A fresh store on the same files must read each text back as the value written.
    TStorage again;
    again.setUserFile(userFile());
    again.setGenericFile(genericFile());
    for (const Case& c : cases) {
        EXPECT_EQ(ini.readString("T", c.name), c.text) << c.name;
        EXPECT_EQ(again.CheckItem("T", c.name, c.type, Value(), U), c.written) << c.name;
    }
}

TEST_F(StorageTest, StoreWithoutUserFileReportsAndWritesNothing)
{
    m_vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, U);
    m_vars.CheckItem("QEL", "LAND", StorageDataType::String, "", G);
    m_vars.WriteItem("QEL", "LAND", "SN");
    // Clear_Userdata removes the user file. Store then only reports it missing and writes neither
    // the user file nor the generic LAND value.
    m_vars.Clear_Userdata();
    m_vars.Store();
    EXPECT_EQ(m_prompter.lastMessage().text, QStringLiteral(" Inifile nicht gefunden: ") + userFile());
    EXPECT_FALSE(QFile::exists(userFile()));
    EXPECT_EQ(IniFile::load(genericFile()).readString("QEL", "LAND"), QString());
}

TEST_F(StorageTest, AfterClearingTheUserFileOnlyTheSharedItemsAreStoredWithoutAMessage)
{
    m_vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, U);
    m_vars.CheckItem("QEL", "LAND", StorageDataType::String, "", G);
    m_vars.WriteItem("QEL", "LID_VE", 7);
    m_vars.WriteItem("QEL", "LAND", "SN");
    m_vars.Clear_Userdata();
    // StoreGeneric writes only the generic items and needs no user file, so no message appears.
    m_vars.StoreGeneric();
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage();
    EXPECT_FALSE(QFile::exists(userFile()));
    EXPECT_EQ(IniFile::load(genericFile()).readString("QEL", "LAND"), "SN");
}

TEST_F(StorageTest, ClearUserdataRemovesTheUserFileAndItsCompanions)
{
    m_vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, U);
    m_vars.CheckItem("QEL", "LAND", StorageDataType::String, "", G);
    // The last argument marks SMTPPW as a secret, so Store writes it to SecretFile.
    m_vars.CheckItem("QEL", "SMTPPW", StorageDataType::String, "", U, true);
    m_vars.WriteItem("QEL", "SMTPPW", "x");
    m_vars.Store();
    // The .bak and .imp files beside the user file are removed along with it, as is the secret
    // file. The generic file stays.
    writeText(userFile() + ".bak", "[QEL]\n");
    writeText(userFile() + ".imp", "[QEL]\n");
    m_vars.Clear_Userdata();
    for (const QString& f : {userFile(), userFile() + ".bak", userFile() + ".imp", m_vars.SecretFile()})
        EXPECT_FALSE(QFile::exists(f)) << qPrintable(f);
    EXPECT_TRUE(QFile::exists(genericFile()));
}

TEST_F(StorageTest, SecretsLiveOnlyInTheOwnerOnlySecretFile)
{
    // Registering a secret takes over a plaintext value from the user file and removes it there.
    writeText(userFile(), "[QEL]\nSMTPPW=alt-im-klartext\n"); // as an older installation left it
    EXPECT_EQ(m_vars.CheckItem("QEL", "SMTPPW", StorageDataType::String, "", U, true).toString(),
              QStringLiteral("alt-im-klartext"));
    EXPECT_FALSE(fileText(userFile()).contains("SMTPPW"));
    m_vars.WriteItem("QEL", "SMTPPW", "n3u&geheim");
    m_vars.Store();
    EXPECT_FALSE(fileText(userFile()).contains("geheim"));
    EXPECT_TRUE(fileText(m_vars.SecretFile()).contains("n3u&geheim"));
    // Masking with 0x0077 keeps Qt's group and other permission bits. None may be set, so only the
    // owner has access to the file.
    EXPECT_EQ(QFile::permissions(m_vars.SecretFile()) & 0x0077, 0);

    // A new store reads the secret back from the secret file.
    TStorage again;
    again.setUserFile(userFile());
    again.setGenericFile(genericFile());
    EXPECT_EQ(again.CheckItem("QEL", "SMTPPW", StorageDataType::String, "", U, true).toString(),
              QStringLiteral("n3u&geheim"));
}

TEST_F(StorageTest, IniFileNamesAreChecked)
{
    try {
        // An empty name throws, with nothing after the colon of the message.
        TIniSpeicher ini(QString{});
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Name für Inidatei ungültig: "));
    }
    // A name without a dot gets .INI appended, and the file is created on construction.
    TIniSpeicher plain(m_dir.filePath(QStringLiteral("ohnepunkt")));
    EXPECT_EQ(plain.fileName(), m_dir.filePath(QStringLiteral("ohnepunkt.INI")));
    EXPECT_TRUE(QFile::exists(plain.fileName()));
    QDir().mkpath(m_dir.filePath(QStringLiteral("ordner.ini")));
    // A directory with an INI name cannot be used and throws.
    EXPECT_THROW(TIniSpeicher(m_dir.filePath(QStringLiteral("ordner.ini"))), Error);
}

class StorageDbTest : public StorageTest {
protected:
    StorageDbTest()
    {
        // In DB mode, generic items are stored in T_PARAMETER of the user database under USERNAME
        // GENERIC.
        m_vars.setFileTyp(TStorage::Kind::DB);
        m_vars.setUserDatabase(&m_userDb.db());
    }

    // Reads one generic value back by section and parameter.
    QString wert(const QString& section, const QString& param)
    {
        return GetIBSQLResult(m_userDb.db(), "WERT",
                              "select WERT from T_PARAMETER where USERNAME = 'GENERIC' and SECTION = ? and PARAM = ?",
                              {section, param})
            .toString();
    }
    int rows()
    {
        // Counts every row in the table, generic or not.
        return GetIBSQLResult(m_userDb.db(), "N", "select count(*) as N from T_PARAMETER").toInt();
    }

    TestDatabase m_userDb{Template::User};
};

TEST_F(StorageDbTest, GenericItemsGoToTheTableWithUpperCaseNamesUserItemsToTheFile)
{
    // Mixed-case names are stored upper-cased, so Qel/land becomes QEL/LAND.
    m_vars.CheckItem("Qel", "land", StorageDataType::String, "", G);
    m_vars.CheckItem("QEL", "VE_FIBU", StorageDataType::Boolean, false, G);
    m_vars.CheckItem("QEL", "GIROSCALE", StorageDataType::Float, 0.8, G);
    m_vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, U);
    m_vars.WriteItem("Qel", "land", "SN");
    m_vars.WriteItem("QEL", "VE_FIBU", true);
    m_vars.WriteItem("QEL", "LID_VE", 7);
    m_vars.Store();
    EXPECT_EQ(wert("QEL", "LAND"), QStringLiteral("SN"));
    EXPECT_EQ(wert("QEL", "VE_FIBU"), QStringLiteral("1"));
    EXPECT_EQ(wert("QEL", "GIROSCALE"), QStringLiteral("0,8"));
    // There are three rows for the three generic items, GIROSCALE holding its default 0,8 though
    // it was never written. The user item LID_VE goes to the user file instead.
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(IniFile::load(userFile()).readString("QEL", "LID_VE"), QStringLiteral("7"));

    // A changed value updates its row; no second row appears.
    m_vars.WriteItem("Qel", "land", "BB");
    m_vars.Store();
    EXPECT_EQ(wert("QEL", "LAND"), QStringLiteral("BB"));
    EXPECT_EQ(rows(), 3);
}

TEST_F(StorageDbTest, ImportReplacesTheGenericRowsThroughTheProcedure)
{
    // A generic row that is not in the file, to show that import removes it.
    ASSERT_TRUE(ExecuteIBSQL(m_userDb.db(), "insert into T_PARAMETER (USERNAME, PARAM, WERT, SECTION) "
                                            "values ('GENERIC', 'ALT', 'x', 'QEL')"));
    // The file holds a comment, a blank line and lower-case names, to check that they are skipped
    // or upper-cased.
    writeText(genericFile(), "[QEL]\nLAND=SN\n; Kommentar\n\n[fibu]\nkgt=GT\n");
    m_vars.Import_Ini("G");
    EXPECT_EQ(wert("QEL", "LAND"), QStringLiteral("SN"));
    EXPECT_EQ(wert("FIBU", "KGT"), QStringLiteral("GT"));
    // ALT is gone and the file's two values are in, so import replaces the generic rows rather
    // than adding to them.
    EXPECT_EQ(rows(), 2);

    m_vars.Import_Ini("U"); // other kinds do nothing
    EXPECT_EQ(rows(), 2);
}

TEST_F(StorageDbTest, ExportWritesTheTableIntoTheGenericFileAndBooleansReadBack)
{
    // ANDERES has no row in the table, so it shows whether export leaves the file's other keys
    // alone.
    writeText(genericFile(), "[QEL]\nBACKUPFILE=ALT\nANDERES=bleibt\n");
    for (const auto& [section, param, value] : {std::tuple{"QEL", "BACKUPFILE", "NEU"}, {"QEL", "VE_FIBU", "1"},
                                                {"QEL", "MPJOURNALE", "0"}}) {
        // P_WRITE_PARAM takes section, parameter, user name and value, in that order.
        ASSERT_TRUE(ExecuteIBSQL(m_userDb.db(), "execute procedure P_WRITE_PARAM(?, ?, 'GENERIC', ?)",
                                 {section, param, value}));
    }
    // Export copies the table's generic rows into the generic file. CheckItem then reads them from
    // there, "1" as true and "0" as false against their defaults.
    m_vars.Export_2_Ini("G");
    const IniFile ini = IniFile::load(genericFile());
    EXPECT_EQ(ini.readString("QEL", "BACKUPFILE"), QStringLiteral("NEU"));
    EXPECT_EQ(ini.readString("QEL", "ANDERES"), QStringLiteral("bleibt"));
    EXPECT_TRUE(m_vars.CheckItem("QEL", "VE_FIBU", StorageDataType::Boolean, false, G).toBool());
    EXPECT_FALSE(m_vars.CheckItem("QEL", "MPJOURNALE", StorageDataType::Boolean, true, G).toBool());
}

TEST_F(StorageDbTest, ASecretNeverReachesTheTable)
{
    m_vars.CheckItem("QEL", "POPPW", StorageDataType::String, "", G, true); // even if it were generic
    m_vars.CheckItem("QEL", "SMTPPW", StorageDataType::String, "", U, true);
    m_vars.WriteItem("QEL", "POPPW", "postfach-geheim");
    m_vars.WriteItem("QEL", "SMTPPW", "smtp-geheim");
    m_vars.Store();
    // The generic file is written by hand with the secret in it, to check that import also keeps
    // it out of the table.
    writeText(genericFile(), "[QEL]\nPOPPW=postfach-geheim\n");
    m_vars.Import_Ini("G");
    // Neither a secret name nor a secret value may appear in any row.
    EXPECT_EQ(GetIBSQLResult(m_userDb.db(), "N",
                             "select count(*) as N from T_PARAMETER where PARAM in ('POPPW', 'SMTPPW') "
                             "or WERT containing 'geheim'").toInt(), 0);
}

// Two seats of one installation keep the shared settings in one user database through the
// server. What one seat stores is not put back by the other seat's end, which stores what it
// read at its start: the bookkeeping password one seat set stays set.
TEST_F(StorageDbTest, AnotherSeatsEndKeepsTheSharedValueThisSeatStored)
{
    // The two seats attach through a server, so the test is skipped without one.
    QEL_SKIP_WITHOUT_TEST_SERVER();
    // The test's own embedded attachment is dropped first so that the server can open the file.
    m_userDb.db().detach();
    db::Database seatA, seatB;
    test::attachThroughServer(seatA, m_userDb.path());
    test::attachThroughServer(seatB, m_userDb.path());
    // Sets a seat up as the program starts it: its own INI files, DB mode, export of the table
    // into its generic file, then registration. Each seat therefore holds what the table had at
    // its start.
    const auto started = [this](TStorage& vars, db::Database& seat, const char* user) {
        vars.setUserFile(m_dir.filePath(QStringLiteral("%1.ini").arg(QLatin1String(user))));
        vars.setGenericFile(m_dir.filePath(QStringLiteral("%1-generic.ini").arg(QLatin1String(user))));
        vars.setFileTyp(TStorage::Kind::DB);
        vars.setUserDatabase(&seat);
        vars.Export_2_Ini("G");
        vars.CheckItem("QEL", "X$2", StorageDataType::String, "", G);
        vars.CheckItem("QEL", "LAND", StorageDataType::String, "", G);
        vars.CheckItem("QEL", "LID_VE", StorageDataType::Integer, -1, U);
    };
    TStorage anna, bernd;
    started(anna, seatA, "anna");
    started(bernd, seatB, "bernd");

    // Anna stores a PWcode hash in X$2, not the password text.
    anna.WriteItem("QEL", "X$2", PWcode(QStringLiteral("geheim1")));
    anna.Store();
    bernd.WriteItem("QEL", "LAND", "SN");
    bernd.WriteItem("QEL", "LID_VE", 1);
    bernd.Store();  // the program's end

    const auto wertOf = [&](const char* param) {
        return GetIBSQLResult(seatA, "WERT", "select WERT from T_PARAMETER where USERNAME = 'GENERIC' and SECTION = 'QEL' "
                                             "and PARAM = ?", {QString::fromLatin1(param)}).toString();
    };
    // Bernd read X$2 empty at his start, yet his Store did not write that old value over Anna's
    // hash.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("geheim1"), wertOf("X$2"))) << wertOf("X$2").toStdString();
    EXPECT_EQ(wertOf("LAND"), QStringLiteral("SN"));
    // Anna's own later end does not take back Bernd's change either.
    anna.Store();
    // Anna still holds LAND as empty from her start, and her Store leaves Bernd's SN in place.
    EXPECT_EQ(wertOf("LAND"), QStringLiteral("SN"));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("geheim1"), wertOf("X$2")));

    // A seat that started after both reads both.
    TStorage later;
    db::Database seatC;
    test::attachThroughServer(seatC, m_userDb.path());
    started(later, seatC, "carla");
    // Carla's export at her start pulls both stored values into her generic file.
    EXPECT_EQ(later.readString("QEL", "LAND"), QStringLiteral("SN"));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("geheim1"), later.readString("QEL", "X$2")));
}

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndNeverRepeatsItsText)
{
    // The iteration count, 1000, is written into the stored text after the scheme name.
    const QString first = HashPassword(QStringLiteral("Kleingärtner!"), 1000);
    const QString second = HashPassword(QStringLiteral("Kleingärtner!"), 1000);
    EXPECT_NE(first, second); // salted
    EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_FALSE(first.contains(QStringLiteral("Kleing")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Kleingärtner!"), first));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Kleingärtner!"), second));
    // A different case, an empty password and a missing last character are each rejected.
    for (const QString& wrong : {QStringLiteral("kleingärtner!"), QStringLiteral(""), QStringLiteral("Kleingärtner")})
        EXPECT_FALSE(VerifyPassword(wrong, first)) << qPrintable(wrong);
    // Malformed stored texts return false: empty, no scheme, a non-numeric iteration count and
    // another scheme.
    for (const QString& broken : {QString(), QStringLiteral("geheim"), QStringLiteral("pbkdf2-sha256$x$AA==$AA=="),
                                  QStringLiteral("md5$1000$AAAA$AAAA")})
        EXPECT_FALSE(VerifyPassword(QStringLiteral("geheim"), broken)) << qPrintable(broken);
}

TEST(PasswordHash, PWcodeStoresAHashAndNothingForNoPassword)
{
    // No password stores nothing, so an empty stored value stands for no password.
    EXPECT_EQ(PWcode(QString()), QString());
    const QString stored = PWcode(QStringLiteral("vorstand"));
    // PWcode uses kPasswordIterations as its iteration count.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kPasswordIterations)));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("vorstand"), stored));
}

} // namespace
} // namespace qel
