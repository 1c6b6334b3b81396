#pragma once

#include "foundation/grid/ui/ListWindow.h"

namespace qel {


// The report definitions (T_FR_REPORTS): list, edit a row in the dialog, copy a row as a new
// variant of the same report, read files into rows and rows into files, fill the table
// from the template database and renumber the keys.
class TfFR_Reports : public ListWindow {
    Q_OBJECT
public:
    explicit TfFR_Reports(AppContext& context, QWidget* parent = nullptr);

    TfrTabG* frame() const { return m_frame; }

public slots:
    // The dialog on the current row; true when it was saved.
    bool editCurrent();
    bool insertReport();
    // A copy of the current row as a new variant (LFD = highest of the name + 1), then the dialog.
    bool copyCurrent();
    void gotoLastReport();
    void fillFromTemplate();
    void readMarkedFromFiles();
    void writeMarkedToFiles();
    void renumberKeys();

protected:
    // The current report is remembered for "Letzter".
    void leaving() override;

private:
    void openList();
    bool locate(int id);
    bool runDialog();
    QList<int> markedIds() const;

};

} // namespace qel
