#pragma once

#include <QDialog>

#include <memory>

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TfrMitgl;

// "Pächter": one row of a plot's tenant history (T_PARZ_PACHT): the tenant, chosen among the
// members of the current club (archived ones too), and the lease's start and end. It edits the
// current row of the history grid; "Speichern" posts it, cancel drops the edit. Corrections
// made here change only the history, never the plot's current tenant.
class TfPaechterMask : public QDialog {
    Q_OBJECT
public:
    TfPaechterMask(AppContext& context, RecordSet& lease, QWidget* parent = nullptr);
    ~TfPaechterMask() override;

    // The row into edit and the member box filled.
    void FormActivate();

    TfrMitgl* memberFrame() const { return m_member; }
    FormBinding& binding() const { return *m_binding; }
    QWidget* editorFor(const QString& field) const;

public slots:
    bool SaveClick();
    void reject() override;

private:
    AppContext& m_context;
    RecordSet& m_lease;
    std::unique_ptr<FormBinding> m_binding;
    TfrMitgl* m_member = nullptr;
};

} // namespace qel
