#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <memory>

class QFile;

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

// Writes the lines of WriteProtokoll into a file it keeps open: a run that writes a million
// lines neither opens the file nor formats date and time for each. The lines reach the disk at
// the first line after a pause, at least every FlushMs while lines come, at flush() and when
// the file is closed; close() before the file is reset or shown.
class ProtocolWriter {
public:
    static constexpr qint64 FlushMs = 200;

    ProtocolWriter();
    ~ProtocolWriter();
    ProtocolWriter(const ProtocolWriter&) = delete;
    ProtocolWriter& operator=(const ProtocolWriter&) = delete;

    // As WriteProtokoll; another file name closes the open file first.
    void write(const QString& fileName, const QString& text, const QDateTime& when = QDateTime::currentDateTime());
    void flush();
    void close();

private:
    QString m_fileName;
    std::unique_ptr<QFile> m_file;
    QElapsedTimer m_sinceFlush;
    qint64 m_stampSecond = -1;
    QString m_stamp; // "<date> <time>: " of m_stampSecond
};

} // namespace qel
