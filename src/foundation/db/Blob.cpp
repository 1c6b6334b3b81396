/*
 * Copies blob contents between memory and the database in the caller's transaction, in segments.
 * Each call runs through fb::callOn with a status object, and a blob is known only by its ISC_QUAD
 * id.
 */
#include "foundation/db/Blob.h"

#include "foundation/db/Database.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/Transaction.h"

namespace qel::db {

namespace {
// Upper limit on a segment's length; for example, 70000 bytes are written as 32767, 32767 and
// 4466.
constexpr unsigned SegmentSize = 32 * 1024 - 1;
}

QByteArray readBlob(Transaction& transaction, const ISC_QUAD& id)
{
    return fb::callOn(transaction.database(), [&](fb::Status& st) {
        ISC_QUAD blobId = id;
        Firebird::IBlob* blob = transaction.database().handle()->openBlob(&st, transaction.handle(), &blobId, 0, nullptr);
        QByteArray data;
        char segment[SegmentSize];
        try {
            for (;;) {
                unsigned got = 0;
                const int rc = blob->getSegment(&st, sizeof segment, segment, &got);
                // RESULT_SEGMENT means the buffer held only part of a segment; both codes carry
                // data, and any other result ends the loop.
                if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT)
                    data.append(segment, int(got));
                else
                    break;
            }
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
        return data;
    });
}

ISC_QUAD writeBlob(Transaction& transaction, const QByteArray& data)
{
    return fb::callOn(transaction.database(), [&](fb::Status& st) {
        ISC_QUAD blobId{};
        Firebird::IBlob* blob = transaction.database().handle()->createBlob(&st, transaction.handle(), &blobId, 0, nullptr);
        try {
            for (qsizetype pos = 0; pos < data.size(); pos += SegmentSize) {
                const auto len = unsigned(std::min<qsizetype>(SegmentSize, data.size() - pos));
                blob->putSegment(&st, len, data.constData() + pos);
            }
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
        return blobId;
    });
}

} // namespace qel::db
