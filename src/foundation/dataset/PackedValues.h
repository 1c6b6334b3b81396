#pragma once

#include "foundation/core/Value.h"

#include <QAnyStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

// Memory for the blocks of many rows, taken in large pieces: a list of many thousand rows makes
// a few allocations instead of one per row (on a fresh heap each of those costs more than
// decoding the row). A block taken from it is never freed alone; whoever holds such blocks
// keeps the arena until they are gone (RecordData::arena, then the RecordSet holding the rows).
class PackedArena {
public:
    std::uint64_t* allocate(size_t words);

private:
    std::vector<std::unique_ptr<std::uint64_t[]>> m_chunks;
    size_t m_used = 0;
    size_t m_size = 0;
};

// The values of one stored row in a single block, as small as the values allow: a type byte
// per value, the offsets of the values' bytes, then the bytes themselves (none for an empty
// value or a yes/no, four for a number, date or time that fits in them, texts in Latin-1 when
// every character fits, else UTF-16). A list of many thousand rows with dozens of mostly empty
// columns holds its rows so instead of a Value (with its own string allocation) per cell; at()
// gives the Value back. Every value comes back equal to the one stored (date-times in another
// zone than the local one come back as the same instant in UTC).
class PackedValues {
public:
    PackedValues() = default;
    explicit PackedValues(const VarArray& values);
    PackedValues(PackedValues&&) noexcept = default;
    PackedValues& operator=(PackedValues&&) noexcept = default;
    PackedValues(const PackedValues& other);
    PackedValues& operator=(const PackedValues& other);

    size_t size() const { return m_block ? size_t(m_block[0] & CountMask) : 0; }
    Value::Type type(size_t index) const;
    bool isEmpty(size_t index) const { return type(index) == Value::Type::Empty; }
    // A value the reader left to be read when it is used (a blob of a long list); at() gives
    // Empty for it, type() Empty. The RecordSet reads such values before it shows or keeps them.
    bool isUnread(size_t index) const;
    bool hasUnread() const;
    Value at(size_t index) const;
    // The text at `index` where it is stored (Latin-1 or UTF-16), without a copy: valid while
    // the block lives and is not assigned; a null view when the value is no text.
    QAnyStringView text(size_t index) const;
    VarArray unpack() const;
    bool equals(const VarArray& values) const;
    // Bytes the block takes.
    size_t byteSize() const { return words() * 8; }

private:
    friend class PackedRowBuilder;
    enum class Slot : std::uint8_t {
        Empty, False, True, Int, Money, Double, Date, Time, LocalDateTime, UtcDateTime, Latin1, Utf16, Bytes, Unread
    };
    static constexpr std::uint64_t CountMask = 0x3fffffffu;
    static constexpr std::uint64_t WideOffsets = 0x80000000u;

    Slot slot(size_t index) const;
    // Where the value's bytes lie and how many there are.
    const unsigned char* bytes(size_t index, size_t& length) const;
    size_t words() const;

    // A block from an arena carries ArenaBlock in its first word and is not freed here.
    struct BlockDeleter {
        void operator()(std::uint64_t* block) const;
    };
    static constexpr std::uint64_t ArenaBlock = 0x40000000u;
    std::unique_ptr<std::uint64_t[], BlockDeleter> m_block;
};

// Builds the blocks of rows value by value, reusing its buffers from row to row: a list reader
// stores each fetched row so without building Values first.
class PackedRowBuilder {
public:
    void begin(size_t count);
    void addEmpty();
    // A value not read yet (PackedValues::isUnread).
    void addUnread();
    void add(const Value& value);
    // A text given as UTF-8 (as the database connection delivers it).
    void addUtf8(const char* data, size_t size);
    void addText(QStringView text);
    // The block of the values added since begin(); the builder is ready for the next row.
    PackedValues take();
    // Blocks are taken from the arena from now on (null: each its own allocation).
    void setArena(PackedArena* arena) { m_arena = arena; }

private:
    void addSlot(PackedValues::Slot slot);
    void addFixed(PackedValues::Slot slot, const void* data, size_t size);
    void addInteger(PackedValues::Slot slot, qint64 value);

    std::vector<std::uint8_t> m_types;
    std::vector<std::uint32_t> m_offsets;
    std::vector<unsigned char> m_data;
    PackedArena* m_arena = nullptr;
};

} // namespace qel
