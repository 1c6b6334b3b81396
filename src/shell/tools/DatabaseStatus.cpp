/*
 * Reads the statistics of one database file either through an external statistics process (server)
 * or through the engine's own statistics service (embedded), then strips the output down to its
 * non-empty lines. ShowDatabaseStatus shows the text and tells a tool that could not be started
 * apart from other errors by catching StartError before Error.
 */
#include "shell/tools/DatabaseStatus.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <ibase.h>

namespace qel {

namespace {

// The tool could not be started at all (the caller shows this with its own caption).
class StartError : public Error {
public:
    using Error::Error;
};

QString viaTool(const DatabaseStatusRequest& request)
{
    if (request.fbstat.isEmpty())
        throw Error(QStringLiteral("GSTAT.EXE nicht gefunden"));
    QProcess process;
    // Credentials reach the tool through ISC_USER and ISC_PASSWORD in a copy of the system
    // environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), request.target.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), request.target.password);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // With a host the tool gets "host:path"; without one it gets the path alone.
    const QString database = request.target.host.isEmpty() ? request.database
                                                           : request.target.host + QLatin1Char(':') + request.database;
    process.start(request.fbstat, {database});
    // The system's reason becomes a StartError, which the caller shows with its own caption.
    if (!process.waitForStarted())
        throw StartError(process.errorString());
    // The tool reads the whole file; it takes as long as it takes.
    process.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // Fails on a crash, or on a nonzero exit with error text; a nonzero exit with an empty error
    // channel still returns the output.
    if (process.exitStatus() != QProcess::NormalExit || (!errors.isEmpty() && process.exitCode() != 0))
        throw Error(errors.isEmpty() ? process.errorString() : errors);
    // The tool reports a database it cannot open on its error channel but still ends with 0.
    if (!errors.isEmpty())
        return errors + QLatin1Char('\n') + output;
    return output;
}

QString viaService(const DatabaseStatusRequest& request)
{
    QString output;
    db::ServiceManager service(request.target);
    // Asks for data and index page statistics; each line the service delivers is appended with a
    // newline.
    service.run(db::ServiceRequest(isc_action_svc_db_stats)
                    .text(isc_spb_dbname, request.database)
                    .integer(isc_spb_options, isc_spb_sts_data_pages | isc_spb_sts_idx_pages),
                [&](const QString& line) { output += line + QLatin1Char('\n'); });
    return output;
}

} // namespace

QString FindFbstat()
{
    // fbstat is preferred, and gstat is used only when no fbstat is on the path.
    QString tool = QStandardPaths::findExecutable(QStringLiteral("fbstat"));
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(QStringLiteral("gstat"));
    return tool;
}

QString CleanStatusOutput(const QString& output)
{
    QStringList lines;
    // Trailing blanks and "\r" go but leading blanks stay: "  Page size 4096  \r" becomes "  Page
    // size 4096", and blank lines are dropped.
    for (QString line : output.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString ReadDatabaseStatus(const DatabaseStatusRequest& request)
{
    WaitCursor wait;
    // Embedded connections use the in-process service, because the file is already held open by
    // this program.
    return CleanStatusOutput(request.target.embedded ? viaService(request) : viaTool(request));
}

void ShowDatabaseStatus(const DatabaseStatusRequest& request)
{
    try {
        prompter().information(ReadDatabaseStatus(request));
    } catch (const StartError& e) {
        prompter().error(e.message(), QStringLiteral("RunCaptured Error"));
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

} // namespace qel
