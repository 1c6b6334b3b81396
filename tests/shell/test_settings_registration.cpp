// Registration of every settings key: defaults, round trips through the INI files and the
// user database, the repair of settings files and the take-over between file and table.

#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/config/IniFile.h"
#include "foundation/config/Paths.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "shell/settings/RegisterSettings.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Template;
using test::TestDatabase;

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(text.toUtf8());
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A value of the key's type that differs from its default.
Value changed(const SettingsKey& key)
{
    switch (key.type) {
    case StorageDataType::String: return Value(QStringLiteral("geändert %1 ä=ß").arg(key.name));
    case StorageDataType::Integer: return Value(key.defaultValue.toInt() + 7);
    case StorageDataType::Boolean: return Value(!key.defaultValue.toBool());
    case StorageDataType::Float: return Value(key.defaultValue.toDouble() + 1.25);
    case StorageDataType::DateTime: return Value(QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    }
    return {};
}

class SettingsRegistration : public ::testing::Test {
protected:
    SettingsRegistration()
    {
        m_home = m_root.filePath("home") + "/";
        m_user = m_root.filePath("user") + "/";
        QDir().mkpath(m_home);
        m_state.CurrentUser = QStringLiteral("ANNA");
        m_state.create(m_root.filePath("install"), m_home, m_user);
    }

    std::vector<SettingsKey> keys() const { return SettingsKeys(m_state.paths); }

    RegisterResult registerInto(TStorage& vars, db::Database* userDb = nullptr)
    {
        return RegisterSettings(vars, m_state, userDb);
    }

    void expectAll(const TStorage& vars, bool changedValues)
    {
        for (const SettingsKey& key : keys()) {
            const Value expected = StorageValue(changedValues ? changed(key) : key.defaultValue, key.type);
            EXPECT_EQ(vars.ReadItem(key.section, key.name), expected) << qPrintable(key.section + "/" + key.name);
        }
    }

    void changeAll(TStorage& vars)
    {
        for (const SettingsKey& key : keys())
            vars.WriteItem(key.section, key.name, changed(key));
        vars.Store();
    }

    QTemporaryDir m_root;
    QString m_home, m_user;
    AppState m_state;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

TEST_F(SettingsRegistration, EveryKeyConstantIsRegisteredOnceAndReadsTheSameValue)
{
    const std::vector<SettingsKey> registered = keys();
    ASSERT_EQ(registered.size(), Settings::All.size());
    QSet<QString> seen;
    for (size_t i = 0; i < registered.size(); ++i) {
        const Setting& constant = Settings::All[i];
        EXPECT_EQ(registered[i].section, constant.sectionName());
        EXPECT_EQ(registered[i].name, constant.keyName());
        EXPECT_FALSE(seen.contains(constant.keyName())) << qPrintable(constant.keyName());
        seen.insert(constant.keyName());
    }

    TStorage vars;
    registerInto(vars);
    EXPECT_TRUE(vars.WriteItem(Settings::ZAHLMODUS, QStringLiteral("H")));
    EXPECT_EQ(vars.readString(Settings::ZAHLMODUS), "H");
    EXPECT_EQ(vars.readString(QStringLiteral("QEL"), QStringLiteral("ZAHLMODUS")), "H");
    EXPECT_EQ(vars.readInt(Settings::BACKUPCOUNT), 15);
}

TEST_F(SettingsRegistration, TheKeyTableIsCompleteAndUnique)
{
    QSet<QString> names;
    for (const SettingsKey& key : keys())
        names.insert(key.section + "/" + key.name);
    EXPECT_EQ(names.size(), int(keys().size()));
    EXPECT_EQ(keys().size(), 123u); // 74 QEL, 8 GRID, 28 FIBU, 8 DTAUS and SEPA keys, and the insurance file
    for (const char* name : {"QEL/SHOWUPDATES", "QEL/X$1", "QEL/SERVICEMODE", "GRID/FONTSIZE", "FIBU/FKRBUCHV",
                             "DTAUS/DTAUSPROTOFILE", "SEPA/OBIC", "QEL/LVVERSDB"})
        EXPECT_TRUE(names.contains(name)) << name;
}

TEST_F(SettingsRegistration, FirstStartWritesBothFilesWithEveryKeyAtItsDefault)
{
    TStorage vars;
    const RegisterResult result = registerInto(vars);
    EXPECT_FALSE(result.showTableAccess);
    expectAll(vars, false);
    EXPECT_EQ(vars.GenericFile(), m_home + "qelgeneric.ini");
    EXPECT_EQ(vars.UserFile(), m_user + "VEqeluser.ini");

    const IniFile generic = IniFile::load(vars.GenericFile());
    const IniFile user = IniFile::load(vars.UserFile());
    for (const SettingsKey& key : keys()) {
        const IniFile& own = key.scope == tStoragetyp::stGeneric ? generic : user;
        const IniFile& other = key.scope == tStoragetyp::stGeneric ? user : generic;
        EXPECT_EQ(own.valueExists(key.section, key.name), !key.secret) << qPrintable(key.name);
        EXPECT_FALSE(other.valueExists(key.section, key.name)) << qPrintable(key.name);
    }
    EXPECT_EQ(generic.readString("FIBU", "KGT"), "GT");
    EXPECT_EQ(generic.readString("QEL", "GIROSCALE"), "0,8");
    EXPECT_EQ(user.readString("QEL", "XMLDIR"), m_home + "XML/");
    EXPECT_EQ(user.readString("SEPA", "SEPADIR"), m_home + "SEPA/");
    EXPECT_EQ(generic.readString("QEL", "SBACKUPDIR"), m_home + "DB_Backups/");
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    InitBackupPaths(m_state.paths, m_state.conn, vars);
    EXPECT_EQ(m_state.paths.SBackupPath, m_home + "DB_Backups/");
    EXPECT_EQ(m_state.paths.SBackupDir_auto, m_home + "DB_Backups/");
}

TEST_F(SettingsRegistration, EveryKeySurvivesAWriteAndARead_IniMode)
{
    {
        TStorage vars;
        registerInto(vars);
        changeAll(vars);
    }
    TStorage again;
    const RegisterResult result = registerInto(again);
    expectAll(again, true);
    EXPECT_TRUE(result.showTableAccess); // SERVICEMODE was switched on
    // The mail passwords are in the owner-only file, not in the settings files.
    for (const QString& file : {again.UserFile(), again.GenericFile()})
        EXPECT_FALSE(fileText(file).contains("geändert SMTPPW")) << qPrintable(file);
    EXPECT_TRUE(fileText(again.SecretFile()).contains("geändert POPPW"));
    EXPECT_EQ(QFile::permissions(again.SecretFile()) & 0x0077, 0);
}

TEST_F(SettingsRegistration, EveryKeySurvivesAWriteAndARead_DatabaseMode)
{
    TestDatabase userDb(Template::User);
    m_state.conn.UseUserDB = true;
    {
        TStorage vars;
        registerInto(vars, &userDb.db());
        EXPECT_EQ(vars.FileTyp(), TStorage::Kind::DB);
        changeAll(vars);
    }
    // The generic file is only a mirror: without it the values come from the table.
    ASSERT_TRUE(QFile::remove(m_home + "qelgeneric.ini"));
    TStorage again;
    registerInto(again, &userDb.db());
    expectAll(again, true);

    int generic = 0;
    for (const SettingsKey& key : keys()) {
        if (key.scope != tStoragetyp::stGeneric)
            continue;
        ++generic;
        if (key.type == StorageDataType::Boolean) {
            EXPECT_EQ(GetIBSQLResult(userDb.db(), "WERT",
                                     "select WERT from T_PARAMETER where USERNAME = 'GENERIC' and SECTION = ? and PARAM = ?",
                                     {key.section, key.name}).toString(),
                      changed(key).toBool() ? "1" : "0") << qPrintable(key.name);
        }
    }
    EXPECT_EQ(GetIBSQLResult(userDb.db(), "N", "select count(*) as N from T_PARAMETER").toInt(), generic);
    EXPECT_EQ(GetIBSQLResult(userDb.db(), "N", "select count(*) as N from T_PARAMETER where PARAM in ('SMTPPW', 'POPPW') "
                                               "or WERT containing 'PW'").toInt(), 0);
}

TEST_F(SettingsRegistration, GenericFileIsTakenOverOnceThenMirrorsTheTable)
{
    TestDatabase userDb(Template::User);
    m_state.conn.UseUserDB = true;
    writeText(m_home + "qelgeneric.ini", "[QEL]\nLAND=SN\nBACKUPFILE=VEREIN\n");
    {
        TStorage vars;
        registerInto(vars, &userDb.db());
        EXPECT_EQ(vars.readString("QEL", "LAND"), "SN");
    }
    EXPECT_TRUE(QFile::exists(m_home + "qelgeneric.ini.imp"));
    EXPECT_EQ(GetIBSQLResult(userDb.db(), "WERT", "select WERT from T_PARAMETER where PARAM = 'BACKUPFILE'").toString(),
              "VEREIN");

    // Another seat changes the shared value; the next start reads it from the table.
    ExecuteIBSQL(userDb.db(), "execute procedure P_WRITE_PARAM('QEL', 'LAND', 'GENERIC', 'BB')");
    TStorage again;
    registerInto(again, &userDb.db());
    EXPECT_EQ(again.readString("QEL", "LAND"), "BB");
    EXPECT_EQ(IniFile::load(m_home + "qelgeneric.ini").readString("QEL", "LAND"), "BB");
}

TEST_F(SettingsRegistration, FirstStartInDatabaseModeNeverOverwritesTheTableLater)
{
    TestDatabase userDb(Template::User);
    m_state.conn.UseUserDB = true;
    {
        TStorage vars;
        registerInto(vars, &userDb.db()); // no generic file yet
        vars.WriteItem("QEL", "LAND", "TH");
        vars.Store();
    }
    TStorage again;
    registerInto(again, &userDb.db());
    EXPECT_EQ(again.readString("QEL", "LAND"), "TH");
}

// A seat without a settings file of its own on a table other seats filled: its first start
// reads their values, and its defaults leave the table as it was.
TEST_F(SettingsRegistration, ANewSeatReadsTheSharedTableAtItsFirstStart)
{
    TestDatabase userDb(Template::User);
    m_state.conn.UseUserDB = true;
    ExecuteIBSQL(userDb.db(), "execute procedure P_WRITE_PARAM('QEL', 'LAND', 'GENERIC', 'BB')");
    ExecuteIBSQL(userDb.db(), "execute procedure P_WRITE_PARAM('QEL', 'SBACKUPDIR', 'GENERIC', '/srv/sicherung/')");
    TStorage vars;
    registerInto(vars, &userDb.db());
    EXPECT_EQ(vars.readString("QEL", "LAND"), "BB");
    EXPECT_EQ(vars.readString(Settings::SBACKUPDIR), "/srv/sicherung/");
    EXPECT_EQ(GetIBSQLResult(userDb.db(), "WERT", "select WERT from T_PARAMETER where PARAM = 'LAND'").toString(), "BB");
    EXPECT_TRUE(QFile::exists(m_home + "qelgeneric.ini.imp"));
}

TEST_F(SettingsRegistration, PasswordsFoundInTheSharedFileEndInTheOwnerOnlyStoreAlone)
{
    const QString shared = "[QEL]\nLAND=SN\nSMTPPW=smtp-im-klartext\nPOPPW=pop-im-klartext\n";
    TestDatabase userDb(Template::User);
    for (const bool databaseMode : {false, true}) {
        // In the database mode a table that an earlier version filled with them already.
        if (databaseMode)
            ExecuteIBSQL(userDb.db(), "execute procedure P_WRITE_PARAM('QEL', 'POPPW', 'GENERIC', 'pop-alt-in-der-tabelle')");
        QDir(m_home).removeRecursively();
        QDir(m_user).removeRecursively();
        QDir().mkpath(m_home);
        QDir().mkpath(m_user);
        m_state.conn.UseUserDB = databaseMode;
        writeText(m_home + "qelgeneric.ini", shared);
        if (databaseMode)
            writeText(m_home + "qelgeneric.ini.imp", shared);  // taken over before: the table is exported
        {
            TStorage vars;
            registerInto(vars, databaseMode ? &userDb.db() : nullptr);
            EXPECT_EQ(vars.readString("QEL", "SMTPPW"), "smtp-im-klartext") << databaseMode;
            EXPECT_EQ(vars.readString("QEL", "POPPW"), "pop-im-klartext") << databaseMode;
            EXPECT_EQ(vars.readString("QEL", "LAND"), "SN") << databaseMode;
            vars.Store();
            EXPECT_TRUE(fileText(vars.SecretFile()).contains("smtp-im-klartext")) << databaseMode;
            EXPECT_EQ(QFile::permissions(vars.SecretFile()) & 0x0077, 0);
        }
        for (const QString& file : {m_home + "qelgeneric.ini", m_home + "qelgeneric.ini.imp"}) {
            EXPECT_FALSE(fileText(file).contains("klartext")) << qPrintable(file) << " " << databaseMode;
            EXPECT_FALSE(fileText(file).contains("PW=")) << qPrintable(file) << " " << databaseMode;
        }
        EXPECT_EQ(GetIBSQLResult(userDb.db(), "N", "select count(*) as N from T_PARAMETER where PARAM in ('SMTPPW', 'POPPW') "
                                                   "or WERT containing 'klartext' or WERT containing 'pop-alt'").toInt(),
                  0) << databaseMode;
        // A second start keeps them where they are.
        TStorage again;
        registerInto(again, databaseMode ? &userDb.db() : nullptr);
        EXPECT_EQ(again.readString("QEL", "SMTPPW"), "smtp-im-klartext") << databaseMode;
        EXPECT_EQ(again.readString("QEL", "LAND"), "SN") << databaseMode;
    }
}

TEST_F(SettingsRegistration, UnreachableUserDatabaseFallsBackToTheFiles)
{
    m_state.conn.UseUserDB = true;
    TStorage vars;
    registerInto(vars, nullptr);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage().text,
              "zentrale User-Datenbank nicht erreichbar\nes werden lokale Programmparameter benutzt");
    EXPECT_EQ(vars.FileTyp(), TStorage::Kind::INI);
    EXPECT_TRUE(QFile::exists(m_home + "qelgeneric.ini"));
}

TEST_F(SettingsRegistration, LostFilesComeBackFromTheirCompanions)
{
    writeText(m_home + "qelgeneric.ini.bak", "[QEL]\nLAND=MV\n");
    writeText(m_user + "VEqeluser.ini.imp", "[QEL]\nPOPPORT=995\n");
    TStorage vars;
    registerInto(vars);
    EXPECT_EQ(vars.readString("QEL", "LAND"), "MV");
    EXPECT_EQ(vars.readInt("QEL", "POPPORT"), 995);
    EXPECT_FALSE(QFile::exists(m_home + "qelgeneric.ini.bak"));
    EXPECT_FALSE(QFile::exists(m_user + "VEqeluser.ini.imp"));
}

TEST_F(SettingsRegistration, MarkerInIniModeRecreatesTheGenericFileFromTheTableAndGoes)
{
    TestDatabase userDb(Template::User);
    ExecuteIBSQL(userDb.db(), "execute procedure P_WRITE_PARAM('QEL', 'LAND', 'GENERIC', 'ST')");
    writeText(m_home + "qelgeneric.ini.imp", "");
    TStorage vars;
    registerInto(vars, &userDb.db());
    EXPECT_EQ(vars.readString("QEL", "LAND"), "ST");
    EXPECT_FALSE(QFile::exists(m_home + "qelgeneric.ini.imp"));
}

TEST_F(SettingsRegistration, EmptyVoucherPrefixBecomesGT)
{
    writeText(m_home + "qelgeneric.ini", "[FIBU]\nKGT=\n");
    TStorage vars;
    registerInto(vars);
    EXPECT_EQ(vars.readString("FIBU", "KGT"), "GT");
    EXPECT_EQ(IniFile::load(m_home + "qelgeneric.ini").readString("FIBU", "KGT"), "GT");
}

} // namespace
} // namespace qel
