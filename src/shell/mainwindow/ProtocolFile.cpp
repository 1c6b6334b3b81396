#include "shell/mainwindow/ProtocolFile.h"

#include <QFile>
#include <QLocale>

namespace qel {

QString ProtokollLine(const QString& text, const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + locale.toString(when.time(), QLocale::LongFormat)
           + QStringLiteral(": ") + text;
}

void ResetProtokoll(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    QFile::remove(fileName);
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.close();
}

void WriteProtokoll(const QString& fileName, const QString& text, const QDateTime& when)
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write((ProtokollLine(text, when) + u'\n').toUtf8());
    file.flush();
}

} // namespace qel
