#pragma once

#include "foundation/db/Database.h"
#include "foundation/db/Services.h"
#include "shell/structure/StructureAdapter.h"
#include "shell/structure/StructureCallbacks.h"

#include <QString>
#include <functional>

namespace qel::structure {

// How a stored structure date relates to the one the program expects. A stored text that is
// not a date comes from an older version and counts as older than any date.
enum class StructureDateOrder { Current, Older, Newer };
StructureDateOrder CompareStructureDates(const QString& stored, const QString& expected);

// The digits of a version text read as one number ("2.4.10." → 2410); 0 without digits.
int OldVersionNumber(const QString& oldVersion);

// One kind of database as the structure check sees it.
struct CheckedDatabase {
    QString kind;              // "S" main, "F" bookkeeping, "O" objects, "U" user
    db::Database* connection;  // the live connection of that kind
    QString templateName;      // connection name of its template
    QString expectedDate;
    std::function<void(const QString& oldDate)> preAdaption;
    std::function<void(const QString& oldDate)> postAdaption;
};

// The compare dialog: shows the adaption to the user and returns whether the database may
// be marked as current (only after an adaption that succeeded).
using CompareDatabasesFn = std::function<bool(const QString& master, const QString& target, const QString& version,
                                              const QString& oldVersion, const QString& mode)>;

// Reads the stored structure date of the database and, when it is older than expected, runs
// the pre-adaption step, the compare dialog, and only after a successful adaption writes the
// expected date and runs the post-adaption step. "A" when the date was current, "ok" after a
// successful adaption, "" when the database is not connected or is newer than this program.
// StructureAdaptionRefused when the program does not work with the database (told already):
// - a login that may not change the structure (see LoginMayAdapt) is told that the
//   administrator must adapt the database first (AdministratorMustAdaptMessage), and nothing runs;
// - an adaption declined or failed leaves the structure older (StillOlderStructureMessage);
// - a date that cannot be read is named with the engine's reason, and nothing is adapted
//   (UnreadableStructureDateMessage); a missing row reads as an empty date, which is older.
// The steps after an adaption (`postAdaption`) are marked pending in the same transaction that
// writes the date (where T_DB_VERSION has the column NACHARBEIT) and the mark goes once they
// have all run; a start that finds the date current and the mark set runs them again with the
// old date it holds. A step that fails (qel::Error, shown by the caller; Abort, shown by the
// step) leaves the mark.
QString CheckDBVersion(const CheckedDatabase& database, const QString& dbFile, const CompareDatabasesFn& compare);

// Whether the login of `connection` may change the database's structure: SYSDBA, the database's
// owner or a login in the role RDB$ADMIN. An embedded connection always may (the adaption opens
// the file as SYSDBA, which the embedded engine lets the file's owner do).
bool LoginMayAdapt(db::Database& connection);

// Whether the stored date is older than expected or the steps after an adaption are pending
// (an adaption that was cut off); false when that cannot be read.
bool AdaptionUnfinished(db::Database& database, const QString& expectedDate);

// What a seat is told whose adaption was declined or failed (`reason` the failure, may be empty).
QString StillOlderStructureMessage(const QString& database, const QString& storedDate, const QString& expectedDate,
                                   const QString& reason, const QString& consequence);
// What a seat is told whose database's structure date cannot be read.
QString UnreadableStructureDateMessage(const QString& database, const QString& reason, const QString& consequence);
// What a seat is told whose login may not run the steps pending after an adaption.
QString UnfinishedAdaptionMessage(const QString& database, const QString& user, const QString& expectedDate,
                                  const QString& consequence);

// What a seat is told whose login may not adapt a database older than this program.
// `consequence` ends the message ("Das Programm wird beendet.").
QString AdministratorMustAdaptMessage(const QString& database, const QString& user, const QString& storedDate,
                                      const QString& expectedDate, const QString& consequence);

// The adaption the compare dialog runs when the user presses "Anpassen": offer a backup,
// disconnect the live connection, shut the database down, adapt it to the template and
// verify, bring it online and connect the live connection again.
//
// The database and the template are opened by the names the dialog shows, as the live
// connection's login (its user, password and role) when one is given: on a server that is the
// server's own name of the file, reached through the server, never the file by a local path.
// The live connection comes back as it was (its name, user, role and cache). An embedded
// connection is adapted as SYSDBA, as it always was. A login that may not change the structure
// (LoginMayAdapt) is refused before anything happens.
class StructureAdaption {
public:
    struct Settings {
        QString kind;                 // "S", "F", "O", "U"
        bool embedded = true;
        db::ServiceTarget service;    // for shutdown and online
        // Without a live connection (or embedded): the login the adaption uses.
        QString user = QStringLiteral("SYSDBA");
        QString password;             // the connection file's password
        int oldVersionNumber = 0;     // below 115 the main database gets its legacy fix
        int onlineAttempts = 50;      // how often bringing online is tried before giving up
    };

    StructureAdaption(Settings settings, StructureCallbacks callbacks = {});

    // Offered before anything changes (the backup dialog).
    void setBackupOffer(std::function<void()> offer) { m_backupOffer = std::move(offer); }
    // Asked between attempts to bring the database online; false cancels the waiting.
    void setKeepWaiting(std::function<bool()> keepWaiting) { m_keepWaiting = std::move(keepWaiting); }

    // True when every statement ran and a fresh comparison finds nothing left to do.
    // `script` receives the script text that was run (for the dialog and "UpdateProtokoll.txt").
    bool run(const QString& masterName, const QString& targetName, db::Database* liveConnection, QString* script = nullptr);

    // Whether the database answered again after the adaption.
    bool online() const { return m_online; }

private:
    bool bringOnline(const QString& targetName, db::Database* liveConnection, const db::ConnectParams& liveParams);
    db::ConnectParams paramsFor(const QString& name) const;
    // The login of the live connection on a server; the settings' login otherwise.
    void takeLoginOf(db::Database* liveConnection);

    Settings m_settings;
    QString m_role;
    StructureCallbacks m_callbacks;
    std::function<void()> m_backupOffer;
    std::function<bool()> m_keepWaiting;
    bool m_online = false;
};

} // namespace qel::structure
