#pragma once

#include <QString>

#include <optional>

namespace qel {

struct AppState;
class TStorage;

// The program password (setting X$1) and the bookkeeping password (X$2). The store and the
// shared state hold only salted hashes (PWcode); a password typed by the user is compared with
// VerifyPassword and never kept.
enum class PasswordKind { Program, Bookkeeping };

// Asks the user; the dialogs in the program, scripted answers in tests.
class PasswordAsker {
public:
    virtual ~PasswordAsker() = default;
    // "Paßwort-Dialog": the text entered, whichever button closed the dialog.
    virtual QString askPassword() = 0;
    // "Paßwort-Eingabe": the new password typed twice alike; std::nullopt when cancelled.
    virtual std::optional<QString> askNewPassword() = 0;
};

// X$1 / X$2 into the state's PW1 / PWf (start-up, every activation).
void ReadPasswordHashes(AppState& state, const TStorage& vars);

// The question before the program's work (kind Program) or the bookkeeping (kind Bookkeeping):
// when a password is set (PW1 / PWf) and it is not the one proven in this run (PW1i / PWfi),
// the user is asked. A wrong entry shows "Paßwort leider falsch! Programm wird beendet!" and
// gives false: the caller ends the program. A right one is remembered for this run; true.
bool CheckPassword(AppState& state, PasswordKind kind, PasswordAsker& asker);

// "Paßwort ändern": when a password is set, the old one must be entered first (a wrong one
// shows "Paßwort leider falsch! Aktion wird beendet!"); then the new one twice. Its hash goes
// at once into the store (in memory, written with the next Store) and into the state; an empty
// new password removes the protection. True when the password was changed.
bool ChangePassword(TStorage& vars, AppState& state, PasswordKind kind, PasswordAsker& asker);

} // namespace qel
