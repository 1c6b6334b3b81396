/*
 * Keeps secrets in an INI file that only its owner may read or write. read first narrows a mode
 * that grants any group or other bit. write loads the whole file, changes one key and saves it
 * with owner-only permissions. remove deletes the file.
 */
#include "foundation/settings/SecretStore.h"

#include "foundation/config/IniFile.h"

#include <QFile>

namespace qel {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Any one of these bits on the file counts as too open.
constexpr QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                    | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

QString SecretStore::read(const QString& section, const QString& key) const
{
    // With no file name set, there is nothing to read.
    if (m_fileName.isEmpty())
        return {};
    // A file whose mode was widened by hand is narrowed again before it is read.
    if (QFile::exists(m_fileName) && (QFile::permissions(m_fileName) & kGroupOrOthers))
        QFile::setPermissions(m_fileName, kOwnerOnly);
    return IniFile::load(m_fileName).readString(section, key);
}

void SecretStore::write(const QString& section, const QString& key, const QString& value)
{
    IniFile ini = IniFile::load(m_fileName);
    if (value.isEmpty())
        ini.deleteKey(section, key);
    else
        ini.writeString(section, key, value);
    ini.saveTo(m_fileName, kOwnerOnly);
}

void SecretStore::remove()
{
    if (!m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

} // namespace qel
