#pragma once

#include <QDialog>

#include <memory>

class QPushButton;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TfrmOkCancel;

// The group dialog "Kostenart-Gruppe": the current row of the cost-type window's group grid
// (name, list of cost-type ids, level). "Kostenarten auswählen" fills the list from the active
// cost types of the level; OK checks the list strictly and posts the row, any other end cancels
// it. Writing the row is the window's step.
class TfKostartgruppe : public QDialog {
    Q_OBJECT
public:
    TfKostartgruppe(AppContext& context, RecordSet& groups, const QString& aBEZUG, QWidget* parent = nullptr);
    ~TfKostartgruppe() override;

    void FormActivate();

    const QString& aBEZUG() const { return m_level; }
    FormBinding& binding() const { return *m_binding; }
    QWidget* editorFor(const QString& field) const;
    QPushButton* chooseButton() const { return m_choose; }

public slots:
    // "Kostenarten auswählen".
    void ChooseCostTypes();
    bool OKClick();
    void AbortClick();

protected:
    void reject() override;

private:
    bool okSteps();

    AppContext& m_context;
    QString m_level;
    std::unique_ptr<FormBinding> m_binding;
    QPushButton* m_choose = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
