#include "foundation/db/Statement.h"

#include "foundation/db/Blob.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/Transaction.h"

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <cstring>

namespace qel::db {

namespace {

constexpr unsigned CharsetNone = 0;
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;

// The longest text or byte string a value that is no blob can hold (Firebird's longest
// VARCHAR); the length word of the message would carry more, but no field takes it.
constexpr qsizetype MaxStringBytes = 32765;

template <typename T>
void write(unsigned char* p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
}

bool isTextType(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

ISC_DATE encodeDate(const QDate& d)
{
    return fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME encodeTime(const QTime& t)
{
    return fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                  unsigned(t.msec()) * 10);
}

// The bytes a text or binary value travels as.
QByteArray payload(const Value& v)
{
    return v.type() == Value::Type::Bytes ? v.toBytes() : v.toString().toUtf8();
}

// Characters as the server counts them in a field of the character set: bytes where it has none.
qint64 serverLength(const Value& v, unsigned charSet)
{
    if (v.type() == Value::Type::Bytes || charSet == CharsetNone || charSet == CharsetOctets)
        return payload(v).size();
    const QString text = v.toString();
    qint64 surrogates = 0;
    for (const QChar c : text)
        surrogates += c.isLowSurrogate() ? 1 : 0;
    return text.size() - surrogates;
}

unsigned bytesPerCharacter(unsigned charSet)
{
    return charSet == CharsetUtf8 ? 4 : charSet == CharsetUnicodeFss ? 3 : 1;
}

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// A text whose trailing blanks run beyond the field: as many of them kept as fill it, as the
// server stores it.
QString withBlanksUpTo(const QString& text, qint64 limit, unsigned charSet)
{
    const QString bare = withoutTrailingBlanks(text);
    const qint64 room = limit - serverLength(Value(bare), charSet);
    return room > 0 ? bare + QString(qsizetype(room), QLatin1Char(' ')) : bare;
}

QString traceText(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Empty: return QStringLiteral("NULL");
    case Value::Type::Text: return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    case Value::Type::Bytes: return QStringLiteral("<%1 Bytes>").arg(v.toBytes().size());
    case Value::Type::Money: return v.toMoney().toShortString();
    default: return v.toString();
    }
}

} // namespace

// The layout of an input message for one combination of value types and lengths: built once
// and reused by every call whose values travel alike (a statement run per row mostly passes
// the same kinds of values every time).
// Per parameter: the type the value travels as (0: NULL or the server's own type), its length,
// scale and character set.
struct Statement::InputSlot {
    unsigned type = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    bool operator==(const InputSlot&) const = default;
};

struct Statement::InputLayout {
    std::vector<InputSlot> kinds;
    Firebird::IMessageMetadata* metadata = nullptr;
    unsigned length = 0;
    std::vector<unsigned> offsets;
    std::vector<unsigned> nullOffsets;

    InputLayout() = default;
    InputLayout(const InputLayout&) = delete;
    InputLayout& operator=(const InputLayout&) = delete;
    ~InputLayout()
    {
        if (metadata)
            metadata->release();
    }
};

struct Statement::InputMessage {
    const InputLayout* layout = nullptr;
    QByteArray buffer;

    Firebird::IMessageMetadata* metadata() const { return layout ? layout->metadata : nullptr; }
    unsigned char* data() { return buffer.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(buffer.data()); }
};

Statement::Statement(Transaction& transaction, const QString& sql)
    : m_transaction(&transaction), m_sql(sql)
{
    const QByteArray text = fb::utf8(sql);
    Database& database = transaction.database();
    Firebird::IAttachment* attachment = database.handle();
    m_generation = database.generation();
    fb::callOn(database, [&](fb::Status& st) {
        m_handle = attachment->prepare(&st, transaction.handle(), 0, text.constData(), SQL_DIALECT_V6,
                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        m_inputMeta = m_handle->getInputMetadata(&st);
        m_parameterCount = int(m_inputMeta->getCount(&st));
        m_serverTypes.resize(size_t(m_parameterCount));
        m_serverLengths.resize(size_t(m_parameterCount));
        m_serverCharSets.resize(size_t(m_parameterCount));
        for (unsigned i = 0; i < unsigned(m_parameterCount); ++i) {
            m_serverTypes[i] = m_inputMeta->getType(&st, i) & ~1u;
            m_serverLengths[i] = m_inputMeta->getLength(&st, i);
            m_serverCharSets[i] = m_inputMeta->getCharSet(&st, i);
        }
        Firebird::IMessageMetadata* output = m_handle->getOutputMetadata(&st);
        if (output->getCount(&st) > 0)
            m_output = ColumnSet::describe(output);
        else
            output->release();
    });
    if (!m_output)
        m_output = std::make_shared<ColumnSet>();
}

Statement::~Statement()
{
    m_layouts.clear();
    if (m_inputMeta)
        m_inputMeta->release();
    if (m_handle) {
        try {
            fb::call([&](fb::Status& st) { m_handle->free(&st); });
        } catch (...) {
            m_handle->release();
        }
    }
}

bool Statement::hasCursor() const
{
    return fb::call([&](fb::Status& st) {
        return (m_handle->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
    });
}

qint64 Statement::rowsAffected() const
{
    return fb::call([&](fb::Status& st) { return qint64(m_handle->getAffectedRecords(&st)); });
}

const Statement::InputLayout& Statement::layoutFor(std::vector<InputSlot>&& kinds)
{
    for (auto it = m_layouts.begin(); it != m_layouts.end(); ++it) {
        if ((*it)->kinds == kinds) {
            // The last one used first: a statement mostly alternates between few layouts.
            if (it != m_layouts.begin())
                std::rotate(m_layouts.begin(), it, it + 1);
            return *m_layouts.front();
        }
    }
    auto layout = std::make_unique<InputLayout>();
    fb::call([&](fb::Status& st) {
        // Each value travels in its own type; the server converts it to the parameter's type.
        Firebird::IMetadataBuilder* builder = m_inputMeta->getBuilder(&st);
        struct Release { Firebird::IMetadataBuilder* b; ~Release() { b->release(); } } guard{builder};
        for (unsigned i = 0; i < kinds.size(); ++i) {
            const InputSlot& kind = kinds[i];
            if (kind.type == 0)
                continue;
            builder->setType(&st, i, kind.type);
            builder->setSubType(&st, i, 0);
            builder->setLength(&st, i, kind.length);
            builder->setScale(&st, i, kind.scale);
            builder->setCharSet(&st, i, kind.charSet);
        }
        layout->metadata = builder->getMetadata(&st);
        layout->length = layout->metadata->getMessageLength(&st);
        layout->offsets.resize(kinds.size());
        layout->nullOffsets.resize(kinds.size());
        for (unsigned i = 0; i < kinds.size(); ++i) {
            layout->offsets[i] = layout->metadata->getOffset(&st, i);
            layout->nullOffsets[i] = layout->metadata->getNullOffset(&st, i);
        }
    });
    layout->kinds = std::move(kinds);
    // A handful is enough; a statement whose values vary more builds the rare ones anew.
    constexpr size_t Kept = 8;
    if (m_layouts.size() >= Kept)
        m_layouts.pop_back();
    m_layouts.insert(m_layouts.begin(), std::move(layout));
    return *m_layouts.front();
}

Statement::InputMessage Statement::buildInput(const Params& params)
{
    if (int(params.size()) != m_parameterCount)
        throw Error(QStringLiteral("Die Anweisung erwartet %1 Parameter, übergeben wurden %2.")
                        .arg(m_parameterCount).arg(params.size()));
    InputMessage message;
    if (m_parameterCount == 0)
        return message;

    // The bytes of the text and binary values, converted once.
    std::vector<QByteArray> bytes(params.size());
    std::vector<InputSlot> kinds(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        const unsigned serverType = m_serverTypes[i];
        if (v.isEmpty())
            continue;
        if (serverType == SQL_BLOB) {
            bytes[i] = payload(v);
            continue;
        }
        InputSlot& kind = kinds[i];
        switch (v.type()) {
        case Value::Type::Bool:
            if (isTextType(serverType))
                kind = {SQL_VARYING, 1, 0, CharsetUtf8}; // flags are J/N in text columns
            else
                kind = {SQL_BOOLEAN, sizeof(FB_BOOLEAN), 0, 0};
            break;
        case Value::Type::Int: kind = {SQL_INT64, sizeof(ISC_INT64), 0, 0}; break;
        case Value::Type::Money: kind = {SQL_INT64, sizeof(ISC_INT64), -4, 0}; break;
        case Value::Type::Double: kind = {SQL_DOUBLE, sizeof(double), 0, 0}; break;
        case Value::Type::Date: kind = {SQL_TYPE_DATE, sizeof(ISC_DATE), 0, 0}; break;
        case Value::Type::Time: kind = {SQL_TYPE_TIME, sizeof(ISC_TIME), 0, 0}; break;
        case Value::Type::DateTime: kind = {SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), 0, 0}; break;
        case Value::Type::Text:
        case Value::Type::Bytes: {
            bytes[i] = payload(v);
            // Refused before anything is sent: the length word would wrap, or the server would
            // refuse it anyway, after the whole value had travelled. A string field names its own
            // length; trailing blanks beyond it go, as the server drops them.
            if (bytes[i].size() > MaxStringBytes) {
                if (!isTextType(serverType))
                    throw ValueTooLong(int(i), bytes[i].size(), MaxStringBytes, ValueTooLong::Unit::Bytes);
                if (const std::optional<ValueTooLong> refused = beyondField(i, v, nullptr))
                    throw *refused;
                const unsigned charSet = m_serverCharSets[i];
                const qint64 limit = qint64(m_serverLengths[i]) / bytesPerCharacter(charSet);
                bytes[i] = payload(Value(withBlanksUpTo(v.toString(), limit, charSet)));
            }
            // At least the parameter's own length, so that texts of any length up to it share
            // one layout; a longer one travels as it is (the server judges it).
            const auto size = std::max<unsigned>({1u, unsigned(bytes[i].size()), m_serverLengths[i]});
            kind = {SQL_VARYING, size, 0, v.type() == Value::Type::Bytes ? CharsetOctets : CharsetUtf8};
            break;
        }
        case Value::Type::Empty: break;
        }
    }
    const InputLayout& layout = layoutFor(std::move(kinds));
    message.layout = &layout;
    message.buffer = QByteArray(int(layout.length), '\0');
    unsigned char* buffer = message.data();

    for (size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        const short nullFlag = v.isEmpty() ? -1 : 0;
        write(buffer + layout.nullOffsets[i], nullFlag);
        if (v.isEmpty())
            continue;
        unsigned char* p = buffer + layout.offsets[i];
        if (m_serverTypes[i] == SQL_BLOB) {
            write(p, writeBlob(*m_transaction, bytes[i]));
            continue;
        }
        switch (v.type()) {
        case Value::Type::Bool:
            if (isTextType(m_serverTypes[i])) {
                write(p, static_cast<unsigned short>(1));
                p[2] = v.toBool() ? 'J' : 'N';
            } else {
                write(p, static_cast<FB_BOOLEAN>(v.toBool() ? FB_TRUE : FB_FALSE));
            }
            break;
        case Value::Type::Int: write(p, ISC_INT64(v.toInt64())); break;
        case Value::Type::Money: write(p, ISC_INT64(v.toMoney().units())); break;
        case Value::Type::Double: write(p, v.toDouble()); break;
        case Value::Type::Date: write(p, encodeDate(v.toDate())); break;
        case Value::Type::Time: write(p, encodeTime(v.toTime())); break;
        case Value::Type::DateTime: {
            ISC_TIMESTAMP ts;
            ts.timestamp_date = encodeDate(v.toDateTime().date());
            ts.timestamp_time = encodeTime(v.toDateTime().time());
            write(p, ts);
            break;
        }
        case Value::Type::Text:
        case Value::Type::Bytes: {
            const QByteArray& b = bytes[i];
            write(p, static_cast<unsigned short>(b.size()));
            std::memcpy(p + sizeof(unsigned short), b.constData(), size_t(b.size()));
            break;
        }
        case Value::Type::Empty: break;
        }
    }
    return message;
}

void Statement::traceCall(bool open, const Params& params) const
{
    const Database& db = m_transaction->database();
    if (!db.isTraced())
        return;
    TraceEvent event;
    event.kind = open ? TraceEvent::Kind::Open : TraceEvent::Kind::Execute;
    event.sql = maskSecrets(m_sql);
    event.time = QDateTime::currentDateTime();
    for (int i = 0; i < int(params.size()); ++i)
        event.parameters << (m_secret.count(i) ? QStringLiteral("***") : traceText(params[size_t(i)]));
    db.trace(event);
}

Database& Statement::connection() const
{
    Database& database = m_transaction->database();
    if (database.generation() != m_generation)
        throw DbError(QStringLiteral("Die Verbindung zur Datenbank wurde inzwischen neu aufgebaut: die begonnene Arbeit "
                                     "kann darauf nicht fortgesetzt werden und muss neu begonnen werden."));
    return database;
}

std::optional<ValueTooLong> Statement::beyondField(size_t parameter, const Value& v, const DbError* refused) const
{
    if ((v.type() != Value::Type::Text && v.type() != Value::Type::Bytes) || !isTextType(m_serverTypes[parameter]))
        return std::nullopt;
    const unsigned charSet = m_serverCharSets[parameter];
    const qint64 limit = m_serverLengths[parameter] / bytesPerCharacter(charSet);
    const qint64 length = serverLength(v, charSet);
    // Blanks beyond the field's end the server drops without a word: not the one refused.
    qint64 counted = length;
    if (v.type() == Value::Type::Text)
        counted = serverLength(Value(withoutTrailingBlanks(v.toString())), charSet);
    if (counted <= limit)
        return std::nullopt;
    const bool inBytes = v.type() == Value::Type::Bytes || bytesPerCharacter(charSet) == 1;
    return ValueTooLong(int(parameter), length, limit, inBytes ? ValueTooLong::Unit::Bytes : ValueTooLong::Unit::Characters,
                        refused);
}

void Statement::rethrowNamingTooLong(const DbError& refused, const Params& params) const
{
    if (!refused.hasCode(isc_string_truncation))
        throw refused;
    for (size_t i = 0; i < params.size(); ++i) {
        if (const std::optional<ValueTooLong> tooLong = beyondField(i, params[i], &refused))
            throw *tooLong;
    }
    throw refused;
}

VarArray Statement::execute(const Params& params)
{
    InputMessage input = buildInput(params);
    traceCall(false, params);
    const unsigned outputLength = m_output->messageLength;
    QByteArray output(int(outputLength), '\0');
    auto* outBuffer = outputLength ? reinterpret_cast<unsigned char*>(output.data()) : nullptr;
    try {
        fb::callOn(connection(), [&](fb::Status& st) {
            m_handle->execute(&st, m_transaction->handle(), input.metadata(), input.data(),
                              m_output->metadata, outBuffer);
        });
    } catch (const DbError& refused) {
        rethrowNamingTooLong(refused, params);
    }
    if (!outBuffer)
        return {};
    return m_output->decode(outBuffer, *m_transaction);
}

ResultSet Statement::open(const Params& params)
{
    InputMessage input = buildInput(params);
    traceCall(true, params);
    Firebird::IResultSet* cursor = nullptr;
    try {
        cursor = fb::callOn(connection(), [&](fb::Status& st) {
            return m_handle->openCursor(&st, m_transaction->handle(), input.metadata(), input.data(),
                                        m_output->metadata, 0);
        });
    } catch (const DbError& refused) {
        rethrowNamingTooLong(refused, params);
    }
    return ResultSet(cursor, m_output, *m_transaction);
}

} // namespace qel::db
