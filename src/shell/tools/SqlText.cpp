#include "shell/tools/SqlText.h"

namespace qel {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Length of the comment or quoted text starting at i, 0 when none starts there. An
// unterminated one runs to the end of the text.
qsizetype skipLength(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s.at(i);
    if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        return (end < 0 ? n : end) - i;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return (end < 0 ? n : end + 2) - i;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A doubled quote inside is just two quoted texts in a row: the result is the same.
        const qsizetype end = s.indexOf(c, i + 1);
        return (end < 0 ? n : end + 1) - i;
    }
    return 0;
}

bool isCommentStart(const QString& s, qsizetype i)
{
    const QChar c = s.at(i);
    return (c == QLatin1Char('-') || c == QLatin1Char('/')) && skipLength(s, i) > 0;
}

} // namespace

QStringList LeadingKeywords(const QString& sql, int count)
{
    QStringList words;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n && words.size() < count) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (isCommentStart(sql, i)) {
            i += skipLength(sql, i);
            continue;
        }
        if (!isNameChar(c))
            break;
        qsizetype end = i;
        while (end < n && isNameChar(sql.at(end)))
            ++end;
        words << sql.mid(i, end - i).toUpper();
        i = end;
    }
    return words;
}

bool IsBlankSql(const QString& sql)
{
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (isCommentStart(sql, i)) {
            i += skipLength(sql, i);
        } else {
            return false;
        }
    }
    return true;
}

QString UnclosedPart(const QString& sql, qsizetype* position)
{
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype skip = skipLength(sql, i);
        if (skip == 0) {
            ++i;
            continue;
        }
        const QChar c = sql.at(i);
        const bool closed = c == QLatin1Char('-') ? true
            : c == QLatin1Char('/')              ? skip >= 4 && sql.mid(i + skip - 2, 2) == QLatin1String("*/")
                                                 : skip >= 2 && sql.at(i + skip - 1) == c;
        if (!closed) {
            if (position)
                *position = i;
            return c == QLatin1Char('/') ? QStringLiteral("/*") : QString(c);
        }
        i += skip;
    }
    return {};
}

ParameterizedSql ExtractParameters(const QString& text)
{
    ParameterizedSql result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skip = skipLength(text, i);
        if (skip > 0) {
            result.sql += text.mid(i, skip);
            i += skip;
            continue;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char(':') && i + 1 < n && isNameChar(text.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(text.at(end)))
                ++end;
            const QString name = text.mid(i, end - i);
            result.occurrences << name;
            if (!result.names.contains(name))
                result.names << name;
            result.sql += QLatin1Char('?');
            i = end;
            continue;
        }
        result.sql += c;
        ++i;
    }
    return result;
}

} // namespace qel
