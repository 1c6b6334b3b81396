#include "foundation/db/Statement.h"

#include "foundation/db/Blob.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/Transaction.h"

#include <ibase.h>

#include <cstring>

namespace qel::db {

namespace {

constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;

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

struct Statement::InputMessage {
    Firebird::IMessageMetadata* metadata = nullptr;
    QByteArray buffer;

    InputMessage() = default;
    InputMessage(InputMessage&& o) noexcept
        : metadata(std::exchange(o.metadata, nullptr)), buffer(std::move(o.buffer)) {}
    ~InputMessage()
    {
        if (metadata)
            metadata->release();
    }
    unsigned char* data() { return buffer.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(buffer.data()); }
};

Statement::Statement(Transaction& transaction, const QString& sql)
    : m_transaction(&transaction), m_sql(sql)
{
    const QByteArray text = fb::utf8(sql);
    Firebird::IAttachment* attachment = transaction.database().handle();
    fb::call([&](fb::Status& st) {
        m_handle = attachment->prepare(&st, transaction.handle(), 0, text.constData(), SQL_DIALECT_V6,
                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        m_inputMeta = m_handle->getInputMetadata(&st);
        m_parameterCount = int(m_inputMeta->getCount(&st));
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

Statement::InputMessage Statement::buildInput(const Params& params)
{
    if (int(params.size()) != m_parameterCount)
        throw Error(QStringLiteral("Die Anweisung erwartet %1 Parameter, übergeben wurden %2.")
                        .arg(m_parameterCount).arg(params.size()));
    InputMessage message;
    if (m_parameterCount == 0)
        return message;

    fb::call([&](fb::Status& st) {
        // Each value travels in its own type; the server converts it to the parameter's type.
        Firebird::IMetadataBuilder* builder = m_inputMeta->getBuilder(&st);
        struct Release { Firebird::IMetadataBuilder* b; ~Release() { b->release(); } } guard{builder};
        std::vector<unsigned> serverTypes(params.size());
        for (unsigned i = 0; i < params.size(); ++i) {
            const Value& v = params[i];
            const unsigned serverType = m_inputMeta->getType(&st, i) & ~1u;
            serverTypes[i] = serverType;
            if (v.isEmpty() || serverType == SQL_BLOB)
                continue;
            auto setType = [&](unsigned type, unsigned length, int scale = 0, unsigned charSet = 0) {
                builder->setType(&st, i, type);
                builder->setSubType(&st, i, 0);
                builder->setLength(&st, i, length);
                builder->setScale(&st, i, scale);
                builder->setCharSet(&st, i, charSet);
            };
            switch (v.type()) {
            case Value::Type::Bool:
                if (isTextType(serverType))
                    setType(SQL_VARYING, 1, 0, CharsetUtf8); // flags are J/N in text columns
                else
                    setType(SQL_BOOLEAN, sizeof(FB_BOOLEAN));
                break;
            case Value::Type::Int: setType(SQL_INT64, sizeof(ISC_INT64)); break;
            case Value::Type::Money: setType(SQL_INT64, sizeof(ISC_INT64), -4); break;
            case Value::Type::Double: setType(SQL_DOUBLE, sizeof(double)); break;
            case Value::Type::Date: setType(SQL_TYPE_DATE, sizeof(ISC_DATE)); break;
            case Value::Type::Time: setType(SQL_TYPE_TIME, sizeof(ISC_TIME)); break;
            case Value::Type::DateTime: setType(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP)); break;
            case Value::Type::Text:
            case Value::Type::Bytes: {
                const auto size = unsigned(std::max<qsizetype>(1, payload(v).size()));
                setType(SQL_VARYING, size, 0, v.type() == Value::Type::Bytes ? CharsetOctets : CharsetUtf8);
                break;
            }
            case Value::Type::Empty: break;
            }
        }
        message.metadata = builder->getMetadata(&st);
        message.buffer = QByteArray(int(message.metadata->getMessageLength(&st)), '\0');
        unsigned char* buffer = message.data();

        for (unsigned i = 0; i < params.size(); ++i) {
            const Value& v = params[i];
            const unsigned offset = message.metadata->getOffset(&st, i);
            const short nullFlag = v.isEmpty() ? -1 : 0;
            write(buffer + message.metadata->getNullOffset(&st, i), nullFlag);
            if (v.isEmpty())
                continue;
            unsigned char* p = buffer + offset;
            if (serverTypes[i] == SQL_BLOB) {
                write(p, writeBlob(*m_transaction, payload(v)));
                continue;
            }
            switch (v.type()) {
            case Value::Type::Bool:
                if (isTextType(serverTypes[i])) {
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
                const QByteArray bytes = payload(v);
                write(p, static_cast<unsigned short>(bytes.size()));
                std::memcpy(p + sizeof(unsigned short), bytes.constData(), size_t(bytes.size()));
                break;
            }
            case Value::Type::Empty: break;
            }
        }
    });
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

VarArray Statement::execute(const Params& params)
{
    InputMessage input = buildInput(params);
    traceCall(false, params);
    const unsigned outputLength = m_output->messageLength;
    QByteArray output(int(outputLength), '\0');
    auto* outBuffer = outputLength ? reinterpret_cast<unsigned char*>(output.data()) : nullptr;
    fb::call([&](fb::Status& st) {
        m_handle->execute(&st, m_transaction->handle(), input.metadata, input.data(),
                          m_output->metadata, outBuffer);
    });
    if (!outBuffer)
        return {};
    return m_output->decode(outBuffer, *m_transaction);
}

ResultSet Statement::open(const Params& params)
{
    InputMessage input = buildInput(params);
    traceCall(true, params);
    Firebird::IResultSet* cursor = fb::call([&](fb::Status& st) {
        return m_handle->openCursor(&st, m_transaction->handle(), input.metadata, input.data(),
                                    m_output->metadata, 0);
    });
    return ResultSet(cursor, m_output, *m_transaction);
}

} // namespace qel::db
