#include "shell/backup/BackupService.h"

#include "shell/backup/BackupChecks.h"

#include "foundation/core/Error.h"
#include "foundation/db/DbError.h"
#include "foundation/util/PrivateFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qel {

namespace {

// The embedded engine restores inside this process, and on a backup file that ends too early
// it asks for the next "volume" on the controlling terminal (/dev/tty), or on standard input
// when there is none, and waits for an answer: a program started from a terminal would hang.
// So the program gives up its controlling terminal (it needs none; its process group, and
// with it Ctrl+C, stays), and standard input reads from /dev/null while the restore runs:
// the question then fails at once and the restore ends.
class NoTerminalAnswers {
public:
    NoTerminalAnswers()
    {
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty >= 0) {
            // A session leader giving up its terminal hangs up its own foreground group.
            struct sigaction ignore {};
            struct sigaction previous {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            const bool leader = ::getsid(0) == ::getpid();
            if (leader)
                ::sigaction(SIGHUP, &ignore, &previous);
            ::ioctl(tty, TIOCNOTTY);
            if (leader)
                ::sigaction(SIGHUP, &previous, nullptr);
            ::close(tty);
        }
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) {
            m_savedInput = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }
    ~NoTerminalAnswers()
    {
        if (m_savedInput >= 0) {
            ::dup2(m_savedInput, STDIN_FILENO);
            ::close(m_savedInput);
            std::clearerr(stdin);
        }
    }
    NoTerminalAnswers(const NoTerminalAnswers&) = delete;
    NoTerminalAnswers& operator=(const NoTerminalAnswers&) = delete;

private:
    int m_savedInput = -1;
};

// The server's refusal of the backup file itself, in German; its own text stays below as the
// detail line. Other failures pass as they are.
DbError restoreRefusal(const DbError& e, const QString& backupFile)
{
    QString lead;
    if (e.hasCode(isc_gbak_open_bkup_error)) {
        lead = UnopenableBackupMessage(backupFile);
    } else if (e.hasCode(isc_gbak_missing_bkup_desc) || e.hasCode(isc_gbak_unexp_eof) || e.hasCode(isc_gbak_bkup_corrupt)
               || e.hasCode(isc_gbak_inv_bkup_ver) || e.hasCode(isc_gbak_inv_bkup_ver2)) {
        lead = NotABackupMessage(backupFile);
    } else {
        return e;
    }
    return e.withLead(lead);
}

// A Firebird 3 server asks for the next "volume" of a backup file that ends too early: it writes
// the question to its standard output and reads the answer from its standard input. The server
// closed both when it started, and their descriptors go to whatever it opens next, often a
// client's connection: the question then lands in the restore's own connection, which breaks
// off, while the restore goes on in the server until it finds no answer. Meanwhile it holds the
// half-restored database, and whatever replaces the database next (the safety copy) would find
// it "in use". So the failure is reported once the server has let go of the database (about half
// a second after the break here); the limit only keeps a server that never lets go from holding
// up the program.
constexpr std::chrono::seconds RestoreReleaseLimit{60};

// A connection the server takes on meanwhile may get the restore's last words (they go where
// the question went) instead of the server's answer, and fails: the asking goes on through a new
// one then.
void awaitRelease(const db::ServiceTarget& target, const QString& database)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            db::ServiceManager asking(target);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(RestoreReleaseLimit)
                              - std::chrono::milliseconds(waited.elapsed());
            asking.waitUntilReleased(database, std::max(left, std::chrono::milliseconds(0)));
            return;
        } catch (const DbError& e) {
            // A server out of reach holds nothing that waiting could free.
            if (!e.isConnectionLost() && !e.hasCode(isc_connect_reject))
                return;
            if (std::chrono::milliseconds(waited.elapsed()) >= RestoreReleaseLimit)
                return;
            QThread::msleep(100);
        }
    }
}

DbError brokenOff(const DbError& e, const QString& backupFile)
{
    return e.withLead(QStringLiteral("Die Rücksicherung ist nicht vollständig durchgelaufen, die Verbindung zum "
                                     "Datenbankserver brach ab: die Sicherungsdatei %1 ist unvollständig oder "
                                     "beschädigt, oder das Netz ist gestört.").arg(backupFile));
}

// The folder of a file as the server names it, whichever delimiter its paths use.
QString ServerFolderOf(const QString& file)
{
    const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : file.left(cut + 1);
}

} // namespace

QString PartialBackupName(const QString& backupFile)
{
    return backupFile + QStringLiteral(".teil");
}

void CompleteBackupFile(const QString& partial, const QString& backupFile)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(partial.toStdString()), std::filesystem::path(backupFile.toStdString()),
                            error);
    if (error)
        throw Error(QStringLiteral("Die Sicherung %1 konnte nicht unter ihrem Namen abgelegt werden: %2")
                        .arg(backupFile, QString::fromLocal8Bit(error.message())));
}

void RunBackup(const db::ServiceTarget& target, const QString& database, const QString& backupFile,
               const BackupOptions& options, const ServiceLineHandler& onLine)
{
    // Through a server the server writes the file, on its own machine; it finishes its work
    // also when this program ends.
    const QString written = target.embedded ? PartialBackupName(backupFile) : backupFile;
    // A backup holds the whole database: the engine writes into a file that is private from
    // its first byte (one left by a run that was killed is replaced).
    if (target.embedded) {
        try {
            createPrivateFile(written);
        } catch (const Error&) {
            // A folder that exists but takes no file (no rights, read-only, /proc) would be
            // reported with the system's "not found"; a missing folder keeps that message.
            const QString folder = QFileInfo(backupFile).absolutePath();
            if (QFileInfo(folder).isDir())
                throw Error(UnwritableFolderMessage(folder));
            throw;
        }
    }
    db::ServiceRequest request(isc_action_svc_backup);
    request.text(isc_spb_dbname, database).text(isc_spb_bkp_file, written);
    if (options.verbose)
        request.flag(isc_spb_verbose);
    if (options.metadataOnly)
        request.integer(isc_spb_options, isc_spb_bkp_metadata_only | isc_spb_bkp_no_garbage_collect);
    try {
        db::ServiceManager service(target);
        service.run(request, onLine);
    } catch (const DbError& e) {
        if (target.embedded)
            QFile::remove(written);
        // The server cannot create the file where it was told to: the folder is the server's
        // (missing there, or not the server's to write).
        if (!target.embedded && (e.hasCode(isc_gbak_open_bkup_error) || e.hasCode(isc_io_create_err)))
            throw e.withLead(ServerFolderRefusedMessage(ServerFolderOf(backupFile)));
        throw;
    } catch (...) {
        if (target.embedded)
            QFile::remove(written);
        throw;
    }
    if (target.embedded) {
        makePrivate(written);
        CompleteBackupFile(written, backupFile);
    }
}

void RunRestore(const db::ServiceTarget& target, const QString& backupFile, const QString& database,
                const RestoreOptions& options, const ServiceLineHandler& onLine)
{
    quint32 bits = isc_spb_res_replace | isc_spb_res_use_all_space;
    if (options.deactivateIndexes)
        bits |= isc_spb_res_deactivate_idx;
    if (options.noValidityCheck)
        bits |= isc_spb_res_no_validity;

    // Always verbose: a backup file that ends too early makes the server stop at the end of
    // the "volume" without reporting an error, and only the missing last line tells.
    db::ServiceRequest request(isc_action_svc_restore);
    request.text(isc_spb_bkp_file, backupFile).text(isc_spb_dbname, database).flag(isc_spb_verbose);
    request.integer(isc_spb_options, bits);
    if (options.pageSize > 0)
        request.integer(isc_spb_res_page_size, quint32(options.pageSize));
    if (options.buffers > 0)
        request.integer(isc_spb_res_buffers, quint32(options.buffers));
    std::optional<NoTerminalAnswers> noAnswers;
    if (target.embedded)
        noAnswers.emplace();
    bool finished = false;
    std::optional<db::ServiceManager> service(std::in_place, target);
    try {
        service->run(request, [&](const QString& line) {
            if (line.contains(QLatin1String("finishing, closing, and going home")))
                finished = true;
            if (options.verbose && onLine)
                onLine(line);
        });
    } catch (const DbError& e) {
        if (!target.embedded && e.isConnectionLost()) {
            service.reset();  // first: the server's restore could wait to hand its output to it
            awaitRelease(target, database);
            throw brokenOff(e, backupFile);
        }
        throw restoreRefusal(e, backupFile);
    }
    if (!finished)
        throw Error(QStringLiteral("Die Rücksicherung ist nicht vollständig durchgelaufen: "
                                   "die Sicherungsdatei %1 ist unvollständig oder beschädigt.").arg(backupFile));
    // The engine creates the database readable for its group; it holds personal and bank data.
    if (target.embedded)
        makePrivate(database);
}

} // namespace qel
