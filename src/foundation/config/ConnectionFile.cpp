/*
 * Reads, checks and writes the connection file, which describes how the databases are reached.
 * Parsing splits a connection text such as "host:path\DB\QEL.FDB" into host, delimiter, Unix flag,
 * file name, connection prefix and data folder, and the older SQLHOST/SERVERPATH/DBNAME keys are
 * mapped onto the same result. ReadDBIni creates a missing file with the defaults, asks before
 * replacing a damaged one (keeping a numbered copy), and fills the connection settings and
 * folders. It rewrites the file in the current layout when it is in the older form or lacks
 * USERDB. DBIniText produces the whole file layout, and every writer goes through WriteDBIni.
 */
#include "foundation/config/ConnectionFile.h"

#include "foundation/config/IniFile.h"
#include "foundation/config/Paths.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qel {

namespace {

const QString kSection = QStringLiteral("DB");
const QString kDefaultPassword = QStringLiteral("hollyfern");

QString ensureTrailing(const QString& text, const QString& delim)
{
    // Appends the delimiter only when it is missing, so "C:\QEL" and "C:\QEL\" both give
    // "C:\QEL\".
    return text.endsWith(delim) ? text : text + delim;
}

QString oneLine(QString value)
{
    // Values are joined into one line because a line break inside a value would start a new line
    // in the file and split the entry.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// Splits the host off the working path and recognises a Unix server and a drive letter.
void splitHost(QString& path, ParsedConnection& parsed)
{
    const QString whole = path;
    // Everything before the first colon is taken as the host for now; for example,
    // "srv:/data/DB/QEL.FDB" gives host "srv" and path "/data/DB/QEL.FDB", which contains '/' and
    // so marks a Unix server.
    const int colon = path.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        parsed.host.clear();
    } else {
        parsed.host = path.left(colon);
        path = path.mid(colon + 1);
    }
    if (path.contains(QLatin1Char('/'))) {
        parsed.delim = QStringLiteral("/");
        parsed.unix = true;
    }
    // "C:\QEL\DB\QEL.FDB": the only colon is a drive letter's, there is no host.
    if (!parsed.unix && colon >= 0 && !path.contains(QLatin1Char(':'))) {
        parsed.host.clear();
        path = whole;
    }
}

// Cuts the database file off the connection text and completes prefix and data folder.
void finish(QString connection, QString path, ParsedConnection& parsed)
{
    const QString& delim = parsed.delim;
    // Without ".FDB" in the text the file name keeps the default passed in, and the whole text
    // becomes the prefix.
    if (connection.toUpper().contains(QLatin1String(".FDB"))) {
        const int last = connection.lastIndexOf(delim);
        parsed.fileName = connection.mid(last + 1);
        // For "srv:/data/DB/QEL.FDB" this gives file name "QEL.FDB", prefix "srv:/data/DB/" and
        // path "/data/DB/".
        connection = connection.left(last + 1);
        path = path.left(path.lastIndexOf(delim) + 1);
    }
    parsed.prefix = ensureTrailing(connection, delim);
    // A folder given without its closing delimiter still gets DB as a subfolder.
    path = ensureTrailing(path, delim);
    const QString dbFolder = delim + QStringLiteral("DB") + delim;
    // The last four characters are compared with delimiter, DB, delimiter; a path "/data/" becomes
    // "/data/DB/", while "/data/DB/" stays as it is.
    if (path.right(4).toUpper() != dbFolder)
        path += QStringLiteral("DB") + delim;
    parsed.dataDir = path;
}

QString withoutTrailingDelimiter(QString folder)
{
    // At least one character is kept, so "/" stays "/" while "/mnt/qel//" becomes "/mnt/qel".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

// A connection file says how the databases are reached: its section [DB] holds at least one
// of the keys the program writes there.
bool HoldsConnectionSettings(const IniFile& ini)
{
    // A file without a [DB] section, or whose [DB] section has none of these keys, does not count
    // as a connection file.
    if (!ini.sectionExists(kSection))
        return false;
    for (const char* key : {"CONNECTIONSTRING", "USERNAME", "PASSWORD", "SQLROLE", "LOGIN", "EMBEDDEDMODE", "DATAPATH",
                            "USERDB", "SQLHOST", "SERVERPATH", "DBNAME"})
        if (ini.valueExists(kSection, QString::fromLatin1(key)))
            return true;
    return false;
}

// Why the file cannot be taken as a connection file; empty when it can. The program writes
// the keys after CONNECTIONSTRING in one go, so a file with the one and none of the others was
// cut off, and so was a file that ends inside a line.
QString DamageOf(const IniFile& ini)
{
    // The checks run in this order, so the first cause found is the one reported.
    if (ini.endsInsideLine())
        return QStringLiteral("sie endet mitten in einer Zeile, ist also abgeschnitten");
    if (!HoldsConnectionSettings(ini))
        return QStringLiteral("sie enthält keinen Abschnitt [DB] mit Angaben zur Datenbank");
    if (ini.valueExists(kSection, QStringLiteral("CONNECTIONSTRING"))) {
        bool following = false;
        for (const char* key : {"USERNAME", "PASSWORD", "SQLROLE", "LOGIN", "EMBEDDEDMODE", "USERDB"})
            following = following || ini.valueExists(kSection, QString::fromLatin1(key));
        if (!following)
            return QStringLiteral("nach CONNECTIONSTRING fehlen alle Einträge, die dahinter stehen (USERNAME, PASSWORD, "
                                  "SQLROLE, LOGIN, EMBEDDEDMODE, USERDB); sie ist also abgeschnitten");
    }
    return {};
}

// `wanted`, or with a number appended when that is taken already, so no copy is overwritten.
QString FreeCopyName(const QString& wanted)
{
    QString name = wanted;
    // The first free name wins: the plain name, then the name with 2, 3 and so on appended, for
    // example "X.defekt2".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = wanted + QString::number(n);
    return name;
}

} // namespace

ParsedConnection ParseConnectionString(const QString& connection, const QString& defaultFileName)
{
    ParsedConnection parsed;
    parsed.fileName = defaultFileName;
    // Host splitting works on a copy, while finish gets the original text so the prefix keeps the
    // host.
    QString path = connection;
    splitHost(path, parsed);
    finish(connection, path, parsed);
    return parsed;
}

QString OlderFormConnectionText(const QString& sqlHost, const QString& serverPath, const QString& dbName)
{
    // The delimiter is a slash when the server path contains one, and a backslash otherwise.
    const QString delim = serverPath.contains(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral("\\");
    const QString folder = ensureTrailing(serverPath, delim) + QStringLiteral("DB") + delim;
    return ConnectionText(sqlHost, folder, dbName);
}

ParsedConnection ParseOlderConnection(const QString& sqlHost, const QString& serverPath, const QString& dbName)
{
    ParsedConnection parsed;
    parsed.fileName = dbName;
    QString path = serverPath;
    splitHost(path, parsed);
    // A configured SQLHOST replaces any host found in SERVERPATH.
    if (!sqlHost.isEmpty())
        parsed.host = sqlHost;
    path = ensureTrailing(path, parsed.delim);
    // The connection text built from the older keys already ends in the DB folder and the file
    // name, so finish cuts the file name from it. The path here is the server folder, to which
    // finish adds DB.
    finish(OlderFormConnectionText(sqlHost, serverPath, dbName), path, parsed);
    return parsed;
}

QString ConnectionText(const QString& host, const QString& dataPath, const QString& dbName)
{
    // Without a host the text is just folder plus file name, which is the local form.
    if (host.isEmpty())
        return dataPath + dbName;
    return host + QLatin1Char(':') + dataPath + dbName;
}

QString DBIniText(const DBIniContent& c)
{
    // The divider is a semicolon followed by 101 dashes, written as a comment line.
    const QString divider = QLatin1Char(';') + QString(101, QLatin1Char('-'));
    QStringList lines{
        QStringLiteral("[DB]"),
        QString(),
        QStringLiteral(";Connectionstring"),
        divider,
        QStringLiteral(";Beispiel Netzwerk (Win): 192.168.0.1:C:\\QEL\\DB\\QEL.FDB  "),
        QStringLiteral(";Beispiel lokal (Win): C:\\QEL\\DB\\QEL.FDB "),
        QStringLiteral(";bei Unix Groß-Kleinschreibung beachten"),
        QStringLiteral(";wenn Datenbankdatei in Connectionstring mit enthalten, wird DBNAME ignoriert"),
        QStringLiteral("CONNECTIONSTRING=") + oneLine(c.connectionString),
        QString(),
        QStringLiteral(";  Zugangsdaten zum SQL-Server, Standardwerte, im embedded-Mode irrelevant"),
        divider,
        QStringLiteral("USERNAME=") + oneLine(c.user),
        QStringLiteral("PASSWORD=") + oneLine(c.password),
        QStringLiteral("SQLROLE=") + oneLine(c.role),
        QStringLiteral("LOGIN=") + oneLine(c.login),
        QString(),
        QStringLiteral("; Steuerung des SQL-Server-Modes"),
        QStringLiteral("; wenn Einzelplatz (Normalfall) dann =1, sonst im Netzwerk mit dediziertem Server =0"),
        divider,
        QStringLiteral("EMBEDDEDMODE=") + oneLine(c.mode),
        QString(),
        QStringLiteral("; Datenpfad, d.h. Pfad zu den Unterverzeichnissen /DB, /REPORTS usw. aus Sicht des Clients"),
        QStringLiteral("; wenn nicht im Netzwerk, dann ist es lokale Pfad zum Verzeichnis mit /DB und Datenbank "),
        QStringLiteral("; wenn auf entfernten Rechner, dann ist es der Pfad zum Verzeichnis aus Clientsicht "
                       "(gemapptes Netzlaufwerk)"),
        QStringLiteral("; (kann u.U. leer bleiben, z.B. bei Server im Internet, dann aber Funktionseinschränkungen, "
                       "s. Handbuch)"),
        divider,
        // A configured data folder stays in force; otherwise the key is an example only.
        c.dataPath.isEmpty() ? QStringLiteral(";DATAPATH=") + oneLine(c.exampleDataPath)
                             : QStringLiteral("DATAPATH=") + oneLine(c.dataPath),
        QString(),
        QStringLiteral(";Einstellungen in USER-Datenbank speichern (Vorgabe=0): (0=in INI-Dateien, 1=in USER-DB)"),
        divider,
        QStringLiteral("USERDB=") + oneLine(c.userdb),
        QString(),
        divider,
        QStringLiteral("; Folgende Parameter veraltet. Nur, wenn nicht über Connectionstring"),
        QStringLiteral("; PC-Name des SQL-Servers, wenn nicht im Netzwerk, dann localhost "),
        divider,
        QStringLiteral(";SQLHOST=") + oneLine(c.sqlHost),
        QString(),
        QStringLiteral("; Datenbankname, im Normalfall QEL.FDB"),
        divider,
        QStringLiteral(";DBNAME=") + oneLine(c.dbName),
    };
    // The cache keys that were found are written back after their own header, with the text they
    // had.
    if (!c.cacheLines.isEmpty()) {
        lines << QString() << QStringLiteral("; Seiten im Cache je Datenbank (0 = die Datenbank behält ihre Größe)") << divider;
        for (const QString& line : c.cacheLines)
            lines << oneLine(line);
    }
    // The text always ends with a line break, so a file written here never fails the cut-off check
    // in DamageOf.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void WriteDBIni(const QString& file, const DBIniContent& content)
{
    // Only the owner may read and write the file, since it holds the database password.
    IniFile::fromText(DBIniText(content)).saveTo(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CreateDBIni(const QString& file, const QString& ip, const QString& user, const QString& pw,
                 const QString& role, const QString& login, const QString& SDatapath, const QString& dbname,
                 const QString& mode, const QString& userdb, const QString& homeDir)
{
    DBIniContent content;
    content.connectionString = ConnectionText(ip, SDatapath, dbname);
    content.user = user;
    content.password = pw;
    content.role = role;
    content.login = login;
    content.mode = mode;
    content.userdb = userdb;
    // No data folder is set here, so DATAPATH is written only as a commented example showing the
    // home folder.
    content.exampleDataPath = homeDir;
    content.sqlHost = ip;
    content.dbName = dbname;
    WriteDBIni(file, content);
}

void CreateDefaultDBIni(const AppPaths& paths)
{
    // The default is a local embedded database, QEL.FDB in the home folder's DB subfolder, with
    // the default user and password, no login prompt and settings kept in INI files.
    CreateDBIni(paths.connectionFile(), QStringLiteral("localhost"), QStringLiteral("SYSDBA"), kDefaultPassword,
                QString(), QStringLiteral("0"), paths.HomeDir + QStringLiteral("DB/"), QStringLiteral("QEL.FDB"),
                QStringLiteral("1"), QStringLiteral("0"), paths.HomeDir);
}

bool ReadDBIni(AppPaths& paths, ConnectionSettings& c)
{
    const QString file = paths.connectionFile();
    // Without a usable file nothing is known about the databases: connect to none.
    const auto connectNone = [&c] {
        // Clearing prefix and data folder leaves the settings with no database to connect to.
        c.embedmode = false;
        c.DBConnectPrefix.clear();
        c.DBDataDir.clear();
        c.UseUserDB = false;
    };
    IniFile ini;
    try {
        if (!QFileInfo::exists(file))
            CreateDefaultDBIni(paths);
        ini = IniFile::load(file);
        if (const QString damage = DamageOf(ini); !damage.isEmpty()) {
            // Empty or damaged (cut off, overwritten, not a connection file at all): the user
            // decides; the defaults never replace it unasked, and the old file stays as a copy.
            // Not even the rewrite of an older form touches it.
            const QString copy = FreeCopyName(file + QStringLiteral(".defekt"));
            const bool replace = prompter().confirm(
                QStringLiteral("Die Verbindungsdatei %1 ist leer oder beschädigt: %3.\n\nSoll sie durch eine neue Datei "
                               "mit den Standardwerten (lokale Datenbank im Ordner DB) ersetzt werden? Die bisherige "
                               "Datei wird als %2 aufbewahrt.\n\n"
                               "Bei „Nein“ bleibt die Datei unverändert, und es wird keine Datenbank verbunden.")
                    .arg(file, QFileInfo(copy).fileName(), damage),
                {}, true);
            if (!replace) {
                connectNone();
                return false;
            }
            // The damaged file is copied before it is overwritten; if the copy fails, the Error
            // below stops everything without replacing the file.
            if (!QFile::copy(file, copy))
                throw Error(QStringLiteral("Die Datei %1 kann nicht als %2 aufbewahrt werden.").arg(file, copy));
            CreateDefaultDBIni(paths);
            ini = IniFile::load(file);
        }
    } catch (const Error& e) {
        connectNone();
        prompter().error(QStringLiteral("Die Verbindungsdatei %1 kann nicht gelesen werden.\n%2\n"
                                        "Es wird keine Datenbank verbunden.").arg(file, e.message()));
        return false;
    }

    c.DBUser = ini.readString(kSection, QStringLiteral("USERNAME"), QStringLiteral("SYSDBA"));
    c.DBPassword = ini.readString(kSection, QStringLiteral("PASSWORD"), kDefaultPassword);
    // Any non-zero EMBEDDEDMODE means embedded, and only the exact value "1" for LOGIN turns on
    // the login prompt.
    c.embedmode = ini.readInt(kSection, QStringLiteral("EMBEDDEDMODE"), 0) != 0;
    c.DBRole = ini.readString(kSection, QStringLiteral("SQLROLE"));
    const QString login = ini.readString(kSection, QStringLiteral("LOGIN"), QStringLiteral("0"));
    c.DBLoginPrompt = login == QLatin1String("1");

    QStringList cacheLines;
    const auto readPages = [&ini, &cacheLines](const char* key, int& pages) {
        const QString text = ini.readString(kSection, QLatin1String(key)).trimmed();
        // A key that is present is remembered for the rewrite even when its value is unusable.
        // Only a non-negative integer replaces the current page count; for example, "-1" or "abc"
        // keeps it.
        if (ini.valueExists(kSection, QLatin1String(key)))
            cacheLines << QLatin1String(key) + QLatin1Char('=') + text;
        bool number = false;
        const int value = text.toInt(&number);
        if (number && value >= 0)
            pages = value;
    };
    readPages("CACHEPAGES", c.CachePagesMain);
    readPages("CACHEPAGES_OBJ", c.CachePagesObjects);
    readPages("CACHEPAGES_USER", c.CachePagesUser);
    readPages("CACHEPAGES_FIBU", c.CachePagesFibu);

    const QString configured = ini.readString(kSection, QStringLiteral("CONNECTIONSTRING"));
    // An empty or missing CONNECTIONSTRING means the file uses the older SQLHOST/SERVERPATH/DBNAME
    // keys, each with its own default.
    const bool olderForm = configured.isEmpty();
    QString connectionText = configured;
    ParsedConnection parsed;
    if (olderForm) {
        const QString sqlHost = ini.readString(kSection, QStringLiteral("SQLHOST"), QStringLiteral("localhost"));
        const QString serverPath = ini.readString(kSection, QStringLiteral("SERVERPATH"), QStringLiteral("C:\\QEL\\"));
        const QString dbName = ini.readString(kSection, QStringLiteral("DBNAME"), QStringLiteral("QEL.FDB"));
        parsed = ParseOlderConnection(sqlHost, serverPath, dbName);
        connectionText = OlderFormConnectionText(sqlHost, serverPath, dbName);
    } else {
        // The file name already in the settings is the fallback when the connection text names no
        // database file.
        parsed = ParseConnectionString(configured, c.DBFileName);
    }
    c.SQLHost = parsed.host;
    c.Delim = parsed.delim;
    c.Unix = parsed.unix;
    c.DBFileName = parsed.fileName;
    c.DBConnectPrefix = parsed.prefix;
    c.DBDataDir = parsed.dataDir;

    // The data folder as this machine sees it: on Linux a mounted share, so an existing folder.
    const QString dataPath = ini.readString(kSection, QStringLiteral("DATAPATH"));
    // A mounted data folder is considered only for a connection with a host.
    c.MappedDataDir = c.SQLHost.isEmpty() ? QString() : withoutTrailingDelimiter(dataPath);
    c.Mapped_LW = false;
    // Without a mounted folder, or in embedded mode, no share is used; only embedded mode sets the
    // report and FiBU folders, both under local folders.
    if (c.MappedDataDir.isEmpty() || c.embedmode) {
        if (c.embedmode) {
            paths.F_ReportPath = paths.HomeDir + QStringLiteral("FREPORTS/");
            // Beside the main database, where the embedded connections look for them.
            paths.FiBUPath = (c.DBDataDir.isEmpty() ? paths.l_DBPath : c.DBDataDir) + QStringLiteral("FIBU/");
        }
    } else if (QFileInfo(c.MappedDataDir).isDir()) {
        c.Mapped_LW = true;
        paths.FiBUPath = c.MappedDataDir + QStringLiteral("/DB/FIBU/");
        paths.F_ReportPath = c.MappedDataDir + QStringLiteral("/FREPORTS/");
    } else {
        prompter().error(c.MappedDataDir + QStringLiteral(" ist kein gültiges Netzlaufwerk"));
        c.MappedDataDir.clear();
        paths.FiBUPath.clear();
        paths.F_ReportPath = paths.HomeDir + QStringLiteral("FREPORTS/");
    }

    const bool userdbMissing = !ini.valueExists(kSection, QStringLiteral("USERDB"));
    const QString userdb = userdbMissing ? QStringLiteral("0") : ini.readString(kSection, QStringLiteral("USERDB"));
    // Settings go to the user database only with USERDB=1 outside embedded mode; a missing key
    // counts as 0.
    c.UseUserDB = !c.embedmode && userdb == QLatin1String("1");

    // An older-form file is rewritten with the connection text built from its old keys, so the
    // next read finds CONNECTIONSTRING. A set DATAPATH is written back as an active key.
    if (userdbMissing || olderForm) {
        // Rewritten in the current form; what was configured stays as it was.
        DBIniContent content;
        content.connectionString = connectionText;
        content.user = c.DBUser;
        content.password = c.DBPassword;
        content.role = c.DBRole;
        content.login = login;
        content.mode = c.embedmode ? QStringLiteral("1") : QStringLiteral("0");
        content.userdb = userdb;
        content.dataPath = dataPath;
        content.exampleDataPath = paths.HomeDir;
        content.sqlHost = c.SQLHost;
        content.dbName = c.DBFileName;
        content.cacheLines = cacheLines;
        try {
            WriteDBIni(file, content);
        } catch (const Error& e) {
            // A failed rewrite is only reported; the values just read are still used and the
            // function returns true.
            prompter().error(e.message());
        }
    }
    return true;
}

} // namespace qel
