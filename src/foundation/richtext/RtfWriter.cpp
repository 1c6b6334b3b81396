/*
 * Turns a QTextDocument into RTF text in two passes over the same blocks. collectTables first
 * gathers every font family and foreground colour, so both tables can be written before the body
 * and each format later found by its index. write then emits the header, the tables and one
 * paragraph per block. While the body is written, m_state holds the character format last emitted,
 * so only changed properties produce control words, and m_delimit records whether a control word
 * still needs a blank before plain text.
 */
#include "foundation/richtext/RtfWriter.h"

#include "foundation/richtext/RtfCodePage.h"
#include "foundation/richtext/RtfUnits.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QVector>

namespace qel::richtext {

namespace {

// The character properties last written. font is an index into m_fonts. colour is 0 for the
// reader's default, or one more than an index into m_colours. halfPoints is the size as \fs counts
// it.
struct CharState {
    int font = 0;
    int halfPoints = 0;
    int colour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// Collecting and writing both go through this, so every family written with \f is a string found
// in m_fonts. An unset or empty first family falls back to the document's default font.
QString familyOf(const QTextCharFormat& format, const QFont& defaultFont)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return defaultFont.family();
}

// RTF sizes are in half-points: 10.5 pt gives 21. A format without its own size takes the default
// font's point size. That size is not positive when the font is sized in pixels, and then 10 pt
// (\fs20) is used.
int halfPointsOf(const QTextCharFormat& format, const QFont& defaultFont)
{
    qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0;
    if (points <= 0)
        points = defaultFont.pointSizeF();
    if (points <= 0)
        points = 10;
    return qRound(points * 2);
}

// An invalid colour means the format has no colour of its own, and it is written as \cf0.
QColor colourOf(const QTextCharFormat& format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return {};
    const QBrush brush = format.foreground();
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

class Writer {
public:
    explicit Writer(const QTextDocument& document) : m_document(document) {}

    QString write()
    {
        collectTables();
        m_out += QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
        writeFontTable();
        writeColourTable();
        m_out += QStringLiteral("\\viewkind4\r\n");
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
            writeParagraph(block);
        m_out += QStringLiteral("}\r\n");
        return m_out;
    }

private:
    void collectTables()
    {
        m_fonts.push_back(m_document.defaultFont().family());
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                collectFormat(it.fragment().charFormat());
            // The block's own format is collected too, because writeParagraph writes it for the
            // paragraph mark.
            collectFormat(block.charFormat());
        }
    }

    void collectFormat(const QTextCharFormat& format)
    {
        const QString family = familyOf(format, m_document.defaultFont());
        if (!m_fonts.contains(family))
            m_fonts.push_back(family);
        const QColor colour = colourOf(format);
        // Colours are compared by rgb value, so formats that share a colour share one table entry.
        if (colour.isValid() && !m_colours.contains(colour.rgb()))
            m_colours.push_back(colour.rgb());
    }

    void writeFontTable()
    {
        m_out += QStringLiteral("{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i) {
            m_out += QStringLiteral("{\\f%1\\fnil\\fcharset0 ").arg(i);
            // Family names pass through writeText, so braces or backslashes in a name are escaped.
            writeText(m_fonts.at(i));
            m_out += QStringLiteral(";}");
        }
        m_out += QStringLiteral("}\r\n");
    }

    void writeColourTable()
    {
        if (m_colours.isEmpty())
            return;
        // The empty entry before the first ";" is the automatic colour, so the first collected
        // colour is \cf1. With no colours, no table is written and every format gets \cf0.
        m_out += QStringLiteral("{\\colortbl ;");
        for (const QRgb rgb : std::as_const(m_colours))
            m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
        m_out += QStringLiteral("}\r\n");
    }

    void writeParagraph(const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        // \pard resets only paragraph properties, so the previous paragraph's alignment and
        // indents do not carry over. Character properties stay, which is why m_state lives across
        // paragraphs.
        control(QStringLiteral("pard"));
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        // Centre is checked first and trailing counts as right. Anything else, including the
        // default left alignment, becomes \ql.
        if (alignment & Qt::AlignHCenter)
            control(QStringLiteral("qc"));
        else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
            control(QStringLiteral("qr"));
        else if (alignment & Qt::AlignJustify)
            control(QStringLiteral("qj"));
        else
            control(QStringLiteral("ql"));
        writeIndent(QStringLiteral("li"), format.leftMargin());
        writeIndent(QStringLiteral("ri"), format.rightMargin());
        writeIndent(QStringLiteral("fi"), format.textIndent());
        if (block.textList())
            writeBullet(block.charFormat());

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            writeCharFormat(fragment.charFormat());
            writeText(fragment.text());
        }
        // The paragraph mark carries the block's format, so empty lines keep their size.
        writeCharFormat(block.charFormat());
        control(QStringLiteral("par"));
        m_out += QStringLiteral("\r\n");
        // The line break after \par already ends that control word.
        m_delimit = false;
    }

    void writeIndent(const QString& word, qreal pixels)
    {
        // 20 px gives 300 twips and \li300, and -10 px gives \fi-150. A value that rounds to 0
        // twips writes nothing.
        const int twips = twipsOfPixels(pixels);
        if (twips != 0)
            control(word + QString::number(twips));
    }

    // The bullet as RichEdit writes it: the visible bullet for older readers, and the
    // ignorable definition that marks the paragraph as one of a bulleted list.
    void writeBullet(const QTextCharFormat& format)
    {
        writeCharFormat(format);
        m_out += QStringLiteral("{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}");
        // The bullet text ends in "}", which ends the last control word, so no blank is owed.
        m_delimit = false;
    }

    void writeCharFormat(const QTextCharFormat& format)
    {
        CharState next;
        // indexOf gives -1 for a family that was not collected, and qMax turns that into \f0.
        next.font = qMax(0, int(m_fonts.indexOf(familyOf(format, m_document.defaultFont()))));
        next.halfPoints = halfPointsOf(format, m_document.defaultFont());
        const QColor colour = colourOf(format);
        // The +1 skips the automatic entry at the head of the colour table.
        next.colour = colour.isValid() ? int(m_colours.indexOf(colour.rgb())) + 1 : 0;
        next.bold = format.fontWeight() >= QFont::DemiBold;
        next.italic = format.fontItalic();
        next.underline = format.fontUnderline();
        next.strike = format.fontStrikeOut();

        // Before the first call the reader's state is unknown, so all seven properties are written
        // once. After that only changes are written, e.g. going from bold to plain text writes
        // just \b0.
        if (!m_hasState || next.font != m_state.font)
            control(QStringLiteral("f%1").arg(next.font));
        if (!m_hasState || next.halfPoints != m_state.halfPoints)
            control(QStringLiteral("fs%1").arg(next.halfPoints));
        if (!m_hasState || next.colour != m_state.colour)
            control(QStringLiteral("cf%1").arg(next.colour));
        if (!m_hasState || next.bold != m_state.bold)
            control(next.bold ? QStringLiteral("b") : QStringLiteral("b0"));
        if (!m_hasState || next.italic != m_state.italic)
            control(next.italic ? QStringLiteral("i") : QStringLiteral("i0"));
        if (!m_hasState || next.underline != m_state.underline)
            control(next.underline ? QStringLiteral("ul") : QStringLiteral("ulnone"));
        if (!m_hasState || next.strike != m_state.strike)
            control(next.strike ? QStringLiteral("strike") : QStringLiteral("strike0"));
        m_state = next;
        m_hasState = true;
    }

    void control(const QString& word)
    {
        // A control word runs on until a non-letter, so the flag asks the next plain character to
        // put a blank first.
        m_out += u'\\';
        m_out += word;
        m_delimit = true;
    }

    void writeText(const QString& text)
    {
        for (const QChar ch : text) {
            if (ch == QChar::LineSeparator) {
                control(QStringLiteral("line"));
            } else if (ch == u'\t') {
                control(QStringLiteral("tab"));
            } else if (ch == QChar::ObjectReplacementCharacter || (ch.unicode() < 0x20)) {
                continue;  // pictures and control characters have no text form here
            } else if (ch == u'\\' || ch == u'{' || ch == u'}') {
                // \\, \{ and \} are control symbols that end themselves and any control word
                // before them, so no blank is needed.
                m_out += u'\\';
                m_out += ch;
                m_delimit = false;
            } else if (ch.unicode() < 0x80) {
                // After \b, the text "Hi" becomes "\b Hi". The reader takes the blank as the end
                // of the word, not as text.
                if (m_delimit)
                    m_out += u' ';
                m_out += ch;
                m_delimit = false;
            } else if (const auto byte = windows1252Byte(ch)) {
                m_out += QStringLiteral("\\'%1").arg(*byte, 2, 16, QLatin1Char('0'));
                m_delimit = false;
            } else {
                m_out += QStringLiteral("\\u%1?").arg(int(static_cast<qint16>(ch.unicode())));
                m_delimit = false;
            }
        }
    }

    const QTextDocument& m_document;
    QString m_out;
    QStringList m_fonts;
    QVector<QRgb> m_colours;
    CharState m_state;
    bool m_hasState = false;
    bool m_delimit = false;  // the last thing written is a control word that needs its blank
};

} // namespace

// A fresh Writer for each call keeps tables and format state from leaking between documents.
QString writeRtf(const QTextDocument& document)
{
    return Writer(document).write();
}

} // namespace qel::richtext
