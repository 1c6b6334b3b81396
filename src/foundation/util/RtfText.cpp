#include "foundation/util/RtfText.h"

#include <QSet>
#include <QVector>

namespace qel {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F.
QChar windows1252Char(int byte)
{
    static const char16_t upper80to9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(upper80to9F[byte - 0x80]);
    return QChar(byte);
}

// Groups that hold document settings rather than text.
bool isSkippedDestination(const QString& word)
{
    static const QSet<QString> destinations = {
        QStringLiteral("fonttbl"),  QStringLiteral("colortbl"),  QStringLiteral("stylesheet"),
        QStringLiteral("info"),     QStringLiteral("pict"),      QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("revtbl"), QStringLiteral("filetbl"),
        QStringLiteral("rsidtbl"),
    };
    return destinations.contains(word);
}

// Control words that stand for a character of their own.
QString characterOfWord(const QString& word)
{
    if (word == u"par" || word == u"line")
        return QStringLiteral("\n");
    if (word == u"tab")
        return QStringLiteral("\t");
    if (word == u"emdash")
        return QStringLiteral("\u2014");
    if (word == u"endash")
        return QStringLiteral("\u2013");
    if (word == u"bullet")
        return QStringLiteral("\u2022");
    if (word == u"lquote")
        return QStringLiteral("\u2018");
    if (word == u"rquote")
        return QStringLiteral("\u2019");
    if (word == u"ldblquote")
        return QStringLiteral("\u201C");
    if (word == u"rdblquote")
        return QStringLiteral("\u201D");
    return {};
}

bool isAsciiLetter(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

class RtfReader {
public:
    explicit RtfReader(const QString& rtf) : m_rtf(rtf) {}

    QString read()
    {
        while (m_pos < m_rtf.size()) {
            const QChar ch = m_rtf.at(m_pos++);
            if (ch == u'{') {
                m_groups.push_back(m_groups.isEmpty() ? Group{} : m_groups.back());
            } else if (ch == u'}') {
                if (!m_groups.isEmpty())
                    m_groups.pop_back();
                m_fallbackToSkip = 0;
            } else if (ch == u'\\') {
                readControl();
            } else if (ch != u'\r' && ch != u'\n') {
                put(ch);
            }
        }
        return m_text;
    }

private:
    struct Group {
        bool skipped = false;
        int fallbackLength = 1;  // characters after \uN that stand in for older readers
    };

    Group& group()
    {
        if (m_groups.isEmpty())
            m_groups.push_back(Group{});
        return m_groups.back();
    }

    void put(const QString& text)
    {
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        if (!group().skipped)
            m_text += text;
    }

    void readControl()
    {
        if (m_pos >= m_rtf.size())
            return;
        const QChar ch = m_rtf.at(m_pos++);
        if (ch == u'\\' || ch == u'{' || ch == u'}') {
            put(QString(ch));
        } else if (ch == u'\'') {
            bool ok = false;
            const int byte = m_rtf.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok)
                put(QString(windows1252Char(byte)));
        } else if (ch == u'*') {
            group().skipped = true;
        } else if (ch == u'\r' || ch == u'\n') {
            put(QStringLiteral("\n"));
        } else if (ch == u'~') {
            put(QStringLiteral("\u00A0"));
        } else if (isAsciiLetter(ch)) {
            --m_pos;
            readControlWord();
        }
        // Other control symbols (\- optional hyphen, \_ , \:) add nothing.
    }

    void readControlWord()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_rtf.size() && isAsciiLetter(m_rtf.at(m_pos)))
            ++m_pos;
        const QString word = m_rtf.mid(start, m_pos - start);

        const qsizetype parameterStart = m_pos;
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == u'-')
            ++m_pos;
        while (m_pos < m_rtf.size() && m_rtf.at(m_pos).isDigit())
            ++m_pos;
        bool hasParameter = false;
        const int parameter = m_rtf.mid(parameterStart, m_pos - parameterStart).toInt(&hasParameter);
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == u' ')
            ++m_pos;  // the blank that ends a control word belongs to it

        if (word == u"u" && hasParameter) {
            m_fallbackToSkip = 0;
            put(QString(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter))));
            m_fallbackToSkip = group().fallbackLength;
        } else if (word == u"uc" && hasParameter) {
            group().fallbackLength = qMax(0, parameter);
        } else if (word == u"bin" && hasParameter) {
            m_pos += qMax(0, parameter);  // raw bytes, never text
        } else if (isSkippedDestination(word)) {
            group().skipped = true;
        } else if (const QString character = characterOfWord(word); !character.isEmpty()) {
            put(character);
        }
    }

    const QString& m_rtf;
    qsizetype m_pos = 0;
    QVector<Group> m_groups;
    int m_fallbackToSkip = 0;
    QString m_text;
};

QString withoutTrailingBlanksAndBreaks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\n'))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QString RtfToPlainText(const QString& text)
{
    if (!text.startsWith(QStringLiteral("{\\rtf")))
        return text;
    return withoutTrailingBlanksAndBreaks(RtfReader(text).read());
}

} // namespace qel
