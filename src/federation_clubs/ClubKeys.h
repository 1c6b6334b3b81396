#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// Club keys (ID_VE): drawing a new one, checking one typed by the user, renumbering a club.

// A typed key: a whole number above 0 (blanks around it allowed); std::nullopt otherwise.
std::optional<int> ParseClubKey(const QString& text);

// The tables in which rows carry the key, with their row counts ("T_MITGL (3)"); empty when
// the key is free everywhere.
QStringList TablesUsingClubKey(db::Transaction& transaction, int key);

// The next free club key from the key sequence (P_GETNEXT_ID_VE). A key that a club or any
// other row already carries (a key typed for a club, or one renumbered to) is passed over.
int NextClubKey(db::Database& database);

// Gives the club `oldKey` the key `newKey` in every table of the database (P_CHANGE_ID_VE), in
// the caller's transaction. Throws qel::Error with the message for the user when the new key
// is no key, when no club has the old one, or when the new key is in use anywhere: the data
// found under it are never deleted or merged. The same key twice does nothing.
void ChangeClubKey(db::Transaction& transaction, int oldKey, int newKey);

} // namespace qel
