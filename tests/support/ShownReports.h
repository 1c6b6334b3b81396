#pragma once

// What the previews of a report module showed: each report's name and the text of its pages,
// one line per text object. Only for tests that link the report module.

#include "reports/PreparedReport.h"
#include "reports/TQELR.h"

#include <QList>
#include <QString>

#include <utility>

namespace qel::test {

struct ShownReports {
    QList<std::pair<QString, QString>> shown; // report name, text of all pages

    // Installs itself as the module's show handler.
    void attach(TQELR& module)
    {
        module.setShowHandler([this](const reports::PreparedReport& pages, TQELR& r) {
            QString text;
            for (int page = 0; page < pages.pageCount(); ++page)
                text += pages.pageText(page) + u'\n';
            shown.append({r.reportname, text});
        });
    }
    qsizetype size() const { return shown.size(); }
    const QString& lastName() const { return shown.last().first; }
    const QString& lastText() const { return shown.last().second; }
};

} // namespace qel::test
