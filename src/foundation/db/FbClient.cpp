/*
 * Hands out the client library's master, utility and provider interfaces, each fetched once on
 * first use and kept for the process, and turns Firebird exceptions into DbError.
 */
#include "foundation/db/FbClient.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"

namespace qel::db::fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider* provider()
{
    // The dispatcher picks the remote, embedded or loopback provider from the connection string.
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

Status::Status()
    : m_status(master()->getStatus()), m_wrapper(m_status)
{
}

Status::~Status()
{
    // Each Status takes its own status object from the master and disposes of it when it goes out
    // of scope.
    m_status->dispose();
}

void rethrow(const Firebird::FbException& e, const QString& context)
{
    throw DbError::fromStatus(e.getStatus(), context);
}

void rethrowOn(Database& database, const Firebird::FbException& e, const QString& context)
{
    const DbError failure = DbError::fromStatus(e.getStatus(), context);
    database.noteFailure(failure);
    throw failure;
}

} // namespace qel::db::fb
