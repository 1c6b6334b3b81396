/*
 * Appends time-stamped lines to the protocol file in two ways: WriteProtokoll opens the file for
 * each line, while ProtocolWriter keeps one file open, reuses the stamp of the current second and
 * flushes on a timer. Both build their stamp through stampOf, so their lines look alike. An empty
 * file name makes every call do nothing.
 */
#include "shell/mainwindow/ProtocolFile.h"

#include "foundation/util/PrivateFile.h"

#include <QFile>
#include <QLocale>

namespace qel {

namespace {

QString stampOf(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + locale.toString(when.time(), QLocale::LongFormat)
           + QStringLiteral(": ");
}

} // namespace

QString ProtokollLine(const QString& text, const QDateTime& when)
{
    return stampOf(when) + text;
}

void ResetProtokoll(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    // Removing the file and then opening it write-only leaves an empty file, whether or not one
    // existed before.
    QFile::remove(fileName);
    QFile file(fileName);
    if (openPrivate(file, QIODevice::WriteOnly))
        file.close();
}

void WriteProtokoll(const QString& fileName, const QString& text, const QDateTime& when)
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!openPrivate(file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write((ProtokollLine(text, when) + u'\n').toUtf8());
    file.flush();
}

ProtocolWriter::ProtocolWriter() = default;

ProtocolWriter::~ProtocolWriter()
{
    close();
}

void ProtocolWriter::write(const QString& fileName, const QString& text, const QDateTime& when)
{
    if (fileName.isEmpty())
        return;
    // A different name closes the current file first, so m_file always belongs to m_fileName.
    if (fileName != m_fileName)
        close();
    if (!m_file) {
        auto file = std::make_unique<QFile>(fileName);
        // The runs write names, amounts and bank details into it.
        if (!openPrivate(*file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        m_file = std::move(file);
        m_fileName = fileName;
    }
    // The time is written to the second: the stamp of a second is formatted once.
    const qint64 second = when.toMSecsSinceEpoch() / 1000;
    // The stamp is reused only for local-time values. Any other time spec sets m_stampSecond to
    // -1, so the next call formats again. Two lines at 10:00:00.100 and 10:00:00.900 share one
    // formatted stamp.
    if (second != m_stampSecond || when.timeSpec() != Qt::LocalTime) {
        m_stamp = stampOf(when);
        m_stampSecond = when.timeSpec() == Qt::LocalTime ? second : -1;
    }
    m_file->write((m_stamp + text + u'\n').toUtf8());
    // The timer is invalid right after opening, so the first line is flushed at once. After that,
    // a line is flushed once 200 ms have passed since the last flush.
    if (!m_sinceFlush.isValid() || m_sinceFlush.elapsed() >= FlushMs)
        flush();
}

void ProtocolWriter::flush()
{
    if (m_file)
        m_file->flush();
    m_sinceFlush.start();
}

void ProtocolWriter::close()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    m_fileName.clear();
    // Invalidating the timer makes the next write flush its first line immediately.
    m_sinceFlush.invalidate();
}

} // namespace qel
