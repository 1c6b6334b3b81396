#pragma once

#include "payments/transfers/ExportRows.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;
class DateEdit;
class FileNameEdit;
struct DtausRequest;

// "Export in DTAUS-Datei": writes the open direct debits or credit transfers of the originator
// (the federation or the current club) from the rows handed over into a DTAUS file with its
// accompanying note, prints the note on request and, when the user agrees, marks the written
// rows as exported. An input error keeps the dialog open with what was typed; a written file
// closes it.
class TfDTAUsdlg : public QDialog {
    Q_OBJECT
public:
    // `rows`: the transfer list as the user sees it; `currentTyp`: the kind of its current row
    // ("G" chooses "Gutschriften").
    TfDTAUsdlg(AppContext& context, std::vector<TransferRow> rows, const QString& currentTyp, QWidget* parent = nullptr);
    ~TfDTAUsdlg() override;

    // Tests: the day the dialog takes as today, and what prints the note.
    void setToday(const QDate& today) { m_today = today; }
    void setNotePrinter(std::function<bool(const QString& fileName)> print) { m_print = std::move(print); }

    FileNameEdit* EDTAUSFile() const { return m_dtausFile; }
    FileNameEdit* eProtoFile() const { return m_protoFile; }
    QLineEdit* EName() const { return m_name; }
    QLineEdit* EBLZ() const { return m_blz; }
    QLineEdit* EKonto() const { return m_konto; }
    DateEdit* eAusfDatum() const { return m_date; }
    QGroupBox* rgTrans() const { return m_trans; }
    QGroupBox* rgTrans2() const { return m_trans2; }
    QCheckBox* cbPrint() const { return m_printBox; }
    QPushButton* createButton() const { return m_create; }
    // Chooses "Lastschriften" (0) or "Gutschriften" (1), as a click does.
    void chooseKind(int index);
    // Chooses the collection authorisation (0) or the debit order (1).
    void chooseDebitProcedure(int index);

    // The rows marked as exported by the last run (empty when none).
    const std::vector<TransferRow>& markedRows() const { return m_marked; }

public slots:
    // "Datei erzeugen".
    void CreateFile();

private:
    void buildUi();
    void FormActivate();
    DtausRequest request() const;

    AppContext& m_context;
    std::vector<TransferRow> m_rows;
    std::vector<TransferRow> m_marked;
    QDate m_today;
    std::function<bool(const QString&)> m_print;
    FileNameEdit* m_dtausFile = nullptr;
    FileNameEdit* m_protoFile = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_blz = nullptr;
    QLineEdit* m_konto = nullptr;
    DateEdit* m_date = nullptr;
    QGroupBox* m_trans = nullptr;
    QGroupBox* m_trans2 = nullptr;
    QButtonGroup* m_kind = nullptr;
    QButtonGroup* m_procedure = nullptr;
    QCheckBox* m_printBox = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace qel
