#include "TestInstallation.h"

#include "ServerFiles.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qel::test {

namespace {

void copyTemplate(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to))
        ADD_FAILURE() << from.toStdString() << " -> " << to.toStdString();
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(text.toUtf8());
}

} // namespace

QString serverAddress()
{
    return qEnvironmentVariable("QEL_TEST_SERVER");
}

QString serverPassword()
{
    return qEnvironmentVariable("QEL_TEST_SERVER_PASSWORD");
}

QString installDir()
{
    return QFileInfo(templatePath(Template::Main)).absolutePath() + QLatin1Char('/');
}

TestInstallation::TestInstallation(Access access, const QString& user, bool mountedDataFolder)
{
    m_home = m_root.filePath(QStringLiteral("home")) + QLatin1Char('/');
    m_user = m_root.filePath(QStringLiteral("user")) + QLatin1Char('/');
    QDir().mkpath(m_home);
    if (access == Access::Server) {
        // The server reaches the same folder by path; the settings go to the user database.
        writeText(m_home + QStringLiteral("QEL_DB.INI"),
                  QStringLiteral("[DB]\nCONNECTIONSTRING=%1:%2DB/QEL.FDB\nUSERNAME=SYSDBA\nPASSWORD=%3\n"
                                 "EMBEDDEDMODE=0\nLOGIN=0\nUSERDB=1\n%4")
                      .arg(serverAddress(), m_home, serverPassword(),
                           mountedDataFolder ? QStringLiteral("DATAPATH=%1\n").arg(m_root.filePath(QStringLiteral("home"))) : QString()));
    }
    state.CurrentUser = user;
    state.create(installDir(), m_home, m_user);
    const QString dbDir = m_home + QStringLiteral("DB/");
    copyTemplate(installDir() + QStringLiteral("TEMPLATE.FDB"), dbDir + state.conn.DBFileName);
    copyTemplate(installDir() + QStringLiteral("QEL_OBJECTS_TEMPLATE.FDB"), dbDir + state.ObjDBFileName);
    copyTemplate(installDir() + QStringLiteral("USR_TEMPLATE.FDB"), dbDir + state.UserDBFileName);
    // The data folder is the server's as in an installation: its group, writable for it.
    if (access == Access::Server) {
        for (const QString& name : {state.conn.DBFileName, state.ObjDBFileName, state.UserDBFileName})
            shareWithServer(dbDir + name);
    }
}

} // namespace qel::test
