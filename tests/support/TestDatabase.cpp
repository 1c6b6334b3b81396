#include "TestDatabase.h"
#include "ServerFiles.h"
#include "TestInstallation.h"

#include "foundation/core/Error.h"

#include <QDir>
#include <QFile>

namespace qel::test {

QString templatePath(Template kind)
{
    const QString dir = qEnvironmentVariable("QEL_TEMPLATE_DIR", QStringLiteral(QEL_BUILD_TEMPLATE_DIR));
    switch (kind) {
    case Template::Main: return dir + QStringLiteral("/TEMPLATE.FDB");
    case Template::Objects: return dir + QStringLiteral("/QEL_OBJECTS_TEMPLATE.FDB");
    case Template::User: return dir + QStringLiteral("/USR_TEMPLATE.FDB");
    case Template::Fibu: return dir + QStringLiteral("/FIBU/FBTEMPLATE.FDB");
    }
    return {};
}

TestDatabase::TestDatabase(Template kind)
{
    const QString source = templatePath(kind);
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(source, m_path))
        throw Error(QStringLiteral("Vorlage %1 fehlt (QEL_TEMPLATE_DIR gesetzt?)").arg(source));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    // Ready for a second seat through the server, whichever way the test attaches it.
    shareWithServer(m_path);
    db::ConnectParams params;
    params.database = m_path;
    m_db.attach(params);
}

TestDatabase::~TestDatabase() = default;

QString testDataPath(const QString& relative)
{
    return qEnvironmentVariable("QEL_TESTDATA_DIR", QStringLiteral(QEL_SOURCE_TESTDATA_DIR)) + QLatin1Char('/') + relative;
}

void attachThroughServer(db::Database& seat, const QString& path)
{
    shareWithServer(path);
    db::ConnectParams params;
    params.database = serverAddress() + QLatin1Char(':') + path;
    params.password = serverPassword();
    seat.attach(params);
}

} // namespace qel::test
