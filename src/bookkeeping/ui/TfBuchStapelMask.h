#pragma once

#include "bookkeeping/BookingBatch.h"
#include "bookkeeping/FibuSettings.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel {

class AppContext;
class DateEdit;
class FormBinding;
class MoneyEdit;
class RecordSet;
class TDMBu;
class TfrmOkCancel;
class TNSQLComboBox;
class TSQLComboBox;
enum class CircleTrigger;

// "Stapelbuchung": one row of the booking batch (the batch window's current row). The account
// is chosen within an account kind, the voucher proposed from its number circle; the number
// itself is drawn when the batch window saves the row (voucherChoice()). OK checks the row and
// keeps a gross amount beside its net part.
class TfBuchStapelMask : public QDialog {
    Q_OBJECT
public:
    using DialogRunner = std::function<int(QDialog&)>;

    // How saving the row OK posted ended: saved (the mask closes); refused (the step said why,
    // the mask stays open with what was typed, for correcting); the row is gone (another seat
    // posted or deleted it: the mask closes without it).
    enum class RowSaving { Saved, Refused, Gone };
    using SaveStep = std::function<RowSaving()>;

    TfBuchStapelMask(AppContext& context, RecordSet& batch, QWidget* parent = nullptr);
    ~TfBuchStapelMask() override;

    // Set by the batch window before the mask is shown.
    bool SplittMode = false;
    bool TextCopyMode = true;
    QString sKontoArt;
    QString lastBeleg;
    // Set by the mask: the row is new; the letters of the row's voucher.
    bool NewMode = false;
    QString BelegAlpha;

    // How nested dialogs (remark, own voucher, stored texts) are run; tests answer them.
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    // What OK does once its checks passed and the row is posted (the batch window saves it);
    // without a step OK closes the mask.
    void setSaveStep(SaveStep step) { m_saveStep = std::move(step); }

    // How the saving transaction numbers the row (valid after OK).
    const BatchVoucher& voucherChoice() const { return m_choice; }

    QButtonGroup* kindGroup() const { return m_kinds; }
    QRadioButton* kindButton(int tag) const;
    QLabel* lbKonto() const { return m_accountLabel; }
    QLabel* lbGKonto() const { return m_moneyLabel; }
    TNSQLComboBox* KontoBox() const { return m_account; }
    TNSQLComboBox* GKBox() const { return m_moneyAccount; }
    QLineEdit* ESaldo() const { return m_accountBalance; }
    QLineEdit* eSaldoGeld() const { return m_moneyBalance; }
    QComboBox* EText() const { return m_text; }
    MoneyEdit* EBetrag() const { return m_amount; }
    DateEdit* DateEdit1() const { return m_date; }
    TNSQLComboBox* STBox() const { return m_taxCode; }
    QRadioButton* rbBrutto() const { return m_gross; }
    QRadioButton* rbNetto() const { return m_net; }
    QComboBox* BelegBox() const { return m_prefix; }
    QLineEdit* EBELEG() const { return m_counter; }
    QPushButton* PlusBtn() const { return m_plus; }
    QLabel* lSplitt() const { return m_splitLabel; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

    // Puts the row into edit and fills the lists (done when shown).
    void FormActivate();
    // An account-kind button (tag 1 all, 2 income, 3 expense, 4 money, 5 asset) was clicked.
    void kindClicked(int tag);
    // The user chose an account or money account in its box.
    void KontoBoxChange();
    void GKBoxChange();
    // Leaving a box: a typed account number is taken when the list has it, otherwise
    // "Konto ungültig!" and the box is emptied. False when refused.
    bool CheckKonto(TNSQLComboBox* box);
    // Proposes the prefix and the next counter of the row's circle (nothing is drawn).
    void set_nextBelegNummer(CircleTrigger trigger);
    // Leaving the date: a date in a locked year gives the lock message. False then.
    bool DateExit();
    // OK's checks and preparation, then the save step; false (dialog stays open) after the
    // message.
    bool OKBtnClick();
    void BemerkungClick();
    void addTextToTemplates();
    void editStoredTexts();
    void EigenbelegClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDMBu& books() const;
    int businessYear() const;
    QString accountKind(const QString& account) const;
    void setLabels(const QString& kind);
    void openAccounts();
    void openTaxCodes();
    void loadTexts();
    void showVoucher(const QString& prefix, qint64 counter);
    QString counterText(qint64 counter) const;
    bool prefixShown() const;
    void refuse(const QString& message, QWidget* focus);
    // A typed amount with more than two decimals is rounded to cents.
    void roundTypedAmount();
    int runDialog(QDialog& dialog);

    AppContext& m_context;
    RecordSet& m_batch;
    std::unique_ptr<FormBinding> m_binding;
    FibuSettings m_settings;
    BatchVoucher m_choice;
    DialogRunner m_dialogRunner;
    SaveStep m_saveStep;
    bool m_activated = false;
    // The counter shown is the circle's proposal, untouched by the user.
    bool m_proposal = false;
    VoucherCircle m_proposedCircle;
    QString m_eaKZ;        // kind of the kind button clicked last (own voucher)
    QString m_kindFilter;  // kind the account list is limited to

    QButtonGroup* m_kinds = nullptr;
    QLabel* m_accountLabel = nullptr;
    QLabel* m_moneyLabel = nullptr;
    TNSQLComboBox* m_account = nullptr;
    TNSQLComboBox* m_moneyAccount = nullptr;
    QLineEdit* m_accountBalance = nullptr;
    QLineEdit* m_moneyBalance = nullptr;
    QComboBox* m_text = nullptr;
    MoneyEdit* m_amount = nullptr;
    DateEdit* m_date = nullptr;
    TNSQLComboBox* m_taxCode = nullptr;
    QRadioButton* m_gross = nullptr;
    QRadioButton* m_net = nullptr;
    QLabel* m_taxLabel = nullptr;
    TSQLComboBox* m_prefix = nullptr;
    QLineEdit* m_counter = nullptr;
    QPushButton* m_plus = nullptr;
    QLabel* m_splitLabel = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
