#include "exchange/takeover/ParadoxBlockChain.h"

#include <QFile>
#include <QtEndian>

#include <vector>

namespace qel::exchange {

namespace {

// The fixed part of a table's header; all numbers in it are little-endian.
constexpr qint64 kFixedHeader = 0x58;
constexpr int kRecordSizeAt = 0x00;
constexpr int kHeaderSizeAt = 0x02;
constexpr int kFileTypeAt = 0x04;
constexpr int kBlockKiBAt = 0x05;
constexpr int kRecordCountAt = 0x06;
constexpr int kFirstBlockAt = 0x0E;
constexpr int kFieldCountAt = 0x21;
constexpr int kVersionAt = 0x39;
// The key of an encrypted table: at 0x25 in tables before version 4, which newer tables mark
// there with FF00FF00 and keep at 0x5C instead; 0 when the table is not encrypted.
constexpr int kOldKeyAt = 0x25;
constexpr int kKeyAt = 0x5C;
constexpr quint32 kNewerKeyMark = 0xFF00FF00u;
// File types of a data table: keyed and unkeyed.
constexpr int kKeyedTable = 0;
constexpr int kUnkeyedTable = 2;
constexpr int kLargestBlockKiB = 32;
// Each data block begins with the numbers of the next and the previous block and the offset
// of its last record (minus one record when it holds none).
constexpr int kBlockHeader = 6;
// Behind the fixed part the header describes each field: its type and length (2 bytes), then
// the pointer to the table's name (4 bytes), one name pointer per field (4 bytes), the table's
// name and each field's name with its closing zero (at least 1 byte). Data tables of version 4
// and later (version byte 5 and above) keep 32 more bytes in the fixed part, those of version 7
// (byte 12 and above) a table name of 261 bytes instead of 79.
constexpr int kBytesPerField = 2 + 4 + 1;
constexpr int kTableNamePointer = 4;
constexpr qint64 kLongerFixedHeader = 0x78;
constexpr int kLongerHeaderVersion = 5;
constexpr int kLongNameVersion = 12;
constexpr int kShortTableName = 79;
constexpr int kLongTableName = 261;

// Where a block number came from, for the message: the header or another block.
QString pointerSource(int from)
{
    return from == 0 ? QStringLiteral("ihr Kopf") : QStringLiteral("Block %1").arg(from);
}

} // namespace

Error DamagedTableError(const QString& path, const QString& why)
{
    return Error(QStringLiteral("Die Tabelle %1 ist beschädigt (%2) und kann nicht übernommen werden.").arg(path, why));
}

void CheckParadoxBlockChain(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden: %2").arg(path, file.errorString()));
    const qint64 fileSize = file.size();
    const auto damaged = [&](const QString& why) { return DamagedTableError(path, why); };
    // Every header reaches past the key: field descriptions follow its fixed part.
    const QByteArray head = file.read(kKeyAt + 4);
    if (head.size() < kKeyAt + 4)
        throw damaged(QStringLiteral("die Datei ist kürzer als der Kopf einer Tabelle"));

    const int recordSize = qFromLittleEndian<quint16>(head.constData() + kRecordSizeAt);
    const qint64 headerSize = qFromLittleEndian<quint16>(head.constData() + kHeaderSizeAt);
    const int fileType = quint8(head.at(kFileTypeAt));
    const int blockKiB = quint8(head.at(kBlockKiBAt));
    const qint64 fieldCount = qFromLittleEndian<quint16>(head.constData() + kFieldCountAt);
    const int version = quint8(head.at(kVersionAt));
    const qint64 recordCount = qFromLittleEndian<qint32>(head.constData() + kRecordCountAt);
    const quint32 oldKey = qFromLittleEndian<quint32>(head.constData() + kOldKeyAt);
    const quint32 key = oldKey != kNewerKeyMark ? oldKey : qFromLittleEndian<quint32>(head.constData() + kKeyAt);
    // Encrypted blocks hide their chain; the library would follow whatever they decrypt to.
    if (key != 0)
        throw Error(QStringLiteral("Die Tabelle %1 ist verschlüsselt (mit einem Kennwort geschützt) oder ihr Kopf ist "
                                   "beschädigt und kann nicht übernommen werden.").arg(path));
    if (fileType != kKeyedTable && fileType != kUnkeyedTable)
        throw damaged(QStringLiteral("ihr Kopf nennt den Dateityp %1 statt einer Datentabelle").arg(fileType));
    if (recordSize == 0)
        throw damaged(QStringLiteral("ihr Kopf nennt keine Satzlänge"));
    if (headerSize < kFixedHeader || headerSize > fileSize)
        throw damaged(QStringLiteral("ihr Kopf gibt seine Länge mit %1 Bytes an, die Datei hat %2").arg(headerSize).arg(fileSize));
    // The library reads as many field descriptions as the header counts, past its end and past
    // the file's if need be, and takes what it finds there for fields (or spends many seconds
    // on a count of tens of thousands): a count whose descriptions cannot fit is refused first.
    const qint64 describedFrom = version >= kLongerHeaderVersion ? kLongerFixedHeader : kFixedHeader;
    const qint64 tableName = version >= kLongNameVersion ? kLongTableName : kShortTableName;
    if (describedFrom + fieldCount * kBytesPerField + kTableNamePointer + tableName > headerSize)
        throw damaged(QStringLiteral("ihr Kopf nennt %1 Felder, deren Beschreibungen nicht in seine %2 Bytes passen")
                          .arg(fieldCount)
                          .arg(headerSize));
    if (blockKiB < 1 || blockKiB > kLargestBlockKiB)
        throw damaged(QStringLiteral("ihr Kopf nennt die Blockgröße %1 KB").arg(blockKiB));

    const qint64 blockSize = qint64(blockKiB) * 1024;
    const qint64 blocksInFile = (fileSize - headerSize) / blockSize;
    std::vector<bool> visited(65536, false);
    qint64 recordsInChain = 0;
    int from = 0;
    for (int block = qFromLittleEndian<quint16>(head.constData() + kFirstBlockAt); block != 0;) {
        if (block > blocksInFile)
            throw damaged(QStringLiteral("%1 verweist auf Block %2 hinter dem Ende der Datei").arg(pointerSource(from)).arg(block));
        if (visited[size_t(block)])
            throw damaged(QStringLiteral("die Kette ihrer Datenblöcke kehrt von Block %1 zu Block %2 zurück").arg(from).arg(block));
        visited[size_t(block)] = true;
        char blockHead[kBlockHeader];
        if (!file.seek(headerSize + (block - 1) * blockSize) || file.read(blockHead, kBlockHeader) != kBlockHeader)
            throw Error(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden: %2").arg(path, file.errorString()));
        const int next = qFromLittleEndian<quint16>(blockHead);
        const int previous = qFromLittleEndian<quint16>(blockHead + 2);
        const int lastRecord = qFromLittleEndian<qint16>(blockHead + 4);
        if (previous > blocksInFile)
            throw damaged(QStringLiteral("Block %1 verweist auf Block %2 hinter dem Ende der Datei").arg(block).arg(previous));
        if (lastRecord < -recordSize || lastRecord % recordSize != 0 || lastRecord + recordSize > blockSize - kBlockHeader)
            throw damaged(QStringLiteral("Block %1 gibt für seine Sätze %2 Bytes an, die nicht in den Block passen")
                              .arg(block)
                              .arg(lastRecord + recordSize));
        recordsInChain += lastRecord / recordSize + 1;
        from = block;
        block = next;
    }
    if (recordsInChain != recordCount)
        throw damaged(QStringLiteral("ihr Kopf zählt %1 Sätze, ihre Datenblöcke enthalten %2").arg(recordCount).arg(recordsInChain));
}

} // namespace qel::exchange
