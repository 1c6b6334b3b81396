/*
 * Reads the restricted SELECT command a package position carries, checks it against the database
 * catalogue and writes it back as a WHERE clause with bound parameters. parsePackageSelect
 * tokenizes the command and parses a small grammar: SELECT * or SELECT alias.* FROM one table with
 * an optional alias, then conditions joined only by AND. Each condition is IS NULL, a comparison
 * with a literal, or IN over a subselect of the same form. resolvePackageSelect replaces every
 * table and column with the catalogue's spelling and throws qel::Error for any unknown name, and
 * buildPackageWhere writes the clause from a select's conditions. placeholderOffsets finds ::
 * marks outside quotes, and placeholderLiteral turns a value into an SQL literal.
 */
#include "exchange/packages/PackageSelect.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QRegularExpression>

namespace qel {

namespace {

// One lexical unit. tokenize appends a single End token at the close, so the parser can always
// peek without running off the vector.
struct Token {
    enum class Kind { Word, Number, Text, Symbol, End };
    Kind kind = Kind::End;
    QString text; // words upper-cased; texts without their quotes
};

// Numbers are written in ASCII digits only (QChar::isDigit holds for every script's digits).
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Splits the command in one pass, choosing by the first character. A space is skipped, a letter or
// underscore starts a word, and an ASCII digit, or a minus directly before one, starts a number. A
// quote starts a text; anything else must be one of the listed symbols, or the command is refused.
std::vector<Token> tokenize(const QString& command)
{
    std::vector<Token> tokens;
    const qsizetype n = command.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = command.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            // After the first character a word may go on with digits and $, so "a$1" is one word.
            while (j < n && (command.at(j).isLetterOrNumber() || command.at(j) == u'_' || command.at(j) == u'$'))
                ++j;
            const QString word = command.mid(i, j - i);
            // Only plain ASCII names: no look-alike letters in a table or column name.
            for (QChar ch : word) {
                if (ch.unicode() > 127)
                    throw Error(QStringLiteral("Unzulässiger Name im Select-Kommando: ") + word);
            }
            tokens.push_back({Token::Kind::Word, word.toUpper()});
            i = j;
        } else if (isAsciiDigit(c) || (c == u'-' && i + 1 < n && isAsciiDigit(command.at(i + 1)))) {
            // The pattern always matches here, because the text at i starts with a digit or a
            // minus and digit. "12.50" becomes one token, while "12." gives 12 followed by a "."
            // symbol.
            static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?"));
            const QRegularExpressionMatch m = number.match(command.mid(i));
            tokens.push_back({Token::Kind::Number, m.captured(0)});
            i += m.capturedLength(0);
        } else if (c == u'\'') {
            QString text;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    throw Error(QStringLiteral("Nicht abgeschlossener Text im Select-Kommando"));
                // Two quotes in a row stand for one quote inside the text: 'O''Hara' gives O'Hara.
                if (command.at(j) == u'\'') {
                    if (j + 1 < n && command.at(j + 1) == u'\'') {
                        text += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += command.at(j++);
            }
            tokens.push_back({Token::Kind::Text, text});
            // j stands on the closing quote, so reading resumes just after it.
            i = j + 1;
        } else {
            // The two-character operators come before their one-character prefixes, so "<=" is not
            // read as "<" followed by "=".
            static const QStringList symbols = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                                QStringLiteral("*"), QStringLiteral(","), QStringLiteral("("),
                                                QStringLiteral(")"), QStringLiteral(".")};
            bool found = false;
            for (const QString& s : symbols) {
                if (command.mid(i, s.size()) == s) {
                    tokens.push_back({Token::Kind::Symbol, s});
                    i += s.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                throw Error(QStringLiteral("Unzulässiges Zeichen im Select-Kommando: ") + c);
        }
    }
    tokens.push_back({Token::Kind::End, {}});
    return tokens;
}

// Recursive-descent parser over the tokens, with m_pos on the next unread token. Each advance
// follows a successful check of the current token, and End matches no check, so m_pos never passes
// the End token.
class Parser {
public:
    explicit Parser(const QString& command) : m_tokens(tokenize(command)) {}

    PackageSelect select()
    {
        PackageSelect result;
        expectWord(QStringLiteral("SELECT"));
        QString starAlias;
        // Only whole rows are selected, never a list of chosen columns.
        if (isSymbol(QStringLiteral("*"))) {
            ++m_pos;
        } else {
            starAlias = name();
            expectSymbol(QStringLiteral("."));
            expectSymbol(QStringLiteral("*"));
        }
        expectWord(QStringLiteral("FROM"));
        result.table = name();
        const QString alias = optionalAlias();
        // The alias before .* must be the one the table gets: "select p.* from T_PARZ p" passes,
        // while "select p.* from T_PARZ" is refused.
        if (!starAlias.isEmpty() && starAlias != alias)
            throw Error(QStringLiteral("Der Alias %1 gehört zu keiner Tabelle des Select-Kommandos").arg(starAlias));
        result.conditions = whereClause(alias);
        // Anything left over, such as ORDER BY or a second table, is refused rather than ignored.
        if (peek().kind != Token::Kind::End)
            fail();
        return result;
    }

private:
    const Token& peek() const { return m_tokens[size_t(m_pos)]; }
    bool isWord(const QString& w) const { return peek().kind == Token::Kind::Word && peek().text == w; }
    bool isSymbol(const QString& s) const { return peek().kind == Token::Kind::Symbol && peek().text == s; }

    [[noreturn]] void fail() const
    {
        const Token& t = peek();
        if (t.kind == Token::Kind::End)
            throw Error(QStringLiteral("Unvollständiges Select-Kommando"));
        throw Error(QStringLiteral("Unzulässig im Select-Kommando: ") + t.text);
    }
    void expectWord(const QString& w)
    {
        if (!isWord(w))
            fail();
        ++m_pos;
    }
    void expectSymbol(const QString& s)
    {
        if (!isSymbol(s))
            fail();
        ++m_pos;
    }
    // Reserved words can't be table, alias or column names, which keeps optionalAlias from taking
    // WHERE or a keyword of a refused clause as an alias.
    static bool reserved(const QString& w)
    {
        static const QStringList words = {QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                                          QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                          QStringLiteral("IN"), QStringLiteral("IS"), QStringLiteral("NULL"),
                                          QStringLiteral("LIKE"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
                                          QStringLiteral("UNION"), QStringLiteral("JOIN"), QStringLiteral("AS")};
        return words.contains(w);
    }
    QString name()
    {
        if (peek().kind != Token::Kind::Word || reserved(peek().text))
            fail();
        return m_tokens[size_t(m_pos++)].text;
    }
    QString optionalAlias()
    {
        // Any unreserved word right after the table is taken as its alias. AS is reserved, so
        // "T_PARZ AS p" fails.
        if (peek().kind == Token::Kind::Word && !reserved(peek().text))
            return name();
        return {};
    }
    // A column, optionally prefixed by the alias of its level.
    QString column(const QString& alias)
    {
        QString first = name();
        if (!isSymbol(QStringLiteral(".")))
            return first;
        ++m_pos;
        // A prefix must be the alias of this level. An outer alias is not visible inside a
        // subselect, and a table without an alias allows no prefix at all.
        if (alias.isEmpty() || first != alias)
            throw Error(QStringLiteral("Der Alias %1 gehört zu keiner Tabelle des Select-Kommandos").arg(first));
        return name();
    }
    std::vector<PackageCondition> whereClause(const QString& alias)
    {
        std::vector<PackageCondition> conditions;
        if (!isWord(QStringLiteral("WHERE")))
            return conditions;
        ++m_pos;
        conditions.push_back(condition(alias));
        // An OR after a condition ends the list and is then refused where the end or ")" is
        // expected.
        while (isWord(QStringLiteral("AND"))) {
            ++m_pos;
            conditions.push_back(condition(alias));
        }
        return conditions;
    }
    PackageCondition condition(const QString& alias)
    {
        PackageCondition c;
        c.column = column(alias);
        if (isWord(QStringLiteral("IS"))) {
            ++m_pos;
            expectWord(QStringLiteral("NULL"));
            c.kind = PackageCondition::Kind::IsNull;
            return c;
        }
        if (isWord(QStringLiteral("IN"))) {
            ++m_pos;
            expectSymbol(QStringLiteral("("));
            expectWord(QStringLiteral("SELECT"));
            // The subquery's alias follows its table; its column is read after it is known.
            const qsizetype columnAt = m_pos;
            name();
            if (isSymbol(QStringLiteral("."))) {
                m_pos += 1;
                name();
            }
            expectWord(QStringLiteral("FROM"));
            c.subTable = name();
            const QString subAlias = optionalAlias();
            const qsizetype after = m_pos;
            // Rewinding to the column lets column() check its prefix against subAlias: in "ID_MG
            // in (select m.ID_MG from T_MITGL m)" the m. is accepted only once m is known. The
            // skip above consumed the same tokens, so jumping on to after lands back at the WHERE
            // or ")".
            m_pos = columnAt;
            c.subColumn = column(subAlias);
            m_pos = after;
            // The subselect's conditions are parsed with its own alias and may themselves hold a
            // further IN.
            c.subConditions = whereClause(subAlias);
            expectSymbol(QStringLiteral(")"));
            c.kind = PackageCondition::Kind::InSelect;
            return c;
        }
        c.kind = PackageCondition::Kind::Compare;
        if (isWord(QStringLiteral("LIKE"))) {
            c.op = QStringLiteral("LIKE");
            ++m_pos;
        } else if (peek().kind == Token::Kind::Symbol
                   && QStringList{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                                  QStringLiteral("<="), QStringLiteral(">=")}.contains(peek().text)) {
            c.op = peek().text;
            ++m_pos;
        } else {
            fail();
        }
        // The right side must be a literal; a column there is refused, so a condition never
        // compares two columns.
        const Token& literal = peek();
        if (literal.kind == Token::Kind::Text) {
            c.literal = Value(literal.text);
        } else if (literal.kind == Token::Kind::Number) {
            bool whole = false;
            // toLongLong also fails for whole numbers beyond 64 bits, so "104" gives an integer
            // while a 20-digit number goes as its text.
            const qint64 v = literal.text.toLongLong(&whole);
            // Decimals travel as their text; the server reads them as the column's type.
            c.literal = whole ? Value(v) : Value(literal.text);
        } else {
            fail();
        }
        ++m_pos;
        return c;
    }

    std::vector<Token> m_tokens;
    qsizetype m_pos = 0;
};

// The table as the catalogue names it, when it is a base table of the user's.
QString userTable(db::Transaction& transaction, const QString& table)
{
    // The name is compared as the parser gives it, upper-cased. System tables and views are
    // excluded, so a command can name only user base tables.
    db::Statement find(transaction, QStringLiteral(
        "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$RELATION_NAME = ? "
        "and coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    db::ResultSet rows = find.open({table});
    if (!rows.next())
        throw Error(QStringLiteral("Die Tabelle %1 ist in der Datenbank nicht vorhanden oder nicht zulässig.").arg(table));
    // trim removes the trailing blanks of the stored name so that it can be used as an identifier.
    return rows.value(0).toString();
}

// Returns the column as the table info spells it, so the SQL later uses the catalogue's name
// rather than the command's spelling.
QString catalogueColumn(const TableInfo& info, const QString& column)
{
    const TableInfo::Column* found = info.column(column);
    if (!found)
        throw Error(QStringLiteral("Die Spalte %1 ist in der Tabelle %2 nicht vorhanden.").arg(column, info.name));
    return found->name;
}

// Returns copies of the conditions with every table and column in catalogue spelling, descending
// into each subselect with that subtable's info. The first unknown name throws, so no partial
// result is returned.
std::vector<PackageCondition> resolveConditions(db::Transaction& transaction, const TableInfo& info,
                                                const std::vector<PackageCondition>& conditions)
{
    std::vector<PackageCondition> resolved;
    for (const PackageCondition& c : conditions) {
        PackageCondition r = c;
        r.column = catalogueColumn(info, c.column);
        if (c.kind == PackageCondition::Kind::InSelect) {
            const TableInfo sub = readTableInfo(transaction, userTable(transaction, c.subTable));
            r.subTable = sub.name;
            r.subColumn = catalogueColumn(sub, c.subColumn);
            r.subConditions = resolveConditions(transaction, sub, c.subConditions);
        }
        resolved.push_back(std::move(r));
    }
    return resolved;
}

// Writes the conditions in order, the first after where and the rest after and. A subselect
// recurses with first reset, so it opens its own where. Literals go only into params, in the same
// left-to-right order as their ? marks: ID_VE = 104 and ID_MG in (select ID_MG from T_MITGL where
// AKTIV = 1) gives two ? marks with params 104 then 1.
void appendConditions(const std::vector<PackageCondition>& conditions, QString& sql, db::Params& params)
{
    bool first = true;
    for (const PackageCondition& c : conditions) {
        sql += first ? QStringLiteral(" where ") : QStringLiteral(" and ");
        first = false;
        sql += quotedIdentifier(c.column);
        switch (c.kind) {
        case PackageCondition::Kind::IsNull: sql += QStringLiteral(" is null"); break;
        case PackageCondition::Kind::Compare:
            sql += u' ' + c.op + QStringLiteral(" ?");
            params.push_back(c.literal);
            break;
        case PackageCondition::Kind::InSelect:
            sql += QStringLiteral(" in (select ") + quotedIdentifier(c.subColumn) + QStringLiteral(" from ")
                   + quotedIdentifier(c.subTable);
            appendConditions(c.subConditions, sql, params);
            sql += u')';
            break;
        }
    }
}

} // namespace

PackageSelect parsePackageSelect(const QString& command)
{
    return Parser(command).select();
}

PackageSelect resolvePackageSelect(db::Transaction& transaction, const PackageSelect& select)
{
    const TableInfo info = readTableInfo(transaction, userTable(transaction, select.table));
    PackageSelect resolved;
    resolved.table = info.name;
    resolved.conditions = resolveConditions(transaction, info, select.conditions);
    return resolved;
}

BuiltCondition buildPackageWhere(const PackageSelect& resolved)
{
    BuiltCondition built;
    // With no conditions, sql and params stay empty.
    appendConditions(resolved.conditions, built.sql, built.params);
    return built;
}

// Returns the position of each :: pair outside quoted text. The second colon is skipped, so ":::"
// yields one offset, and a pair inside 'a::b' is not counted.
std::vector<qsizetype> placeholderOffsets(const QString& command)
{
    std::vector<qsizetype> offsets;
    bool quoted = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        if (command.at(i) == u'\'') {
            quoted = !quoted; // a doubled quote toggles twice
        } else if (!quoted && command.at(i) == u':' && i + 1 < command.size() && command.at(i + 1) == u':') {
            offsets.push_back(i);
            ++i;
        }
    }
    return offsets;
}

// A value that looks like a plain or decimal number goes in unquoted; anything else becomes quoted
// text with its quotes doubled. For example, 42 and -1.5 stay as they are, O'Hara becomes
// 'O''Hara' and 1e5 becomes '1e5'.
QString placeholderLiteral(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (number.match(value).hasMatch())
        return value;
    QString text = value;
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace qel
