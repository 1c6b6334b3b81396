#pragma once

#include "members_plots/ui/LeaseTransferCommand.h"
#include "members_plots/ui/ParcelUiSupport.h"

namespace qel {

class TfVerpachtMask;

// The lessor list "Verpächter": the lessors of the current club's parcels, or all lessors
// ("Alle", no club chosen, or a club without parcels); new lessors, deleting a lessor without
// parcels, the lessor form, the lessee lists of marked lessors and the month's lease transfers.
// It follows the current club (clubSynchro).
class TfVerpacht : public ClubRowFormList<TfVerpachtMask> {
    Q_OBJECT
public:
    explicit TfVerpacht(AppContext& context, QWidget* parent = nullptr);

    void setMonthChooser(MonthChooser chooser) { m_chooseMonth = std::move(chooser); }

public slots:
    // Host button 2: the month's lease transfers.
    void UB2Click();
    // The navigator's insert: "Alle" down, a new lessor, the form on it.
    void NewLessor();
    // The navigator's delete: the current lessor, when no parcel is left with it.
    void DeleteLessor();
    void frTabGridDblClick();
    // TfVerpacht.G_Paecht_f_BE: the lessees of the marked lessors (or the current one), "T" as a
    // table, "L" as a printed list.
    void G_Paecht_f_BE(const QString& mode);
    // The grid's rows (as filtered and ordered) into TEMP for the narrow lessor list; the number
    // of rows.
    int LessorListToTemp();
    // "Verpächterliste (schmal)": the grid's rows printed with "VERPAECHTER_SCHMAL".
    void PrintLessorList();
    // "Verpächterblatt von markierten Verpächtern": the sheet of each marked lessor (the current
    // one when none is marked).
    void PrintLessorSheets();

private:
    void buildUi();
    void openForm(qint64 idVp);

    MonthChooser m_chooseMonth;
};

} // namespace qel
