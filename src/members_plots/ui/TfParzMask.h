#pragma once

#include "members_plots/PlotQueries.h"

#include <QDate>
#include "foundation/forms/RecordForm.h"

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qel {

class AppContext;
class AttachmentPage;
class PlotInsurancePage;
class FormBinding;
class MeterPage;
class MoneyEdit;
class PageSwitch;
class TNSQLComboBox;
class TfrMitgl;
class TfrTabG;

// The plot form "Parzelle": one plot with its numbering and place, area and value, land parcel
// and lease, property tax, connections, garden house, free fields, tenant and tenant history,
// and the pages of its insurance, meters and attachments. It has no query of its own: it edits
// the current row of the grid that opened it (the plot list, the club form's plots page, the
// member form's and the land-parcel form's plots pages), whose rules (journal, leases, club
// and tax checks) apply to every save.
//
// The row is in edit for the whole visit. Entering another page saves it (SavePlot), "Speichern"
// saves it and closes, cancel drops the changes since the last save. "frei" is written at once
// (and says so); so are the parcel button and the tenant history.
class TfParzMask : public RecordForm {
    Q_OBJECT
public:
    enum Page { Allgemein, Laube, Laubenversicherung, Wasser, Elektro, ZusatzInfos, Paechterjournal, Anhaenge,
                PageCount };

    // `PFrame` is the host's grid frame, positioned on the plot `aIDPZ` of the club `aIDVE`.
    TfParzMask(AppContext& context, TfrTabG& PFrame, qint64 aIDPZ, int aIDVE, QWidget* parent = nullptr);
    ~TfParzMask() override;

    // The activation: the row into edit, the tenant and parcel boxes filled, the tax switches.
    void FormActivate();

    qint64 aIDPZ() const { return m_idPz; }
    int aIDVE() const { return m_idVe; }
    // Set when the form wrote plots at once (the parcel button other plots, "frei" its own, which
    // may leave a host listing one member's plots): the host reads all its rows again, not only
    // this one.
    bool otherPlotsChanged() const { return m_otherPlotsChanged; }
    // The dates of the last water and electricity reading entered (the meter pages use them).
    QDate LWAblesung() const { return m_lwAblesung; }
    QDate LEAblesung() const { return m_leAblesung; }

    // The pages other windows fill (insurance, meters, attachments): their widgets go into
    // pageWidget(page) (it has a vertical layout); `enter` loads them when the page is entered
    // (the plot is saved first), `leave` closes their grids with the changes written (false
    // keeps the user on the page) when it is left or the form is saved.
    struct PageHooks {
        std::function<void()> enter;
        std::function<bool()> leave;
    };
    QWidget* pageWidget(Page page) const;
    void setPageHooks(Page page, PageHooks hooks);
    TfrMitgl* tenantFrame() const { return m_tenant; }
    TNSQLComboBox* parcelBox() const { return m_parcel; }
    QComboBox* classBox() const { return m_class; }
    QLabel* lessorLabel() const { return m_lessor; }
    QLabel* leasePerSqmLabel() const { return m_leasePerSqm; }
    QLabel* totalLeaseLabel() const { return m_totalLease; }
    QWidget* clearingControls() const { return m_clearing; }
    MoneyEdit* gsaEdit() const { return m_gsa; }
    MoneyEdit* gsbEdit() const { return m_gsb; }
    QLabel* gsaLabel() const { return m_gsaLabel; }
    QLabel* gsbLabel() const { return m_gsbLabel; }
    QCheckBox* waterBox() const { return m_water; }
    QCheckBox* powerBox() const { return m_power; }
    QPushButton* sheetButton() const { return m_sheet; }
    TfrTabG* historyFrame() const { return m_history; }
    // Page "Anhänge": the plot's attachments (owner kind "PZ").
    AttachmentPage* attachmentPage() const { return m_attachments; }
    PlotInsurancePage* insurancePage() const { return m_insurance; }
    // The pages "Wasser" and "Elektro".
    MeterPage* waterMeters() const { return m_waterMeters; }
    MeterPage* powerMeters() const { return m_powerMeters; }
    QLabel* freeFieldLabel(int n) const;

public slots:
    // "Speichern": the checks, then save and close. False when the form stays open.
    bool SaveClick();
    void CancelClick();
    // "frei": the tenant leaves (with the open-readings checks), at once.
    void FreiClick();
    // The parcel button: this plot's parcel for every plot of the club that has none.
    void ParcelToAllClick();
    // SyncListRow: writes the row and goes on editing it. False (messages shown, input kept)
    // when it could not be saved.
    bool SavePlot();
    // The tenant history: a new lease row, and the dialog on the current one.
    void NewLeaseRow();
    void EditLeaseRow();
    // "Daten Gartenübernahme exportieren (Serienbriefbasis)".
    void ExportTakeoverData();
    // "Stammblatt": the plot saved, then its sheet (report "STAMMBLATT_PARZELLE").
    void SheetClick();

protected:
    void dropInput() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void buildMeterPages();
    QWidget* buildGeneralPage();
    QWidget* buildHousePage();
    QWidget* buildExtraPage();
    QWidget* buildHistoryPage();
    bool leavePage(int index);
    void enterPage(int index);
    void openHistory();
    void closeHistory();
    void tenantChosen(qint64 idMg);
    void parcelChosen();
    void showParcel();
    void updateTotalLease();
    void updateTaxEditors();
    void updateClearingControls();
    void classChanged();
    void gsaLeft();
    void gsbLeft();
    void connectionClicked(QChar kind, bool checked);
    bool openReadingsCheck(QChar kind, const QString& what);
    bool checkGarden();
    void writeReadingDates();

    TfrTabG& m_frame;
    qint64 m_idPz;
    int m_idVe;
    PropertyTaxMode m_taxMode;
    QString m_gartenAlt, m_attAlt, m_bereichAlt;
    QString m_classBefore;
    QDate m_lwAblesung, m_leAblesung;
    PageSwitch* m_pageSwitch = nullptr;
    bool m_otherPlotsChanged = false;
    bool m_datesWritten = false;

    QLineEdit* m_garten = nullptr;
    TfrMitgl* m_tenant = nullptr;
    QToolButton* m_free = nullptr;
    TNSQLComboBox* m_parcel = nullptr;
    QLabel* m_lessor = nullptr;
    QLabel* m_leasePerSqm = nullptr;
    QLabel* m_totalLease = nullptr;
    QComboBox* m_class = nullptr;
    MoneyEdit* m_gsa = nullptr;
    MoneyEdit* m_gsb = nullptr;
    QLabel* m_gsaLabel = nullptr;
    QLabel* m_gsbLabel = nullptr;
    QCheckBox* m_water = nullptr;
    QCheckBox* m_power = nullptr;
    QWidget* m_clearing = nullptr;
    QPushButton* m_sheet = nullptr;
    TfrTabG* m_history = nullptr;
    AttachmentPage* m_attachments = nullptr;
    PlotInsurancePage* m_insurance = nullptr;
    MeterPage* m_waterMeters = nullptr;
    MeterPage* m_powerMeters = nullptr;
    QList<QLabel*> m_freeFieldLabels;
    std::map<int, PageHooks> m_pageHooks;
};

} // namespace qel
