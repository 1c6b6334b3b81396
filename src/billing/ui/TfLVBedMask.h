#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TfrmOkCancel;

// "Bedingungen Laubenversicherung": the current row of an arbour-insurance conditions grid of a
// club (T_LAUBENVER_POS) or of the federation (T_LAUBENVER_POS_VB): values and premiums of the
// base insurance, the higher insurances of building and contents, greenhouse, glass and four
// additional insurances. Unnamed additional insurances are called "Zusatzversicherung 1" to
// "Zusatzversicherung 4". OK posts the row; Abbrechen drops what was typed. Writing the row is
// the host's step.
class TfLVBedMask : public QDialog {
    Q_OBJECT
public:
    TfLVBedMask(AppContext& context, RecordSet& conditions, QWidget* parent = nullptr);
    ~TfLVBedMask() override;

    // The activation: the row into edit, the additional insurances named.
    void FormActivate();

    FormBinding& binding() const { return *m_binding; }
    QWidget* editorFor(const QString& field) const;
    QCheckBox* glassBox() const { return m_glass; }

public slots:
    // Gives every unnamed additional insurance its default name.
    void NameAdditionalInsurances();
    bool OKClick();
    void AbbrechenClick();

protected:
    void reject() override;

private:
    void buildUi();

    AppContext& m_context;
    std::unique_ptr<FormBinding> m_binding;
    QCheckBox* m_glass = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
