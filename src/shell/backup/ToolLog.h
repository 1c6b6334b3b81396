#pragma once

#include <QString>
#include <QStringList>

namespace qel {

// The backup tool's own log (gbak's verbose lines, also what the server's backup service
// reports) is English and long. The dialog shows a German line for each step a user cares
// about and keeps the raw lines, shown below the German ones when the run has ended.
class ToolLog {
public:
    // Takes one raw line; returns its German summary, or an empty text for a line that only
    // belongs in the raw log.
    QString take(const QString& raw);
    const QStringList& rawLines() const { return m_raw; }
    void clear();

private:
    QStringList m_raw;
    QString m_table;  // the table whose data are being written or restored
};

} // namespace qel
