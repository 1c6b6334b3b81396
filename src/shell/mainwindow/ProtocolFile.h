#pragma once

#include <QDateTime>
#include <QString>

namespace qel {

// The protocol file ("protokoll.txt" in the user's folder): batch operations append lines
// to it, the first activation of every run empties it, the viewer shows it. Failures of the
// file are silent: a protocol must never stop the work it records.

// Deletes the file when it exists and creates it empty.
void ResetProtokoll(const QString& fileName);
// Appends "<date> <time>: <text>" (the system's short date and long time format) as one line;
// creates the file when missing.
void WriteProtokoll(const QString& fileName, const QString& text, const QDateTime& when = QDateTime::currentDateTime());
// The line WriteProtokoll writes, without its line end.
QString ProtokollLine(const QString& text, const QDateTime& when);

} // namespace qel
