#pragma once

#include "bookkeeping/EalDefinitions.h"

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class QRadioButton;

namespace qel {

class AppContext;
class TDMBu;
class TfKtoAuswahl;
class TfrTabG;

// "Listendefinition für Einnahmen-Ausgaben-Überschussliste": the entries (area headings and
// numbered income and expense positions) of the list "Standard" or "Variante 1" and the
// accounts of each position; saves the list as the client's standard, takes the saved
// standard back, restores the delivered state. A modal window on the bookkeeping database.
class TfEALDef : public QDialog {
    Q_OBJECT
public:
    // How the account picker is run (tests choose in it); returns its result.
    using PickerRunner = std::function<int(TfKtoAuswahl&)>;

    explicit TfEALDef(AppContext& context, QWidget* parent = nullptr);
    ~TfEALDef() override;

    void setPickerRunner(PickerRunner runner) { m_pickerRunner = std::move(runner); }

    QRadioButton* rbStandard() const { return m_standard; }
    QRadioButton* rbVariante1() const { return m_variant; }
    TfrTabG* frTab_LKopf() const { return m_entries; }
    TfrTabG* frTab_LPos() const { return m_accounts; }
    QPushButton* BitBtn1() const { return m_save; }
    QPushButton* BitBtn2() const { return m_take; }
    QPushButton* BitBtn3() const { return m_restore; }
    EalList list() const { return m_list; }

    // Opens the entries of the chosen list; an empty list offers the saved standard (done when
    // first shown).
    void FormActivate();
    // Both radio buttons: the other list.
    void rbVariante1Click();
    // "als Standard speichern", "gespeicherten Standard übernehmen",
    // "Auslieferungszustand wiederherstellen"
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // The account of the current account row, chosen in the picker (double click).
    void frTab_LPosGridDblClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TDMBu& books() const;
    bool closeGrids();
    void openEntries(bool offerStandard);
    void openAccounts();
    bool entryTakesAccounts() const;
    void entryPosted();
    void accountInserted();
    void runOnLists(const std::function<void(db::Transaction&, EalList, bool)>& step);

    AppContext& m_context;
    QRadioButton* m_standard = nullptr;
    QRadioButton* m_variant = nullptr;
    TfrTabG* m_entries = nullptr;
    TfrTabG* m_accounts = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_take = nullptr;
    QPushButton* m_restore = nullptr;
    EalList m_list = EalList::Standard;
    PickerRunner m_pickerRunner;
    bool m_activated = false;
    bool m_reopening = false;
};

} // namespace qel
