#pragma once

#include "members_plots/MemberSettings.h"

#include "foundation/forms/RecordForm.h"
#include <QPointer>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qel {

class DateEdit;
class InvoicePage;
class MemberChargesPage;
class MemberFormPages;
class TDBJNCheckBox;
class TfrBLZBankG;
class TfrPLZ_Ort1;
class TfrTabG;
class TNSQLComboBox;
class TSQLComboBox;

// The member form "Mitglied": one member with its personal, bank and membership data and
// partner. It has no query of its own: it edits the current row of the grid that opened it
// (the member list, the club form's members page), so the host's rules (status, journal,
// archiving) apply to every save, and it tells the host through auto_next / goto_next which
// member to open next.
//
// The row is in edit for the whole visit. Entering the pages "Familie" to "Zahlungen" saves it
// (SyncListRow), OK saves it and closes, Cancel drops the changes since the last save. A save
// that fails (a rule of the host, the database) keeps the form open with everything typed.
class TfMitgliedMask : public RecordForm {
    Q_OBJECT
public:
    enum Page { Allgemein, ZusatzInfos, Familie, Parzellen, Auszeichnungen, Zeitungen, Arbeitsstunden, Anhaenge,
                Zahlungen, PageCount };

    // `PFrame` is the host's grid frame, positioned on the member `aIDMG` (not owned).
    TfMitgliedMask(AppContext& context, TfrTabG& PFrame, qint64 aIDMG, QWidget* parent = nullptr);
    ~TfMitgliedMask() override;

    // The activation: the row into edit, the lists and boxes filled, the page shown.
    void FormActivate();
    // The form shown again, on the member `aIDMG` (the host's current row): a list keeps one
    // form for all its visits instead of building it each time. What belonged to the last
    // visit (its answers, the partner list, a confirmed IBAN) is forgotten.
    void setMember(qint64 aIDMG);
    // Between visits the form does not follow the host's rows.
    void setFollowing(bool following);

    // What the host reads after the form closed: -1/1 the previous/next member, or a member
    // key to open next (the partner); 0 none.
    int auto_next = 0;
    qint64 goto_next = 0;
    // Whether the form changed other members' rows by a statement of its own (the SEPA date
    // given to all others): the list then reads all its rows again.
    bool otherMembersChanged() const { return m_otherMembersChanged; }
    // "Stammblatt": the member sheet of the year shown on the charges page (the row saved first).
    void printMemberSheet();
    QPushButton* sheetButton() const { return m_sheet; }
    qint64 aIDMG() const { return m_idMg; }
    int aIDVE() const { return m_idVe; }

    TfrBLZBankG* bankFrame() const { return m_bank; }
    TNSQLComboBox* cbPID() const { return m_cbPid; }
    QComboBox* statusBox() const { return m_status; }
    QComboBox* zahlartBox() const { return m_zahlart; }
    QWidget* zahlmodusGroup() const { return m_zahlmodusBox; }
    QCheckBox* verheiratetBox() const;
    QGroupBox* partnerGroup() const { return m_partnerGroup; }
    QWidget* partnerPanel() const { return m_partnerPanel; }
    QPushButton* gotoPartnerButton() const { return m_gotoPartner; }
    QLabel* headerPlots() const { return m_plots; }
    QLabel* freeFieldLabel(int n) const;
    // The pages of the member's children, plots, awards, newspapers, work hours, attachments.
    MemberFormPages& detailPages() const { return *m_detailPages; }
    // The sub-page "Rechnungen" of page "Zahlungen": the member's invoices from the club.
    InvoicePage* invoicePage() const { return m_invoicePage; }
    // The sub-page "Soll-Vorgaben" of page "Zahlungen": the member's target charges.
    MemberChargesPage* chargesPage() const { return m_chargesPage; }

public slots:
    // Buttons.
    void NextClick();
    void PriorClick();
    void GotoPartnerClick();
    void SepaForAllClick();
    void UGruppeClick();
    void GebDatumButtonClick();
    // Field events.
    void MnrExit();
    void ArchivClick();
    void StatusBoxClick();
    void ZahlartChange();
    void VerheiratetClick();
    void PartnerNameExit();
    void PartnerChosen();
    void FreeFieldDblClick(int n);
    // TfMitgliedMask.SyncListRow: saves the member and goes on editing it. False (messages
    // shown, input kept) when the save failed.
    bool SyncListRow();

protected:
    void dropInput() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* buildGeneralPage();
    QWidget* buildExtraPage();
    QWidget* buildFamilyPage();
    QWidget* buildNewspaperPage();
    QWidget* buildWorkHoursPage();
    QWidget* buildPaymentsPage();
    // The header's list of the member's plots, read from the database.
    void showPlots();
    void pageChanged(int index);
    void enterFamilyPage();
    void UpdatePartnerLock();
    void SetReadOnlyLook(QWidget* widget, bool readOnly);
    void ClearPartnerLink();
    void updateZahlmodus();
    void openPartnerBox();
    void fillStatusBox();
    bool okSteps();
    bool saveChecks();
    bool ibanAccepted();
    QString valueText(const QString& field) const;

    TfrTabG& m_frame;
    qint64 m_idMg;
    int m_idVe = 0;
    MemberSettings m_settings;
    bool m_archivStatus = false;
    int m_lastPage = 0;
    bool m_changingPage = false;
    bool m_partnerBoxOpen = false;
    QString m_confirmedIban;  // a faulty IBAN the user chose to keep

    std::unique_ptr<MemberFormPages> m_detailPages;
    InvoicePage* m_invoicePage = nullptr;
    MemberChargesPage* m_chargesPage = nullptr;
    QLabel* m_memberName = nullptr;
    QLabel* m_memberFirstName = nullptr;
    QLabel* m_club = nullptr;
    QLabel* m_plots = nullptr;
    TSQLComboBox* m_anrede = nullptr;
    TSQLComboBox* m_partnerAnrede = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_zahlart = nullptr;
    QWidget* m_zahlmodusBox = nullptr;
    QButtonGroup* m_zahlmodus = nullptr;
    QLineEdit* m_mnr = nullptr;
    DateEdit* m_gebDatum = nullptr;
    DateEdit* m_sepaDatum = nullptr;
    TDBJNCheckBox* m_archiv = nullptr;
    TDBJNCheckBox* m_verheiratet = nullptr;
    TfrBLZBankG* m_bank = nullptr;
    TfrPLZ_Ort1* m_place = nullptr;
    QPushButton* m_ugruppeButton = nullptr;
    QGroupBox* m_partnerGroup = nullptr;
    QWidget* m_partnerPanel = nullptr;
    TNSQLComboBox* m_cbPid = nullptr;
    QPushButton* m_sheet = nullptr;
    QPushButton* m_gotoPartner = nullptr;
    QLineEdit* m_partnerName = nullptr;
    QList<QWidget*> m_partnerFields;
    QList<QLabel*> m_freeFieldLabels;
    bool m_otherMembersChanged = false;
};

} // namespace qel
