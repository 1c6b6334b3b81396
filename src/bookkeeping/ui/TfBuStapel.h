#pragma once

#include "bookkeeping/ui/TfBuchStapelMask.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;
class TfrTabG;

// "Stapel-Buchung": bookings typed by hand are collected in the batch and posted together.
// Each new or changed row is typed in the batch mask and saved at once (its voucher number
// drawn then); values carry over to the next row; split bookings share one voucher. Posting
// books voucher by voucher, each wholly or not at all. A modal window.
class TfBuStapel : public QDialog {
    Q_OBJECT
public:
    // How the batch mask is run (tests fill it in); returns its result.
    using MaskRunner = std::function<int(TfBuchStapelMask&)>;

    explicit TfBuStapel(AppContext& context, QWidget* parent = nullptr);
    ~TfBuStapel() override;

    void setMaskRunner(MaskRunner runner) { m_maskRunner = std::move(runner); }

    QCheckBox* cbTextCopy() const { return m_textCopy; }
    QCheckBox* cbGK() const { return m_moneyCopy; }
    QCheckBox* cbK() const { return m_accountCopy; }
    QCheckBox* cbSplitt() const { return m_split; }
    QLabel* lSplitt() const { return m_splitLabel; }
    TfrTabG* frTab() const { return m_grid; }
    QLabel* lGesamt() const { return m_totalLabel; }
    QLineEdit* EGesamt() const { return m_total; }
    QPushButton* BuchBtn() const { return m_post; }

    // Opens the batch; an empty batch starts a new row at once (done when first shown).
    void FormActivate();
    // A new row with the values carried over, then the mask for it.
    void newRow();
    // The mask for the current row (double click).
    void editRow();
    // Shows the voucher total of a split booking, or hides it.
    void CalcBetrag();
    // The money-account overview of the current row's money account.
    void frTabUB1Click();
    void cbSplittClick();
    // "Stapel verbuchen"
    void BuchBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openGrid();
    void afterInsert();
    // What saving a row from the mask came to.
    struct SavedRow {
        int id = 0;          // ID_STAPEL
        QString shown;       // the voucher the mask showed
        QString voucher;     // the voucher saved
        bool drawn = false;  // the number was drawn when saved
        bool gone = false;   // another seat posted or deleted the row
    };

    void rememberPosted();
    TfBuchStapelMask::RowSaving saveCurrentRow(const BatchVoucher& choice, SavedRow& saved);

    AppContext& m_context;
    QCheckBox* m_textCopy = nullptr;
    QCheckBox* m_moneyCopy = nullptr;
    QCheckBox* m_accountCopy = nullptr;
    QCheckBox* m_split = nullptr;
    QLabel* m_splitLabel = nullptr;
    TfrTabG* m_grid = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLineEdit* m_total = nullptr;
    QPushButton* m_post = nullptr;
    MaskRunner m_maskRunner;
    bool m_activated = false;
    bool m_dialogOpen = false;

    QString lastBuchtext;
    QString lastKonto;
    QString lastKontoArt;
    QString lastBeleg;
    QString lastGK;
    QDate lastDatum;
    int next_lfd = 1;
    bool NewMode = false;
};

} // namespace qel
