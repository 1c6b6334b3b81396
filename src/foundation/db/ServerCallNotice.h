#pragma once

#include <QString>

#include <functional>

namespace qel::db {

class Database;

// The window's sign that it waits for the server: called on the program's main thread before
// work begins on a connection the program keeps to a server (one with a keeper), before any of
// the work is sent. `text` says what it waits for; empty for the server itself. Unset: nothing.
void setServerCallNotice(std::function<void(const QString& text)> notice);

// Gives that sign for work on `database`; other threads (the server watch) keep the window out
// of their work.
void noticeServerCall(const Database& database);

// The same sign, saying `text`, while work on `database` waits for another seat that holds
// what it needs (the work is tried again meanwhile).
void noticeSeatWait(const Database& database, const QString& text);

} // namespace qel::db
