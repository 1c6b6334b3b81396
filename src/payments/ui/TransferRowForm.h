#pragma once

#include "payments/transfers/TransferList.h"
#include "payments/transfers/TransferParties.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TfrmOkCancel;

// One row of the transfer list in the layout of a paper form; the four forms differ in their
// fields (SEPA or the older account numbers, debit or credit transfer) and in what a choice of
// payee or payer fills. Each side has pickers of clubs, lessors and members and a box for the
// own account of the federation or club. It edits the current row of the list's dataset: OK
// checks the input (the form stays open on a refusal), dates the row and posts it; "Abbrechen"
// and the window's close button drop what was typed (a new row disappears).
class TransferRowForm : public QDialog {
    Q_OBJECT
public:
    enum class Side { Payee, Payer };
    // One field of a form: its name, label, column and input rule.
    struct Spec;

    // `rows` is the list's dataset, positioned on the row to edit (not owned).
    TransferRowForm(AppContext& context, RecordSet& rows, TransferForm kind, QWidget* parent = nullptr);
    ~TransferRowForm() override;

    // The activation: the pickers filled, the row into edit, the own account read.
    void FormActivate();

    TransferForm kind() const { return m_kind; }
    FormBinding& binding() const { return *m_binding; }
    // A field by its name ("EIBAN_Z", "EBetrag", ...); null when the form has none of that name.
    QWidget* field(const QString& name) const;
    // The picker of a side ("VBox", "EBox", "MBox" for the payee, "VBox1", "EBox1", "MBox1" for the payer).
    QComboBox* picker(Side side, PartyKind kind) const;
    QCheckBox* cbE() const { return m_own[0]; }
    QCheckBox* cbZ() const { return m_own[1]; }
    const std::optional<TransferParty>& ownAccount() const { return m_ownAccount; }

public slots:
    // The user chose entry `index` of a picker (0 is the empty entry and does nothing).
    void pick(Side side, PartyKind kind, int index);
    // The own-account box of a side was clicked.
    void ownAccountClicked(Side side);
    bool OKClick();
    void CancelClick();

protected:
    void reject() override;

private:
    void buildUi();
    QWidget* buildSide(Side side, const QList<Spec>& fields);
    QWidget* makeField(const Spec& spec);
    void fillParty(Side side, const TransferParty& party, bool own);
    void set(const QString& column, const QString& value);
    void showPayerBank(const QString& bank);
    bool save();

    AppContext& m_context;
    RecordSet& m_rows;
    TransferForm m_kind;
    std::unique_ptr<FormBinding> m_binding;
    QHash<QString, QWidget*> m_fields;
    std::array<std::array<QComboBox*, 3>, 2> m_pickers{};
    std::array<QCheckBox*, 2> m_own{};
    QLineEdit* m_payerBank = nullptr; // shown only (EBANK_Z, meBANK_Z)
    TfrmOkCancel* m_okCancel = nullptr;
    std::optional<TransferParty> m_ownAccount;
};

// The four forms by their names and captions.
class TfSEPALastschrift : public TransferRowForm {
    Q_OBJECT
public:
    TfSEPALastschrift(AppContext& context, RecordSet& rows, QWidget* parent = nullptr)
        : TransferRowForm(context, rows, TransferForm::SepaDebit, parent) {}
};
class TfSEPAUebweis : public TransferRowForm {
    Q_OBJECT
public:
    TfSEPAUebweis(AppContext& context, RecordSet& rows, QWidget* parent = nullptr)
        : TransferRowForm(context, rows, TransferForm::SepaTransfer, parent) {}
};
class TfLastschrift : public TransferRowForm {
    Q_OBJECT
public:
    TfLastschrift(AppContext& context, RecordSet& rows, QWidget* parent = nullptr)
        : TransferRowForm(context, rows, TransferForm::Debit, parent) {}
};
class TfUebweis : public TransferRowForm {
    Q_OBJECT
public:
    TfUebweis(AppContext& context, RecordSet& rows, QWidget* parent = nullptr)
        : TransferRowForm(context, rows, TransferForm::Transfer, parent) {}
};

// The form for a row of `kind`, as the list opens it.
std::unique_ptr<TransferRowForm> CreateTransferRowForm(AppContext& context, RecordSet& rows, TransferForm kind,
                                                       QWidget* parent);

} // namespace qel
