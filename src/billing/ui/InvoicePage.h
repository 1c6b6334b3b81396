#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/InvoiceStates.h"
#include "billing/MemberInvoices.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QSpinBox;

namespace qel {

class AppContext;
class TfrTabG;

// The invoice page of the member form (a member's invoices from the club) and of the club form
// (a club's invoices from the federation): the invoices of the year by the filter buttons, the
// invoice form on a double click, an empty invoice from the navigator, and the single-invoice
// work of the functions menu. The grid is open while the page is shown.
class InvoicePage : public QWidget {
    Q_OBJECT
public:
    // The recipient the page shows: a member (member level) or a club (club level).
    struct Owner {
        std::function<qint64()> recipient;
        std::function<int()> idVe; // the member's club (member level)
        std::function<int()> year; // the host's year; empty: the page's own year box
    };
    // Opens the invoice form; true when it was left with OK.
    using FormOpener = std::function<bool(qint64 idRe)>;

    InvoicePage(AppContext& context, InvoiceLevel level, Owner owner, QWidget* parent = nullptr);
    ~InvoicePage() override;

    void enter();
    bool leave();

    InvoiceLevel level() const { return m_level; }
    TfrTabG* grid() const { return m_grid; }
    QSpinBox* year() const { return m_year; }
    // The entries of the menus by their caption (null when there is none).
    QAction* action(const QString& caption) const;
    InvoicePageFilter filter() const;
    void setFormOpener(FormOpener opener) { m_openForm = std::move(opener); }

public slots:
    void Reload();
    void OpenInvoice();
    void NewInvoice();
    // The navigator's delete: drafts and reset invoices only (DeleteInvoicesOf).
    void DeleteInvoices();
    void selectForReminder(ReminderStage stage);
    void cancelCurrent();
    void uncancelCurrent();
    void createDebitRows();
    void setDueDate();
    void resetMarked();
    // The current invoice, or the marked ones, into the preview (print date, state "O").
    void PrintCurrent();
    void PrintMarked();

private:
    void buildUi();
    qint64 currentId() const;
    void reloadOn(qint64 idRe);
    bool changeState(qint64 idRe, InvoiceStateChange change);
    bool bookkeepingAllows();
    QAction* addEntry(QMenu* menu, const QString& caption, std::function<void()> handler);
    QAction* addDisabled(QMenu* menu, const QString& caption);
    void addPrintEntries(QMenu* menu, const QString& single, const QString& marked);

    AppContext& m_context;
    InvoiceLevel m_level;
    Owner m_owner;
    TfrTabG* m_grid = nullptr;
    QWidget* m_yearRow = nullptr;
    QSpinBox* m_year = nullptr;
    QList<QAction*> m_actions;
    FormOpener m_openForm;
    bool m_opened = false;
};

} // namespace qel
