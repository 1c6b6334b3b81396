#pragma once

#include <functional>

namespace qel::db {

class Database;

// The window's sign that it waits for the server: called on the program's main thread before
// work begins on a connection the program keeps to a server (one with a keeper), before any of
// the work is sent. Unset: nothing.
void setServerCallNotice(std::function<void()> notice);

// Gives that sign for work on `database`; other threads (the server watch) keep the window out
// of their work.
void noticeServerCall(const Database& database);

} // namespace qel::db
