#pragma once

#include <QString>
#include <QStringList>

namespace qel {

struct AppPaths;

// How the databases are reached, as read from the connection file QEL_DB.INI (section [DB]).
// One instance lives in the shared program state (AppState) for the whole run.
struct ConnectionSettings {
    QString SQLHost;       // server host; empty when the databases are reached by a plain path
    QString DBUser = QStringLiteral("SYSDBA");
    QString DBPassword;    // never logged or shown
    QString DBRole;
    bool DBLoginPrompt = false; // ask for user and password before connecting
    bool UseUserDB = false;     // generic settings in the user database; never in embedded mode
    QString DBFileName = QStringLiteral("QEL.FDB");
    QString DBConnectPrefix; // host:server-side folder + delimiter, for client/server connections
    QString DBDataDir;       // the database folder, always ending in DB + delimiter
    QString MappedDataDir;   // the data folder as this machine sees it (a mounted share), no trailing '/'
    bool embedmode = false;  // embedded engine on this machine
    QString Delim = QStringLiteral("\\"); // the server's path delimiter
    bool Unix = false;       // the server uses '/' as delimiter
    bool Mapped_LW = false;  // MappedDataDir is in use
    // Pages of each database's cache (keys CACHEPAGES, CACHEPAGES_OBJ, CACHEPAGES_USER and
    // CACHEPAGES_FIBU of [DB]; 0 leaves the database's own size). The main database of a
    // federation runs to a few hundred MB; the others stay far smaller. With forced writes a
    // commit writes every page its transaction left dirty in the cache, one after the other: a
    // main cache of 128 MB bounds what one large transaction's commit writes at its end.
    int CachePagesMain = 16384;
    int CachePagesObjects = 4096;
    int CachePagesUser = 1024;
    int CachePagesFibu = 8192;
};

// What a connection text says about host, folder and database file.
struct ParsedConnection {
    QString host;     // SQLHost
    QString prefix;   // DBConnectPrefix
    QString dataDir;  // DBDataDir (DB + delimiter appended where missing)
    QString fileName; // DBFileName; the given default when the text names no .FDB file
    QString delim = QStringLiteral("\\");
    bool unix = false;
};

// The current form: CONNECTIONSTRING ("host:path\QEL.FDB", "C:\QEL\DB\QEL.FDB",
// "server:/srv/qel/DB/qel.fdb", "127.0.0.1/3051:/data/DB/QEL.FDB", a folder alone, ...).
ParsedConnection ParseConnectionString(const QString& connection,
                                       const QString& defaultFileName = QStringLiteral("QEL.FDB"));
// The older form: SQLHOST, SERVERPATH (the server-side program folder, DB is appended) and DBNAME.
// The host of SQLHOST stays the host, also when SERVERPATH begins with a drive letter.
ParsedConnection ParseOlderConnection(const QString& sqlHost, const QString& serverPath, const QString& dbName);
// The connection text of the older form's keys, as the current form writes it.
QString OlderFormConnectionText(const QString& sqlHost, const QString& serverPath, const QString& dbName);

// host + ":" + folder + file; without a host the folder and file alone (no bare colon).
QString ConnectionText(const QString& host, const QString& dataPath, const QString& dbName);

// The content of a connection file as the program writes it.
struct DBIniContent {
    QString connectionString;
    QString user;
    QString password;
    QString role;
    QString login;  // "0" or "1"
    QString mode;   // EMBEDDEDMODE: "1" embedded, "0" server
    QString userdb; // "0" or "1"
    QString dataPath;        // DATAPATH; when empty the key is written commented out with the example
    QString exampleDataPath; // the example of the commented DATAPATH line (the home folder)
    QString sqlHost;         // for the commented SQLHOST line
    QString dbName;          // for the commented DBNAME line
    QStringList cacheLines;  // configured CACHEPAGES* keys as "KEY=value", kept at the end
};

// The whole file, line by line with its German explanations, each line ended by "\n".
QString DBIniText(const DBIniContent& content);
// Writes the file anew (UTF-8, owner read/write only, since it holds the database password).
// Throws qel::Error when it cannot be written.
void WriteDBIni(const QString& file, const DBIniContent& content);

// Writes the file with the given values; CONNECTIONSTRING is ConnectionText(ip, SDatapath, dbname).
// All arguments are texts as they go into the file; mode "1" embedded, "0" server.
void CreateDBIni(const QString& file, const QString& ip, const QString& user, const QString& pw,
                 const QString& role, const QString& login, const QString& SDatapath, const QString& dbname,
                 const QString& mode, const QString& userdb, const QString& homeDir);

// The file of a local embedded single-user installation: database QEL.FDB in the folder DB
// below the home folder, user SYSDBA, the default password of the connection file.
void CreateDefaultDBIni(const AppPaths& paths);

// Reads the connection file of the home folder into `connection` and the folder fields of
// `paths` (F_ReportPath, FiBUPath). A missing file is first written with the defaults; a file
// without USERDB or in the older form is rewritten in the current form, keeping the configured
// connection text and DATAPATH. A DATAPATH that is not an existing folder is reported
// ("... ist kein gültiges Netzlaufwerk") and dropped. A cache key that is missing or no
// number leaves its default.
// A file that cannot be read is reported and leaves no connection text (so nothing connects
// by mistake); the result is then false. A rewrite that fails is reported; the values read stay.
bool ReadDBIni(AppPaths& paths, ConnectionSettings& connection);

} // namespace qel
