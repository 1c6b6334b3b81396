#pragma once

#include <QString>

namespace qel {

class DbError;
namespace db { class Database; }

// Whether a failed connect means that the database itself cannot be opened (damaged, cut off,
// in shutdown) rather than that the server cannot be reached: embedded, whenever the file is
// there; through a server, when Firebird says so. Never for a file in use elsewhere or a login
// the database refuses.
bool DatabaseCannotBeOpened(const DbError& error, bool embedded, const QString& databaseFile);

// The shutdown state of the attached database (MON$SHUTDOWN_MODE): 0 online, 1 multi-user
// maintenance, 2 single-user, 3 full. The administrator, as whom the program connects, can
// still open a database shut down to maintenance, but must not just work on it.
int DatabaseShutdownMode(db::Database& database);

// The question the start asks of a database it finds shut down. `adaptionCutOff`: its structure
// is older than the program's or the steps after an adaption are pending (AdaptionUnfinished),
// so that a structure adaption was cut off, which the start completes once it is online.
QString ShutDownDatabaseQuestion(const QString& database, bool adaptionCutOff = false);

// What the start-up says then: the database, Firebird's reason, and the way back through the
// restore page and the safety copy that every restore leaves behind (and, for a database that
// is only shut down, bringing it online). A database left shut down by a cut-off adaption
// needs no restore: bringing it online and starting again completes the adaption.
QString UnopenableDatabaseMessage(const QString& database, const QString& reason, bool shutDown = false,
                                  bool adaptionCutOff = false);

} // namespace qel
