#pragma once

#include "foundation/core/Value.h"

#include <QAnyStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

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
        Empty, False, True, Int, Money, Double, Date, Time, LocalDateTime, UtcDateTime, Latin1, Utf16, Bytes
    };
    static constexpr std::uint64_t CountMask = 0x7fffffffu;
    static constexpr std::uint64_t WideOffsets = 0x80000000u;

    Slot slot(size_t index) const;
    // Where the value's bytes lie and how many there are.
    const unsigned char* bytes(size_t index, size_t& length) const;
    size_t words() const;

    std::unique_ptr<std::uint64_t[]> m_block;
};

// Builds the blocks of rows value by value, reusing its buffers from row to row: a list reader
// stores each fetched row so without building Values first.
class PackedRowBuilder {
public:
    void begin(size_t count);
    void addEmpty();
    void add(const Value& value);
    // A text given as UTF-8 (as the database connection delivers it).
    void addUtf8(const char* data, size_t size);
    void addText(QStringView text);
    // The block of the values added since begin(); the builder is ready for the next row.
    PackedValues take();

private:
    void addSlot(PackedValues::Slot slot);
    void addFixed(PackedValues::Slot slot, const void* data, size_t size);
    void addInteger(PackedValues::Slot slot, qint64 value);

    std::vector<std::uint8_t> m_types;
    std::vector<std::uint32_t> m_offsets;
    std::vector<unsigned char> m_data;
};

} // namespace qel
