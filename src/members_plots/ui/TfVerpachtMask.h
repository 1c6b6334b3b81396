#pragma once

#include "members_plots/ui/ParcelUiSupport.h"

#include "foundation/forms/RecordForm.h"

#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;

namespace qel {

class PageSwitch;
class TfFlurstckMask;
class TfrBLZBankG;
class TfrTabG;
class TSQLComboBox;

// The lessor form "Verpächter": one lessor with address, payment data and the parcels. It
// edits the current row of the grid that opened it (the lessor list, the parcel form's lessor
// page). Every change of page saves the lessor; OK saves and closes, "Abbrechen" drops what
// was typed since the last save.
class TfVerpachtMask : public RecordForm {
    Q_OBJECT
public:
    enum Page { Allgemein, Zahlungsdaten, Flurstuecke };

    // `PFrame` is the host's grid frame, positioned on the lessor `aIDVP` (not owned).
    TfVerpachtMask(AppContext& context, TfrTabG& PFrame, qint64 aIDVP, QWidget* parent = nullptr);

    // The activation: the salutations read, the row into edit, the first page.
    void FormActivate();

    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    qint64 aIDVP() const { return m_idVp; }

    TfrBLZBankG* bankFrame() const { return m_bank; }
    TfrTabG* parcelsGrid() const { return m_parcels; }
    QPushButton* areaButton() const { return m_area; }
    QPushButton* dateButton(int which) const { return which == 2 ? m_date2 : m_date1; }
    QPushButton* sheetButton() const;
    // The parcel form while it is shown (null otherwise).
    TfFlurstckMask* parcelForm() const;

public slots:
    // "Summe aus Datenbestand": offers the sum of the parcels' areas as the total area.
    void AreaClick();
    // Gives payment date 1 or 2 of the form to the lessor's parcels of the current club.
    void PaymentDateClick(int which);
    // The parcels grid: a new parcel of this lessor, and the parcel form on a row.
    void NewParcel();
    void ParcelDblClick();
    // Saves the lessor and goes on editing it. False (message shown, input kept) on failure.
    bool SaveLessor();

protected:
    void dropInput() override;

private:
    void buildUi();
    QWidget* buildGeneralPage();
    QWidget* buildPaymentPage();
    void enterPage(int index);
    QWidget* buildParcelsPage();
    bool okSteps();
    void openParcelForm(qint64 idFl);

    TfrTabG& m_frame;
    qint64 m_idVp;
    DialogRunner m_runner;
    PageSwitch* m_pageSwitch = nullptr;

    TSQLComboBox* m_anrede = nullptr;
    TfrBLZBankG* m_bank = nullptr;
    TfrTabG* m_parcels = nullptr;
    QPushButton* m_area = nullptr;
    QPushButton* m_date1 = nullptr;
    QPushButton* m_date2 = nullptr;
    QList<QLabel*> m_freeFieldLabels;
    QPointer<TfFlurstckMask> m_parcelForm;
};

} // namespace qel
