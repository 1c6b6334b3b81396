#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/InvoiceListQuery.h"
#include "billing/InvoiceMarks.h"
#include "billing/InvoiceStates.h"
#include "billing/LetterParts.h"
#include "billing/PaymentOrders.h"

// The main window tells the list about the current club through this interface.
#include "foundation/app/ClubSyncReceiver.h"
#include "foundation/grid/ui/ListWindow.h"

#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qel {

class DateEdit;
class TfrTabG;

// The invoice list "Rechnungen": every invoice of the edition (club edition: the clubs'
// invoices to their members; federation edition: the federation's invoices to its clubs) with
// its positions below, filtered by the speed buttons and the date groups, marked by the marking
// commands (the user's own marks), and changed in bulk. It follows the current club.
class TfRechnungen : public ListWindow, public ClubSyncReceiver {
    Q_OBJECT
public:
    // Opens an invoice's header form for the row; true when the form was left with OK.
    using InvoiceFormOpener = std::function<bool(TfRechnungen&, qint64 idRe)>;

    explicit TfRechnungen(AppContext& context, QWidget* parent = nullptr);
    ~TfRechnungen() override;

    void clubSynchro(int idVe) override;

    InvoiceLevel level() const { return m_level; }
    TfrTabG* frTabPos() const { return m_positions; }
    QSpinBox* EGJahr() const { return m_year; }
    QCheckBox* cbDatum() const { return m_dateOn; }
    DateEdit* EDatumVon() const { return m_dateFrom; }
    DateEdit* EDatumBis() const { return m_dateTo; }
    QCheckBox* cbDDatum() const { return m_printDateOn; }
    QMenu* functionMenu() const { return m_functions; }
    // The entries of the function and print menus by their caption.
    QAction* action(const QString& caption) const;
    // The filter of the list as the buttons and date groups stand.
    InvoiceListFilter filter() const;
    void setInvoiceFormOpener(InvoiceFormOpener opener) { m_openForm = std::move(opener); }
    QPushButton* btDruckabort() const { return m_printAbort; }
    QRadioButton* rbPreview() const { return m_preview; }
    QRadioButton* rbPrinter() const { return m_printer; }
    QCheckBox* cbDuplex() const { return m_duplex; }

public slots:
    // Reopens the list with the current filter (only when it is open).
    void Rebuilt();
    void EGJahrChange();
    // A marking command: the user's marks replaced in the database, then shown in the grid.
    void markInvoices(InvoiceMarking marking);
    // The grid's rows whose invoice the user has marked become marked rows.
    void Markiere_SEL();
    void cancelCurrent();
    void uncancelCurrent();
    void paidWithoutBooking();
    void recomputeMarked();
    // "Überweisungen für selektierte Rechnungen erzeugen ...": payment orders of the marked invoices.
    void createPaymentOrders(PaymentOrderMode mode);
    void setDueDateOfMarked();
    void setDateOfMarked();
    void setBillingYearTextOfMarked();
    void clearPrintDateOfMarked();
    void marked2Draft();
    void marked2Reset();
    void syncPaymentKind();
    void newManualInvoice();
    // The navigator's delete: drafts and reset invoices only (DeleteInvoicesOf).
    void deleteInvoices();
    void goToLastInvoice();
    void OeffneRechnungskopf();
    void movePosition(int direction);
    // The invoices of a period as a crosstab of amounts per account, and the member invoices
    // of the current club with their addresses for serial letters (universal table window).
    void showCrosstab();
    void exportForSerialLetters();
    // Paid invoices that still show an open amount, with their bookings (table window).
    void showPartialPayments();
    // Payments received for the marked invoices: by their direct debit (lsMode) or in full.
    void bookMarkedPayments(bool lsMode);
    // "Ausstehende Buchungen von Zahlungseingängen nachholen"
    void bookPendingPayments();

    // Printing, filing and mailing (the current or the marked invoices).
    void DruckeEinzelrechnung();
    // The marked invoices in the mode given; the number of invoices handled.
    int DruckeMarkierteRechnungen(LetterOutput output);
    void exportPdfFiles();
    void mailInvoices();
    // Reminders of level 1 or 2: marking the due invoices, and the letters of the marked ones.
    void markForReminder(int level);
    void DruckeMahnungen(int level, LetterOutput output);
    void remindersAsPdf(int level);
    // The evaluations of the print menu.
    void printOpenInvoices();
    void printYearOverview();
    // Order 'M' by the member key, 'G' by the plot.
    void printYearOverviewPerRecipient(char order);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void buildFunctionMenu();
    void buildPrintMenu();
    void openGrid();
    void loadPositions();
    void storeFilterButtons();
    // Whether the dates of the date groups in use can be read; else the first that cannot is
    // named and focused (the field would go on filtering by its earlier date).
    bool filterDatesReadable();
    qint64 currentId() const;
    QList<qint64> markedIds() const;
    // Runs a change of the marked invoices in one transaction, then reloads the list on the
    // row it was on. False when nothing was marked or the change failed (after its message).
    bool changeMarked(const std::function<void(db::Transaction&, const QList<qint64>&)>& change);
    // One state change of one invoice; false after its message.
    bool changeState(qint64 idRe, InvoiceStateChange change, bool reload = true);
    bool bookkeepingAllows();
    void reloadOn(qint64 idRe);
    // Reads the list again after a run changed its invoices, marking the user's marks again.
    void refreshAfterRun(qint64 idRe);
    // The folder dialog "Verzeichnis wählen" preset to `folder`; empty when cancelled.
    QString chooseFolder(const QString& folder, const QString& caption = {});
    LetterOutput printMode() const;
    void startBatch();
    void endBatch();
    QAction* addEntry(QMenu* menu, const QString& caption, std::function<void()> handler);

    InvoiceLevel m_level;
    InvoiceMarks m_marks;
    TfrTabG* m_positions = nullptr;
    QSpinBox* m_year = nullptr;
    QCheckBox* m_dateOn = nullptr;
    DateEdit* m_dateFrom = nullptr;
    DateEdit* m_dateTo = nullptr;
    QCheckBox* m_printDateOn = nullptr;
    DateEdit* m_printDateFrom = nullptr;
    DateEdit* m_printDateTo = nullptr;
    bool m_checkingDates = false;  // filterDatesReadable() is naming a field
    QPushButton* m_printAbort = nullptr;
    QRadioButton* m_preview = nullptr;
    QRadioButton* m_printer = nullptr;
    QCheckBox* m_duplex = nullptr;
    QMenu* m_functions = nullptr;
    QMenu* m_markMenu = nullptr;
    QList<QAction*> m_actions;
    QList<QAction*> m_paymentBookings;
    InvoiceFormOpener m_openForm;
    int m_club = 0;
    QString m_lastRenr;
    qint64 m_positionsOf = -1;
    bool m_abort = false; // druck_abort: "Druck abbrechen" was clicked
};

} // namespace qel
