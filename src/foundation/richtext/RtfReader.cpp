/*
 * Reads an RTF string into a QTextDocument in one pass, falling back to plain text when the input
 * lacks the "{\rtf" prefix. Reader keeps a stack of groups, each with its destination, character
 * state and paragraph state; a new group copies its parent and is popped at its closing brace.
 * Control words change the top group or the document-wide code page, font table and colour table.
 * Text gathers in a run of one character state and is inserted at the cursor when the state
 * changes or a paragraph ends. Escaped bytes are buffered and decoded together with the code page
 * of the current font.
 */
#include "foundation/richtext/RtfReader.h"

#include "foundation/richtext/RtfCodePage.h"
#include "foundation/richtext/RtfUnits.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVector>

namespace qel::richtext {

namespace {

// What the characters of a group are.
enum class Destination {
    Text,         // document text
    Skip,         // anything that is not text
    FontTable,
    ColourTable,
    Bullet,       // "\*\pn": the bullet definition of the paragraph
};

// The character format of text, compared as a whole so that a run ends only when some member
// differs.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;        // -1: the document's default font
    int halfPoints = 0;   // 0: not given
    int colour = 0;       // 0: automatic

    bool operator==(const CharState&) const = default;
};

struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    bool bullet = false;
};

struct Group {
    Destination destination = Destination::Text;
    CharState chars;
    ParaState para;
    int unicodeFallback = 1;  // characters after \uN that stand in for older readers
};

struct Font {
    QString name;
    int codePage = 0;  // 0: the document's page
};

// Destinations that hold no document text.
bool isSkippedDestination(const QString& word)
{
    static const QSet<QString> words = {
        QStringLiteral("stylesheet"), QStringLiteral("info"), QStringLiteral("pict"),
        QStringLiteral("object"), QStringLiteral("objdata"), QStringLiteral("header"),
        QStringLiteral("headerl"), QStringLiteral("headerr"), QStringLiteral("headerf"),
        QStringLiteral("footer"), QStringLiteral("footerl"), QStringLiteral("footerr"),
        QStringLiteral("footerf"), QStringLiteral("footnote"), QStringLiteral("annotation"),
        QStringLiteral("fldinst"), QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"), QStringLiteral("revtbl"), QStringLiteral("filetbl"),
        QStringLiteral("generator"), QStringLiteral("xmlnstbl"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
        QStringLiteral("datastore"), QStringLiteral("mmathPr"), QStringLiteral("pntext"),
        QStringLiteral("listtext"), QStringLiteral("nonshppict"), QStringLiteral("shp"),
        QStringLiteral("private"), QStringLiteral("template"), QStringLiteral("docvar"),
        QStringLiteral("background"), QStringLiteral("pgdsctbl"), QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"), QStringLiteral("comment"), QStringLiteral("author"),
        QStringLiteral("title"), QStringLiteral("operator"), QStringLiteral("company"),
        QStringLiteral("xe"), QStringLiteral("tc"), QStringLiteral("txe"),
    };
    return words.contains(word);
}

// Control words that stand for a character.
QString characterOfWord(const QString& word)
{
    static const QHash<QString, QString> characters = {
        {QStringLiteral("line"), QString(QChar(QChar::LineSeparator))},
        {QStringLiteral("tab"), QStringLiteral("\t")},
        {QStringLiteral("emdash"), QStringLiteral("\u2014")},
        {QStringLiteral("endash"), QStringLiteral("\u2013")},
        {QStringLiteral("emspace"), QStringLiteral("\u2003")},
        {QStringLiteral("enspace"), QStringLiteral("\u2002")},
        {QStringLiteral("bullet"), QStringLiteral("\u2022")},
        {QStringLiteral("lquote"), QStringLiteral("\u2018")},
        {QStringLiteral("rquote"), QStringLiteral("\u2019")},
        {QStringLiteral("ldblquote"), QStringLiteral("\u201C")},
        {QStringLiteral("rdblquote"), QStringLiteral("\u201D")},
    };
    return characters.value(word);
}

bool isAsciiLetter(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

class Reader {
public:
    Reader(const QString& rtf, QTextDocument& document)
        : m_rtf(rtf), m_document(document), m_cursor(&document)
    {
    }

    // The document is cleared first, so its earlier content is always replaced.
    void read()
    {
        m_document.clear();
        m_cursor = QTextCursor(&m_document);
        // This base group sits under the "{\rtf" group and is never popped.
        m_groups.push_back(Group{});
        while (m_pos < m_rtf.size()) {
            const QChar ch = m_rtf.at(m_pos++);
            if (ch == u'{') {
                flushBytes();
                // A group boundary ends any pending Unicode fallback.
                m_unicodeFallbackToSkip = 0;
                m_groups.push_back(group());
                continue;
            }
            if (ch == u'}') {
                closeGroup();
                // Size 1 means the "{\rtf" group has just closed.
                if (m_groups.size() == 1)
                    break;  // the document's group has ended; what follows is no text
            } else if (ch == u'\\') {
                readControl();
            } else if (ch != u'\r' && ch != u'\n') {
                putCharacter(ch);
            }
        }
        finishDocument();
    }

private:
    Group& group() { return m_groups.back(); }

    void closeGroup()
    {
        flushBytes();
        m_unicodeFallbackToSkip = 0;
        if (m_groups.size() <= 1)
            return;  // a stray brace closes nothing
        const Group closed = m_groups.takeLast();
        // The closing "{\rtf" group's paragraph state is kept for finishDocument, because a last
        // paragraph without \par would otherwise lose it.
        if (m_groups.size() == 1)
            m_finalPara = closed.para;
        // A "\*\pn" group passes its bullet to the paragraph that contains it.
        if (closed.destination == Destination::Bullet && closed.para.bullet)
            group().para.bullet = true;
        if (closed.destination == Destination::FontTable)
            finishFontEntry();  // an entry may end with its group instead of a ";"
    }

    void readControl()
    {
        if (m_pos >= m_rtf.size())
            return;
        const QChar ch = m_rtf.at(m_pos++);
        if (ch == u'\\' || ch == u'{' || ch == u'}') {
            putCharacter(ch);
        } else if (ch == u'\'') {
            bool ok = false;
            // Exactly two characters are read as hex and skipped even when they are not hex, so
            // "\'zz" drops both.
            const int byte = m_rtf.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok)
                putByte(static_cast<char>(byte));
        } else if (ch == u'*') {
            // \* marks the next control word as an ignorable destination; returning here keeps the
            // flag set for readControlWord.
            m_ignorableNext = true;
            return;
        } else if (ch == u'\r' || ch == u'\n') {
            finishParagraph();
        } else if (ch == u'~') {
            putText(QStringLiteral("\u00A0"));
        } else if (ch == u'_') {
            putText(QStringLiteral("\u2011"));
        } else if (isAsciiLetter(ch)) {
            // Step back so that readControlWord starts at the first letter.
            --m_pos;
            readControlWord();
            return;
        }
        // Other control symbols (\- optional hyphen, \:, \|) add nothing.
        m_ignorableNext = false;
    }

    void readControlWord()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_rtf.size() && isAsciiLetter(m_rtf.at(m_pos)))
            ++m_pos;
        const QString word = m_rtf.mid(start, m_pos - start);

        const qsizetype parameterStart = m_pos;
        // The parameter is an optional minus and digits. An empty or lone "-" fails toInt and
        // leaves hasParameter false. Example: "\fs24 " gives word "fs" and parameter 24, and the
        // blank is consumed.
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == u'-')
            ++m_pos;
        while (m_pos < m_rtf.size() && m_rtf.at(m_pos).isDigit())
            ++m_pos;
        bool hasParameter = false;
        const int parameter = m_rtf.mid(parameterStart, m_pos - parameterStart).toInt(&hasParameter);
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == u' ')
            ++m_pos;  // the blank that ends a control word belongs to it

        const bool ignorable = m_ignorableNext;
        m_ignorableNext = false;
        if (word == u"bin") {
            flushBytes();
            // \binN skips N characters of input; a negative count skips nothing.
            m_pos += qMax(0, parameter);  // raw bytes, never text
            return;
        }
        flushBytes();
        // "\*\pn" makes the rest of the group a bullet definition. Any other ignorable word, or a
        // listed destination, makes the rest of the group skipped.
        if (ignorable && word == u"pn") {
            group().destination = Destination::Bullet;
            return;
        }
        if (ignorable || isSkippedDestination(word)) {
            group().destination = Destination::Skip;
            return;
        }
        applyControlWord(word, hasParameter, parameter);
    }

    void applyControlWord(const QString& word, bool hasParameter, int parameter)
    {
        Group& g = group();
        CharState& c = g.chars;
        ParaState& p = g.para;
        // Without a parameter, or with a non-zero one, a toggle is on: "\b" and "\b1" set bold,
        // "\b0" clears it.
        const bool on = !hasParameter || parameter != 0;

        if (word == u"u") {
            if (hasParameter) {
                putText(QString(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter))));
                m_unicodeFallbackToSkip = g.unicodeFallback;
            }
        } else if (word == u"uc") {
            g.unicodeFallback = qMax(0, parameter);
        } else if (word == u"fonttbl") {
            g.destination = Destination::FontTable;
        } else if (word == u"colortbl") {
            g.destination = Destination::ColourTable;
            // A new colour table starts with no pending components.
            m_colour = {};
        } else if (word == u"ansi") {
            m_codePage = kWindows1252;
        } else if (word == u"ansicpg" && hasParameter) {
            m_codePage = parameter;
        } else if (word == u"pc") {
            m_codePage = 437;
        } else if (word == u"pca") {
            m_codePage = 850;
        } else if (word == u"mac") {
            m_codePage = 10000;
        } else if (word == u"deff" && hasParameter) {
            m_defaultFont = parameter;
        } else if (g.destination == Destination::FontTable) {
            applyFontTableWord(word, parameter);
        } else if (g.destination == Destination::ColourTable) {
            applyColourTableWord(word, parameter);
        } else if (word == u"pnlvlblt" || word == u"pnlvlbody" || word == u"pnlvlcont") {
            p.bullet = true;
        } else if (word == u"ls") {
            // \ls with a list number above 0 marks a bullet paragraph; \ls0 clears it.
            p.bullet = parameter > 0;
        } else if (word == u"par") {
            finishParagraph();
        } else if (word == u"pard") {
            // \pard resets only the current group's paragraph state.
            p = ParaState{};
        } else if (word == u"ql") {
            p.alignment = Qt::AlignLeft;
        } else if (word == u"qc") {
            p.alignment = Qt::AlignHCenter;
        } else if (word == u"qr") {
            p.alignment = Qt::AlignRight;
        } else if (word == u"qj") {
            p.alignment = Qt::AlignJustify;
        } else if (word == u"li" || word == u"lin") {
            p.leftTwips = parameter;
        } else if (word == u"ri" || word == u"rin") {
            p.rightTwips = parameter;
        } else if (word == u"fi") {
            p.firstTwips = parameter;
        } else if (word == u"plain") {
            c = CharState{};
        } else if (word == u"b") {
            c.bold = on;
        } else if (word == u"i") {
            c.italic = on;
        } else if (word == u"ul" || word == u"uld" || word == u"uldb" || word == u"ulw"
                   || word == u"uldash" || word == u"ulth" || word == u"ulwave") {
            c.underline = on;
        } else if (word == u"ulnone") {
            c.underline = false;
        } else if (word == u"strike") {
            c.strike = on;
        } else if (word == u"f" && hasParameter) {
            c.font = parameter;
        } else if (word == u"fs" && hasParameter) {
            c.halfPoints = parameter;
        } else if (word == u"cf" && hasParameter) {
            c.colour = parameter;
        } else if (const QString character = characterOfWord(word); !character.isEmpty()) {
            putText(character);
        }
        // Unknown control words change nothing that the editor shows.
    }

    // --- font and colour tables ------------------------------------------------------

    void applyFontTableWord(const QString& word, int parameter)
    {
        // \fN ends the previous entry's name and starts entry N.
        if (word == u"f") {
            finishFontEntry();
            m_fontNumber = parameter;
        } else if (word == u"fcharset") {
            // Whichever of \fcharset and \cpg comes later sets the entry's page.
            m_fonts[m_fontNumber].codePage = codePageOfCharset(parameter);
        } else if (word == u"cpg") {
            m_fonts[m_fontNumber].codePage = parameter;
        }
    }

    void addFontNameCharacter(QChar ch)
    {
        // Characters before the first \fN belong to no entry and are dropped.
        if (m_fontNumber < 0)
            return;
        if (ch == u';') {
            finishFontEntry();
            return;
        }
        m_fontName += ch;
    }

    void finishFontEntry()
    {
        // Names are trimmed; a blank name keeps whatever the entry already had.
        if (m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
            m_fonts[m_fontNumber].name = m_fontName.trimmed();
        m_fontName.clear();
    }

    void applyColourTableWord(const QString& word, int parameter)
    {
        // Components are clamped to 0..255, so \red300 gives 255.
        const int value = qBound(0, parameter, 255);
        if (word == u"red") {
            m_colour.red = value;
        } else if (word == u"green") {
            m_colour.green = value;
        } else if (word == u"blue") {
            m_colour.blue = value;
        } else {
            return;
        }
        m_colour.given = true;
    }

    void addColourTableCharacter(QChar ch)
    {
        if (ch != u';')
            return;
        // Only ";" closes an entry. An entry without components becomes an invalid QColor, which
        // formatOf treats as automatic: "{\colortbl;\red255\green0\blue0;}" gives entry 0
        // automatic and entry 1 red.
        m_colours.push_back(m_colour.given ? QColor(m_colour.red, m_colour.green, m_colour.blue) : QColor());
        m_colour = {};
    }

    // --- text --------------------------------------------------------------------------

    bool skipsUnicodeFallback()
    {
        if (m_unicodeFallbackToSkip <= 0)
            return false;
        --m_unicodeFallbackToSkip;
        return true;
    }

    void putByte(char byte)
    {
        if (skipsUnicodeFallback())
            return;
        // Bytes count only in text and the font table; in other destinations they are dropped.
        if (group().destination == Destination::Text || group().destination == Destination::FontTable)
            m_bytes += byte;
    }

    void putCharacter(QChar ch)
    {
        // An 8-bit character standing in the text itself (a file read byte by byte, a column
        // of an older program) is a byte of the code page, as if it were escaped.
        if (ch.unicode() >= 0x80 && ch.unicode() <= 0xFF) {
            putByte(static_cast<char>(ch.unicode()));
            return;
        }
        // Pending bytes are decoded before this character so the text keeps its order.
        flushBytes();
        if (skipsUnicodeFallback())
            return;
        switch (group().destination) {
        case Destination::Text:
            appendRun(QString(ch));
            break;
        case Destination::FontTable:
            addFontNameCharacter(ch);
            break;
        case Destination::ColourTable:
            addColourTableCharacter(ch);
            break;
        default:
            break;
        }
    }

    void putText(const QString& text)
    {
        flushBytes();
        if (group().destination == Destination::Text)
            appendRun(text);
    }

    // Bytes of \'xx escapes are collected so that double-byte pages decode in one piece.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // The buffer is emptied before decoding, so any nested flush finds nothing to do.
        const QByteArray bytes = std::exchange(m_bytes, {});
        const QString text = decodeCodePage(bytes, codePageOfCurrentFont());
        if (group().destination == Destination::FontTable) {
            for (const QChar ch : text)
                addFontNameCharacter(ch);
        } else {
            appendRun(text);
        }
    }

    int codePageOfCurrentFont() const
    {
        // Inside the font table the entry being defined decides the page; elsewhere it is the
        // group's font, or the \deff font when none is set. A page of 0 falls back to the
        // document's page: with \ansicpg1251 and a font declared \fcharset0, bytes in that font
        // decode as Windows-1252.
        const int font = m_groups.back().chars.font >= 0 ? m_groups.back().chars.font : m_defaultFont;
        const int fontPage = m_groups.back().destination == Destination::FontTable
                                 ? m_fonts.value(m_fontNumber).codePage
                                 : m_fonts.value(font).codePage;
        return fontPage != 0 ? fontPage : m_codePage;
    }

    // Text is inserted in runs of one format; a format applies to the text that follows it.
    void appendRun(const QString& text)
    {
        // A change of character state inserts the run built so far with its own format before the
        // new text starts a new run.
        if (group().chars != m_runState) {
            flushRun();
            m_runState = group().chars;
        }
        m_run += text;
        m_lastWasParagraphEnd = false;
    }

    void flushRun()
    {
        if (m_run.isEmpty())
            return;
        // The whole run is inserted with the format of the state it was built under.
        m_cursor.insertText(std::exchange(m_run, {}), formatOf(m_runState));
    }

    QTextCharFormat formatOf(const CharState& c) const
    {
        QTextCharFormat format;
        // The \deff font stands in when the text names none; \fs counts half points, so \fs24
        // becomes 12 points.
        const int fontNumber = c.font >= 0 ? c.font : m_defaultFont;
        const QString family = m_fonts.value(fontNumber).name;
        if (!family.isEmpty())
            format.setFontFamilies(QStringList{family});
        if (c.halfPoints > 0)
            format.setFontPointSize(c.halfPoints / 2.0);
        format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(c.italic);
        format.setFontUnderline(c.underline);
        format.setFontStrikeOut(c.strike);
        // \cf0, an index past the table, or an automatic entry keeps the default text colour.
        if (c.colour > 0 && c.colour < m_colours.size() && m_colours.at(c.colour).isValid())
            format.setForeground(m_colours.at(c.colour));
        return format;
    }

    void finishParagraph()
    {
        flushBytes();
        // Paragraph marks inside font tables, skipped groups and other destinations insert
        // nothing.
        if (group().destination != Destination::Text)
            return;
        flushRun();
        // The block being ended gets the paragraph state before insertBlock starts the next block.
        applyParagraph(group().para);
        // The paragraph mark carries the current format, so an empty line keeps its size.
        const QTextCharFormat mark = formatOf(group().chars);
        m_cursor.setBlockCharFormat(mark);
        m_cursor.insertBlock(QTextBlockFormat(), mark);
        m_lastWasParagraphEnd = true;
    }

    void applyParagraph(const ParaState& p)
    {
        // The block first leaves any list, so a non-bullet paragraph after a bullet one does not
        // stay in it. A bullet block joins the previous block's list when there is one, and
        // otherwise starts a disc list.
        QTextBlock block = m_cursor.block();
        if (QTextList* list = block.textList())
            list->remove(block);
        QTextBlockFormat format;
        format.setAlignment(p.alignment);
        format.setLeftMargin(pixelsOfTwips(p.leftTwips));
        format.setRightMargin(pixelsOfTwips(p.rightTwips));
        format.setTextIndent(pixelsOfTwips(p.firstTwips));
        m_cursor.setBlockFormat(format);
        if (!p.bullet)
            return;
        const QTextBlock previous = block.previous();
        if (previous.isValid() && previous.textList())
            previous.textList()->add(block);
        else
            m_cursor.createList(QTextListFormat::ListDisc);
    }

    void finishDocument()
    {
        flushBytes();
        // When the braces are unbalanced, the state still open stands for the last paragraph.
        if (m_groups.size() > 1)
            m_finalPara = group().para;  // a text without its closing brace
        flushRun();
        // A closing \par ends the last paragraph; it opens no empty one after it.
        if (m_lastWasParagraphEnd && m_cursor.block().length() <= 1 && m_cursor.block().previous().isValid()) {
            m_cursor.deletePreviousChar();
        } else {
            applyParagraph(m_finalPara);
        }
    }

    // Held by reference, so the string must outlive the Reader.
    const QString& m_rtf;
    QTextDocument& m_document;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    QVector<Group> m_groups;
    bool m_ignorableNext = false;
    int m_unicodeFallbackToSkip = 0;

    int m_codePage = kWindows1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    // The font-table entry being read; -1 before the first \fN.
    int m_fontNumber = -1;
    QString m_fontName;

    // Components of the colour-table entry being read, until its ";".
    struct PendingColour {
        int red = 0, green = 0, blue = 0;
        bool given = false;
    } m_colour;
    QVector<QColor> m_colours;

    QByteArray m_bytes;
    QString m_run;
    CharState m_runState;
    // Set by finishParagraph and cleared by any appended text, so finishDocument knows whether the
    // input ended with a paragraph mark.
    bool m_lastWasParagraphEnd = false;
    ParaState m_finalPara;
};

} // namespace

bool isRtf(const QString& text)
{
    // The check is case-sensitive and allows nothing before the brace, so leading blanks make the
    // input plain text.
    return text.startsWith(QStringLiteral("{\\rtf"));
}

void readRtf(const QString& rtf, QTextDocument& document)
{
    if (!isRtf(rtf)) {
        // Non-RTF input replaces the document's content as plain text.
        document.setPlainText(rtf);
        return;
    }
    Reader(rtf, document).read();
}

} // namespace qel::richtext
