#pragma once

// Blob transfer for the database layer: blobs travel by id in messages, their contents
// separately in segments.

#include <firebird/Interface.h>

#include <QByteArray>

namespace qel::db {

class Transaction;

QByteArray readBlob(Transaction& transaction, const ISC_QUAD& id);
ISC_QUAD writeBlob(Transaction& transaction, const QByteArray& data);

} // namespace qel::db
