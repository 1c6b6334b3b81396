#pragma once

#include "bookkeeping/AssetSaving.h"
#include "bookkeeping/Assets.h"
#include "foundation/grid/ui/FormRoundTrip.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qel {

class AppContext;
class DateEdit;
class MoneyEdit;
class TNSQLComboBox;
class TSQLComboBox;

// "Anlagegegenstand": one asset of the register, its initial booking (account, money account,
// voucher, date, amount, tax code), its data and its depreciation data. Saving a changed
// asset takes its bookings back and leaves it unbooked; a new one gets its asset number and
// voucher number when first saved. The value history and an informative book value for any
// date are offered. A locked year or a disposed asset is shown read-only.
class TfAnlagenMask : public QDialog {
    Q_OBJECT
public:
    // `asset` is the row (ID_ANL 0 for a new one); `registerYear` the register's year.
    TfAnlagenMask(AppContext& context, const Asset& asset, int registerYear, bool isNew, QWidget* parent = nullptr);
    ~TfAnlagenMask() override;

    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    // Fills the lists and the controls from the row (done when first shown).
    void FormActivate();

    // The row as saved (valid after OK).
    const Asset& saved() const { return m_saved; }

    TNSQLComboBox* KontoBox() const { return m_account; }
    TNSQLComboBox* GKBox() const { return m_moneyAccount; }
    TSQLComboBox* BelegBox() const { return m_circle; }
    QLineEdit* EBelegNr() const { return m_voucherNumber; }
    QLineEdit* EText() const { return m_text; }
    MoneyEdit* EBetrag() const { return m_amount; }
    QRadioButton* Brutto() const { return m_gross; }
    QRadioButton* Netto() const { return m_net; }
    DateEdit* EDatum() const { return m_date; }
    TNSQLComboBox* STBox() const { return m_taxCode; }
    QCheckBox* cbVorhanden() const { return m_existing; }
    DateEdit* EADatum() const { return m_acquired; }
    QLineEdit* EInventarNr() const { return m_inventory; }
    QSpinBox* EAnlNr() const { return m_assetNumber; }
    QComboBox* BereichBox() const { return m_sphere; }
    QComboBox* ArtBox() const { return m_method; }
    MoneyEdit* EProzent() const { return m_rate; }
    MoneyEdit* EEWert() const { return m_memo; }
    MoneyEdit* EAWert() const { return m_acquisitionValue; }
    QSpinBox* ENutzdauer() const { return m_life; }
    QCheckBox* cbUebergang() const { return m_switch; }
    DateEdit* ERestwertPer() const { return m_valuationDate; }
    QLabel* lbRestwert() const { return m_valuation; }
    QLabel* lbAnlageGebucht() const { return m_bookedLabel; }
    QLabel* lbAfaGebucht() const { return m_depreciatedLabel; }
    QPushButton* SpeichernBtn() const { return m_save; }
    QGroupBox* BuchungPanel() const { return m_bookingPanel; }

public slots:
    void SpeichernClick();
    void WertverlaufClick();
    void RestwertClick();

private:
    void accountChosen();
    void circleChosen();
    void amountChanged();
    void methodChanged();
    void lifeLeft();
    void showBalance(QLabel* label, const QString& account);
    // The row as the controls hold it.
    Asset typedAsset() const;
    // The first failing save check's message; empty when all pass (may set the rate and life).
    QString saveRefusal(Asset& asset);
    std::optional<Money> chosenTaxRate() const;
    bool federation() const;
    int businessYear() const;

    AppContext& m_context;
    Asset m_asset;
    Asset m_saved;
    int m_registerYear;
    bool m_isNew;
    QString m_lastArt;
    int m_proposedAssetNumber = 0;
    qint64 m_proposedVoucher = 0;
    bool m_readOnly = false;
    bool m_activated = false;
    DialogRunner m_runner;

    QGroupBox* m_bookingPanel = nullptr;
    QGroupBox* m_assetPanel = nullptr;
    QGroupBox* m_depreciationPanel = nullptr;
    TNSQLComboBox* m_account = nullptr;
    QLabel* m_accountBalance = nullptr;
    TNSQLComboBox* m_moneyAccount = nullptr;
    QLabel* m_moneyBalance = nullptr;
    TSQLComboBox* m_circle = nullptr;
    QLineEdit* m_voucherNumber = nullptr;
    QLineEdit* m_text = nullptr;
    MoneyEdit* m_amount = nullptr;
    QRadioButton* m_gross = nullptr;
    QRadioButton* m_net = nullptr;
    DateEdit* m_date = nullptr;
    QLabel* m_taxLabel = nullptr;
    TNSQLComboBox* m_taxCode = nullptr;
    QCheckBox* m_existing = nullptr;
    DateEdit* m_acquired = nullptr;
    QLineEdit* m_inventory = nullptr;
    QSpinBox* m_assetNumber = nullptr;
    QComboBox* m_sphere = nullptr;
    QLabel* m_key = nullptr;
    QComboBox* m_method = nullptr;
    MoneyEdit* m_rate = nullptr;
    MoneyEdit* m_memo = nullptr;
    MoneyEdit* m_acquisitionValue = nullptr;
    QSpinBox* m_life = nullptr;
    QCheckBox* m_switch = nullptr;
    DateEdit* m_valuationDate = nullptr;
    QLabel* m_valuationCaption = nullptr;
    QLabel* m_valuation = nullptr;
    QLabel* m_bookedLabel = nullptr;
    QLabel* m_depreciatedLabel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_lifeChanged = false;
    // The acquisition date was empty and took the booking date; it follows that date until
    // the user types one of its own.
    bool m_acquiredFollowsDate = false;
};

} // namespace qel
