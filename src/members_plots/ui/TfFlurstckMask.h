#pragma once

#include "members_plots/ui/ParcelUiSupport.h"

#include "foundation/forms/RecordForm.h"

#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qel {

class PageSwitch;
class TfrTabG;
class TNSQLComboBox;
class TSQLComboBox;
class TfVerpachtMask;

// The parcel form "Flurstück": one land parcel with its cadastral and lease data, its lease
// history, its plots and the lessors. It has no query of its own: it edits the current row of
// the grid that opened it (the parcel list, the lessor form's parcels, the club form's
// parcels page). The parcel number is required: no save happens without it. Leaving the first
// page and "Speichern" save the parcel; "Speichern" then warns about a missing district and
// closes with OK. The abort button drops what was typed since the last save.
class TfFlurstckMask : public RecordForm {
    Q_OBJECT
public:
    enum Page { Flurstueck, Pachtzinsverlauf, Parzellen, Verpaechter };

    // `PFrame` is the host's grid frame, positioned on the parcel `aIDFL` (not owned).
    TfFlurstckMask(AppContext& context, TfrTabG& PFrame, qint64 aIDFL, QWidget* parent = nullptr);

    // The activation: the choice boxes filled, the row into edit, the lessor details shown.
    void FormActivate();

    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    qint64 aIDFL() const { return m_idFl; }

    TSQLComboBox* districtBox() const { return m_district; }
    TNSQLComboBox* lessorBox() const { return m_lessor; }
    TNSQLComboBox* clubBox() const { return m_club; }
    // The read-only lessor details ("NAME", "VORNAME", "ZUSATZ", "STRASSE", "PLZ", "ORT",
    // "ZAHLTERMIN1", "ZAHLTERMIN2", "TEL").
    QLineEdit* lessorDetail(const QString& field) const;
    TfrTabG* leasesGrid() const { return m_leases; }
    TfrTabG* plotsGrid() const { return m_plots; }
    TfrTabG* lessorsGrid() const { return m_lessors; }
    QPushButton* newLessorButton() const { return m_newLessor; }
    // The lessor form while it is shown (null otherwise).
    TfVerpachtMask* lessorForm() const;

public slots:
    // "Speichern": saves, checks, closes with OK. False when the form stays open.
    bool SpeichernClick() { return OKClick(); }
    void AbbrechenClick() { CancelClick(); }
    // "neuer Verpächter".
    void NeuerVerpaechterClick();
    // Leaving the district box: a name the catalogue lacks is added to it.
    void DistrictExit();
    // The lessor chosen (or changed by code): the details follow.
    void ShowLessorDetails();
    // A new row of the lessors page: key and lessor form.
    void NewLessor();
    // Saves the parcel and goes on editing it. False (message shown, input kept) on failure.
    bool SaveParcel();

protected:
    void dropInput() override;

private:
    void buildUi();
    QWidget* buildParcelPage();
    void openBoxes();
    bool leavePage(int index);
    void enterPage(int index);
    void closeGrids();
    bool okSteps();

    TfrTabG& m_frame;
    qint64 m_idFl;
    DialogRunner m_runner;
    PageSwitch* m_pageSwitch = nullptr;

    QLabel* m_headerClub = nullptr;
    TNSQLComboBox* m_club = nullptr;
    TNSQLComboBox* m_lessor = nullptr;
    TSQLComboBox* m_district = nullptr;
    TSQLComboBox* m_class = nullptr;
    QPushButton* m_newLessor = nullptr;
    QList<std::pair<QString, QLineEdit*>> m_details;
    TfrTabG* m_leases = nullptr;
    TfrTabG* m_plots = nullptr;
    TfrTabG* m_lessors = nullptr;
    QPointer<TfVerpachtMask> m_lessorForm;
};

} // namespace qel
