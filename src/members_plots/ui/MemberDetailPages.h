#pragma once

#include "members_plots/MemberDetails.h"
#include "members_plots/ui/AttachmentPage.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QMenu;
class QSpinBox;

namespace qel {

class AppContext;
class AttachmentPage;
class PlotGridData;
class TfArbLeistMask;
class TfParzMask;
class TfrTabG;

// What the member form's pages know of their member.
struct MemberPageOwner {
    std::function<qint64()> idMg;
    std::function<int()> idVe;
};

// How a page shows a modal dialog: exec() in the program; tests answer it instead.
using PageDialogRunner = std::function<int(QDialog&)>;

// A grid of one member's rows of a detail table (children, awards, functions). A new row gets
// the member and a running number LFD (drawn anew when it is written); every posted row is
// written at once. The grid opens when its page is entered and closes (writing what is
// pending) when it is left.
class MemberRowsGrid : public QWidget {
    Q_OBJECT
public:
    MemberRowsGrid(AppContext& context, MemberDetail detail, QString layoutModule, MemberPageOwner owner,
                   QWidget* parent = nullptr);
    ~MemberRowsGrid() override;

    void enter();
    bool leave();
    TfrTabG* grid() const { return m_grid; }

private:
    void afterInsert();
    void beforePost();
    void afterPost();

    AppContext& m_context;
    MemberDetail m_detail;
    QString m_module;
    MemberPageOwner m_owner;
    TfrTabG* m_grid = nullptr;
    bool m_writing = false;
};

// Page "Parzellen": the plots the member leases. "Freie Parzelle zuordnen" gives the member a
// free plot of the club; a new plot (after the question) and a double click open the plot form
// on the grid's row. The grid keeps the rules of every plot grid (PlotGridData: leases with a
// change of tenant, club and tax checks, every save written at once); after the form only the
// plot's row is read again (a plot the member no longer leases leaves the grid).
class MemberPlotsPage : public QWidget {
    Q_OBJECT
public:
    // How the plot form is shown: modally in the program; tests drive it instead.
    using MaskRunner = std::function<int(TfParzMask& form)>;

    MemberPlotsPage(AppContext& context, MemberPageOwner owner, QWidget* parent = nullptr);
    ~MemberPlotsPage() override;
    void enter();
    bool leave();
    TfrTabG* grid() const { return m_grid; }
    PlotGridData* data() const { return m_data.get(); }
    // The plot form while it is open, else null.
    TfParzMask* mask() const;

    // The member form saves its member first (SyncListRow); false stops the opening.
    std::function<bool()> saveMember;
    // The picker of free plots (TDM_QEL_SEL.Get_FREIPARZ): a plot key, or <= 0 when cancelled.
    std::function<qint64(int idVe)> pickFreePlot;
    MaskRunner maskRunner;

public slots:
    void FreieParzelleZuordnen();
    void NewPlot();
    void OpenPlot();

signals:
    // The member's plots may have changed (a plot assigned, made, or written by the plot form).
    void plotsChanged();

private:
    AppContext& m_context;
    MemberPageOwner m_owner;
    TfrTabG* m_grid = nullptr;
    std::unique_ptr<PlotGridData> m_data;
    QPointer<TfParzMask> m_mask;
    bool m_opened = false;
};

// Page "Auszeichn. / Sonderfunkt.": awards and functions, each from its catalog.
class MemberAwardsPage : public QWidget {
    Q_OBJECT
public:
    MemberAwardsPage(AppContext& context, MemberPageOwner owner, QWidget* parent = nullptr);
    void enter();
    bool leave();
    MemberRowsGrid* awards() const { return m_awards; }
    MemberRowsGrid* functions() const { return m_functions; }

private:
    AppContext& m_context;
    MemberRowsGrid* m_awards = nullptr;
    MemberRowsGrid* m_functions = nullptr;
};

// The subscriptions of page "Zeitungen": one row per year; a new row is the business year with
// one copy in every month; "Setze in jedem Monat" sets every month of the current row.
class MemberNewspaperGrid : public QWidget {
    Q_OBJECT
public:
    MemberNewspaperGrid(AppContext& context, MemberPageOwner owner, QWidget* parent = nullptr);
    void enter();
    bool leave();
    TfrTabG* grid() const { return m_grid; }
    QSpinBox* copies() const { return m_copies; }

public slots:
    void SetzeInJedemMonat();

private:
    AppContext& m_context;
    MemberPageOwner m_owner;
    TfrTabG* m_grid = nullptr;
    QSpinBox* m_copies = nullptr;
    bool m_writing = false;
};

// The work hours of page "Arbeitsstunden": a new row (today, the next position of the date)
// and a double click open the work-hours dialog; the two balances of the period.
class MemberWorkHoursGrid : public QWidget {
    Q_OBJECT
public:
    MemberWorkHoursGrid(AppContext& context, MemberPageOwner owner, QWidget* parent = nullptr);
    void enter();
    bool leave();
    TfrTabG* grid() const { return m_grid; }
    PageDialogRunner dialogRunner;

public slots:
    void NewEntry();
    void EditEntry();
    // The balances: all hours of the period, or only those not yet charged.
    void Balance(bool onlyUncharged);

private:
    bool runDialog();

    AppContext& m_context;
    MemberPageOwner m_owner;
    TfrTabG* m_grid = nullptr;
    bool m_dialogOpen = false;
};

// The member form's pages 2 to 7 beside the member row: the widgets the form inserts into its
// pages (by the form's page numbers), opened when a page is entered and closed when it is left.
class MemberFormPages {
public:
    // The form's page numbers of the pages held here.
    struct Pages {
        int familie, parzellen, auszeichnungen, zeitungen, arbeitsstunden, anhaenge;
    };
    MemberFormPages(AppContext& context, MemberPageOwner owner, Pages pages);
    // Widgets that were never inserted into a form go with this object.
    ~MemberFormPages();
    MemberFormPages(const MemberFormPages&) = delete;
    MemberFormPages& operator=(const MemberFormPages&) = delete;

    // The widgets (owned by the form's pages once inserted).
    MemberRowsGrid* children() const { return m_children; }
    MemberPlotsPage* plots() const { return m_plots; }
    MemberAwardsPage* awards() const { return m_awards; }
    MemberNewspaperGrid* newspapers() const { return m_newspapers; }
    MemberWorkHoursGrid* workHours() const { return m_workHours; }
    AttachmentPage* attachments() const { return m_attachments; }

    // The page of the form was entered / is being left (other pages: nothing). leave() is false
    // when pending rows could not be written (the message was shown).
    void enter(int page);
    bool leave(int page);

private:
    Pages m_pages;
    QPointer<MemberRowsGrid> m_children;
    QPointer<MemberPlotsPage> m_plots;
    QPointer<MemberAwardsPage> m_awards;
    QPointer<MemberNewspaperGrid> m_newspapers;
    QPointer<MemberWorkHoursGrid> m_workHours;
    QPointer<AttachmentPage> m_attachments;
};

} // namespace qel
