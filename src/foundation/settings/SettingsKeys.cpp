#include "foundation/settings/SettingsKeys.h"

#include "foundation/config/Paths.h"
#include "foundation/data/InsuranceDatabase.h"

namespace qel {

namespace {

constexpr tStoragetyp G = tStoragetyp::stGeneric;
constexpr tStoragetyp U = tStoragetyp::stUser;
constexpr StorageDataType S = StorageDataType::String;
constexpr StorageDataType I = StorageDataType::Integer;
constexpr StorageDataType B = StorageDataType::Boolean;
constexpr StorageDataType F = StorageDataType::Float;

} // namespace

std::vector<SettingsKey> SettingsKeys(const AppPaths& paths)
{
    const QString QEL = QStringLiteral("QEL");
    const QString GRID = QStringLiteral("GRID");
    const QString FIBU = QStringLiteral("FIBU");
    const QString DTAUS = QStringLiteral("DTAUS");
    const QString SEPA = QStringLiteral("SEPA");
    const QString backups = paths.HomeDir + QStringLiteral("DB_Backups/");
    const QString userDir = paths.UserAppDataDir;
    const QString none;

    return {
        {QEL, "SHOWUPDATES", G, I, 0},
        {QEL, "AKTVERSION", G, S, none},
        {QEL, "BACKUPFILE", G, S, "QEL"},
        {QEL, "LAND", G, S, none},
        {QEL, "LAND1", G, S, none},
        {QEL, "LAND2", G, S, none},
        {QEL, "WORDPROC", U, S, "WINWORD"},
        {QEL, "SBVORLAGE", U, S, ".DOT"},
        {QEL, "ZAHLART", U, S, none},
        {QEL, "ZAHLMODUS", U, S, "J"},
        {QEL, "VBRE_FLLIST", G, B, false},
        {QEL, "ACTCURR", G, S, "EUR"},
        {QEL, "ZUSATZABS", U, B, false},
        {QEL, "DOTDIR", U, S, none},
        {QEL, "XMLDIR", U, S, paths.HomeDir + QStringLiteral("XML/")},
        {QEL, "RE_BANK_X", U, B, true},
        {QEL, "BEREICH_IN_RECHN", G, B, false},
        {QEL, "CHECK_MNR", G, B, false},
        {QEL, "AUTOBACKUP", U, B, false},
        {QEL, "SBACKUPDIR", G, S, backups},
        {QEL, "SAUTOBACKUPDIR", G, S, backups},
        {QEL, "BACKUPCOUNT", U, I, 15},
        {QEL, "BACKUPINTERVALL", U, I, 0},
        {QEL, "AUTOBACKUPMODE", U, I, 1},
        {QEL, "AUTOFIBUALL", G, B, true},
        {QEL, "USERDIR", U, S, userDir},
        {QEL, "EXPORTDIR", U, S, userDir},
        {QEL, "LID_VE", U, I, -1},
        {QEL, "STATUSPROTO", U, B, false},
        {QEL, "AUTOMNR", U, B, true},
        {QEL, "NEWPAGEV", U, B, false},
        {QEL, "AUTOVEREIN", U, B, true},
        {QEL, "VE_FIBU", G, B, false},
        {QEL, "LWABLESUNG", U, S, none},
        {QEL, "LEABLESUNG", U, S, none},
        {QEL, "FR_FILECACHE", G, B, false},
        {QEL, "PFLICHST_PASSIV", G, B, false},
        {QEL, "MY_EMAIL", U, S, none},
        {QEL, "SMTPSERVER", U, S, none},
        {QEL, "SMTPUSER", U, S, none},
        {QEL, "SMTPPW", U, S, none, true},
        {QEL, "SMTPAUTH", U, B, false},
        {QEL, "POPSERVER", U, S, none},
        {QEL, "POPPW", U, S, none, true},
        {QEL, "POPMODUS", U, I, 2},
        {QEL, "POPPORT", U, I, 110},
        {QEL, "SMTPPORT", U, I, 25},
        {QEL, "POPINTERVALL", U, I, 30},
        {QEL, "SMTPEMPFBEST", U, B, false},
        // The user's explicit permission to log in without TLS, per server, and a certificate
        // file to trust instead of the system's authorities (empty: the system's).
        {QEL, "SMTPPLAIN", U, B, false},
        {QEL, "POPPLAIN", U, B, false},
        {QEL, "SMTPCAFILE", U, S, none},
        {QEL, "POPCAFILE", U, S, none},
        {QEL, "MAILTEXT", G, S, none},
        {QEL, "REFILTER_OP", U, B, false},
        {QEL, "REFILTER_ZD", U, B, false},
        {QEL, "REFILTER_NR", U, B, false},
        {QEL, "MPJOURNALE", G, B, false},
        {QEL, "X$1", G, S, none}, // salted hash of the program password
        {QEL, "X$2", G, S, none}, // salted hash of the bookkeeping password
        {QEL, "FORMFAKTOR", U, I, 100},
        {QEL, "OHNEREKOPF", G, B, false},
        {QEL, "EMBEDDEDFONTS", G, B, false},
        {QEL, "GIROCODE", G, B, false},
        {QEL, "GIROSCALE", G, F, 0.8},
        {QEL, "GIROPFIX", G, S, "APP"},
        {QEL, "IDVEMAN", G, B, false},
        {QEL, "WASSER_JA", G, B, true},
        {QEL, "STROM_JA", G, B, true},
        {QEL, "UNFALL_JA", G, B, false},
        {QEL, "HAFTPFLICHT_JA", G, B, false},
        {QEL, "RECHTSSCHUTZ_JA", G, B, false},
        {QEL, "RENR_MIT_MANDNR", G, B, false},
        {QEL, "HINTHIDE", U, I, 2500},
        {QEL, "PREVIEWWIDTH", U, I, 835},
        {QEL, "PREVIEWHIGHT", U, I, 600},
        {QEL, "PREVIEWMAX", U, B, false},
        {QEL, "SERVICEMODE", U, B, false},
        // The garden-house insurance database (an Access file read with mdbtools).
        {QEL, "LVVERSDB", G, S, DefaultInsuranceDbFile(paths.HomeDir)},

        {GRID, "ODDCOL", U, I, 14809070},
        {GRID, "EVCOL", U, I, 15990009},
        {GRID, "MARKCOL", U, I, 8060624},
        {GRID, "ARCHCOL", U, I, 8750469},
        {GRID, "ROWLINES", U, B, true},
        {GRID, "COLLINES", U, B, true},
        {GRID, "FILTERLINES", U, B, true},
        {GRID, "FONTSIZE", U, I, 8},

        {FIBU, "AUTOBNR", G, B, true},
        {FIBU, "FIBUON", G, B, true},
        {FIBU, "BELKONTO", G, B, false},
        {FIBU, "GELDKO", G, B, false},
        {FIBU, "BRUTTOON", G, B, true},
        {FIBU, "FIBUACCESS", U, B, true},
        {FIBU, "FKVST", G, S, "1610"},
        {FIBU, "FKUST", G, S, "1720"},
        {FIBU, "GWGMWSTPROZ", G, F, 19.0},
        {FIBU, "FKDVJ", G, S, "1900"},
        {FIBU, "FKABS", G, S, "2500"},
        {FIBU, "FKKAS", G, S, "1000"},
        {FIBU, "FKRBUCH", G, S, "2510"},
        {FIBU, "FKNEUT", G, S, "1400"},
        {FIBU, "KCURR", G, S, "EUR"},
        {FIBU, "KMWST", G, S, "MWST"},
        {FIBU, "KER", G, S, "ER"},
        {FIBU, "KAR", G, S, "AR"},
        {FIBU, "KGT", G, S, "GT"},
        {FIBU, "KK", G, S, "K"},
        {FIBU, "BK", G, S, "B"},
        {FIBU, "GWG", G, F, 800.0},
        {FIBU, "VORNULL", G, I, 4},
        {FIBU, "WUPFIBUPATH", U, S, none},
        {FIBU, "LASTGK", U, S, none},
        {FIBU, "BUSCHEMA", G, I, 1},
        {FIBU, "FKABSV", G, S, "4800"},
        {FIBU, "FKRBUCHV", G, S, "4810"},

        {DTAUS, "DTAUSFILE", U, S, paths.SEPAPath + QStringLiteral("DTAUS0.TXT")},
        {DTAUS, "DTAUSPROTOFILE", U, S, paths.SEPAPath + QStringLiteral("DTAUSPROTO.TXT")},
        {SEPA, "SEPADIR", U, S, paths.SEPAPath},
        {SEPA, "SEPALFILE", U, S, "SEPA0_Lastschrift.XML"},
        {SEPA, "SEPAGFILE", U, S, "SEPA0_Ueberweisung.XML"},
        {SEPA, "SEPAON", G, B, true},
        {SEPA, "OBIC", U, B, false},
    };
}

void RegisterSettingsKeys(TStorage& vars, const AppPaths& paths)
{
    TStorage::Batch batch(vars);
    for (const SettingsKey& key : SettingsKeys(paths))
        vars.CheckItem(key.section, key.name, key.type, key.defaultValue, key.scope, key.secret);
}

} // namespace qel
