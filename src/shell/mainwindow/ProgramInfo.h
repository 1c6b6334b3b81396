#pragma once

#include "foundation/maintenance/StructureHooks.h"

#include <QString>

namespace qel {

// The fixed texts of this program version.
inline const QString ProgramVersionText = QStringLiteral("2.4.10.");
// The structure dates this version expects of its databases (T_DB_VERSION.DBVERSION); the
// main database's is MainStructureDate.
inline const QString ObjectsDatabaseDate = QStringLiteral("03.03.2017");
inline const QString UserDatabaseDate = QStringLiteral("16.09.2022");

// Names the single-instance lock and the channel a second start signals through.
inline const QString InstanceIdentifier = QStringLiteral("{AA4AEF77-8570-4F49-AF88-524A49EA0AEC}");

// The main window's title, e.g. "Parzellon R3. Version: 2.4.10.   17.12.2026 (für Vereine)".
QString MainWindowTitle(bool federation, bool embedded);

} // namespace qel
