#pragma once

#include "foundation/grid/ui/ListWindow.h"

#include <functional>

class QCloseEvent;
class QDialog;
class QSpinBox;

namespace qel {

class AppContext;
class TfrTabG;
class TfrmOkCancel;

// "Buchungsjournal": the bookings of one business year (or of all years with "Alle"). Texts
// and remarks are corrected in the booking dialog, bookings of an open year deleted; bookings
// are made elsewhere (batches, payments, assets). A locked year is shown read-only. A child
// window of the main window.
class TfBuchungen : public ListWindow {
    Q_OBJECT
public:
    using DialogRunner = std::function<int(QDialog&)>;

    explicit TfBuchungen(AppContext& context, QWidget* parent = nullptr);

    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }

    QSpinBox* EGJahr() const { return m_year; }
    TfrTabG* frTabBuchung() const { return m_frame; }
    int year() const;
    bool isLocked() const;

public slots:
    void EGJahrChange();
    void frTabBuchungUB1Click();
    // The booking dialog for the current row.
    void frTabBuchungGridDblClick();
    // Applies the year lock to the grid.
    void Set_Sperre();
    // "Buchungstabelle m. Monatssummen"
    void printMonthlySums();
    void printStatement();
    // "d" the journal, "k" compressed, "r" the raw table, of a period of the shown year.
    void Print_Buchungsjournal(const QString& typ);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void openGrid();
    void beforeDelete();

    QSpinBox* m_year = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
    DialogRunner m_dialogRunner;
    bool m_dialogOpen = false;
};

} // namespace qel
