/*
 * Reads settings from one INI file and adds any missing key with its default. The constructor
 * normalises the name, creates an absent file and loads it once into m_ini. Each SetIni* call
 * writes a missing default into m_ini, marks the store modified and then reads the value back.
 * save writes the file only when something changed. Two free functions convert date-times to and
 * from the settings text form.
 */
#include "foundation/settings/IniSpeicher.h"

#include "foundation/core/Error.h"

#include <QFile>
#include <QFileInfo>

namespace qel {

namespace {

QString invalidName(const QString& name, const QString& step)
{
    // The step follows the name directly, e.g. "...settings.INI (Reset)".
    return QStringLiteral("Name für Inidatei ungültig: ") + name + step;
}

} // namespace

QString DateTimeIniText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QDateTime DateTimeFromIniText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The full form is tried first. A date-only text is then read as midnight of that day.
    QDateTime value = QDateTime::fromString(trimmed, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (value.isValid())
        return value;
    const QDate date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

TIniSpeicher::TIniSpeicher(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        throw Error(invalidName(QString(), QString()));
    m_fileName = fileName;
    // Only the last path part is checked, so a point in a folder name does not count: "conf.d/app"
    // becomes "conf.d/app.INI".
    if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        m_fileName += QStringLiteral(".INI");
    if (QFileInfo::exists(m_fileName)) {
        try {
            m_ini = IniFile::load(m_fileName);
        } catch (const Error&) {
            throw Error(invalidName(m_fileName, QStringLiteral(" (Reset)")));
        }
        return;
    }
    // The missing file is created empty, so the load below reads an empty INI and later saves have
    // a file to replace.
    QFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(invalidName(m_fileName, QStringLiteral(" (Rewrite)")));
    file.close();
    m_ini = IniFile::load(m_fileName);
}

bool TIniSpeicher::addMissing(const QString& section, const QString& key, const QString& text)
{
    if (m_ini.valueExists(section, key))
        return false;
    m_ini.writeString(section, key, text);
    m_modified = true;
    return true;
}

QString TIniSpeicher::SetIniString(const QString& section, const QString& key, const QString& defaultValue)
{
    addMissing(section, key, defaultValue);
    // The value is read after adding, so a value already in the file wins over the default.
    return m_ini.readString(section, key, defaultValue);
}

int TIniSpeicher::SetIniInt(const QString& section, const QString& key, int defaultValue)
{
    addMissing(section, key, QString::number(defaultValue));
    return m_ini.readInt(section, key, defaultValue);
}

bool TIniSpeicher::SetIniBool(const QString& section, const QString& key, bool defaultValue)
{
    addMissing(section, key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
    return m_ini.readBool(section, key, defaultValue);
}

double TIniSpeicher::SetIniFloat(const QString& section, const QString& key, double defaultValue)
{
    if (!m_ini.valueExists(section, key)) {
        m_ini.writeDouble(section, key, defaultValue);
        m_modified = true;
    }
    return m_ini.readDouble(section, key, defaultValue);
}

QDateTime TIniSpeicher::SetIniDateTime(const QString& section, const QString& key, const QDateTime& defaultValue)
{
    addMissing(section, key, DateTimeIniText(defaultValue));
    const QDateTime value = DateTimeFromIniText(m_ini.readString(section, key));
    // A stored text in neither form falls back to the caller's default.
    return value.isValid() ? value : defaultValue;
}

void TIniSpeicher::save()
{
    if (!m_modified)
        return;
    m_ini.saveTo(m_fileName);
    // The flag is cleared after writing, so the next save touches the disk only after a new
    // change.
    m_modified = false;
}

} // namespace qel
