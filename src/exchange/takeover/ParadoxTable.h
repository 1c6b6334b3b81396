#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"

#include <QString>
#include <memory>

namespace qel::exchange {

class MemoFile;

// The .DB file of a table in the folder, found by name without regard to case ("anrede" finds
// "ANREDE.DB"); empty when there is none.
QString FindTableFile(const QString& folder, const QString& table);

// A table of the predecessor program (Paradox .DB), read-only through pxlib. Texts arrive as
// UTF-8 from the table's code page; memo texts are read from the .MB file beside it. Fields
// map to: alpha and memo → Text, date → Date, short, long and autoincrement → Int, number →
// Double, currency → Money (its shortest decimal to four places), logical → Bool, timestamp →
// DateTime, time → Time, BCD → Text, binary fields → Bytes. Empty fields are Empty.
class ParadoxTable {
public:
    // Throws qel::Error naming the file when it is no readable table, and DamagedTableError
    // when its header or its chain of data blocks is damaged (CheckParadoxBlockChain).
    explicit ParadoxTable(const QString& path);
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable&) = delete;
    ParadoxTable& operator=(const ParadoxTable&) = delete;

    const FieldDefs& fields() const { return m_fields; }
    int rowCount() const;
    // The table's DOS/Windows code page from its header (1252, 850, ...).
    int codePage() const { return m_codePage; }
    const QString& path() const { return m_path; }

    // The values of a row (from 0) in field order. Throws qel::Error naming the row and the
    // field when it cannot be read; the other rows stay readable.
    VarArray row(int index);

private:
    struct Doc;
    Value fieldValue(int field, char* data);
    Value memoValue(int field, const char* data, int length);
    QString decode(const QByteArray& bytes) const;

    QString m_path;
    std::unique_ptr<Doc> m_doc;
    FieldDefs m_fields;
    std::vector<int> m_types;
    std::vector<int> m_lengths;
    std::vector<int> m_decimals;
    int m_codePage = 1252;
    std::unique_ptr<MemoFile> m_memo;
    QString m_memoError;
};

} // namespace qel::exchange
