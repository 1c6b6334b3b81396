#include "reports/RichTextContent.h"

#include "foundation/richtext/RtfReader.h"

#include <QHash>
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

// The texts converted last: a run of letters shows the same sender block on every page.
struct Converted {
    QString html, plain;
};

const Converted& converted(const QString& storedText)
{
    thread_local QHash<QString, Converted> known;
    if (const auto it = known.constFind(storedText); it != known.constEnd())
        return *it;
    constexpr qsizetype Kept = 64;
    if (known.size() >= Kept)
        known.clear();
    QTextDocument document;
    load(storedText, document);
    return *known.insert(storedText, {document.toHtml(), document.toPlainText()});
}

} // namespace

QString richTextToPlain(const QString& storedText)
{
    return converted(storedText).plain;
}

QString richTextToHtml(const QString& storedText)
{
    return converted(storedText).html;
}

} // namespace qel::reports
