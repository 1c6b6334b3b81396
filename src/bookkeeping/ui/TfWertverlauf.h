#pragma once

#include "bookkeeping/Depreciation.h"

#include <QDialog>

#include <vector>

class QPlainTextEdit;

namespace qel {

class AppContext;

// "Wertentwicklung": the schedule of the asset being edited, one line per year with its
// depreciation, end value and remark; the closing row is left out.
class TfWertverlauf : public QDialog {
    Q_OBJECT
public:
    TfWertverlauf(AppContext& context, const std::vector<T_AFA>& schedule, QWidget* parent = nullptr);

    QPlainTextEdit* Memo() const { return m_memo; }

    // The memo's text for a schedule.
    static QString scheduleText(const std::vector<T_AFA>& schedule);

private:
    QPlainTextEdit* m_memo = nullptr;
};

} // namespace qel
