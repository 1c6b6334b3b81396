#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace qel::test {

// A Firebird server of the test's own, started by the test script like the shared one, for tests
// that stop, freeze or restart their server (the shared one is never touched). While it lives
// the environment names it as the test server (QEL_TEST_SERVER, its password and account), so
// that TestInstallation and ProgramSeat reach it; the shared server's names come back when it
// goes, and its root folder is removed.
class OwnTestServer {
public:
    OwnTestServer();
    ~OwnTestServer();
    OwnTestServer(const OwnTestServer&) = delete;
    OwnTestServer& operator=(const OwnTestServer&) = delete;

    // Whether it runs; else why not (for the test's skip message).
    bool started() const { return m_pid > 0; }
    const QString& whyNot() const { return m_whyNot; }

    // SIGSTOP: the server keeps its connections and answers nothing.
    void freeze();
    // SIGCONT.
    void thaw();
    // SIGKILL, and waits until it is gone.
    void stop();
    // Starts it again on the same folder and port; false when it does not answer.
    bool restart();

private:
    struct Saved {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    void setEnvironment(const char* name, const QString& value);

    qint64 m_pid = 0;
    QString m_address;
    QString m_root;
    QString m_whyNot;
    std::vector<Saved> m_saved;
};

} // namespace qel::test
