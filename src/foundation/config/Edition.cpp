/*
 * Reads and writes the Version key of section [Program] in the edition file through IniFile.
 */
#include "foundation/config/Edition.h"

#include "foundation/config/IniFile.h"
#include "foundation/core/Error.h"

namespace qel {

bool IsVBVersion(const QString& versionFile)
{
    try {
        const IniFile ini = IniFile::load(versionFile);
        // A missing key or section reads as "VE", and the comparison is case-sensitive, so only an
        // exact "VB" gives true.
        return ini.readString(QStringLiteral("Program"), QStringLiteral("Version"), QStringLiteral("VE"))
               == QLatin1String("VB");
    } catch (const Error&) {
        return false; // an unreadable file counts as missing
    }
}

void SetVBVersion(const QString& versionFile, bool federation)
{
    // Loading first keeps the file's other lines. Unlike IsVBVersion, an unreadable file or a
    // failed save throws qel::Error.
    IniFile ini = IniFile::load(versionFile);
    ini.writeString(QStringLiteral("Program"), QStringLiteral("Version"),
                    federation ? QStringLiteral("VB") : QStringLiteral("VE"));
    ini.save();
}

} // namespace qel
