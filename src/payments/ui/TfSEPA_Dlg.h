#pragma once

#include "foundation/core/Money.h"
#include "payments/transfers/ExportRows.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;
class DateEdit;
class FileNameEdit;
struct SepaRequest;

// "Export in SEPA-Lastschriften-Datei" / "Export in SEPA-Überweisungs-Datei": the marked open
// direct debits or credit transfers of the initiator (the federation or the current club) from
// the rows handed over become one SEPA file. A control run checks every row first; the export
// writes the file only when every row and the initiator pass, prints the protocol on request
// and, when the user agrees, marks exactly the written rows (and their invoices) as exported.
// The dialog stays open after an export and after every message, with what the user typed.
class TfSEPA_Dlg : public QDialog {
    Q_OBJECT
public:
    // `typ`: "L" direct debits, "G" credit transfers; `rows`: the transfer list as the user
    // sees it, with its marks.
    TfSEPA_Dlg(AppContext& context, const QString& typ, std::vector<TransferRow> rows, QWidget* parent = nullptr);
    ~TfSEPA_Dlg() override;

    // Tests: the clock the dialog takes for today and the file's moment.
    void setClock(std::function<QDateTime()> clock)
    {
        m_clock = std::move(clock);
        setFirstDate();
    }

    QLineEdit* EName() const { return m_name; }
    QLineEdit* EBIC() const { return m_bic; }
    QLineEdit* EIBAN() const { return m_iban; }
    QLineEdit* EGLAEUBIGER_ID() const { return m_creditorId; }
    FileNameEdit* ESEPAFile() const { return m_file; }
    FileNameEdit* eProtoFile() const { return m_protoFile; }
    DateEdit* eAusfDatum() const { return m_date; }
    QComboBox* SeqBox() const { return m_seq; }
    QCheckBox* cbPrint() const { return m_printBox; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* BitBtn1() const { return m_control; }

    // Count and sum of the last control run that found rows.
    int Anzahl_Transactionen() const { return m_count; }
    Money Kontrollsumme() const { return m_sum; }
    // The rows marked as exported while the dialog was open (empty when none).
    const std::vector<TransferRow>& markedRows() const { return m_marked; }

public slots:
    // "Kontrolllauf": checks the candidates and tells the result.
    bool Kontrolllauf();
    // "SEPA-Datei erzeugen".
    void Export();

private:
    bool isDebit() const { return m_typ == QLatin1String("L"); }
    void buildUi();
    void FormActivate();
    // The control run: the candidates with their BICs looked up, checked; std::nullopt after
    // its message.
    std::optional<std::vector<TransferRow>> controlRun();
    SepaRequest request() const;
    void printProtocol(const std::vector<TransferRow>& written, const QDate& date);

    AppContext& m_context;
    QString m_typ;
    std::vector<TransferRow> m_rows;
    std::vector<TransferRow> m_marked;
    std::function<QDateTime()> m_clock;
    QString m_bank; // the initiator's bank, for the protocol
    // The initiator's own address, for transfers to a bank outside the EEA.
    QString m_street, m_postcode, m_town;
    int m_count = 0;
    Money m_sum;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_bic = nullptr;
    QLineEdit* m_iban = nullptr;
    QLineEdit* m_creditorId = nullptr;
    FileNameEdit* m_file = nullptr;
    FileNameEdit* m_protoFile = nullptr;
    DateEdit* m_date = nullptr;
    // The date field starts with the first date the bank accepts.
    void setFirstDate();
    QLabel* m_seqLabel = nullptr;
    QComboBox* m_seq = nullptr;
    QCheckBox* m_printBox = nullptr;
    QGroupBox* m_trans = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_control = nullptr;
};

} // namespace qel
