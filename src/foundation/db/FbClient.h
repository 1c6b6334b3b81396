#pragma once

// Access to the Firebird client library's interfaces. Internal to the database layer.

#include <firebird/Interface.h>

#include <QString>

namespace qel::db {
class Database;
}

namespace qel::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Owns one status vector for a sequence of calls. Calls through `wrapper()` throw
// Firebird::FbException; `call` turns that into qel::DbError.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* operator&() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Runs fn(Status&) and rethrows any Firebird failure as qel::DbError.
template <typename Fn>
auto call(Fn&& fn, const QString& context = {}) -> decltype(fn(std::declval<Status&>()));

[[noreturn]] void rethrow(const Firebird::FbException& e, const QString& context);
// As rethrow, and a failure that says the connection is gone marks `database` lost.
[[noreturn]] void rethrowOn(Database& database, const Firebird::FbException& e, const QString& context);

// As call(), for a call on a connection: a failure that says the connection is gone marks it
// lost (Database::noteFailure).
template <typename Fn>
auto callOn(Database& database, Fn&& fn, const QString& context = {}) -> decltype(fn(std::declval<Status&>()))
{
    Status status;
    try {
        return fn(status);
    } catch (const Firebird::FbException& e) {
        rethrowOn(database, e, context);
    }
}

template <typename Fn>
auto call(Fn&& fn, const QString& context) -> decltype(fn(std::declval<Status&>()))
{
    Status status;
    try {
        return fn(status);
    } catch (const Firebird::FbException& e) {
        rethrow(e, context);
    }
}

// UTF-8 text of a QString, kept alive for the duration of a call.
inline QByteArray utf8(const QString& s) { return s.toUtf8(); }

} // namespace qel::db::fb
