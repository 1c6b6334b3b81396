#pragma once

#include "foundation/config/AppState.h"

#include <QString>
#include <QTemporaryDir>

namespace qel::test {

enum class Access { Embedded, Server };

// The Firebird server the test script started ("127.0.0.1/port"); empty when none runs.
QString serverAddress();
QString serverPassword();
// Skips a two-seat test (in its body or SetUp) when no test server runs.
#define QEL_SKIP_WITHOUT_TEST_SERVER()                                                                        \
    if (::qel::test::serverAddress().isEmpty())                                                               \
    GTEST_SKIP() << "Kein Firebird-Server auf 127.0.0.1 gestartet (QEL_TEST_SERVER leer): "                   \
                    "die Mehrplatz-Tests werden übersprungen."
// The folder of the templates the build made, used as installation folder.
QString installDir();

// A whole installation in temporary folders: home and user folder of its own, the build's
// templates as installation folder, and the main, objects and user databases copied where
// the connection names say. With Access::Server the connection file points the program at
// the same folder through the test server (check serverAddress() first and skip without it),
// and the folders and databases are handed to the server's account (shareWithServer).
class TestInstallation {
public:
    // With `mountedDataFolder` the server installation also names its data folder as this
    // machine sees it (DATAPATH), as a network share would: files below it, such as new
    // bookkeeping databases, can then be created from here.
    explicit TestInstallation(Access access = Access::Embedded, const QString& user = QStringLiteral("GÄRTNERIN"),
                              bool mountedDataFolder = false);

    const QString& home() const { return m_home; }
    const QString& userDir() const { return m_user; }
    AppState state;

private:
    QTemporaryDir m_root;
    QString m_home;
    QString m_user;
};

} // namespace qel::test
