#pragma once

#include <QDialog>

#include <memory>

class QButtonGroup;
class QComboBox;
class QFormLayout;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TfrTabG;
class TfrmOkCancel;
class TSQLComboBox;

// The edit dialog "Kostenart": the current row of the cost-type window's grid, with the price
// history of the cost type below ("Historie (nur informativ)"). It has no query of its own for
// the cost type. OK runs the checks (calculation kind, account) and posts the row; writing it,
// together with the history, is the window's step. Abort leaves everything as it was.
class TfKostensaetze : public QDialog {
    Q_OBJECT
public:
    // `costTypes` is the window's grid data, positioned on the cost type `aIDKA` of level `aBEZUG`.
    TfKostensaetze(AppContext& context, RecordSet& costTypes, int aIDKA, const QString& aBEZUG,
                   QWidget* parent = nullptr);
    ~TfKostensaetze() override;

    // The activation: the row into edit, the history of the cost type, the group and
    // calculation-kind lists, the calculation kind shown for user-defined cost types only.
    void FormActivate();

    int aIDKA() const { return m_idKa; }
    const QString& aBEZUG() const { return m_level; }
    FormBinding& binding() const { return *m_binding; }
    QWidget* editorFor(const QString& field) const;
    TfrTabG* historyGrid() const { return m_history; }
    TSQLComboBox* groupBox() const { return m_group; }
    QComboBox* calculationKindBox() const { return m_calculationKind; }
    bool calculationKindShown() const;
    QButtonGroup* statusGroup() const { return m_status; }

public slots:
    // OK: false when the dialog stays open (its message shown).
    bool OKClick();
    void AbortClick();

protected:
    void reject() override;

private:
    void buildUi();
    bool okSteps();
    void showCalculationKind();

    AppContext& m_context;
    RecordSet& m_set;
    int m_idKa;
    QString m_level;
    std::unique_ptr<FormBinding> m_binding;
    QFormLayout* m_form = nullptr;
    TSQLComboBox* m_group = nullptr;
    QComboBox* m_calculationKind = nullptr;
    QButtonGroup* m_status = nullptr;
    TfrTabG* m_history = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
