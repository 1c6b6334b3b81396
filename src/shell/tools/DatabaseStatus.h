#pragma once

#include "foundation/db/Services.h"

#include <QString>

namespace qel {

// Debian's statistics tool (fbstat, the gstat of other systems) on the search path; empty
// when it is not installed.
QString FindFbstat();

// Where the statistics of one database file are read.
struct DatabaseStatusRequest {
    db::ServiceTarget target; // embedded, or the server with the administrator's password
    QString database;         // the file as the server (or this machine, embedded) sees it
    QString fbstat;           // the tool; empty: not installed
};

// The tool's output with trailing blanks removed and empty lines dropped.
QString CleanStatusOutput(const QString& output);

// The statistics text (header page with the ODS version, data and index pages).
// Through a server the tool runs with an argument list, the password in its environment
// (never on its command line); a missing tool is "GSTAT.EXE nicht gefunden"; a tool that
// cannot be started is the system's error text. Embedded, the program itself holds the
// database file open, which no second process may then open: the same statistics come from
// the engine of this process through its statistics service.
// Failures reach the caller as qel::Error.
QString ReadDatabaseStatus(const DatabaseStatusRequest& request);

// The menu command: the text in an information box; a tool that cannot be started shows the
// system's error text with the caption "RunCaptured Error"; other failures their message.
void ShowDatabaseStatus(const DatabaseStatusRequest& request);

} // namespace qel
