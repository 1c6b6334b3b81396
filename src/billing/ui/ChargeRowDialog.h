#pragma once

#include "billing/ui/BillingUiSupport.h"
#include "foundation/forms/RecordForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QComboBox;
class QFormLayout;
class QSpinBox;

namespace qel {

class MoneyEdit;
class TNSQLComboBox;

// What the two charge-row dialogs share: they edit the current row of the grid that opened them
// (a member's or club's charge, a club's or the federation's price preset), with the cost-type
// box, quantity, unit price and total, the help text of the cost type and the attachment page.
// Choosing a cost type copies its text, account, unit, group, decimals, print flag, attachment,
// kind and calculation kind into the row. A unit price typed with more decimals than NKST is
// rounded to them when the edit is left and before the row is saved. The total always is
// quantity times unit price rounded to cents. "Speichern" checks the account and the cost type
// and posts the row; writing it is the host's step (apply, locate). A charge that carries an
// invoice number keeps it and its position: the dialog never gives it another number or none.
class ChargeRowDialog : public RecordForm {
    Q_OBJECT
public:
    // The activation: the cost-type box filled with the active cost types of the level, the row
    // into edit, the remembered cost type, the help text, the unit price's decimals. Runs when
    // the dialog is first shown, unless its host ran it before.
    void FormActivate();

    const QString& Modus() const { return m_modus; }
    const QString& Gruppe() const { return m_gruppe; }
    TNSQLComboBox* costTypeBox() const { return m_kaBox; }
    QPlainTextEdit* helpMemo() const { return m_help; }
    MoneyEdit* unitPriceEdit() const { return m_price; }
    QPushButton* totalButton() const { return m_totalButton; }
    bool calculationKindShown() const;
    // The note "für flächenbezogene Umlagen ..." of the charge dialog (shown for the levy 6000);
    // the preset dialog has none.
    QLabel* areaNote() const { return m_areaNote; }
    // The cost type of the row when the dialog opened (ka_a) and now (ka).
    int openingCostType() const { return m_kaOpening; }
    int currentCostType() const { return m_ka; }

public slots:
    // "Speichern": false when the dialog stays open (its message shown); a duplicate cost type
    // ends the dialog with Abort and the row unchanged.
    bool SpeichernClick();
    void AbbrechenClick();
    // "Berechnet Gesamtbetrag aus Menge mal Einzelbetrag". False, with the message shown, when
    // the product lies outside the range of amounts.
    bool TotalClick();

protected:
    enum class Kind { Charge, Preset };
    ChargeRowDialog(AppContext& context, RecordSet& rows, const QString& modus, const QString& gruppe, Kind kind,
                    QWidget* parent);

    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildGeneralPage();
    QWidget* buildAttachmentPage();
    void costTypeChosen();
    void showForCostType();
    void showPriceDecimals();
    // A unit price typed (or whose NKST was changed) is rounded to NKST decimals.
    void roundTypedPrice();
    bool isBilled() const;
    void followTotal(int field);
    bool okSteps();
    bool keepsInvoiceMarks();

    RecordSet& m_rows;
    QString m_modus;
    QString m_gruppe;
    Kind m_kind;
    QFormLayout* m_form = nullptr;
    TNSQLComboBox* m_kaBox = nullptr;
    MoneyEdit* m_price = nullptr;
    QSpinBox* m_nkst = nullptr;
    QComboBox* m_calculationKind = nullptr;
    QLabel* m_areaNote = nullptr;
    QPlainTextEdit* m_help = nullptr;
    QPushButton* m_totalButton = nullptr;
    int m_kaOpening = 0;
    int m_ka = 0;
    bool m_costTypeChanged = false;  // check_ka of the preset dialog
    bool m_settingTotal = false;
    bool m_activated = false;
};

} // namespace qel
