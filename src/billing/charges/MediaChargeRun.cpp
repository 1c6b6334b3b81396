/*
 * Recomputes a club's electricity and water charges for one year, member by member.
 * ReadMediaRunSettings loads the club's settings row in its own read transaction before any member
 * is touched. run then opens one unit of work per member: it reads the member and its charge rows
 * in the 8000–9999 range, has the shared MediaChargeComputation compute every row, and only when
 * all of them succeed writes them through WriteMediaCharges. The data reader and the computation
 * are created in the first member's transaction and rebound with use() for each later one, so the
 * club-wide values cached in the computation last for the whole run. A negative loss ends the
 * member's unit of work with nothing written, asks the user once no transaction is open, and after
 * a yes computes the same member again.
 */
#include "billing/charges/MediaChargeRun.h"

#include "billing/charges/FirebirdMediaChargeData.h"
#include "billing/charges/MediaChargeWriter.h"
#include "billing/charges/MediaCharges.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace qel::charges {

namespace {

// Flags in the signature are written as the same "J"/"N" letters that isSet reads back.
QString yesNo(bool flag) { return flag ? QStringLiteral("J") : QStringLiteral("N"); }
// Only "J" counts as set, after trimming; a null, empty, "N" or any other value is false.
bool isSet(const Value& value) { return value.toString().trimmed() == QStringLiteral("J"); }

// An empty mode becomes "O", the MediaSettings default; any other text is kept as it is, and only
// "B" changes how the computation takes the advance basis.
QString advanceMode(const Value& value)
{
    const QString mode = value.toString().trimmed();
    return mode.isEmpty() ? QStringLiteral("O") : mode;
}

// The member's fields that the charges depend on: status and both exemptions go into the
// signature, and the computation compares status with "V".
struct Member {
    int idMg = 0;
    QString status;
    bool exempt = false;
    bool paperExempt = false;
};

// The member's charge row a cost type is computed from.
struct CostTypeRow {
    int idKa = 0;
    QString text;
    QString unit;
    // The member row's ANHANG text; LockedAttachment keeps its part before "***" in front of every
    // computed attachment.
    QString attachment;
    // DA, trimmed; readCostTypeRows fills it from the club preset when the member row has none,
    // and otherwise sets it to "N".
    QString printAttachment;
    QString calculationKind;
};

// Passes only cost types the computation handles, and of those only the listed ones unless the
// list is empty: 8300 passes with {} but not with {9300}, and 8100 never passes.
bool wanted(int idKa, const std::vector<int>& costTypes)
{
    if (!MediaChargeComputation::handles(idKa))
        return false;
    return costTypes.empty() || std::find(costTypes.begin(), costTypes.end(), idKa) != costTypes.end();
}

// An unknown member gives an empty status and both exemptions false, not an error.
Member readMember(db::Transaction& transaction, int idMg)
{
    db::Statement query(transaction, QStringLiteral("select STATUS, BBEFREIT, ZBEFREIT from T_MITGL where ID_MG = ?"));
    db::ResultSet rows = query.open({idMg});
    Member member{idMg, {}, false, false};
    if (rows.next())
        member = {idMg, rows.value(0).toString().trimmed(), isSet(rows.value(1)), isSet(rows.value(2))};
    return member;
}

// Returns one row per wanted cost type of the member's year, ordered by cost type, with its text
// and DA completed from the club's preset row.
std::vector<CostTypeRow> readCostTypeRows(db::Transaction& transaction, int idVe, int idMg, int year,
                                          const std::vector<int>& costTypes)
{
    std::vector<CostTypeRow> result;
    {
        db::Statement query(transaction, QStringLiteral("select ID_KA, TEXT, ME, ANHANG, DA, BERECHNUNGSART from T_MG_SOLL "
                                                        "where ID_MG = ? and JAHR = ? and ID_KA between 8000 and 9999 "
                                                        "order by ID_KA, ID_SOLL"));
        db::ResultSet rows = query.open({idMg, year});
        while (rows.next()) {
            const int idKa = rows.value(0).toInt();
            // Rows come ordered by ID_KA and then ID_SOLL, so only the first row of each cost type
            // is kept; the member may hold one row per plot of the same cost type.
            if (!wanted(idKa, costTypes) || (!result.empty() && result.back().idKa == idKa))
                continue;
            QString text = rows.value(1).toString();
            // The plot suffix is cut off because rowText appends a fresh one to each written row,
            // so a rerun does not stack a second suffix onto the text.
            const qsizetype suffix = text.indexOf(QStringLiteral(" für Parzelle "));
            if (suffix >= 0)
                text.truncate(suffix);
            result.push_back({idKa, text, rows.value(2).toString(), rows.value(3).toString(),
                              rows.value(4).toString().trimmed(), rows.value(5).toString()});
        }
    }
    // Prepared once and reopened for each row; it is only opened when the member row lacks text or
    // DA, and it fills just the empty field from the club's first 'M' row.
    db::Statement preset(transaction, QStringLiteral("select first 1 TEXT, DA from T_VE_SOLL where ID_VE = ? and ID_KA = ? "
                                                     "and JAHR = ? and BEZUG = 'M' order by ID_SOLL"));
    for (CostTypeRow& row : result) {
        if (!row.text.isEmpty() && !row.printAttachment.isEmpty())
            continue;
        db::ResultSet rows = preset.open({idVe, row.idKa, year});
        if (rows.next()) {
            if (row.text.isEmpty())
                row.text = rows.value(0).toString();
            if (row.printAttachment.isEmpty())
                row.printAttachment = rows.value(1).toString().trimmed();
        }
        // Closed so that the same prepared statement can be opened again for the next cost type.
        rows.close();
        if (row.printAttachment.isEmpty())
            row.printAttachment = QStringLiteral("N");
    }
    return result;
}

// Joins the member's exemption, the run settings, the member's status, the paper exemption and the
// calculation kind, with an empty kind written as one blank; for example N, "A", "D", "B", "O",
// "B", J, N, N, "M", N and an empty kind give "NADBOBJNNMN ".
QString signature(const MediaRunSettings& settings, const Member& member, const CostTypeRow& row)
{
    const QString kind = row.calculationKind.trimmed();
    return yesNo(member.exempt) + settings.modeLease + settings.modeInsurance + settings.modePublicLease
           + settings.water.advanceMode + settings.electricity.advanceMode + yesNo(settings.mainMetersWater)
           + yesNo(settings.mainMetersElectricity) + yesNo(settings.insuranceAsTotal) + member.status
           + yesNo(member.paperExempt) + (kind.isEmpty() ? QStringLiteral(" ") : kind);
}

// Stops the member's transaction after a negative loss; nothing was written before.
struct NeedsAnswer {};

} // namespace

// Columns 0–4 fill electricity and 5–9 fill water, each as period from, period to, main-meter
// flag, advance percent and advance mode; a club without a row for the year throws before any
// member is read.
MediaRunSettings ReadMediaRunSettings(db::Transaction& transaction, int idVe, int year)
{
    db::Statement query(transaction,
                        QStringLiteral("select AZ_ENERGIE_VON, AZ_ENERGIE_BIS, HZ_ENERGIE, VORSCH_ENERGIE, "
                                       "VORSCH_MODE_ENERGIE, AZ_WASSER_VON, AZ_WASSER_BIS, HZ_WASSER, VORSCH_WASSER, "
                                       "VORSCH_MODE_WASSER, APPEND_JAHR, MODUS_PACHTZINS, ABRMODUS_LV, "
                                       "MODUS_PACHTZINS_OEFF, LV_ALS_SUMME from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"));
    db::ResultSet rows = query.open({idVe, year});
    if (!rows.next())
        throw Error(QStringLiteral("Keine Abrechnungseinstellungen für Verein und Jahr gefunden.\n"
                                   "Bitte eingeben bei: Verein-Abrechnung-Abrechnunsgeinstellungen "));
    MediaRunSettings settings;
    settings.electricity = {rows.value(0).toDate(), rows.value(1).toDate(), isSet(rows.value(2)), rows.value(3).toInt(),
                            advanceMode(rows.value(4))};
    settings.water = {rows.value(5).toDate(), rows.value(6).toDate(), isSet(rows.value(7)), rows.value(8).toInt(),
                      advanceMode(rows.value(9))};
    settings.appendYear = isSet(rows.value(10));
    settings.modeLease = rows.value(11).toString().trimmed();
    settings.modeInsurance = rows.value(12).toString().trimmed();
    // An empty insurance mode is taken as "D", so the signature always carries a letter in that
    // place.
    if (settings.modeInsurance.isEmpty())
        settings.modeInsurance = QStringLiteral("D");
    settings.modePublicLease = rows.value(13).toString().trimmed();
    // The main-meter flags are copied from the medium settings so that signature can read them
    // next to the other run flags.
    settings.mainMetersWater = settings.water.totalFromMainMeters;
    settings.mainMetersElectricity = settings.electricity.totalFromMainMeters;
    settings.insuranceAsTotal = isSet(rows.value(14));
    return settings;
}

MediaChargeRun::MediaChargeRun(db::Database& database, Prompter& prompter) : m_db(database), m_prompter(prompter) {}

// Lists the members in a read transaction of its own; a failure there is reported and no member is
// computed. Archived members ('J') are left out, a null ARCHIVSATZ counts as not archived, and
// members without a row in 8000–9999 for the year are not listed.
bool MediaChargeRun::runClub(int idVe, int year, const std::vector<int>& costTypes)
{
    std::vector<int> members;
    try {
        UnitOfWork::read(m_db, [&](db::Transaction& transaction) {
            db::Statement query(transaction,
                                QStringLiteral("select M.ID_MG from T_MITGL M where M.ID_VE = ? "
                                               "and coalesce(M.ARCHIVSATZ, 'N') <> 'J' and exists (select 1 from "
                                               "T_MG_SOLL S where S.ID_MG = M.ID_MG and S.JAHR = ? "
                                               "and S.ID_KA between 8000 and 9999) order by M.ID_MG"));
            db::ResultSet rows = query.open({idVe, year});
            while (rows.next())
                members.push_back(rows.value(0).toInt());
        });
    } catch (const std::exception& failure) {
        reportFailure(failure, m_prompter);
        return false;
    }
    // The cost-type filter is applied per member later, so a listed member may have no wanted
    // rows; it is still counted in progress.
    return run(idVe, year, members, costTypes);
}

bool MediaChargeRun::runMember(int idVe, int year, int idMg, const std::vector<int>& costTypes)
{
    // Unlike runClub, this does not require the member to hold rows in the year; without rows the
    // member is only counted.
    return run(idVe, year, {idMg}, costTypes);
}

bool MediaChargeRun::run(int idVe, int year, const std::vector<int>& members, const std::vector<int>& costTypes)
{
    // The protocol callback is optional; without one the lines are dropped.
    const auto log = [&](const QString& line) {
        if (protocol)
            protocol(line);
    };

    // Read before the loop, so a missing settings row stops the run before any member's charges
    // are changed.
    MediaRunSettings settings;
    try {
        settings = UnitOfWork::read(m_db, [&](db::Transaction& transaction) {
            return ReadMediaRunSettings(transaction, idVe, year);
        });
    } catch (const std::exception& failure) {
        reportFailure(failure, m_prompter);
        return false;
    }

    // Created lazily inside the first member's transaction because the Firebird reader is built on
    // a transaction; both live for the whole run, so the club-wide sums and the accepted negative
    // loss carry over to later members.
    std::unique_ptr<FirebirdMediaChargeData> data;
    std::unique_ptr<MediaChargeComputation> calculator;
    // Each warning text is shown at most once per run, however many members produce it.
    std::set<QString> warned;
    // One date for all rows written in the run, even when it crosses midnight.
    const QDate today = QDate::currentDate();
    int done = 0;
    for (int idMg : members) {
        // Repeats the same member only after a negative loss has been accepted; every other
        // outcome leaves the loop through break or return.
        for (;;) {
            // Declared outside the unit of work because they are read after it has returned.
            MediaChargeResult::Outcome outcome = MediaChargeResult::Outcome::Done;
            QString message;
            QStringList lines;
            QStringList warnings;
            try {
                UnitOfWork::run(m_db, [&](db::Transaction& transaction) {
                    if (!data) {
                        data = std::make_unique<FirebirdMediaChargeData>(transaction);
                        calculator = std::make_unique<MediaChargeComputation>(*data, idVe, year, settings.electricity,
                                                                             settings.water);
                    }
                    // Rebinds the prepared statements to this member's transaction.
                    data->use(transaction);
                    const Member member = readMember(transaction, idMg);
                    // Everything of the member is computed before anything is written, so that
                    // a question or a stop leaves the member's charges as they were.
                    std::vector<std::pair<ChargeBase, MediaChargeResult>> results;
                    for (const CostTypeRow& row : readCostTypeRows(transaction, idVe, idMg, year, costTypes)) {
                        lines << QStringLiteral("<<<<<<<<<<<< Berechnung Kostenart %1 >>>>>>>>>>>>").arg(row.idKa);
                        MediaChargeResult result = calculator->computeMember({idMg, row.idKa, member.status});
                        lines << result.protocol;
                        warnings << result.warnings;
                        // Returning from the lambda before the write loop leaves the member's
                        // charges as they were, whatever the unit of work then does with its
                        // transaction.
                        if (result.outcome != MediaChargeResult::Outcome::Done) {
                            outcome = result.outcome;
                            message = result.message;
                            return;
                        }
                        ChargeBase base{idMg,
                                        year,
                                        row.idKa,
                                        row.text,
                                        row.unit,
                                        row.printAttachment,
                                        signature(settings, member, row),
                                        LockedAttachment(row.attachment),
                                        settings.appendYear,
                                        today};
                        results.emplace_back(std::move(base), std::move(result));
                    }
                    // Writing starts only after every cost type has computed to Done.
                    for (const auto& [base, result] : results)
                        WriteMediaCharges(transaction, base, result, lines);
                });
            } catch (const std::exception& failure) {
                for (const QString& line : lines)
                    log(line);
                const QString text = QStringLiteral("Fehler bei ID_MG: %1\n%2").arg(idMg).arg(userMessage(failure));
                log(text);
                m_prompter.error(text);
                return false;
            }
            for (const QString& line : lines)
                log(line);
            // Warnings are shown after the unit of work has ended, so no transaction stays open
            // while the user reads them.
            for (const QString& warning : warnings) {
                if (warned.insert(warning).second)
                    m_prompter.warning(warning);
            }
            if (outcome == MediaChargeResult::Outcome::NegativeLoss) {
                // Asked with no transaction open; "Ja" computes the member again with a loss of 0.
                if (m_prompter.askYesNo(NegativeLossQuestion()) != Prompter::Answer::Yes)
                    return false;
                // Lasts for the rest of the run, so later members with a negative loss are
                // computed with 0 without asking again.
                calculator->acceptNegativeLoss();
                continue;
            }
            // Stopped comes from a missing billing period; its message says where to enter one.
            if (outcome == MediaChargeResult::Outcome::Stopped) {
                m_prompter.error(message);
                return false;
            }
            break;
        }
        // Counted once per member, even when a negative loss made it compute twice.
        ++done;
        if (progress)
            progress(done, int(members.size()));
    }
    return true;
}

} // namespace qel::charges
