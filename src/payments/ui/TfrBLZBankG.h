#pragma once

#include "foundation/data/MainDataModule.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qel {

namespace db { class Database; }
class FormBinding;

// The field names the bank-account frame edits; the federation form uses BLZ1, BANK1, ...
struct BankFields {
    QString blz = QStringLiteral("BLZ");
    QString bank = QStringLiteral("BANK");
    QString bic = QStringLiteral("BIC");
    QString iban = QStringLiteral("IBAN");
    QString kto = QStringLiteral("KTO");
    // BLZ<n>, BANK<n>, BIC<n>, IBAN<n>, KTO<n>.
    static BankFields numbered(int n);
};

// The bank-account frame: "BLZ:" BLZBox (bank codes with short name and BIC), "Bank:" BankBox
// (short names with bank code and BIC), "BIC:" EBIC, "IBAN:" EIBAN, "Konto:" EKTO, and the
// buttons "IBAN aus KTO u. BLZ berechnen", "Bankdaten leeren", "Bankdaten füllen".
// Bound to the host's RecordSet through its FormBinding (bind()); everything the frame
// derives is written into the row's fields, never into the database.
//
// Leaving the IBAN edit checks the IBAN (blanks of every kind ignored): a valid German IBAN
// fills bank code, account number, BIC and bank from its bank code, each only when empty, so
// that typed values are never overwritten; a missing BIC is noticed. A valid foreign IBAN is
// kept and nothing is cut out of it. An invalid one asks "IBAN fehlerhaft." with the reason
// and "Trotzdem weiter?". An empty IBAN edit stays empty when entered: a prefilled country
// would double in a pasted IBAN.
class TfrBLZBankG : public QWidget {
    Q_OBJECT
public:
    explicit TfrBLZBankG(QWidget* parent = nullptr);
    ~TfrBLZBankG() override;

    // The database the bank-code lookups run on (not owned) and the bank list of the boxes.
    void setBanks(db::Database& database, const QList<BankRow>& banks);
    // The data module's main database and bank list (loaded when empty).
    void setBanks(TDM& dm);

    // Binds the five parts; one line in the host form.
    void bind(FormBinding& binding, const BankFields& fields = {});
    const BankFields& fields() const { return m_fields; }

    // On: the IBAN field holds the IBAN upper-cased without blanks while the edit shows it in
    // groups of four (the member and club forms). Off (default): stored as typed.
    void setIbanCompact(bool on) { m_compact = on; }
    bool ibanCompact() const { return m_compact; }

    QComboBox* BLZBox() const { return m_blzBox; }
    QComboBox* BankBox() const { return m_bankBox; }
    QLineEdit* EBIC() const { return m_bic; }
    QLineEdit* EIBAN() const { return m_iban; }
    QLineEdit* EKTO() const { return m_kto; }
    QPushButton* CalcButton() const { return m_calc; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* FillButton() const { return m_fill; }

public slots:
    // The user chose entry `index` of BLZBox's / BankBox's list.
    void chooseBlz(int index);
    void chooseBank(int index);
    // Leaving the IBAN edit. False when the user answered No to the faulty IBAN (the focus goes back to the edit).
    bool leaveIban();
    void leaveBic();
    // The three buttons.
    void calcIban();
    void clearBankData();
    void fillBankData();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString fieldText(const QString& field) const;
    void setField(const QString& field, const QString& text);
    void setIfEmpty(const QString& field, const QString& text);
    void chooseRow(const BankRow& row, bool fromBlz);

    db::Database* m_database = nullptr;
    QList<BankRow> m_byBlz;
    QList<BankRow> m_byBank;
    FormBinding* m_binding = nullptr;
    BankFields m_fields;
    bool m_compact = false;
    bool m_choosing = false;

    QComboBox* m_blzBox;
    QComboBox* m_bankBox;
    QLineEdit* m_bic;
    QLineEdit* m_iban;
    QLineEdit* m_kto;
    QPushButton* m_calc;
    QPushButton* m_clear;
    QPushButton* m_fill;
};

} // namespace qel
