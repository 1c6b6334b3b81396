#pragma once

// A settings installation in temporary folders for the settings dialog tests: the shared
// state, the settings store with every key registered (read anew from the files on each
// open), a recording main window and scripted password answers.

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Storage.h"
#include "shell/options/OptionsHost.h"
#include "shell/options/Passwords.h"
#include "shell/settings/RegisterSettings.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace qel::test {

class OptionsInstallation {
public:
    OptionsInstallation()
    {
        home = root.filePath(QStringLiteral("home")) + QLatin1Char('/');
        user = root.filePath(QStringLiteral("user")) + QLatin1Char('/');
        QDir().mkpath(home);
        state.CurrentUser = QStringLiteral("ANNA");
        state.create(root.filePath(QStringLiteral("install")), home, user);
    }

    // A store as the program has it after the start: every key registered from the files.
    std::unique_ptr<TStorage> openStore()
    {
        auto vars = std::make_unique<TStorage>();
        RegisterSettings(*vars, state, nullptr);
        return vars;
    }

    QTemporaryDir root;
    QString home, user;
    AppState state;
};

// Every item of the store with its value, to compare before and after.
inline std::map<QString, Value> snapshot(const TStorage& vars)
{
    std::map<QString, Value> values;
    for (const TStorageItem& item : vars.items())
        values[item.section + QLatin1Char('/') + item.name] = item.value;
    return values;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the dialog told the main window.
class RecordingHost final : public OptionsHost {
public:
    bool adminMenuVisible() const override { return adminMenu; }
    void setAdminMenuVisible(bool visible) override { adminMenu = visible; calls << QStringLiteral("admin"); }
    void setTableAccessVisible(bool visible) override { tableAccess = visible; calls << QStringLiteral("table"); }
    void setJournalsVisible(bool visible) override { journals = visible; calls << QStringLiteral("journals"); }
    void setExportDir(const QString& folder) override { exportDir = folder; calls << QStringLiteral("export"); }
    void setHintHideTime(int milliseconds) override { hintHide = milliseconds; calls << QStringLiteral("hint"); }
    void setFormFactor(int percent) override { formFactor = percent; calls << QStringLiteral("form"); }
    void setMailTimer(bool enabled, int milliseconds) override
    {
        mailTimer = enabled ? std::optional<int>(milliseconds) : std::nullopt;
        calls << QStringLiteral("mail");
    }

    bool adminMenu = false;
    bool tableAccess = false;
    bool journals = false;
    QString exportDir;
    int hintHide = 0;
    int formFactor = 0;
    std::optional<int> mailTimer;
    QStringList calls;
};

// Answers the password questions in order; a question without an answer fails the test.
class ScriptedPasswords final : public PasswordAsker {
public:
    void expectPassword(const QString& entered) { m_passwords.push_back(entered); }
    void expectNewPassword(std::optional<QString> entered) { m_newPasswords.push_back(std::move(entered)); }
    bool allUsed() const { return m_passwords.empty() && m_newPasswords.empty(); }
    int asked = 0;

    QString askPassword() override
    {
        ++asked;
        if (m_passwords.empty())
            throw Error(QStringLiteral("unerwartete Frage: Paßwort-Dialog"));
        const QString answer = m_passwords.front();
        m_passwords.pop_front();
        return answer;
    }
    std::optional<QString> askNewPassword() override
    {
        ++asked;
        if (m_newPasswords.empty())
            throw Error(QStringLiteral("unerwartete Frage: Paßwort-Eingabe"));
        const std::optional<QString> answer = m_newPasswords.front();
        m_newPasswords.pop_front();
        return answer;
    }

private:
    std::deque<QString> m_passwords;
    std::deque<std::optional<QString>> m_newPasswords;
};

} // namespace qel::test
