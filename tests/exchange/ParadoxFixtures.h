#pragma once

#include "foundation/core/Value.h"

#include <QString>
#include <vector>

namespace qel::test {

// Field kinds of the predecessor's tables that the fixtures write.
enum class PxType { Alpha, Date, Short, Long, Currency, Number, Logical, Memo, FmtMemo, Timestamp, AutoInc };

struct PxColumn {
    QString name;
    PxType type;
    int length = 0;  // alpha: characters; memo: bytes kept in the row (10 more than the inline text)
};

// Writes a table in the predecessor's format with pxlib's writer (and the .MB file beside it
// when a column is a memo). Texts are written in the given code page (pxlib stores the bytes
// as they come); Text values go to alpha and memo fields, Date, Int, Double or Money, Bool and
// DateTime to the others; Empty writes an empty field. An Int in a date field is stored as the
// day number itself: a day before any calendar makes its row unreadable.
void WriteParadoxTable(const QString& path, const std::vector<PxColumn>& columns, const std::vector<VarArray>& rows,
                       int codePage = 1252);

inline PxColumn pxAlpha(const char* name, int length = 40)
{
    return {QString::fromLatin1(name), PxType::Alpha, length};
}

inline PxColumn pxField(const char* name, PxType type, int length = 0)
{
    return {QString::fromLatin1(name), type, length};
}

// The path of a table file in a folder.
QString PxTablePath(const QString& folder, const char* name);

// Text of the code page as bytes, for checks on raw files.
QByteArray CodePageBytes(const QString& text, int codePage);

} // namespace qel::test
