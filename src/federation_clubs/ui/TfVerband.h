#pragma once

#include "foundation/forms/RecordForm.h"

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;

namespace qel {

class FederationBillingPage;
class ClubBasisPage;
class FormSetPage;
class PageSwitch;
class TfrBLZBankG;
class TfrTabG;

// "Verband": the federation's row of T_VERBAND (names, address, tax and bank data), its
// board and office staff, and in the federation edition the page "Vereins-Abrechnung" with
// the invoice form sets (sub-page "Rechnungsform"; the billing settings and runs add their
// sub-pages there). Modal; the row stays in edit while the form is open and is saved only by
// "Speichern"; the abort button and closing the window drop what was typed. The board and
// office rows are written when their dialog closes with OK.
class TfVerband : public RecordForm {
    Q_OBJECT
public:
    enum Page { Allgemein, Finanzdaten, Vorstand, Geschaeftsstelle, VereinsAbrechnung };

    // Reads T_VERBAND (all rows; `idVb` > 0 makes that row current). Throws qel::Error when the
    // table cannot be read.
    TfVerband(AppContext& context, int idVb = 0, QWidget* parent = nullptr);

    // Activation: the first page, the row (a new one when the table is empty) in edit, the
    // BIC of bank 1 from its bank code when missing, the IBANs without blanks.
    void FormActivate();

    // "Speichern": the row written, the form closed. False (form open, message shown) when the
    // row could not be written.
    bool save();
    // The abort button.
    void abort();

    // Runs the form's modal dialogs (tests answer them); default: exec().
    std::function<int(QDialog&)> dialogRunner;

    int aID_VB() const { return m_idVb; }
    RecordSet& federation() const { return m_set; }
    QTabWidget* PC1() const { return m_pages; }
    QWidget* page(Page page) const;
    TfrTabG* boardGrid() const { return m_board; }
    TfrTabG* officeGrid() const { return m_office; }
    FormSetPage* formSetPage() const { return m_formSets; }
    ClubBasisPage* basisPage() const { return m_basis; }
    QTabWidget* billingPages() const { return m_billingPages; }
    FederationBillingPage* billingPage() const { return m_billing; }
    TfrBLZBankG* bankFrame(int n) const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* abortButton() const { return m_abort; }
    QAction* exportClubsAction() const { return m_exportClubs; }
    QAction* exportParcelsAction() const { return m_exportParcels; }
    bool activeBoardOnly() const { return VAktivMode; }
    bool activeOfficeOnly() const { return GAktivMode; }

public slots:
    // The grids' host buttons: "AK" (active only or the others) and "Archivdaten" (reload).
    void boardActiveClick();
    void officeActiveClick();
    // New row and double click of the board and office grids.
    void newBoardMember();
    void editBoardMember();
    void newOfficeMember();
    void editOfficeMember();
    void exportClubs();
    void exportParcels();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // The row's input, when it is being edited.
    void dropInput() override;

private:
    void buildUi();
    QWidget* buildGeneralPage();
    QWidget* buildFinancePage();
    TfrTabG* buildPersonGrid(bool board);
    QMenu* buildListMenu();
    void loadPersons(bool board);
    void newPerson(bool board);
    void editPerson(bool board);
    bool leavePage(int index);
    void enterPage(int index);
    bool leaveAll();
    int federationKey() const;

    int m_idVb;
    RecordSet& m_set;
    FederationBillingPage* m_billing = nullptr;
    QTabWidget* m_billingPages = nullptr;
    TfrTabG* m_board = nullptr;
    TfrTabG* m_office = nullptr;
    FormSetPage* m_formSets = nullptr;
    ClubBasisPage* m_basis = nullptr;
    QList<TfrBLZBankG*> m_banks;
    QPushButton* m_save = nullptr;
    QPushButton* m_abort = nullptr;
    QPushButton* m_masterSheet = nullptr;
    QAction* m_exportClubs = nullptr;
    QAction* m_exportParcels = nullptr;
    PageSwitch* m_pageSwitch = nullptr;
    bool m_dialogOpen = false;
    bool m_finished = false;
    // Only active board and office members are shown (the grids' "AK").
    bool VAktivMode = true;
    bool GAktivMode = true;
};

} // namespace qel
