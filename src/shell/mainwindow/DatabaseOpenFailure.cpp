/*
 * Sorts a failed connect into "the database itself cannot be opened" or not, reads the shutdown
 * mode of an attached database, and builds the German texts the start shows for a shut-down or
 * unopenable database. The two text builders only assemble text: the caller picks which one to
 * show from DatabaseCannotBeOpened and DatabaseShutdownMode. The flags passed in decide which
 * paragraphs appear.
 */
#include "shell/mainwindow/DatabaseOpenFailure.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QFileInfo>

#include <ibase.h>
#include <iberror.h>

namespace qel {

bool DatabaseCannotBeOpened(const DbError& error, bool embedded, const QString& databaseFile)
{
    // A file another program holds, or a login without rights, says nothing against the file:
    // a restore would only replace sound data with older.
    for (const long code : {isc_already_opened, isc_login, isc_no_priv})
        if (error.hasCode(code))
            return false;
    // The refusal codes above are checked first, so they win even when a damage code comes with
    // them. Embedded, any other error counts as long as the file exists; a missing file gives
    // false.
    if (embedded)
        return QFileInfo::exists(databaseFile);
    // Through a server only these shutdown, format, corruption and I/O codes count. Any other
    // error, such as a server that cannot be reached, gives false.
    for (const long code : {isc_shutdown, isc_shutinprog, isc_att_shutdown, isc_bad_db_format, isc_badodsver,
                            isc_db_corrupt, isc_io_error})
        if (error.hasCode(code))
            return true;
    return false;
}

int DatabaseShutdownMode(db::Database& database)
{
    // A read-only transaction is enough for the monitoring table. When no row comes back the
    // result is 0, which reads as online.
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(transaction, QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    db::ResultSet rows = select.open();
    return rows.next() ? rows.value(0).toInt() : 0;
}

QString ShutDownDatabaseQuestion(const QString& database, bool adaptionCutOff)
{
    QString text = QStringLiteral("Die Datenbank %1 ist heruntergefahren (Wartungszustand). Das bleibt sie, wenn eine "
                                  "Rücksicherung, eine Strukturanpassung oder eine Wartung nicht zu Ende lief.")
                       .arg(database);
    if (adaptionCutOff)
        text += QStringLiteral("\nIhre Struktur ist noch nicht die dieses Programms: eine Strukturanpassung wurde "
                               "abgebrochen. Wieder hochgefahren, wird sie bei diesem Start zu Ende geführt.");
    return text + QStringLiteral("\n\nJetzt wieder hochfahren und mit ihr arbeiten?");
}

QString UnopenableDatabaseMessage(const QString& database, const QString& reason, bool shutDown, bool adaptionCutOff)
{
    QString text = QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden.\n%2\n\n").arg(database, reason);
    // With both flags the text returns early, without the restore advice. Bringing the database
    // online and starting again completes the adaption.
    if (shutDown && adaptionCutOff)
        return text + QStringLiteral("Eine Strukturanpassung wurde abgebrochen. Sie wird abgeschlossen, wenn die Datenbank "
                                     "wieder hochgefahren und das Programm neu gestartet wird: beantworten Sie beim nächsten "
                                     "Start die Frage nach dem Hochfahren mit „Ja“.");
    // A database that is only shut down also gets the way back through the menu entry "Datenbank
    // hochfahren", placed before the restore advice.
    if (shutDown)
        text += QStringLiteral("Wurde sie nur für Wartungsarbeiten heruntergefahren, bringt Extras – SQL-Datenbank... – "
                               "„Datenbank hochfahren“ sie wieder in Betrieb. ");
    text += QStringLiteral("Sie lässt sich aus einer Datensicherung wiederherstellen: Extras – Backup, Seite "
                           "„Rücksichern“ (das geht auch ohne Verbindung zur Datenbank). Vor jeder Rücksicherung legt "
                           "das Programm im Sicherungsordner eine Sicherheitskopie der Datenbank an; ihr Name endet auf "
                           "_VOR_RUECKSICHERUNG.GBK.");
    return text;
}

} // namespace qel
