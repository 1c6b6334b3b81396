#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

namespace qel::richtext {

// Code pages of the 8-bit characters in rich texts. Texts written by German installations
// use Windows-1252 almost always; the DOS and Mac pages and the other Windows pages turn up
// in texts pasted from older programs.
inline constexpr int kWindows1252 = 1252;

// The code page a font's character set (\fcharsetN) stands for; 0 when the set says
// nothing of its own (the document's page then holds).
int codePageOfCharset(int charset);

// Decodes bytes of the given code page; unknown pages are read as Windows-1252.
QString decodeCodePage(const QByteArray& bytes, int codePage);

// The Windows-1252 byte of a character, when the page has one.
std::optional<unsigned char> windows1252Byte(QChar ch);

} // namespace qel::richtext
