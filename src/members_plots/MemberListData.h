#pragma once

#include "members_plots/JournaledRows.h"
#include "members_plots/JournaledProvider.h"
#include "members_plots/MemberQueries.h"
#include "members_plots/MemberSettings.h"

#include "foundation/dataset/RecordSet.h"

#include <functional>
#include <memory>

namespace qel {

class AppContext;

// The rules of the member list over its dataset (the grid's RecordSet), apart from the window:
// the list select, a new member's key, club, defaults and number, the single status V of a
// club, the journal, archiving on the first delete and complete deletion of an archived member,
// the last saved member, and the operations on marked rows.
//
// Every posted change and every deletion is written at once (through `apply`, the grid's
// ApplyPendingUpdates), rows and journal lines together; a failed write keeps the change in the
// set's log and stops the operation (the error has been shown).
class MemberListData : public JournaledRows {
public:
    // `apply` writes the pending changes (false: not written, error shown).
    MemberListData(AppContext& context, RecordSet& set, std::function<bool()> apply);
    ~MemberListData();

    // The rules of saving that run in the saving transaction of the list's provider: the
    // journal lines with the rows, a member's club must still exist, and a new member without
    // number gets the next one of its club (AUTOMNR). detachFrom before this object goes.
    void attachTo(JournaledProvider& provider);
    static void detachFrom(JournaledProvider& provider);

    const MemberSettings& settings() const { return m_settings; }

    // The button "Alle" and the archive mode; they take effect at the next reload.
    bool alle = false;
    bool archivMode = false;
    // TfMitglieder.GetListSQL for the current club and the two switches.
    ListQuery listQuery() const;

    // A new member row (the before-insert and after-insert rules run). False when no club is
    // chosen or the row could not be made (message shown); the row is then gone again.
    bool newMember();
    // The before-delete rule on the current row: archives a current member (refused while it
    // holds a plot), deletes an archived one after the question. True when the row was deleted.
    bool deleteCurrent();

    // What the navigator's delete did.
    enum class BulkResult { Nothing, Reload, Stopped };
    // The navigator's delete over the marked rows (the current row when none is marked): the
    // question, then per member the open-invoice and leaseholder checks, archiving or deletion.
    BulkResult deleteMarked();

    // Sets a yes/no field ("J"/"N") on every marked row. False when none is marked (message shown).
    bool setFieldOnMarked(const QString& field, const QString& value);
    // The IBAN (and an empty BIC) of every marked row with bank code and account number computed
    // from them, after the warning. False when nothing was done.
    bool computeIbanForMarked();

    // The key stored as the user's last saved member; 0 when none.
    qint64 lastSavedMember() const;

private:
    void installHooks();
    void afterInsert();
    void beforePost();
    void afterPost();
    void beforeDelete();
    void checkClubs(db::Transaction& transaction, const RecordSet& set) const;
    std::vector<JournaledProvider::FilledValue> drawNumbers(db::Transaction& transaction, const RecordSet& set) const;

    AppContext& m_context;
    MemberSettings m_settings;
};

// CheckMGOffeneRechnungen: true when the member has open invoices and the user does not
// confirm the deletion.
bool CheckMGOffeneRechnungen(db::Database& database, qint64 idMg);
// CheckMGIstPaechter: true, after its message, when the member still leases a plot.
bool CheckMGIstPaechter(db::Database& database, qint64 idMg);

} // namespace qel
