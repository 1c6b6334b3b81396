#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

class QWidget;

namespace qel {

// The progress window of a long run over many recipients: a bar with the count done, and the
// button "Abbrechen", which stops the run after the current recipient. The window stays
// responsive: each step (one recipient) lets pending events run.
class RunProgress {
public:
    RunProgress(QWidget* parent, const QString& title, int total);
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // `done` of the total are done; false when the user asked to cancel.
    bool step(int done);
    bool cancelled() const;
    // The window while it is shown (tests press its button).
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

} // namespace qel
