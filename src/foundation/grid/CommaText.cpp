/*
 * Writes and reads the comma-separated item lists that stored grid layouts use. joinCommaText
 * quotes an item only when it holds a character at or below blank, a double quote or a comma, and
 * splitCommaText undoes that quoting.
 */
#include "foundation/grid/CommaText.h"

namespace qel {

namespace {

bool needsQuotes(const QString& item)
{
    for (const QChar ch : item)
        if (ch.unicode() <= ' ' || ch == QLatin1Char('"') || ch == QLatin1Char(','))
            return true;
    return false;
}

bool isSpace(QChar ch)
{
    return ch.unicode() >= 1 && ch.unicode() <= ' ';
}

} // namespace

QString joinCommaText(const QStringList& items)
{
    // A lone empty item is written as "" because an empty text splits into no items at all.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result += QLatin1Char(',');
        const QString& item = items[i];
        if (needsQuotes(item)) {
            QString quoted = item;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            result += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            result += item;
        }
    }
    return result;
}

QStringList splitCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    // Blanks and control characters between items are skipped; NUL is not among them, since
    // isSpace starts at 1.
    while (p < n && isSpace(text[p]))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote, so "a ""b""" reads as a
                    // "b". An unclosed quote takes the rest of the text.
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // An unquoted item ends at a blank as well as at a comma, so a b splits into two
            // items.
            while (p < n && text[p].unicode() > ' ' && text[p] != QLatin1Char(','))
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        while (p < n && isSpace(text[p]))
            ++p;
        if (p < n && text[p] == QLatin1Char(',')) {
            // A comma at the very end adds an empty last item; without it the loop would end here
            // and drop that item.
            if (p + 1 == n)
                items.append(QString());
            ++p;
            while (p < n && isSpace(text[p]))
                ++p;
        }
    }
    return items;
}

} // namespace qel
