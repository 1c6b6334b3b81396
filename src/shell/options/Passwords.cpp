#include "shell/options/Passwords.h"

#include "foundation/config/AppState.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/settings/Storage.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

QString settingKey(PasswordKind kind)
{
    return kind == PasswordKind::Program ? QStringLiteral("X$1") : QStringLiteral("X$2");
}

QString& storedHash(AppState& state, PasswordKind kind)
{
    return kind == PasswordKind::Program ? state.PW1 : state.PWf;
}

QString& provenHash(AppState& state, PasswordKind kind)
{
    return kind == PasswordKind::Program ? state.PW1i : state.PWfi;
}

} // namespace

void ReadPasswordHashes(AppState& state, const TStorage& vars)
{
    state.PW1 = vars.readString(QStringLiteral("QEL"), settingKey(PasswordKind::Program));
    state.PWf = vars.readString(QStringLiteral("QEL"), settingKey(PasswordKind::Bookkeeping));
}

bool CheckPassword(AppState& state, PasswordKind kind, PasswordAsker& asker)
{
    const QString stored = storedHash(state, kind);
    if (stored.isEmpty() || stored == provenHash(state, kind))
        return true;
    if (!VerifyPassword(asker.askPassword(), stored)) {
        prompter().error(QStringLiteral("Paßwort leider falsch! Programm wird beendet!"));
        return false;
    }
    provenHash(state, kind) = stored;
    return true;
}

bool ChangePassword(TStorage& vars, AppState& state, PasswordKind kind, PasswordAsker& asker)
{
    const QString section = QStringLiteral("QEL");
    const QString current = vars.readString(section, settingKey(kind));
    if (!current.isEmpty() && !VerifyPassword(asker.askPassword(), current)) {
        prompter().error(QStringLiteral("Paßwort leider falsch! Aktion wird beendet!"));
        return false;
    }
    const std::optional<QString> entered = asker.askNewPassword();
    if (!entered)
        return false;
    const QString hash = PWcode(*entered);
    vars.WriteItem(section, settingKey(kind), hash);
    storedHash(state, kind) = hash;
    return true;
}

} // namespace qel
