/*
 * Helpers shared by the member grids and the member form: a salutation pick list, payment date
 * checks, cancelling a grid row, submenus for marked flags, the grid's query, deleting marked
 * members, and the round trip of the member form. RunMemberForm and FinishMemberForm work as a
 * pair. The visit that RunMemberForm returns carries the row's order values from before the form.
 * FinishMemberForm compares these with the values after the save to decide whether the list is
 * ordered again. Database failures are shown through a prompter rather than passed to the caller.
 */
#include "members_plots/ui/MemberUiSupport.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "members_plots/MemberListData.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "payments/transfers/LeaseTransfers.h"

#include <QAction>
#include <QDialog>
#include <QTabWidget>
#include <QMenu>

namespace qel {

namespace {

// The current row's values (its edit buffer while edited) in the fields the set is ordered by.
VarArray OrderValues(const RecordSet& set)
{
    // One entry per sort key, in key order, so two arrays are equal only when every order field
    // kept its value. A key whose field the set lacks gets an empty Value, which keeps the
    // positions aligned.
    VarArray values;
    for (const RecordSortKey& key : set.sort()) {
        const int field = set.fieldIndex(key.field);
        values.push_back(field >= 0 ? set.value(field) : Value());
    }
    return values;
}

} // namespace

TSQLComboBox* SalutationBox(db::Database& db)
{
    // Created without a parent; whoever places it in a layout or widget takes ownership.
    auto* box = new TSQLComboBox;
    // Editable, so a salutation that is not in the table can still be typed.
    box->setEditable(true);
    box->setSQLDataBase(&db);
    box->setSQL(QStringLiteral("select ANREDE from T_ANREDEN order by Anrede"));
    box->setDisplayedFields(QStringLiteral("ANREDE"));
    return box;
}

void AddPaymentDateChecks(FormBinding& binding, const QString& label)
{
    // Adds one check for ZAHLTERMIN1 and one for ZAHLTERMIN2. The name in a problem text is, for
    // example, "Zahltermin 2" for the second date.
    for (int which : {1, 2})
        binding.addCheck(QStringLiteral("ZAHLTERMIN%1").arg(which), [label, which](const Value& date) {
            // `label` and `which` are captured by value because the check runs long after this
            // loop has ended.
            return PaymentDateProblem(QStringLiteral("%1 %2").arg(label).arg(which), date.toString());
        });
}

void CancelGridRow(TfrTabG& frame, FormBinding* binding)
{
    RecordSet& set = frame.CD();
    // With a binding, the cancel goes through it so the form's edit state stays in step. Without
    // one, the set itself is cancelled, and only if it is editing.
    if (binding)
        binding->cancel();
    else if (set.isEditing())
        set.cancel();
}

void AddMarkedFlagMenu(QMenu& menu, const QString& caption, const QString& field, QObject* receiver,
                       const std::function<void(const QString& field, const QString& value)>& setMarked)
{
    QMenu* sub = menu.addMenu(caption);
    // Each action captures the field by value: "J" sets the flag and "N" clears it, on the marked
    // rows, through setMarked.
    QObject::connect(sub->addAction(QStringLiteral("bei markierten Datensätzen setzen")), &QAction::triggered, receiver,
                     [setMarked, field] { setMarked(field, QStringLiteral("J")); });
    QObject::connect(sub->addAction(QStringLiteral("bei markierten Datensätzen löschen")), &QAction::triggered, receiver,
                     [setMarked, field] { setMarked(field, QStringLiteral("N")); });
}

void SetMemberGridQuery(TfrTabG& frame, const MemberListData& data)
{
    // The query is built anew on every call, so the list data's current state decides it.
    const ListQuery q = data.listQuery();
    frame.setSQLCmd(q.sql);
    frame.CDBeforeOpen();
    // Only a provider that is an SqlProvider also gets the bound parameters; with any other
    // provider only the frame's command text changes.
    if (auto* provider = dynamic_cast<SqlProvider*>(frame.CD().provider()))
        provider->setSql(q.sql, q.params);
}

void DeleteMarkedMembers(TfrTabG& frame, MemberListData& data, Prompter& prompter, const std::function<void()>& reload)
{
    RecordSet& set = frame.CD();
    // Without an open set and a current row (id 0 means none), nothing is deleted.
    if (!set.isOpen() || set.currentId() == 0)
        return;
    // An Abort ends the deletion without a message, and any other Error is shown; neither reaches
    // the caller.
    try {
        if (data.deleteMarked() == MemberListData::BulkResult::Reload)
            reload();
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter.error(e.message());
    }
}

bool MayOpenRowForm(const RecordSet& set, const std::function<bool()>& saveClub, bool formShown, Prompter& prompter)
{
    // The checks run in order. A club that cannot be saved stops the opening before the open-form
    // check. The club is saved even when the form is then refused as already open.
    if (!set.isOpen() || set.currentId() == 0)
        return false;
    if (saveClub && !saveClub())
        return false;
    if (formShown) {
        prompter.information(PlotMessages::FormOpen);
        return false;
    }
    return true;
}

MemberFormVisit RunMemberForm(TfMitgliedMask& form, int& page, QPointer<TfMitgliedMask>& shown,
                              const std::function<int(TfMitgliedMask&)>& runner)
{
    // While the form runs, `shown` points at it, and it is reset before returning.
    shown = &form;
    MemberFormVisit visit;
    // Taken before the form can change the row, for FinishMemberForm to compare with.
    visit.orderBefore = OrderValues(form.binding().dataset());
    {
        // The page control's signals are blocked while the start page is set, so no page-change
        // handlers run before FormActivate.
        const QSignalBlocker block(form.PageControl());
        form.setActivePage(page);
    }
    form.FormActivate();
    // A runner (tests) replaces the modal exec, and its return value counts as the dialog result.
    visit.result = runner ? runner(form) : form.exec();
    visit.autoNext = form.auto_next;
    visit.gotoNext = form.goto_next;
    visit.othersChanged = form.otherMembersChanged();
    // The page is kept only when the user steps on to another member. For example, leaving from
    // page 2 with autoNext 1 opens the next member on page 2, while a plain close brings the next
    // form back to page 0.
    page = visit.autoNext != 0 ? form.activePage() : 0;
    shown = nullptr;
    return visit;
}

void FinishMemberForm(TfrTabG& frame, MemberListData& data, Prompter& prompter, qint64 id, const MemberFormVisit& visit)
{
    FormReturnSteps steps;
    // Runs only if FinishFormReturn calls it. `data` is captured by reference and must outlive
    // that call.
    steps.dropUnwritten = [&data] { data.dropUnwritten(); };
    FinishFormReturn(frame, prompter, QStringLiteral("ID_MG"), id, visit.result == QDialog::Accepted,
                     visit.othersChanged, steps);
    // A saved row keeps the place it was edited or appended at; when the form changed what the
    // list is ordered by, the list is ordered again so the row stands where it belongs. A list
    // read again whole is in order already; a filtered one is left as it is, as ordering it
    // again would also apply its filter and could take the saved row out of sight.
    RecordSet& set = frame.CD();
    // Ordering again is skipped in these cases: the whole list was read again (othersChanged); the
    // set is closed or still editing; it has no sort or is filtered; its current row is not `id`;
    // or the order values did not change, for example a saved member whose name stayed the same.
    if (visit.othersChanged || !set.isOpen() || set.isEditing() || set.sort().empty() || set.isFiltered()
        || CurrentKey(set, QStringLiteral("ID_MG")) != id || OrderValues(set) == visit.orderBefore)
        return;
    // Setting the same sort again makes the set order its rows anew; a failure is shown through
    // the prompter.
    runGuarded([&set] { set.setSort(set.sort()); }, prompter);
}

} // namespace qel
