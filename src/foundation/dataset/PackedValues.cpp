/*
 * Packs the values of one row into a single block of 64-bit words and reads them back.
 * PackedRowBuilder gathers type bytes, offsets and value bytes in three reused vectors. take()
 * then lays them out in one block where layoutOf() places them, drawing the memory from a
 * PackedArena when one is set and from the heap otherwise. PackedValues owns the block: bytes()
 * finds a value's bytes from its offset and the next one, and at() or text() decode them by the
 * type byte. The arena bit in the header word tells the deleter whether the block is freed alone
 * or with its arena's piece.
 */
#include "foundation/dataset/PackedValues.h"

#include <QLatin1StringView>

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qel {

// The block, in 64-bit words: [0] the number of values (low 31 bits), whether the offsets take
// four bytes (bit 31) and the number of words (high half). Then, byte by byte: one type byte per
// value; the offsets of the values' bytes, one per value and one for the end, two bytes each (four
// when the bytes exceed 64 KiB), starting on their size; the values' bytes, starting on a word.
// A value's bytes run from its offset to the next one's; a UTF-16 text starts on an even offset
// (a pad byte before it is its own).

namespace {

// Rounds n up to a multiple of `to`: alignUp(11, 4) gives 12, and alignUp(16, 8) stays 16. `to`
// must not be zero.
constexpr size_t alignUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

// Date-times within this range of days are kept as local day and time in one word.
constexpr qint64 MaxPackedDay = qint64(1) << 31;

// Byte positions of the offsets and of the values' bytes, and the width of each offset. All three
// follow from the value count and the width alone, so every read recomputes them rather than
// storing them.
struct Layout {
    size_t offsetsAt = 0;
    size_t offsetWidth = 2;
    size_t dataAt = 0;
};

// The type bytes start at byte 8, after the header word. The offsets follow them, rounded up to
// their own width, and the data follows rounded up to a word. For 3 values with narrow offsets:
// offsetsAt = alignUp(11, 2) = 12, four offsets run to 20, and dataAt = 24. With wide offsets:
// offsetsAt = 12, 16 bytes run to 28, and dataAt = 32. A row of no values gives offsetsAt 8 and
// dataAt 16, two words in all.
Layout layoutOf(size_t count, bool wide)
{
    Layout l;
    l.offsetWidth = wide ? 4 : 2;
    l.offsetsAt = alignUp(8 + count, l.offsetWidth);
    l.dataAt = alignUp(l.offsetsAt + (count + 1) * l.offsetWidth, 8);
    return l;
}

// Reads a T at any byte position through memcpy. Offsets and values lie at positions with no
// alignment for T (a double may start at an odd offset), where a plain dereference would be
// undefined.
template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The length tells which width addInteger chose: 4 bytes for a value within qint32, 8 otherwise.
qint64 loadInteger(const unsigned char* p, size_t length)
{
    return length == 4 ? qint64(load<qint32>(p)) : load<qint64>(p);
}

// True when no byte has its high bit set. Such UTF-8 bytes are the same characters in Latin-1, so
// they can be copied as they are.
bool isAscii(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

// --- Arena ---------------------------------------------------------------------------------------

std::uint64_t* PackedArena::allocate(size_t words)
{
    // Only the current piece is drawn from. What is left of it when a block does not fit stays
    // unused.
    if (m_used + words > m_size) {
        // Pieces grow from 16 KiB to 256 KiB: a short list takes little. A long one goes on in
        // pieces of 2 MiB on huge pages where the system gives them: its fresh memory is touched
        // a huge page at a time instead of 4 KiB at a time (each a fault of its own).
        constexpr size_t Small = 2048;
        // 262144 words, which is 2 MiB.
        constexpr size_t HugeWords = (size_t(2) << 20) / 8;
        // The first five pieces take 2048, 4096, 8192, 16384 and 32768 words (16 to 256 KiB). The
        // shift stops at 4, so later small pieces stay at 256 KiB.
        const size_t small = Small << std::min<size_t>(m_chunks.size(), 4);
        // Huge pieces start with the sixth piece, and only for a block that fits in 2 MiB. A
        // larger block gets a piece of exactly its size.
        const bool huge = m_chunks.size() >= 5 && words <= HugeWords;
        // A huge piece is allocated at twice 2 MiB, so that a 2 MiB window starting on a 2 MiB
        // boundary lies inside it wherever the heap places it.
        const size_t total = huge ? 2 * HugeWords : std::max(small, words);
        m_chunks.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(total));
        std::uint64_t* chunk = m_chunks.back().get();
        m_used = 0;
        m_size = total;
        if (huge) {
            // The 2 MiB-aligned part of the piece is used.
            const auto at = reinterpret_cast<std::uintptr_t>(chunk);
            // Rounds the address up to the next 2 MiB boundary; an address already on one stays as
            // it is.
            const std::uintptr_t aligned = (at + (HugeWords * 8 - 1)) & ~std::uintptr_t(HugeWords * 8 - 1);
            // The words before the boundary are skipped by starting m_used past them, and m_size
            // ends the piece 2 MiB after the boundary.
            m_used = (aligned - at) / 8;
            m_size = m_used + HugeWords;
            // madvise only asks for huge pages and its result is not checked. Where the system
            // gives none, the piece is used with ordinary pages.
            madvise(reinterpret_cast<void*>(aligned), HugeWords * 8, MADV_HUGEPAGE);
        }
    }
    // Blocks follow one another in the piece with no gap, as each is a whole number of words.
    std::uint64_t* block = m_chunks.back().get() + m_used;
    m_used += words;
    return block;
}

// A block with the ArenaBlock bit belongs to an arena piece and is left to it. Only heap blocks
// from take() or from a copy are deleted here.
void PackedValues::BlockDeleter::operator()(std::uint64_t* block) const
{
    if ((block[0] & ArenaBlock) == 0)
        delete[] block;
}

// --- Building ----------------------------------------------------------------------------------

void PackedRowBuilder::begin(size_t count)
{
    // The vectors keep their capacity, so a builder reused row after row stops allocating once it
    // has seen the largest row.
    m_types.clear();
    m_offsets.clear();
    m_data.clear();
    m_types.reserve(count);
    m_offsets.reserve(count + 1);
}

// Records the type and the value's start, which is the current end of the data. A value with no
// bytes (Empty, False, True, Unread) gets the same offset as the next value, so its length is
// zero.
void PackedRowBuilder::addSlot(PackedValues::Slot slot)
{
    m_types.push_back(std::uint8_t(slot));
    m_offsets.push_back(std::uint32_t(m_data.size()));
}

void PackedRowBuilder::addFixed(PackedValues::Slot slot, const void* data, size_t size)
{
    addSlot(slot);
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_data.insert(m_data.end(), bytes, bytes + size);
}

// Values within qint32 take 4 bytes and larger ones take 8: 100000 takes 4 and 5000000000 takes 8.
// at() tells the two apart by the length. Int, Money, Date and Time all go through here.
void PackedRowBuilder::addInteger(PackedValues::Slot slot, qint64 value)
{
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        const auto small = qint32(value);
        addFixed(slot, &small, sizeof small);
    } else {
        addFixed(slot, &value, sizeof value);
    }
}

void PackedRowBuilder::addEmpty()
{
    addSlot(PackedValues::Slot::Empty);
}

void PackedRowBuilder::addUnread()
{
    addSlot(PackedValues::Slot::Unread);
}

// Every character must fit in Latin-1 (up to U+00FF); a single one that does not sends the whole
// text to UTF-16.
void PackedRowBuilder::addText(QStringView text)
{
    bool latin1 = true;
    for (QChar c : text)
        if (c.unicode() > 0xff) {
            latin1 = false;
            break;
        }
    if (latin1) {
        addSlot(PackedValues::Slot::Latin1);
        const size_t at = m_data.size();
        m_data.resize(at + size_t(text.size()));
        // Each QChar below 0x100 is its own Latin-1 byte.
        for (qsizetype i = 0; i < text.size(); ++i)
            m_data[at + size_t(i)] = static_cast<unsigned char>(text[i].unicode());
        return;
    }
    addSlot(PackedValues::Slot::Utf16);
    // The pad byte is added after addSlot, so the value's offset points at it and it counts as
    // this value's own; text() strips it by the odd length. Because the data starts on a word, an
    // even offset puts the UTF-16 text on an even address. After 5 data bytes, the text "Ωx" gets
    // offset 5, one pad byte and 4 text bytes: length 5.
    if (m_data.size() % 2 != 0)
        m_data.push_back(0);
    const size_t at = m_data.size();
    m_data.resize(at + size_t(text.size()) * sizeof(char16_t));
    std::memcpy(m_data.data() + at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
}

void PackedRowBuilder::addUtf8(const char* data, size_t size)
{
    // Most texts of a list are plain ASCII: they are their own Latin-1.
    if (isAscii(data, size)) {
        addSlot(PackedValues::Slot::Latin1);
        m_data.insert(m_data.end(), data, data + size);
        return;
    }
    // Non-ASCII UTF-8 is decoded first and may still end up as Latin-1, as "Müller" does.
    addText(QString::fromUtf8(data, qsizetype(size)));
}

void PackedRowBuilder::add(const Value& v)
{
    using Slot = PackedValues::Slot;
    switch (v.type()) {
    case Value::Type::Empty: addEmpty(); return;
    // A bool needs no bytes: its slot is its value.
    case Value::Type::Bool: addSlot(v.toBool() ? Slot::True : Slot::False); return;
    case Value::Type::Int: addInteger(Slot::Int, v.toInt64()); return;
    // Money is kept as its integer units, in 4 or 8 bytes.
    case Value::Type::Money: addInteger(Slot::Money, v.toMoney().units()); return;
    case Value::Type::Double: {
        const double d = v.toDouble();
        addFixed(Slot::Double, &d, sizeof d);
        return;
    }
    // A date is kept as its Julian day; a time below as milliseconds since midnight. Both usually
    // fit in 4 bytes.
    case Value::Type::Date: addInteger(Slot::Date, v.toDate().toJulianDay()); return;
    case Value::Type::Time: addInteger(Slot::Time, v.toTime().msecsSinceStartOfDay()); return;
    case Value::Type::DateTime: {
        const QDateTime dt = v.toDateTime();
        const qint64 day = dt.date().toJulianDay();
        std::uint64_t p = 0;
        Slot s = Slot::UtcDateTime;
        // Only local date-times on a day from 0 to below 2^31 are packed as day and time. All
        // others, including local ones out of that range, are kept as milliseconds since the epoch
        // and come back in UTC.
        if (dt.timeSpec() == Qt::LocalTime && day >= 0 && day < MaxPackedDay) {
            s = Slot::LocalDateTime;
            // The day goes in the high half and the milliseconds of the day (below 86,400,000, so
            // under 2^32) in the low half. 12:00 on Julian day 2460000 gives (2460000 << 32) |
            // 43200000.
            p = (std::uint64_t(day) << 32) | std::uint64_t(dt.time().msecsSinceStartOfDay());
        } else {
            p = std::uint64_t(dt.toMSecsSinceEpoch());
        }
        addFixed(s, &p, sizeof p);
        return;
    }
    case Value::Type::Text: addText(v.toString()); return;
    case Value::Type::Bytes: {
        const QByteArray data = v.toBytes();
        addFixed(Slot::Bytes, data.constData(), size_t(data.size()));
        return;
    }
    }
    // A type not handled above is stored as Empty.
    addEmpty();
}

PackedValues PackedRowBuilder::take()
{
    const size_t count = m_types.size();
    // Offsets stay narrow while the data's end, the largest offset, fits in 16 bits: 65535 bytes
    // of data still use two-byte offsets, 65536 use four.
    const bool wide = m_data.size() > 0xffff;
    const Layout l = layoutOf(count, wide);
    const size_t bytes = l.dataAt + m_data.size();
    const size_t words = alignUp(bytes, 8) / 8;
    PackedValues packed;
    std::uint64_t* raw = m_arena ? m_arena->allocate(words) : new std::uint64_t[words];
    // Header word: the count in the low bits, then the wide and arena flags, then the block's
    // length in words in the high half, which words() and copies read.
    raw[0] = std::uint64_t(count) | (wide ? PackedValues::WideOffsets : 0) | (m_arena ? PackedValues::ArenaBlock : 0)
           | (std::uint64_t(words) << 32);
    // The block is owned from here on, so a throwing push_back below cannot leak a heap block.
    packed.m_block.reset(raw);
    auto* block = reinterpret_cast<unsigned char*>(raw);
    // A row of no values has no type buffer to copy from (memcpy takes no null pointer).
    if (count > 0)
        std::memcpy(block + 8, m_types.data(), count);
    // Zeroes the gap between the type bytes and the offsets.
    std::memset(block + 8 + count, 0, l.offsetsAt - 8 - count);
    // The closing offset, the data's end, gives the last value its length.
    m_offsets.push_back(std::uint32_t(m_data.size()));
    if (wide) {
        std::memcpy(block + l.offsetsAt, m_offsets.data(), m_offsets.size() * 4);
    } else {
        auto* offsets = reinterpret_cast<std::uint16_t*>(block + l.offsetsAt);
        // Each offset fits in 16 bits, since the data is at most 0xffff bytes here.
        for (size_t i = 0; i < m_offsets.size(); ++i)
            offsets[i] = std::uint16_t(m_offsets[i]);
    }
    const size_t offsetsEnd = l.offsetsAt + m_offsets.size() * l.offsetWidth;
    // Zeroes everything from the offsets' end to the block's end, including the gap before the
    // data and the tail after it; the data is then copied over its own part.
    std::memset(block + offsetsEnd, 0, words * 8 - offsetsEnd);
    if (!m_data.empty())
        std::memcpy(block + l.dataAt, m_data.data(), m_data.size());
    // Clears the buffers for the next row and reserves room for the same count.
    begin(count);
    return packed;
}

// --- Reading -----------------------------------------------------------------------------------

PackedValues::PackedValues(const VarArray& values)
{
    // A builder without an arena, so the block is its own heap allocation.
    PackedRowBuilder builder;
    builder.begin(values.size());
    for (const Value& v : values)
        builder.add(v);
    *this = builder.take();
}

// Starts with no block and lets assignment make the copy.
PackedValues::PackedValues(const PackedValues& other)
{
    *this = other;
}

// Copies the whole block word for word. The copy is a heap block even when the source lies in an
// arena.
PackedValues& PackedValues::operator=(const PackedValues& other)
{
    if (this == &other)
        return *this;
    if (!other.m_block) {
        m_block.reset();
        return *this;
    }
    const size_t total = other.words();
    std::uint64_t* block = new std::uint64_t[total];
    std::memcpy(block, other.m_block.get(), total * 8);
    block[0] &= ~ArenaBlock;  // the copy is its own
    m_block.reset(block);
    return *this;
}

// The high half of the header word; 0 when there is no block.
size_t PackedValues::words() const
{
    return m_block ? size_t(m_block[0] >> 32) : 0;
}

// The type bytes start right after the header word. The index is not checked here: callers check
// it against size() first.
PackedValues::Slot PackedValues::slot(size_t index) const
{
    return Slot(reinterpret_cast<const std::uint8_t*>(m_block.get())[8 + index]);
}

// The length is the difference between the value's offset and the next one. For the last value,
// the next one is the closing offset that take() appends.
const unsigned char* PackedValues::bytes(size_t index, size_t& length) const
{
    const size_t count = size();
    const Layout l = layoutOf(count, (m_block[0] & WideOffsets) != 0);
    const auto* block = reinterpret_cast<const unsigned char*>(m_block.get());
    size_t from = 0;
    size_t to = 0;
    if (l.offsetWidth == 4) {
        from = load<std::uint32_t>(block + l.offsetsAt + index * 4);
        to = load<std::uint32_t>(block + l.offsetsAt + (index + 1) * 4);
    } else {
        from = load<std::uint16_t>(block + l.offsetsAt + index * 2);
        to = load<std::uint16_t>(block + l.offsetsAt + (index + 1) * 2);
    }
    length = to - from;
    return block + l.dataAt + from;
}

Value::Type PackedValues::type(size_t index) const
{
    if (index >= size())
        return Value::Type::Empty;
    switch (slot(index)) {
    case Slot::Empty: return Value::Type::Empty;
    case Slot::False:
    case Slot::True: return Value::Type::Bool;
    case Slot::Int: return Value::Type::Int;
    case Slot::Money: return Value::Type::Money;
    case Slot::Double: return Value::Type::Double;
    case Slot::Latin1:
    case Slot::Utf16: return Value::Type::Text;
    case Slot::Date: return Value::Type::Date;
    case Slot::Time: return Value::Type::Time;
    case Slot::LocalDateTime:
    case Slot::UtcDateTime: return Value::Type::DateTime;
    case Slot::Bytes: return Value::Type::Bytes;
    // An unread value reports Empty until it is read.
    case Slot::Unread: return Value::Type::Empty;
    }
    return Value::Type::Empty;
}

bool PackedValues::isUnread(size_t index) const
{
    return index < size() && slot(index) == Slot::Unread;
}

bool PackedValues::hasUnread() const
{
    const auto* types = reinterpret_cast<const std::uint8_t*>(m_block.get()) + 8;
    for (size_t i = 0; i < size(); ++i)
        if (Slot(types[i]) == Slot::Unread)
            return true;
    return false;
}

Value PackedValues::at(size_t index) const
{
    if (index >= size())
        return {};
    const Slot s = slot(index);
    // The slots with no bytes are answered before any offset is read.
    switch (s) {
    case Slot::Empty: return {};
    case Slot::False: return Value(false);
    case Slot::True: return Value(true);
    default: break;
    }
    size_t length = 0;
    const unsigned char* p = bytes(index, length);
    switch (s) {
    case Slot::Int: return Value(loadInteger(p, length));
    case Slot::Money: return Value(Money::fromUnits(loadInteger(p, length)));
    case Slot::Double: return Value(load<double>(p));
    case Slot::Date: return Value(QDate::fromJulianDay(loadInteger(p, length)));
    // The milliseconds of a day fit in an int.
    case Slot::Time: return Value(QTime::fromMSecsSinceStartOfDay(int(loadInteger(p, length))));
    case Slot::LocalDateTime: {
        const auto w = load<std::uint64_t>(p);
        // Rebuilt from day and time with QDateTime's default spec, which is local time.
        return Value(QDateTime(QDate::fromJulianDay(qint64(w >> 32)), QTime::fromMSecsSinceStartOfDay(int(w & 0xffffffffu))));
    }
    case Slot::UtcDateTime: return Value(QDateTime::fromMSecsSinceEpoch(load<qint64>(p), Qt::UTC));
    case Slot::Latin1: return Value(QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(length)));
    case Slot::Utf16: {
        // Goes through text(), which drops the pad byte.
        const QAnyStringView view = text(index);
        return Value(view.toString());
    }
    case Slot::Bytes: return Value::bytes(QByteArray(reinterpret_cast<const char*>(p), qsizetype(length)));
    default: return {};
    }
}

QAnyStringView PackedValues::text(size_t index) const
{
    // Out of range, or not a text: a null view.
    if (index >= size())
        return {};
    const Slot s = slot(index);
    if (s != Slot::Latin1 && s != Slot::Utf16)
        return {};
    size_t length = 0;
    const unsigned char* p = bytes(index, length);
    if (s == Slot::Latin1)
        return QLatin1StringView(reinterpret_cast<const char*>(p), qsizetype(length));
    // The pad byte that put the text on an even offset belongs to it.
    const size_t pad = length % 2;
    return QStringView(reinterpret_cast<const char16_t*>(p + pad), qsizetype((length - pad) / 2));
}

VarArray PackedValues::unpack() const
{
    VarArray values;
    values.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        values.push_back(at(i));
    return values;
}

// Compares value by value with Value's operator==, after unpacking each stored one; a different
// count is unequal at once.
bool PackedValues::equals(const VarArray& values) const
{
    if (values.size() != size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if (!(at(i) == values[i]))
            return false;
    return true;
}

} // namespace qel
