/*
 * Binds a member list's RecordSet to the rules for adding, saving, archiving and deleting members,
 * and to the change journal. The constructor installs hooks in a fixed order: the insert, status
 * and delete rules first, then the journal, then the writes after post and delete, so that the
 * journal line sees final values. attachTo gives a JournaledProvider the journal, a club-existence
 * check and member-number drawing, which it calls with its writing transaction; detachFrom clears
 * all three. The bulk operations walk the marked rows one by one and stop at the first row that is
 * declined or fails.
 */
#include "members_plots/MemberListData.h"

#include "foundation/app/AppContext.h"
#include "members_plots/MemberMessages.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/UserValues.h"
#include "foundation/interaction/Prompter.h"
#include "members_plots/JournaledProvider.h"
#include "members_plots/MemberNumbers.h"
#include "payments/bank/BankLookup.h"
#include "payments/bank/Iban.h"

namespace qel {

namespace {

const QString F_ID_MG = QStringLiteral("ID_MG");
const QString F_STATUS = QStringLiteral("STATUS");
const QString F_ARCHIV = QStringLiteral("ARCHIVSATZ");

// "J" in any case, with or without blanks, counts as archived; anything else, including empty,
// does not.
bool isArchived(const Value& flag)
{
    return flag.toString().trimmed().compare(QLatin1String("J"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The settings are read once here and used for every later insert and save.
MemberListData::MemberListData(AppContext& context, RecordSet& set, std::function<bool()> apply)
    : JournaledRows(set, std::move(apply)), m_context(context), m_settings(MemberSettings::read(&context.settings()))
{
    // The status rule runs before the journal builds its line, so the line shows the final status.
    installHooks();
    startJournal(JournalKind::Members, m_settings.history);
    // Rows are written after the journal kept their line.
    hook(RecordSet::Event::AfterPost, [this](RecordSet&) { afterPost(); });
    hook(RecordSet::Event::AfterDelete, [this](RecordSet&) { writeOrStop(); });
}

MemberListData::~MemberListData() = default;

void MemberListData::installHooks()
{
    hook(RecordSet::Event::BeforeInsert, [this](RecordSet&) {
        // Without a club that passes checkClub, Abort cancels the insert before any row exists.
        if (!m_context.checkClub())
            throw Abort();
    });
    hook(RecordSet::Event::AfterInsert, [this](RecordSet&) { afterInsert(); });
    hook(RecordSet::Event::BeforePost, [this](RecordSet&) { beforePost(); });
    hook(RecordSet::Event::BeforeDelete, [this](RecordSet&) { beforeDelete(); });
    hook(RecordSet::Event::AfterScroll, [this](RecordSet& set) {
        // Keeps the shared state on the current member's id, or 0 when no row is current; the id
        // is narrowed to int.
        m_context.state().pID_MG = set.currentId() ? int(set.value(F_ID_MG).toInt64()) : 0;
    });
}

ListQuery MemberListData::listQuery() const
{
    return GetListSQL(m_context.state().pID_VE, alle, archivMode);
}

void MemberListData::afterInsert()
{
    // The key is drawn at insert time, while MNR waits for the save; WithWritableField lets the
    // set accept a value for ID_MG.
    const qint64 id = NextMemberId(m_context.mainDatabase());
    WithWritableField(m_set, F_ID_MG, [&] { m_set.setValue(F_ID_MG, id); });
    const int club = m_context.currentClub().ID_VE();
    // Only a real club is preset; in the all-clubs view ID_VE stays empty for the user to fill in.
    if (club > 0)
        m_set.setValue(QStringLiteral("ID_VE"), club);
    m_set.setValue(F_STATUS, QStringLiteral("A"));
    m_set.setValue(F_ARCHIV, QStringLiteral("N"));
    m_set.setValue(QStringLiteral("BBEFREIT"), QStringLiteral("N"));
    if (!m_settings.zahlart.isEmpty())
        m_set.setValue(QStringLiteral("ZAHLART"), m_settings.zahlart);
    if (!m_settings.zahlmodus.isEmpty())
        m_set.setValue(QStringLiteral("ZAHLUNGSMODUS"), m_settings.zahlmodus.left(1));
    m_set.setValue(QStringLiteral("HAFTPFLICHTV"), m_settings.haftpflichtJa);
    m_set.setValue(QStringLiteral("UNFALLV"), m_settings.unfallJa);
    m_set.setValue(QStringLiteral("RECHTSSCHUTZV"), m_settings.rechtsschutzJa);
    // The number itself is drawn when the member is first saved (DrawMemberNumber), so that
    // two seats adding members at once never get the same one.
    if (m_settings.autoMnr && club <= 0)
        prompter().information(MemberMessages::AutoMnrAllClubs);
}

void MemberListData::attachTo(JournaledProvider& provider)
{
    provider.setJournal(m_journal.get());
    provider.setRowCheck([this](db::Transaction& transaction, const RecordSet& set) { checkClubs(transaction, set); });
    provider.setRowCompletion([this](db::Transaction& transaction, const RecordSet& set) {
        return drawNumbers(transaction, set);
    });
}

void MemberListData::detachFrom(JournaledProvider& provider)
{
    provider.setJournal(nullptr);
    provider.setRowCheck({});
    provider.setRowCompletion({});
}

void MemberListData::checkClubs(db::Transaction& transaction, const RecordSet& set) const
{
    const int clubField = set.fieldIndex(QStringLiteral("ID_VE"));
    // A set without an ID_VE column has nothing to check.
    if (clubField < 0)
        return;
    for (const RecordSet::Change& change : set.changes()) {
        const bool inserted = change.status == RecordSet::RowStatus::Inserted;
        if (!inserted && change.status != RecordSet::RowStatus::Modified)
            continue;
        const Value& club = change.values[size_t(clubField)];
        // Only new or changed club values are checked: a row moved from club 3 to club 5 is
        // checked, while one edited but still in club 3 is not.
        if (club.isEmpty() || club.toInt64() <= 0 || (!inserted && club == change.original[size_t(clubField)]))
            continue;
        // The database refuses it as well (a club deleted in a save still open elsewhere); this
        // says it in words.
        if (!ClubExists(transaction, club.toInt()))
            throw Error(MemberMessages::clubGone(club.toInt(), JournalHeadOf(JournalKind::Members, set, change.id)));
    }
}

std::vector<JournaledProvider::FilledValue> MemberListData::drawNumbers(db::Transaction& transaction,
                                                                      const RecordSet& set) const
{
    std::vector<JournaledProvider::FilledValue> drawn;
    const int numberField = set.fieldIndex(QStringLiteral("MNR"));
    const int clubField = set.fieldIndex(QStringLiteral("ID_VE"));
    const int keyField = set.fieldIndex(F_ID_MG);
    // With automatic numbering off, or without MNR or ID_MG columns, no number is drawn.
    if (!m_settings.autoMnr || numberField < 0 || keyField < 0)
        return drawn;
    for (const RecordSet::Change& change : set.changes()) {
        if (change.status != RecordSet::RowStatus::Inserted || !change.values[size_t(numberField)].isEmpty())
            continue;  // a number typed in stays as typed
        // Without an ID_VE column the number is drawn for club 0.
        const int club = clubField < 0 ? 0 : change.values[size_t(clubField)].toInt();
        const qint64 number = DrawMemberNumber(transaction, change.values[size_t(keyField)].toInt64(), club);
        // The drawn numbers are returned as row, field and value for the provider to fill in.
        drawn.push_back({change.id, QStringLiteral("MNR"), number});
    }
    return drawn;
}

void MemberListData::beforePost()
{
    const QString status = m_set.value(F_STATUS).toString().trimmed().toUpper();
    // " v" becomes "V" and a blank status becomes null; the field is written only when normalizing
    // changed it.
    if (status != m_set.value(F_STATUS).toString())
        m_set.setValue(F_STATUS, status.isEmpty() ? Value() : Value(status));
    const bool inserting = m_set.state() == RecordSet::State::Insert;
    const QString before = inserting ? QString() : m_set.oldValue(F_STATUS).toString().trimmed().toUpper();
    // The rule applies only when V is newly taken: a new row with V, or an edited row whose old
    // status was not V. A V row edited while keeping V is not checked again.
    if (status != QLatin1String("V") || status == before)
        return;
    // One member of a club holds V: counted over the club's members in the database.
    const Value club = m_set.value(QStringLiteral("ID_VE"));
    if (StatusVHolders(m_context.mainDatabase(), club, m_set.value(F_ID_MG).toInt64()) > 0) {
        prompter().error(MemberMessages::StatusVOnce);
        // On a conflict the status returns to its old value (empty for a new row), and Abort
        // cancels the post.
        m_set.setValue(F_STATUS, inserting ? Value() : m_set.oldValue(F_STATUS));
        throw Abort();
    }
}

void MemberListData::afterPost()
{
    // The id is read before writeOrStop, so it is available for remembering afterwards.
    const qint64 id = m_set.value(F_ID_MG).toInt64();
    writeOrStop();
    // The member is saved; remembering it as the user's last one never turns that into an error.
    if (id > 0)
        RememberUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LASTMID"), QString::number(id));
}

void MemberListData::beforeDelete()
{
    const qint64 id = m_set.value(F_ID_MG).toInt64();
    // A member who holds plots is refused; otherwise the first delete only archives the member
    // through edit and post and then cancels the delete. A member who is already archived is
    // removed only after a confirmation, and the journal notes the deletion.
    if (!isArchived(m_set.value(F_ARCHIV))) {
        if (PlotCount(m_context.mainDatabase(), id) > 0) {
            prompter().error(MemberMessages::PlotHeld);
            throw Abort();
        }
        // The first delete archives the member; it stays in the database.
        m_set.edit();
        m_set.setValue(F_ARCHIV, QStringLiteral("J"));
        m_set.post();
        throw Abort();
    }
    if (prompter().askYesNo(MemberMessages::CompleteDeletion, {}, true) != Prompter::Answer::Yes)
        throw Abort();
    m_journal->noteDeletion();
}

bool MemberListData::newMember()
{
    return RunRowStep(m_set, prompter(), m_dropRow, [this] { m_set.append(); });
}

bool MemberListData::deleteCurrent()
{
    // No current row means there is nothing to delete.
    if (m_set.currentId() == 0)
        return false;
    return RunRowStep(m_set, prompter(), m_dropRow, [this] { m_set.deleteRow(); });
}

MemberListData::BulkResult MemberListData::deleteMarked()
{
    if (m_set.currentId() == 0)
        return BulkResult::Nothing;
    // When nothing is marked, the current row is marked, so the bulk path also covers a single
    // member.
    if (m_set.markCount() == 0)
        m_set.setMarked(m_set.currentId(), true);
    const Prompter::Answer answer = prompter().askYesNoCancel(MemberMessages::DeleteMarked);
    if (answer == Prompter::Answer::Cancel)
        return BulkResult::Nothing;
    // "No" deletes only the current member and unmarks it, leaving any other marks in place.
    if (answer == Prompter::Answer::No) {
        const RecordSet::RowId current = m_set.currentId();
        if (!deleteCurrent())
            return BulkResult::Nothing;
        m_set.setMarked(current, false);
        return BulkResult::Reload;
    }
    db::Database& db = m_context.mainDatabase();
    for (RecordSet::RowId row : m_set.marks()) {
        if (!m_set.gotoId(row))
            continue;
        const qint64 id = m_set.value(F_ID_MG).toInt64();
        // Members with open invoices the user does not confirm, and members holding plots, are
        // skipped without stopping the run.
        if (CheckMGOffeneRechnungen(db, id) || CheckMGIstPaechter(db, id))
            continue;
        try {
            // A marked member still active is archived; one already archived is deleted, and
            // beforeDelete asks for each.
            if (!isArchived(m_set.value(F_ARCHIV))) {
                m_set.edit();
                m_set.setValue(F_ARCHIV, QStringLiteral("J"));
                m_set.post();
            } else {
                m_set.deleteRow();
            }
        } catch (const Abort&) {
            if (m_set.isEditing())
                dropRow();
            return BulkResult::Stopped;  // declined or not written: the rest stays untouched
        } catch (const Error& e) {
            if (m_set.isEditing())
                dropRow();
            prompter().error(e.message());
            return BulkResult::Stopped;
        }
    }
    // The marks are cleared only when the loop has gone through all marked rows.
    m_set.clearMarks();
    return BulkResult::Reload;
}

bool MemberListData::setFieldOnMarked(const QString& field, const QString& value)
{
    // The marks are copied first, so the list stays fixed while rows are edited.
    const std::vector<RecordSet::RowId> rows = m_set.marks();
    if (rows.empty()) {
        prompter().warning(MemberMessages::NothingSelected);
        return false;
    }
    for (RecordSet::RowId row : rows) {
        if (!m_set.gotoId(row))
            continue;
        try {
            m_set.edit();
            m_set.setValue(field, value);
            m_set.post();
        } catch (...) {
            if (m_set.isEditing())
                dropRow();
            throw;
        }
    }
    return true;
}

bool MemberListData::computeIbanForMarked()
{
    const std::vector<RecordSet::RowId> rows = m_set.marks();
    if (rows.empty()) {
        prompter().warning(MemberMessages::NothingSelected);
        return false;
    }
    if (prompter().askYesNo(MemberMessages::IbanForMarked) != Prompter::Answer::Yes)
        return false;
    db::Database& db = m_context.mainDatabase();
    qint64 done = 0;
    m_context.setPercent(0, qint64(rows.size()));
    for (RecordSet::RowId row : rows) {
        if (!m_set.gotoId(row))
            continue;
        const QString blz = m_set.value(QStringLiteral("BLZ")).toString().trimmed();
        const QString kto = m_set.value(QStringLiteral("KTO")).toString().trimmed();
        // Rows without BLZ or KTO are left untouched.
        if (blz.isEmpty() || kto.isEmpty())
            continue;
        // The edit is opened outside the try block, so the post below also runs when the IBAN
        // computation threw, and the row is then posted unchanged.
        m_set.edit();
        try {
            QString bic = m_set.value(QStringLiteral("BIC")).toString().trimmed();
            const bool bicEmpty = bic.isEmpty();
            if (bicEmpty)
                bic = GetBICFromBLZ(db, blz).trimmed();
            // Kept without blanks, as the column holds every IBAN; only an IBAN that passes
            // the check replaces what the member has.
            const QString iban = bic.isEmpty() ? QString() : NormalizeIBAN(BuildIBAN(bic, blz, kto));
            if (!iban.isEmpty() && CheckIBAN(iban)) {
                m_set.setValue(QStringLiteral("IBAN"), iban);
                // The BIC is written only when it came from the lookup.
                if (bicEmpty)
                    m_set.setValue(QStringLiteral("BIC"), bic);
            }
        } catch (const Error&) {
            // A row whose bank data give no IBAN keeps what it has.
        }
        try {
            m_set.post();
        } catch (...) {
            if (m_set.isEditing())
                dropRow();
            // On failure, progress is reset the same way as at the normal end.
            m_context.setPercent(0, 100);
            throw;
        }
        m_context.setPercent(++done, qint64(rows.size()));
    }
    m_context.setPercent(0, 100);
    return true;
}

qint64 MemberListData::lastSavedMember() const
{
    // A missing or non-numeric value gives 0.
    return ReadUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LASTMID"), QString())
        .trimmed()
        .toLongLong();
}

bool CheckMGOffeneRechnungen(db::Database& database, qint64 idMg)
{
    // Returns true, so the caller skips the member, only when there are open invoices and the user
    // does not answer Yes.
    if (OpenInvoiceCount(database, idMg) <= 0)
        return false;
    return prompter().askYesNo(MemberMessages::OpenInvoices, {}, true) != Prompter::Answer::Yes;
}

bool CheckMGIstPaechter(db::Database& database, qint64 idMg)
{
    // Returns true when the member holds plots, after showing the error with the member's id.
    if (PlotCount(database, idMg) <= 0)
        return false;
    prompter().error(MemberMessages::PlotLeaseholder1 + QString::number(idMg) + MemberMessages::PlotLeaseholder2);
    return true;
}

} // namespace qel
