/*
 * Builds the main window's title from the version text, the main structure date, the edition and,
 * when not embedded, a server-mode suffix.
 */
#include "shell/mainwindow/ProgramInfo.h"

namespace qel {

QString MainWindowTitle(bool federation, bool embedded)
{
    QString title = QStringLiteral("Parzellon R3. Version: ") + ProgramVersionText + QStringLiteral("   ") + MainStructureDate
                    + (federation ? QStringLiteral(" (Verbandsversion)") : QStringLiteral(" (für Vereine)"));
    if (!embedded)
        title += QStringLiteral(" - Serverbetrieb");
    return title;
}

} // namespace qel
