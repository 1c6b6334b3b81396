#include "reports/RichTextContent.h"

#include "foundation/util/RtfText.h"

namespace qel::reports {

QString richTextToPlain(const QString& storedText)
{
    return RtfToPlainText(storedText);
}

QString richTextToHtml(const QString& storedText)
{
    // Paragraphs as the text has them; formatting comes with the RTF codec of the editor.
    const QString plain = richTextToPlain(storedText);
    return QStringLiteral("<p style=\"margin:0\">%1</p>").arg(plain.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>")));
}

} // namespace qel::reports
