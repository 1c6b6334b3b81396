#pragma once

#include "foundation/core/Value.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace Firebird { class IResultSet; class IMessageMetadata; }

namespace qel::db {

class Transaction;

// A column of a statement's result as the server describes it.
struct Column {
    QString name;     // alias as written in the select list, upper case unless quoted
    QString field;    // the table column behind it, empty for expressions
    QString relation; // the table behind it, empty for expressions
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0; // bytes in the message
    int scale = 0;
    unsigned charSet = 0;
    bool nullable = true;
    unsigned offset = 0;
    unsigned nullOffset = 0;

    // The value type this column's values arrive as.
    Value::Type valueType() const;
    // Characters for text columns (the UTF8 byte length divided by four).
    int charLength() const;
};

// Takes one message's values column by column (ColumnSet::decodeTo): texts as the UTF-8 bytes
// the connection delivers (the blanks that pad a CHAR column removed), every other value
// decoded. A reader that keeps texts in a form of its own builds no string per cell so.
class ValueSink {
public:
    virtual ~ValueSink() = default;
    virtual void utf8Text(const char* data, int size) = 0;
    virtual void value(Value value) = 0;
    // A sink that takes blobs unread gets unreadBlob() for a blob that is not NULL instead of
    // its content (a list reads its remarks when they are shown, not each with the list).
    virtual bool takesBlobsUnread() const { return false; }
    virtual void unreadBlob() {}
};

// The described columns of a message, with its buffer length.
struct ColumnSet {
    std::vector<Column> columns;
    unsigned messageLength = 0;
    Firebird::IMessageMetadata* metadata = nullptr;

    static std::shared_ptr<ColumnSet> describe(Firebird::IMessageMetadata* metadata);
    ~ColumnSet();
    int indexOf(const QString& name) const; // -1 when there is no such column
    // Decodes one message into values; blobs are read in the given transaction.
    VarArray decode(const unsigned char* buffer, Transaction& transaction) const;
    // The same into `row`, whose storage is used again.
    void decodeInto(const unsigned char* buffer, Transaction& transaction, VarArray& row) const;
    // The same into a sink, column by column.
    void decodeTo(const unsigned char* buffer, Transaction& transaction, ValueSink& sink) const;
};

// The rows of an open cursor, read one at a time with next().
class ResultSet {
public:
    ResultSet(Firebird::IResultSet* cursor, std::shared_ptr<const ColumnSet> columns, Transaction& transaction);
    ~ResultSet();
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(ResultSet&&) = delete;
    ResultSet(const ResultSet&) = delete;

    // Moves to the next row; false (and the cursor closed) after the last one.
    bool next();
    // Moves to the next row and hands its values to `sink` instead of keeping them (value()
    // and row() stay empty); false (and the cursor closed) after the last one.
    bool next(ValueSink& sink);
    void close();

    int columnCount() const { return int(m_columns->columns.size()); }
    const Column& column(int index) const { return m_columns->columns.at(index); }
    const std::vector<Column>& columns() const { return m_columns->columns; }
    int columnIndex(const QString& name) const { return m_columns->indexOf(name); }

    const Value& value(int index) const { return m_row.at(index); }
    // Throws qel::Error when the statement has no such column.
    const Value& value(const QString& name) const;
    const VarArray& row() const { return m_row; }
    // The current row's values moved out (value() and row() are empty until the next next()).
    VarArray takeRow() { return std::move(m_row); }

private:
    // Fetches the next message into the buffer; false (and the cursor closed) after the last.
    bool fetch();

    Firebird::IResultSet* m_cursor;
    std::shared_ptr<const ColumnSet> m_columns;
    Transaction* m_transaction;
    QByteArray m_buffer;
    VarArray m_row;
};

} // namespace qel::db
