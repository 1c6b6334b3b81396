#pragma once

#include "foundation/core/Value.h"

#include <cstdint>
#include <memory>

namespace qel {

// The values of one stored row in a single block: a type byte and eight bytes per value, texts
// and binary data behind them. A list of many thousand rows with dozens of columns holds its
// rows so instead of a Value (with its own string allocation) per cell; at() gives the Value back.
// Every value comes back equal to the one stored (date-times in another zone than the local
// one come back as the same instant in UTC).
class PackedValues {
public:
    PackedValues() = default;
    explicit PackedValues(const VarArray& values);
    PackedValues(PackedValues&&) noexcept = default;
    PackedValues& operator=(PackedValues&&) noexcept = default;
    PackedValues(const PackedValues& other);
    PackedValues& operator=(const PackedValues& other);

    size_t size() const { return m_block ? size_t(m_block[0] & 0xffffffffu) : 0; }
    Value::Type type(size_t index) const;
    bool isEmpty(size_t index) const { return type(index) == Value::Type::Empty; }
    Value at(size_t index) const;
    // The text at `index` where it is stored, without a copy: valid while the block lives and
    // is not assigned; a null view when the value is no text.
    QStringView text(size_t index) const;
    VarArray unpack() const;
    bool equals(const VarArray& values) const;

private:
    enum class Slot : std::uint8_t { Empty, Bool, Int, Money, Double, Text, Date, Time, LocalDateTime, UtcDateTime, Bytes };

    Slot slot(size_t index) const;
    std::uint64_t payload(size_t index) const;
    const std::uint64_t* variable() const;
    size_t words() const;

    std::unique_ptr<std::uint64_t[]> m_block;
};

} // namespace qel
