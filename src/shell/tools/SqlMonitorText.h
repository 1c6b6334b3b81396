#pragma once

#include "foundation/db/Trace.h"

#include <QLocale>
#include <QString>

namespace qel {

// One line of the SQL monitor: the kind of call, the statement on one line, the parameter
// values (secrets arrive masked from the database layer) and the time in the regional format.
QString SqlMonitorLine(const db::TraceEvent& event, const QLocale& locale = QLocale());

} // namespace qel
