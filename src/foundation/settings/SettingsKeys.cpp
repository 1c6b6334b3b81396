/*
 * Builds the program's settings keys, each with its scope, type, default and secret flag, and
 * registers them into a TStorage. SettingsKeys derives folder defaults from the AppPaths. For a
 * seat that is not embedded, it leaves the home-folder defaults empty. RegisterSettingsKeys passes
 * every key to CheckItem inside one Batch, so each INI file is written once. Then, only when not
 * embedded, it empties each HomeDefaults setting whose stored value IsHomeDefault reports as a
 * home folder's default.
 */
#include "foundation/settings/SettingsKeys.h"

#include "foundation/config/Paths.h"
#include "foundation/data/InsuranceDatabase.h"
#include "foundation/settings/Settings.h"

#include <QDir>

namespace qel {

namespace {

// Short aliases keep each entry of the key table on one line: G and U pick the shared or per-user
// scope, and S, I, B and F pick the stored type.
constexpr tStoragetyp G = tStoragetyp::stGeneric;
constexpr tStoragetyp U = tStoragetyp::stUser;
constexpr StorageDataType S = StorageDataType::String;
constexpr StorageDataType I = StorageDataType::Integer;
constexpr StorageDataType B = StorageDataType::Boolean;
constexpr StorageDataType F = StorageDataType::Float;

// Takes the section and key names from the Setting constant, so the table cannot misspell them.
// Because secret defaults to false, only entries that pass true are routed to the secret file.
SettingsKey key(const Setting& setting, tStoragetyp scope, StorageDataType type, const Value& defaultValue,
                bool secret = false)
{
    // The braces fill SettingsKey in field order (section, name, scope, type, defaultValue,
    // secret), so reordering its fields would shift these values without a compile error.
    return {setting.sectionName(), setting.keyName(), scope, type, defaultValue, secret};
}

} // namespace

// Each pair names a shared setting and its relative place below a home folder, which is what
// IsHomeDefault compares against. Both backup folders use DB_Backups/, the same text the backups
// default is built from in SettingsKeys.
std::vector<std::pair<Setting, QString>> HomeDefaults()
{
    return {{Settings::SBACKUPDIR, QStringLiteral("DB_Backups/")},
            {Settings::SAUTOBACKUPDIR, QStringLiteral("DB_Backups/")},
            {Settings::LVVERSDB, kInsuranceDbBelowHome}};
}

// Path-based defaults are built afresh on each call from the given AppPaths. The order of the
// returned vector is the order in which RegisterSettingsKeys hands the keys to CheckItem.
std::vector<SettingsKey> SettingsKeys(const AppPaths& paths, bool embedded)
{
    // Through a server the shared settings hold no seat's home folder (HomeDefaults).
    const QString backups = embedded ? paths.HomeDir + QStringLiteral("DB_Backups/") : QString();
    // An embedded seat gets DefaultInsuranceDbFile of its home folder. Otherwise the default stays
    // empty like backups, so no single seat's path becomes the default of the shared store.
    const QString insuranceFile = embedded ? DefaultInsuranceDbFile(paths.HomeDir) : QString();
    const QString userDir = paths.UserAppDataDir;
    // Empty default for string keys that start unset.
    const QString none;

    // Keys marked U live in the user file. Keys marked G live in the generic file or table. SMTPPW
    // and POPPW pass true as the last argument and go to the secret file instead. Numeric and
    // boolean defaults are converted by CheckItem through StorageValue to the key's type; for
    // example, 0.8 with F stays a double.
    return {
        key(Settings::SHOWUPDATES, G, I, 0),
        key(Settings::AKTVERSION, G, S, none),
        key(Settings::BACKUPFILE, G, S, "QEL"),
        key(Settings::LAND, G, S, none),
        key(Settings::LAND1, G, S, none),
        key(Settings::LAND2, G, S, none),
        key(Settings::WORDPROC, U, S, "xdg-open"),
        key(Settings::SBVORLAGE, U, S, ".DOT"),
        key(Settings::ZAHLART, U, S, none),
        key(Settings::ZAHLMODUS, U, S, "J"),
        key(Settings::VBRE_FLLIST, G, B, false),
        key(Settings::ACTCURR, G, S, "EUR"),
        key(Settings::ZUSATZABS, U, B, false),
        key(Settings::DOTDIR, U, S, none),
        key(Settings::XMLDIR, U, S, paths.HomeDir + QStringLiteral("XML/")),
        key(Settings::RE_BANK_X, U, B, true),
        key(Settings::BEREICH_IN_RECHN, G, B, false),
        key(Settings::CHECK_MNR, G, B, false),
        key(Settings::AUTOBACKUP, U, B, false),
        key(Settings::SBACKUPDIR, G, S, backups),
        key(Settings::SAUTOBACKUPDIR, G, S, backups),
        key(Settings::BACKUPCOUNT, U, I, 15),
        key(Settings::BACKUPINTERVALL, U, I, 0),
        key(Settings::AUTOBACKUPMODE, U, I, 1),
        key(Settings::AUTOFIBUALL, G, B, true),
        key(Settings::USERDIR, U, S, userDir),
        key(Settings::EXPORTDIR, U, S, QDir::home().filePath(QStringLiteral("QEL-Export")) + QLatin1Char('/')),
        key(Settings::LID_VE, U, I, -1),
        key(Settings::STATUSPROTO, U, B, false),
        key(Settings::AUTOMNR, U, B, true),
        key(Settings::NEWPAGEV, U, B, false),
        key(Settings::AUTOVEREIN, U, B, true),
        key(Settings::VE_FIBU, G, B, false),
        key(Settings::LWABLESUNG, U, S, none),
        key(Settings::LEABLESUNG, U, S, none),
        key(Settings::FR_FILECACHE, G, B, false),
        key(Settings::PFLICHST_PASSIV, G, B, false),
        key(Settings::MY_EMAIL, U, S, none),
        key(Settings::SMTPSERVER, U, S, none),
        key(Settings::SMTPUSER, U, S, none),
        key(Settings::SMTPPW, U, S, none, true),
        key(Settings::SMTPAUTH, U, B, false),
        key(Settings::POPSERVER, U, S, none),
        key(Settings::POPPW, U, S, none, true),
        key(Settings::POPMODUS, U, I, 2),
        key(Settings::POPPORT, U, I, 110),
        key(Settings::SMTPPORT, U, I, 25),
        key(Settings::POPINTERVALL, U, I, 30),
        key(Settings::SMTPEMPFBEST, U, B, false),
        // The user's explicit permission to log in without TLS, per server, and a certificate
        // file to trust instead of the system's authorities (empty: the system's).
        key(Settings::SMTPPLAIN, U, B, false),
        key(Settings::POPPLAIN, U, B, false),
        key(Settings::SMTPCAFILE, U, S, none),
        key(Settings::POPCAFILE, U, S, none),
        key(Settings::MAILTEXT, G, S, none),
        key(Settings::REFILTER_OP, U, B, false),
        key(Settings::REFILTER_ZD, U, B, false),
        key(Settings::REFILTER_NR, U, B, false),
        key(Settings::MPJOURNALE, G, B, false),
        key(Settings::X_DOLLAR_1, G, S, none), // salted hash of the program password
        key(Settings::X_DOLLAR_2, G, S, none), // salted hash of the bookkeeping password
        key(Settings::FORMFAKTOR, U, I, 100),
        key(Settings::OHNEREKOPF, G, B, false),
        key(Settings::EMBEDDEDFONTS, G, B, false),
        key(Settings::GIROCODE, G, B, false),
        key(Settings::GIROSCALE, G, F, 0.8),
        key(Settings::GIROPFIX, G, S, "APP"),
        key(Settings::IDVEMAN, G, B, false),
        key(Settings::WASSER_JA, G, B, true),
        key(Settings::STROM_JA, G, B, true),
        key(Settings::UNFALL_JA, G, B, false),
        key(Settings::HAFTPFLICHT_JA, G, B, false),
        key(Settings::RECHTSSCHUTZ_JA, G, B, false),
        key(Settings::RENR_MIT_MANDNR, G, B, false),
        key(Settings::HINTHIDE, U, I, 2500),
        key(Settings::PREVIEWWIDTH, U, I, 835),
        key(Settings::PREVIEWHIGHT, U, I, 600),
        key(Settings::PREVIEWMAX, U, B, false),
        key(Settings::SERVICEMODE, U, B, false),
        // The garden-house insurance database (an Access file read with mdbtools); through a
        // server empty: each seat's own default (InsuranceDbFile).
        key(Settings::LVVERSDB, G, S, insuranceFile),

        key(Settings::ODDCOL, U, I, 14809070),
        key(Settings::EVCOL, U, I, 15990009),
        key(Settings::MARKCOL, U, I, 8060624),
        key(Settings::ARCHCOL, U, I, 8750469),
        key(Settings::ROWLINES, U, B, true),
        key(Settings::COLLINES, U, B, true),
        key(Settings::FILTERLINES, U, B, true),
        key(Settings::FONTSIZE, U, I, 8),

        key(Settings::AUTOBNR, G, B, true),
        key(Settings::FIBUON, G, B, true),
        key(Settings::BELKONTO, G, B, false),
        key(Settings::GELDKO, G, B, false),
        key(Settings::BRUTTOON, G, B, true),
        key(Settings::FIBUACCESS, U, B, true),
        key(Settings::FKVST, G, S, "1610"),
        key(Settings::FKUST, G, S, "1720"),
        key(Settings::GWGMWSTPROZ, G, F, 19.0),
        key(Settings::FKDVJ, G, S, "1900"),
        key(Settings::FKABS, G, S, "2500"),
        key(Settings::FKKAS, G, S, "1000"),
        key(Settings::FKRBUCH, G, S, "2510"),
        key(Settings::FKNEUT, G, S, "1400"),
        key(Settings::KCURR, G, S, "EUR"),
        key(Settings::KMWST, G, S, "MWST"),
        key(Settings::KER, G, S, "ER"),
        key(Settings::KAR, G, S, "AR"),
        key(Settings::KGT, G, S, "GT"),
        key(Settings::KK, G, S, "K"),
        key(Settings::BK, G, S, "B"),
        key(Settings::GWG, G, F, 800.0),
        key(Settings::VORNULL, G, I, 4),
        key(Settings::WUPFIBUPATH, U, S, none),
        key(Settings::LASTGK, U, S, none),
        key(Settings::BUSCHEMA, G, I, 1),
        key(Settings::FKABSV, G, S, "4800"),
        key(Settings::FKRBUCHV, G, S, "4810"),

        key(Settings::DTAUSFILE, U, S, paths.SEPAPath + QStringLiteral("DTAUS0.TXT")),
        key(Settings::DTAUSPROTOFILE, U, S, paths.SEPAPath + QStringLiteral("DTAUSPROTO.TXT")),
        key(Settings::SEPADIR, U, S, paths.SEPAPath),
        key(Settings::SEPALFILE, U, S, "SEPA0_Lastschrift.XML"),
        key(Settings::SEPAGFILE, U, S, "SEPA0_Ueberweisung.XML"),
        key(Settings::SEPAON, G, B, true),
        key(Settings::OBIC, U, B, false),
        // The SEPA versions written: "aktuell" (pain.008.001.08, pain.001.001.09) or "2009".
        key(Settings::SEPAFORMAT, G, S, "aktuell"),
    };
}

// Registration keeps any value already stored and only adds missing keys with their defaults.
void RegisterSettingsKeys(TStorage& vars, const AppPaths& paths, bool embedded)
{
    {
        // The inner scope closes the batch before the cleanup below runs. Closing it saves every
        // INI file CheckItem opened, once each, and the Batch reports a save error instead of
        // throwing.
        TStorage::Batch batch(vars);
        for (const SettingsKey& key : SettingsKeys(paths, embedded))
            vars.CheckItem(key.section, key.name, key.type, key.defaultValue, key.scope, key.secret);
    }
    // An embedded seat keeps its home-folder defaults, since its settings are its own.
    if (embedded)
        return;
    // The matching value is emptied only in memory. It reaches the generic file or table at the
    // next Store or StoreGeneric, where changedHere sees that it differs from what was read and
    // writes it.
    for (const auto& [setting, belowHome] : HomeDefaults())
        if (IsHomeDefault(paths, vars.readString(setting), belowHome))
            vars.WriteItem(setting, QString());
}

} // namespace qel
