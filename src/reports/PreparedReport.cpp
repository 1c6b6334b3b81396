/*
 * Collects, pads and searches laid-out pages. append puts another report's pages after these,
 * padToEven adds a blank page when the count is odd, and pageText and find read the pages' text
 * items back without changing anything.
 */
#include "reports/PreparedReport.h"

#include <algorithm>

namespace qel::reports {

void PreparedReport::append(const PreparedReport& other)
{
    pages.insert(pages.end(), other.pages.begin(), other.pages.end());
    // The first title set is kept: an appended report's title is taken only while this one has
    // none.
    if (title.isEmpty())
        title = other.title;
}

void PreparedReport::padToEven()
{
    if (pages.size() % 2 == 0)
        return;
    PreparedPage empty; // A4 portrait, nothing on it
    pages.push_back(empty);
}

QString PreparedReport::pageText(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    std::vector<const PreparedItem*> texts;
    for (const PreparedItem& item : pages[size_t(page)].items)
        if (item.kind == ItemKind::Text || item.kind == ItemKind::RichText)
            texts.push_back(&item);
    // Items whose tops differ by at most 0.5 mm count as one line and are ordered by their left
    // edge; stable_sort keeps items at equal positions in page order.
    std::stable_sort(texts.begin(), texts.end(), [](const PreparedItem* a, const PreparedItem* b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList lines;
    for (const PreparedItem* item : texts)
        lines << item->text;
    return lines.join(u'\n');
}

int PreparedReport::find(const QString& text, int fromPage) const
{
    if (text.isEmpty())
        return -1;
    for (int p = std::max(0, fromPage); p < pageCount(); ++p)
        for (const PreparedItem& item : pages[size_t(p)].items)
            if (item.kind == ItemKind::Text && item.text.contains(text, Qt::CaseInsensitive))
                return p;
    return -1;
}

} // namespace qel::reports
