#pragma once

#include "foundation/config/IniFile.h"

#include <QDateTime>
#include <QString>

namespace qel {

// The settings store's access to one INI file. Opening checks the name and creates a
// missing file empty; each SetIni* call adds a missing key with its default and returns the
// key's value read with that default. Changes reach the disk with save().
class TIniSpeicher {
public:
    // Throws qel::Error "Name für Inidatei ungültig: <name>" for an empty name, with " (Reset)"
    // when an existing file cannot be read and " (Rewrite)" when a missing one cannot be created.
    // A name without a point gets ".INI" appended.
    explicit TIniSpeicher(const QString& fileName);

    QString SetIniString(const QString& section, const QString& key, const QString& defaultValue);
    int SetIniInt(const QString& section, const QString& key, int defaultValue);
    bool SetIniBool(const QString& section, const QString& key, bool defaultValue);
    double SetIniFloat(const QString& section, const QString& key, double defaultValue);
    QDateTime SetIniDateTime(const QString& section, const QString& key, const QDateTime& defaultValue);

    IniFile& ini() { return m_ini; }
    const QString& fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    void setModified() { m_modified = true; }
    // Writes the file when something was added or changed.
    void save();

private:
    bool addMissing(const QString& section, const QString& key, const QString& text);

    QString m_fileName;
    IniFile m_ini;
    bool m_modified = false;
};

// The text forms of the settings files: "dd.MM.yyyy hh:mm:ss", the time left out at midnight.
QString DateTimeIniText(const QDateTime& value);
// Reads both forms; an invalid date-time for anything else.
QDateTime DateTimeFromIniText(const QString& text);

} // namespace qel
