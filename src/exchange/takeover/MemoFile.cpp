/*
 * Loads the whole memo file into memory when it is built; each read then resolves a pointer
 * against those bytes. Every bad pointer, block type, entry or length ends in broken, which throws
 * an Error naming the file.
 */
#include "exchange/takeover/MemoFile.h"

#include "foundation/core/Error.h"

namespace qel::exchange {

namespace {

// An entry byte of 0xFF marks a memo with a block of its own.
constexpr quint32 kOwnBlock = 0xFF;
constexpr char kOwnBlockType = 2;
constexpr char kSharedBlockType = 3;
constexpr quint32 kOwnBlockHeader = 9;
constexpr quint32 kEntryTable = 12;
constexpr quint32 kEntrySize = 5;

} // namespace

MemoFile::MemoFile(const QString& path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Memodatei %1 kann nicht geöffnet werden: %2").arg(path, file.errorString()));
    m_data = file.readAll();
}

void MemoFile::broken(const QString& why) const
{
    throw Error(QStringLiteral("Memo in %1 nicht lesbar: %2").arg(m_path, why));
}

QByteArray MemoFile::read(quint32 pointer, quint32 length) const
{
    // The pointer splits into the block offset (low byte cleared) and the entry (low byte). For
    // 0x1203, the block is 0x1200 and the entry 3, read at 0x1200 + 12 + 3 × 5 = 0x121B; a place
    // of 4 there puts the text at 0x1200 + 64.
    const quint32 block = pointer & ~quint32(0xFF);
    const quint32 entry = pointer & 0xFF;
    const quint64 size = quint64(m_data.size());
    // Offset 0 is never a memo block.
    if (block == 0 || block >= size)
        broken(QStringLiteral("Verweis %1 liegt außerhalb der Datei").arg(pointer));
    const char type = m_data.at(qsizetype(block));
    quint64 start = 0;
    if (entry == kOwnBlock) {
        if (type != kOwnBlockType)
            broken(QStringLiteral("Block %1 ist kein Memoblock").arg(block));
        start = quint64(block) + kOwnBlockHeader;
    } else {
        if (type != kSharedBlockType)
            broken(QStringLiteral("Block %1 ist kein geteilter Memoblock").arg(block));
        const quint64 at = quint64(block) + kEntryTable + quint64(entry) * kEntrySize;
        if (at + kEntrySize > size)
            broken(QStringLiteral("Eintrag %1 in Block %2 fehlt").arg(entry).arg(block));
        const quint8 place = quint8(m_data.at(qsizetype(at)));
        if (place == 0)
            broken(QStringLiteral("Eintrag %1 in Block %2 ist leer").arg(entry).arg(block));
        // Offsets are summed as 64-bit values, so place, block and length cannot overflow before
        // they are compared with the file size.
        start = quint64(block) + quint64(place) * 16;
    }
    if (start + length > size)
        broken(QStringLiteral("Text über das Dateiende hinaus (Verweis %1, Länge %2)").arg(pointer).arg(length));
    return m_data.mid(qsizetype(start), qsizetype(length));
}

} // namespace qel::exchange
