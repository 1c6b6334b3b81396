/*
 * Turns the 8-bit characters of rich texts into Unicode and back. A font's character set number
 * maps to a code page through one switch, and a code page maps to a QStringDecoder codec name
 * through another. Decoding uses that codec and falls back to a built-in Windows-1252 table
 * whenever no usable codec is found or decoding reports an error. windows1252Byte goes the other
 * way, for Windows-1252 only.
 */
#include "foundation/richtext/RtfCodePage.h"

#include <QStringDecoder>

namespace qel::richtext {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned bytes stay as
// they are.
constexpr char16_t kUpper80to9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// This never fails: every byte yields exactly one QChar. Bytes outside 0x80–0x9F keep their own
// value as code point, as in Latin-1.
QString decodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte >= 0x80 && byte <= 0x9F) ? QChar(kUpper80to9F[byte - 0x80]) : QChar(byte);
    }
    return text;
}

// Page 1252 has no entry here, so it always goes to the built-in decoder. Unlisted pages give
// nullptr.
const char* codecName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 10000: return "macintosh";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    default: return nullptr;
    }
}

} // namespace

// Unlisted set numbers give 0, which callers take as "use the document's page".
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return kWindows1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;  // 1 default, 2 symbol and the rest: the document's page
    }
}

QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    // The whole input falls back to Windows-1252 when the page has no name, the decoder cannot be
    // created, or the decoded text had an error; any partial result is discarded.
    if (const char* name = codecName(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    return decodeWindows1252(bytes);
}

std::optional<unsigned char> windows1252Byte(QChar ch)
{
    // ASCII and 0xA0–0xFF map to themselves. Other characters are looked up in the table, and a
    // hit at index i gives byte 0x80 + i. A character from 0x80–0x9F never gets a byte, not even
    // from the table entries that hold their own value.
    const char16_t unicode = ch.unicode();
    if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF))
        return static_cast<unsigned char>(unicode);
    for (int i = 0; i < 32; ++i) {
        if (kUpper80to9F[i] == unicode && !(unicode >= 0x80 && unicode <= 0x9F))
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace qel::richtext
