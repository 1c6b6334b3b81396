#pragma once

#include "federation_clubs/ClubSums.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/RecordForm.h"

#include <QHash>

#include <functional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace qel {

class ClubAttachmentPage;
class ClubBasisPage;
class ClubBillingPage;
class ClubBoardPage;
class ClubParcelsPage;
class ClubPlotsPage;
class PageSwitch;
class PlotInsurancePage;
class ClubRecipientPage;
class InvoicePage;
class MeterPage;
class FormSetPage;
class ClubMembersPage;
class DateEdit;
class TfrBLZBankG;
class TfrTabG;

// "Vereins-Daten": one club, its master, finance and additional data on the first three pages,
// and the pages of members, land parcels, plots, garden-house insurances, board, attachments
// and billing, which their own windows fill. Modal; it edits the opener's club row (a row of
// T_VEREINE in the opener's RecordSet, positioned on the club) and writes it through
// SaveClubRecord: on leaving the data pages, entering the attachment and billing pages, and
// with "Speichern".
class TfVereinsMask : public RecordForm {
    Q_OBJECT
public:
    enum Page {
        Allgemein, Finanzdaten, Zusatzdaten, Mitglieder, Flurstuecke, Parzellen, Laubenversicherungen,
        Vorstand, Anhaenge, Abrechnung,
    };

    // `club` is the opener's dataset positioned on the club; `parentFrame` the list's grid
    // frame it belongs to (null when the form was opened for the current club).
    TfVereinsMask(AppContext& context, RecordSet& club, TfrTabG* parentFrame, int idVe, QWidget* parent = nullptr);
    ~TfVereinsMask() override;

    // Refusal of a save when the club has neither a short nor a full name.
    static inline const QString ClubNameMissing = QStringLiteral("Bitte geben Sie den Namen des Vereins ein.");

    int aIDVE() const { return m_idVe; }
    RecordSet& club() const { return m_set; }

    // Writes the club row (pending input, then the dataset's changes), reopens the dataset on
    // the club with the row in edit again and reloads the current-club object. False when the
    // row could not be written: the message was shown and the row stays in edit.
    bool SaveClubRecord();
    // "Stammblatt" and "Funktionen" (also the board's print entry): the club row is written
    // first.
    void printMasterSheet();
    void printOfficialsSheet();

    // --- Controls ---------------------------------------------------------------------------
    QTabWidget* PC1() const { return m_pages; }
    QWidget* page(Page p) const;
    // The pages of the club's parcels, board and attachments, and the billing page's
    // sub-pages "Rechnungsform" and "Post- / Rechnungsempfänger" (PC_AB).
    ClubParcelsPage* parcelsPage() const { return m_parcelsPage; }
    ClubBoardPage* boardPage() const { return m_boardPage; }
    ClubAttachmentPage* attachmentPage() const { return m_attachmentPage; }
    QTabWidget* PC_AB() const;
    ClubBillingPage* billingPage() const { return m_billing; }
    FormSetPage* formSetPage() const { return m_formSetPage; }
    ClubRecipientPage* recipientPage() const { return m_recipientPage; }
    // Sub-page "Rechnungen" of the billing page: the club's invoices from the federation.
    InvoicePage* invoicePage() const { return m_invoicePage; }
    ClubBasisPage* basisPage() const { return m_basisPage; }
    ClubMembersPage* membersPage() const { return m_membersPage; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* clubCaption() const { return m_caption; }
    QComboBox* cbZahlart() const { return m_zahlart; }
    QButtonGroup* rgZahlungsmodus() const { return m_modus; }
    QWidget* rgZahlungsmodusBox() const { return m_modusBox; }
    TfrBLZBankG* bankFrame() const { return m_bank; }
    QPushButton* sepaButton() const { return m_sepa; }
    QToolButton* levyGroupButton() const { return m_levyButton; }
    QToolButton* sumButton(ClubSum sum) const { return m_sumButtons.value(int(sum)); }
    QToolButton* allClubsSumButton(ClubSum sum) const { return m_allSumButtons.value(int(sum)); }
    QLabel* freeFieldLabel(int n) const; // F1..F4
    QWidget* fibuCheck() const { return m_fibu; }
    QWidget* federationPanel() const { return m_federationPanel; }
    ClubPlotsPage* plotsPage() const { return m_plotsPage; }
    PlotInsurancePage* plotInsurancePage() const { return m_plotInsurances; }
    // The billing page's sub-pages "Wasser-Hauptzähler" and "Elektro-Hauptzähler": the club's
    // main meters with their readings.
    MeterPage* mainWaterPage() const { return m_mainWater; }
    MeterPage* mainPowerPage() const { return m_mainPower; }
    // "Vordruck Hauptzählerablesung Wasser" / "... Strom" of the list prints.
    QAction* mainWaterFormAction() const { return m_mainWaterForm; }
    QAction* mainPowerFormAction() const { return m_mainPowerForm; }

public slots:
    // Activation: row in edit, BIC from the bank code, IBAN without blanks, free-field captions.
    void FormActivate();
    void BitBtn1Click(); // "Speichern"
    void BitBtn2Click(); // cancel
    void SEPABtnClick();
    void SpeedButton8Click(); // "Umlagegruppe hinzufügen"
    void sumClick(ClubSum sum);
    void allClubsSumClick(ClubSum sum);
    void cbZahlartClick();
    // Enter and Escape act as "Speichern" and the cancel button.
    void accept() override;
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The row's input, when it is being edited.
    void dropInput() override;

private:
    // The menu bar, the caption above the pages, the pages and the button row.
    void buildUi();
    QWidget* buildGeneralPage();
    QWidget* buildFinancePage();
    QWidget* buildAdditionalPage();
    QWidget* buildBillingPage();
    // Entering and leaving the billing page's current sub-page.
    void enterBillingPage(int index);
    bool leaveBillingPage(int index);
    QWidget* sumRow(QWidget* editor, ClubSum sum);
    void readSettings();
    void FormShow();
    void SrcDataChange();
    void updatePaymentMode(bool fillEmpty);
    // Page changes: leaving and entering (false when the page may not be left).
    bool leavePage(int index);
    void enterPage(int index);
    // Leaves the current page and ends the form; stays open when the row cannot be written.
    void finish(int result);
    bool readFlag(const QString& key) const;

    RecordSet& m_set;
    TfrTabG* m_frame;
    int m_idVe;

    // Defaults for new members and plots, read at creation ("J"/"N").
    QString HAFTPFLICHT_JA, UNFALL_JA, RECHTSSCHUTZ_JA, WASSER_JA, ELT_JA;
    bool Ohne_Kopf = false;
    bool ArchivMode = false;
    bool VArchivMode = false;
    QString Bezug; // "V" club presets (federation edition), "M" member presets

    ClubParcelsPage* m_parcelsPage = nullptr;
    ClubBoardPage* m_boardPage = nullptr;
    ClubAttachmentPage* m_attachmentPage = nullptr;
    ClubBillingPage* m_billing = nullptr;
    int m_billingPage = 0;
    FormSetPage* m_formSetPage = nullptr;
    ClubRecipientPage* m_recipientPage = nullptr;
    InvoicePage* m_invoicePage = nullptr;
    ClubBasisPage* m_basisPage = nullptr;
    ClubMembersPage* m_membersPage = nullptr;
    PageSwitch* m_pageSwitch = nullptr;
    bool m_finishing = false;
    bool m_cutOffRunsTold = false;
    QLabel* m_caption = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_functions = nullptr;
    QPushButton* m_masterSheet = nullptr;
    QComboBox* m_zahlart = nullptr;
    QButtonGroup* m_modus = nullptr;
    QWidget* m_modusBox = nullptr;
    DateEdit* m_sepaDate = nullptr;
    QPushButton* m_sepa = nullptr;
    TfrBLZBankG* m_bank = nullptr;
    QToolButton* m_levyButton = nullptr;
    QWidget* m_fibu = nullptr;
    QWidget* m_federationPanel = nullptr;
    QHash<int, QToolButton*> m_sumButtons;
    QHash<int, QToolButton*> m_allSumButtons;
    QList<QLabel*> m_freeFieldLabels;
    ClubPlotsPage* m_plotsPage = nullptr;
    PlotInsurancePage* m_plotInsurances = nullptr;
    MeterPage* m_mainWater = nullptr;
    MeterPage* m_mainPower = nullptr;
    QAction* m_mainWaterForm = nullptr;
    QAction* m_mainPowerForm = nullptr;
};

// The main window's command for the current club: the form over a dataset of its own with
// the current club's row. "Kein aktueller Verein bekannt" when there is no current club.
// `run` shows the form (default: modally).
void OpenCurrentClubForm(AppContext& context, const std::function<int(TfVereinsMask&)>& run = {});

} // namespace qel
