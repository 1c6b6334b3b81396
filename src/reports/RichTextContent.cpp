#include "reports/RichTextContent.h"

#include "foundation/richtext/RtfReader.h"

#include <QTextDocument>

namespace qel::reports {

namespace {

// The stored text as a document: RTF through our reader, anything else as plain text.
void load(const QString& storedText, QTextDocument& document)
{
    if (richtext::isRtf(storedText))
        richtext::readRtf(storedText, document);
    else
        document.setPlainText(storedText);
}

} // namespace

QString richTextToPlain(const QString& storedText)
{
    QTextDocument document;
    load(storedText, document);
    return document.toPlainText();
}

QString richTextToHtml(const QString& storedText)
{
    QTextDocument document;
    load(storedText, document);
    return document.toHtml();
}

} // namespace qel::reports
