#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qel::exchange {

// The memo file (.MB) beside a predecessor table, read by the pointer a memo field carries.
// pxlib cannot be given the memo file for reading (the library as shipped aborts the process
// then), so the blocks are read here: a block of one memo (type 2, its text from byte 9) or a
// block shared by up to 64 small memos (type 3, a table of five-byte entries from byte 12
// whose first byte is the text's place in 16-byte units).
class MemoFile {
public:
    // Throws qel::Error when the file cannot be opened.
    explicit MemoFile(const QString& path);

    // The `length` bytes of the memo at `pointer` (the field's offset word: block position,
    // low byte the entry in a shared block, 0xFF for a block of its own). Throws qel::Error
    // naming the file when the pointer leads nowhere.
    QByteArray read(quint32 pointer, quint32 length) const;

    const QString& path() const { return m_path; }

private:
    [[noreturn]] void broken(const QString& why) const;

    QString m_path;
    QByteArray m_data;
};

} // namespace qel::exchange
