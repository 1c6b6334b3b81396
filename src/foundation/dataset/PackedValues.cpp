#include "foundation/dataset/PackedValues.h"

#include <bit>
#include <cstring>

namespace qel {

// The block, in 64-bit words: [0] the number of values (low half) and of words (high half);
// then one type byte per value, rounded up to whole words; then one payload word per value;
// then the variable part: texts (UTF-16) and binary data, each starting on a word, whose
// payload holds their word offset in the variable part (high half) and length (low half).

namespace {

constexpr size_t wordsFor(size_t bytes)
{
    return (bytes + 7) / 8;
}

// Date-times within this range of days are kept as local day and time in one word.
constexpr qint64 MaxPackedDay = qint64(1) << 31;

} // namespace

PackedValues::PackedValues(const VarArray& values)
{
    const size_t count = values.size();
    const size_t typeWords = wordsFor(count);
    size_t variableWords = 0;
    for (const Value& v : values) {
        if (v.type() == Value::Type::Text)
            variableWords += wordsFor(size_t(v.toString().size()) * sizeof(char16_t));
        else if (v.type() == Value::Type::Bytes)
            variableWords += wordsFor(size_t(v.toBytes().size()));
    }
    const size_t total = 1 + typeWords + count + variableWords;
    m_block = std::make_unique_for_overwrite<std::uint64_t[]>(total);
    std::memset(m_block.get() + 1, 0, typeWords * 8);
    m_block[0] = std::uint64_t(count) | (std::uint64_t(total) << 32);
    auto* types = reinterpret_cast<std::uint8_t*>(m_block.get() + 1);
    std::uint64_t* payloads = m_block.get() + 1 + typeWords;
    std::uint64_t* var = payloads + count;
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        const Value& v = values[i];
        Slot s = Slot::Empty;
        std::uint64_t p = 0;
        switch (v.type()) {
        case Value::Type::Empty: break;
        case Value::Type::Bool: s = Slot::Bool; p = v.toBool() ? 1 : 0; break;
        case Value::Type::Int: s = Slot::Int; p = std::uint64_t(v.toInt64()); break;
        case Value::Type::Money: s = Slot::Money; p = std::uint64_t(v.toMoney().units()); break;
        case Value::Type::Double: s = Slot::Double; p = std::bit_cast<std::uint64_t>(v.toDouble()); break;
        case Value::Type::Date: s = Slot::Date; p = std::uint64_t(v.toDate().toJulianDay()); break;
        case Value::Type::Time: s = Slot::Time; p = std::uint64_t(v.toTime().msecsSinceStartOfDay()); break;
        case Value::Type::DateTime: {
            const QDateTime dt = v.toDateTime();
            const qint64 day = dt.date().toJulianDay();
            if (dt.timeSpec() == Qt::LocalTime && day >= 0 && day < MaxPackedDay) {
                s = Slot::LocalDateTime;
                p = (std::uint64_t(day) << 32) | std::uint64_t(dt.time().msecsSinceStartOfDay());
            } else {
                s = Slot::UtcDateTime;
                p = std::uint64_t(dt.toMSecsSinceEpoch());
            }
            break;
        }
        case Value::Type::Text: {
            const QString text = v.toString();
            s = Slot::Text;
            p = (std::uint64_t(used) << 32) | std::uint64_t(text.size());
            const size_t bytes = size_t(text.size()) * sizeof(char16_t);
            if (bytes > 0)
                std::memcpy(var + used, text.constData(), bytes);
            used += wordsFor(bytes);
            break;
        }
        case Value::Type::Bytes: {
            const QByteArray data = v.toBytes();
            s = Slot::Bytes;
            p = (std::uint64_t(used) << 32) | std::uint64_t(data.size());
            if (!data.isEmpty())
                std::memcpy(var + used, data.constData(), size_t(data.size()));
            used += wordsFor(size_t(data.size()));
            break;
        }
        }
        types[i] = std::uint8_t(s);
        payloads[i] = p;
    }
}

PackedValues::PackedValues(const PackedValues& other)
{
    *this = other;
}

PackedValues& PackedValues::operator=(const PackedValues& other)
{
    if (this == &other)
        return *this;
    if (!other.m_block) {
        m_block.reset();
        return *this;
    }
    const size_t total = other.words();
    auto block = std::make_unique_for_overwrite<std::uint64_t[]>(total);
    std::memcpy(block.get(), other.m_block.get(), total * 8);
    m_block = std::move(block);
    return *this;
}

size_t PackedValues::words() const
{
    return m_block ? size_t(m_block[0] >> 32) : 0;
}

PackedValues::Slot PackedValues::slot(size_t index) const
{
    return Slot(reinterpret_cast<const std::uint8_t*>(m_block.get() + 1)[index]);
}

std::uint64_t PackedValues::payload(size_t index) const
{
    return m_block[1 + wordsFor(size()) + index];
}

const std::uint64_t* PackedValues::variable() const
{
    return m_block.get() + 1 + wordsFor(size()) + size();
}

Value::Type PackedValues::type(size_t index) const
{
    if (index >= size())
        return Value::Type::Empty;
    switch (slot(index)) {
    case Slot::Empty: return Value::Type::Empty;
    case Slot::Bool: return Value::Type::Bool;
    case Slot::Int: return Value::Type::Int;
    case Slot::Money: return Value::Type::Money;
    case Slot::Double: return Value::Type::Double;
    case Slot::Text: return Value::Type::Text;
    case Slot::Date: return Value::Type::Date;
    case Slot::Time: return Value::Type::Time;
    case Slot::LocalDateTime:
    case Slot::UtcDateTime: return Value::Type::DateTime;
    case Slot::Bytes: return Value::Type::Bytes;
    }
    return Value::Type::Empty;
}

Value PackedValues::at(size_t index) const
{
    if (index >= size())
        return {};
    const std::uint64_t p = payload(index);
    switch (slot(index)) {
    case Slot::Empty: return {};
    case Slot::Bool: return Value(p != 0);
    case Slot::Int: return Value(qint64(p));
    case Slot::Money: return Value(Money::fromUnits(qint64(p)));
    case Slot::Double: return Value(std::bit_cast<double>(p));
    case Slot::Date: return Value(QDate::fromJulianDay(qint64(p)));
    case Slot::Time: return Value(QTime::fromMSecsSinceStartOfDay(int(p)));
    case Slot::LocalDateTime:
        return Value(QDateTime(QDate::fromJulianDay(qint64(p >> 32)), QTime::fromMSecsSinceStartOfDay(int(p & 0xffffffffu))));
    case Slot::UtcDateTime: return Value(QDateTime::fromMSecsSinceEpoch(qint64(p), Qt::UTC));
    case Slot::Text: {
        const auto* data = reinterpret_cast<const QChar*>(variable() + (p >> 32));
        return Value(QString(data, qsizetype(p & 0xffffffffu)));
    }
    case Slot::Bytes: {
        const auto* data = reinterpret_cast<const char*>(variable() + (p >> 32));
        return Value::bytes(QByteArray(data, qsizetype(p & 0xffffffffu)));
    }
    }
    return {};
}

QStringView PackedValues::text(size_t index) const
{
    if (index >= size() || slot(index) != Slot::Text)
        return {};
    const std::uint64_t p = payload(index);
    const auto* data = reinterpret_cast<const QChar*>(variable() + (p >> 32));
    return QStringView(data, qsizetype(p & 0xffffffffu));
}

VarArray PackedValues::unpack() const
{
    VarArray values;
    values.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        values.push_back(at(i));
    return values;
}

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
