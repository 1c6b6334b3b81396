#include "shell/settings/RegisterSettings.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/settings/Storage.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/SettingsKeys.h"
#include "foundation/util/SystemUtils.h"

#include <QFile>
#include <QFileInfo>

namespace qel {

namespace {

bool exists(const QString& file)
{
    return QFileInfo::exists(file);
}

// The generic values of the file go into the table once; the marker says it happened.
void takeOverIntoTable(TStorage& vars)
{
    const QString generic = vars.GenericFile();
    const QString marker = generic + QStringLiteral(".imp");
    if (exists(marker)) {
        vars.Export_2_Ini(QStringLiteral("G"));
        return;
    }
    vars.Import_Ini(QStringLiteral("G"));
    if (exists(generic)) {
        BlockCopyFile(generic, marker);
    } else {
        // Nothing to take over: a new seat starts from what the other seats share (a folder
        // chosen there included), and the marker alone keeps the table from being replaced by
        // a file of defaults at a later start.
        vars.Export_2_Ini(QStringLiteral("G"));
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(marker));
    }
}

void repairIniMode(TStorage& vars)
{
    const QString generic = vars.GenericFile();
    if (exists(generic + QStringLiteral(".bak")) && !exists(generic))
        QFile::rename(generic + QStringLiteral(".bak"), generic);
    const QString marker = generic + QStringLiteral(".imp");
    if (exists(marker)) {
        if (!exists(generic)) {
            try {
                vars.Export_2_Ini(QStringLiteral("G"));
            } catch (const Error&) {
                // Without the user database the generic file starts from the defaults.
            }
        }
        QFile::remove(marker);
    }
}

void repairUserFile(const TStorage& vars)
{
    const QString user = vars.UserFile();
    if (exists(user + QStringLiteral(".bak")) && !exists(user))
        QFile::rename(user + QStringLiteral(".bak"), user);
    if (exists(user + QStringLiteral(".imp")) && !exists(user))
        QFile::rename(user + QStringLiteral(".imp"), user);
}

} // namespace

RegisterResult RegisterSettings(TStorage& vars, const AppState& state, db::Database* userDatabase)
{
    vars.setFileTyp(state.conn.UseUserDB ? TStorage::Kind::DB : TStorage::Kind::INI);
    vars.setP_TABLE(QStringLiteral("T_PARAMETER"));
    vars.setGenericFile(state.genericSettingsFile());
    vars.setUserFile(state.userSettingsFile());
    vars.setUserDatabase(userDatabase);

    // Passwords first: wherever older versions left them (the shared file, its copies, the
    // table) they move to the user's secret file before anything copies the shared values
    // between file and table.
    repairUserFile(vars);
    const std::vector<SettingsKey> keys = SettingsKeys(state.paths, state.conn.embedmode);
    for (const SettingsKey& key : keys)
        if (key.secret)
            vars.CheckItem(key.section, key.name, key.type, key.defaultValue, key.scope, key.secret);

    if (vars.FileTyp() == TStorage::Kind::DB) {
        if (!userDatabase || !userDatabase->isConnected()) {
            prompter().error(QStringLiteral("zentrale User-Datenbank nicht erreichbar\n"
                                            "es werden lokale Programmparameter benutzt"));
            vars.setFileTyp(TStorage::Kind::INI);
        } else {
            takeOverIntoTable(vars);
        }
    }
    if (vars.FileTyp() == TStorage::Kind::INI)
        repairIniMode(vars);

    RegisterSettingsKeys(vars, state.paths, state.conn.embedmode);
    if (vars.readString(Settings::KGT).isEmpty())
        vars.WriteItem(Settings::KGT, QStringLiteral("GT"));

    RegisterResult result;
    result.showTableAccess = vars.readBool(Settings::SERVICEMODE);
    vars.Store();
    return result;
}

} // namespace qel
