#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qel::db { class Transaction; }

namespace qel::exchange {

// Where a takeover statement stores its text arguments: the table its procedure writes (or its
// insert names), the arguments named otherwise than their column, and those it keeps nowhere
// as given (lookups by number, codes reduced to a letter).
struct TextTarget {
    QString procedure;
    QString table;
    std::vector<std::pair<QString, QString>> renamed; // argument, column
    QStringList notStored;
};

// Every procedure the takeover's steps call.
const std::vector<TextTarget>& takeoverTextTargets();

// The column a text argument of a statement is stored in, with its length in characters.
struct TextLimit {
    QString field;  // the column; empty when the argument is no stored text
    int length = 0; // 0: no limit (a memo, or no stored text)
};

// The limit of each "?" of a takeover statement ("execute procedure P(?, ...)" or "insert into
// T (columns) values (...)"), in order, from the database's catalogue. Throws Error for a
// procedure without TextTarget or another kind of statement: every text is checked.
std::vector<TextLimit> textLimitsOf(db::Transaction& transaction, const QString& sql);

// Characters as the database counts them (code points).
qsizetype textLength(const QString& text);
// The first `length` characters (code points).
QString leftText(const QString& text, qsizetype length);

} // namespace qel::exchange
