#include "foundation/db/Transaction.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/ServerCallNotice.h"

#include <QByteArray>

#include <ibase.h>

#include <utility>

namespace qel::db {

Transaction::Transaction(Database& db, Mode mode)
    : m_db(db), m_mode(mode)
{
    const unsigned char access = mode == Mode::ReadWrite ? isc_tpb_write : isc_tpb_read;
    const unsigned char committed[] = {isc_tpb_version3, access, isc_tpb_read_committed,
                                       isc_tpb_rec_version, isc_tpb_nowait};
    const unsigned char snapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    const bool isSnapshot = mode == Mode::Snapshot;
    const auto begin = [&] {
        Firebird::IAttachment* attachment = db.handle();
        return fb::callOn(db, [&](fb::Status& st) {
            return isSnapshot ? attachment->startTransaction(&st, sizeof snapshot, snapshot)
                              : attachment->startTransaction(&st, sizeof committed, committed);
        });
    };
    // Through a server the work may wait for it: the window says so before anything is sent.
    noticeServerCall(db);
    // New work on a connection found broken connects it again first. Beginning is the first
    // call of any work: when it finds the connection broken nothing was done on it yet, so it
    // may connect again and begin on the new attachment.
    db.recoverIfLost();
    try {
        m_handle = begin();
    } catch (const DbError&) {
        if (!db.isLost() || !db.keeper())
            throw;
        db.recoverIfLost();
        m_handle = begin();
    }
}

Transaction::~Transaction()
{
    if (!m_handle)
        return;
    try {
        rollback();
    } catch (...) {
        // Rolling back on the way out of a failure must not hide that failure.
    }
}

void Transaction::commit()
{
    Firebird::ITransaction* t = handle();
    fb::callOn(m_db, [&](fb::Status& st) { t->commit(&st); });
    m_handle = nullptr; // commit released the interface
}

void Transaction::prepare(const QByteArray& description)
{
    Firebird::ITransaction* t = handle();
    fb::callOn(m_db, [&](fb::Status& st) {
        t->prepare(&st, unsigned(description.size()), reinterpret_cast<const unsigned char*>(description.constData()));
    });
}

void Transaction::leaveInLimbo()
{
    if (!m_handle)
        return;
    Firebird::ITransaction* t = std::exchange(m_handle, nullptr);
    // The embedded engine keeps a prepared transaction it is let go of in limbo; a server's
    // client would roll it back, unless its connection is cut first.
    if (m_db.isRemote())
        m_db.cutConnection();
    t->release();
}

qint64 Transaction::id() const
{
    Firebird::ITransaction* t = handle();
    const unsigned char item = isc_info_tra_id;
    unsigned char answer[32] = {};
    fb::call([&](fb::Status& st) { t->getInfo(&st, 1, &item, sizeof answer, answer); });
    if (answer[0] != isc_info_tra_id)
        throw DbError(QStringLiteral("Die Nummer der Transaktion ist nicht zu ermitteln."));
    const short length = short(isc_portable_integer(answer + 1, 2));
    return qint64(isc_portable_integer(answer + 3, length));
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    Firebird::ITransaction* t = m_handle;
    m_handle = nullptr;
    try {
        fb::callOn(m_db, [&](fb::Status& st) { t->rollback(&st); });
    } catch (...) {
        t->release();
        throw;
    }
}

Firebird::ITransaction* Transaction::handle() const
{
    if (!m_handle)
        throw DbError(QStringLiteral("Die Transaktion ist nicht aktiv."));
    return m_handle;
}

} // namespace qel::db
