#pragma once

#include "billing/YearCopies.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QGroupBox;
class QProgressBar;

namespace qel {

class AppContext;
class TfrmOkCancel;

// "Daten in neues Jahr kopieren" (year administration): copies the checked kinds of year-bound
// data of the business year into the following year, for the federation and all clubs. The
// checked steps run in one transaction in their fixed order: either all are copied or, after
// a failure, none (the boxes of a completed run are unchecked). The question before the run
// says that all clubs are copied and whether the new year holds data already (open rows are
// replaced, invoiced charges stay). The dialog closes after the run, also after "Nein".
class TfJahresVerw : public QDialog {
    Q_OBJECT
public:
    explicit TfJahresVerw(AppContext& context, QWidget* parent = nullptr);
    ~TfJahresVerw() override;

    int altJahr() const { return m_old; }
    int NeuJahr() const { return m_old + 1; }

    QCheckBox* stepBox(YearStep step) const { return m_steps.value(int(step)); }
    QCheckBox* federationGroup() const { return m_federation; }
    QCheckBox* clubGroup() const { return m_clubs; }
    QCheckBox* memberGroup() const { return m_members; }
    QCheckBox* allBox() const { return m_all; }
    QCheckBox* openInvoicesBox() const { return m_openInvoices; }
    QProgressBar* progress() const { return m_progress; }

public slots:
    // "Kopieren".
    void KopierenClick();

private:
    QCheckBox* addStep(QGroupBox* group, YearStep step, const QString& caption, const QString& hint = {});
    void couple(QCheckBox* master, QList<YearStep> steps, bool withRates);

    AppContext& m_context;
    int m_old = 0;
    QHash<int, QCheckBox*> m_steps;
    QCheckBox* m_federation = nullptr;
    QCheckBox* m_clubs = nullptr;
    QCheckBox* m_members = nullptr;
    QCheckBox* m_all = nullptr;
    QCheckBox* m_openInvoices = nullptr;
    QProgressBar* m_progress = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
