// The members with their awards, children, functions and insurances, and the archived members.

#include "exchange/takeover/MandateNotes.h"
#include "exchange/takeover/TakeoverContext.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

#include "foundation/db/ResultSet.h"

#include <QSet>

namespace qel::exchange {

namespace {

// The club the clubless persons of the predecessor go to.
const QString kClublessClub = QStringLiteral("0000000000");

// With a clubless number set, a row whose VNR, shown and trimmed, equals it goes to kClublessClub;
// an empty setting turns the mapping off and every row keeps its own VNR.
Value memberClub(const SourceRow& row, const QString& clubless)
{
    if (!clubless.isEmpty() && row.display(QStringLiteral("VNR")).trimmed() == clubless)
        return kClublessClub;
    return row.text(QStringLiteral("VNR"));
}

// Forty-two values in the order of P_WRITE_MITGL's parameters; the last is "J" for a row from the
// archive table and "N" otherwise.
db::Params memberArguments(const SourceRow& row, const QString& clubless, bool archived)
{
    const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
    const auto date = [&](const char* column) { return row.date(QString::fromLatin1(column)); };
    const auto plain = [&](const char* column) { return row.plainText(QString::fromLatin1(column)); };
    const auto yesNo = [&](const char* column) { return row.yesNo(QString::fromLatin1(column)); };
    return db::Params{memberClub(row, clubless), row.whole(QStringLiteral("MNR")), text("NAME"), text("VORNAME"),
                      text("ANREDE"), text("STRASSE"), text("PLZ"), text("ORT"), text("LKZ"), date("GEBDATUM"),
                      date("EINTRITT"), text("TEL_P"), text("TEL_D"), text("TEL_FUNK"), text("FAX"), text("EMAIL"),
                      text("BERUF"), text("BANK"), row.compact(QStringLiteral("BLZ")), text("KTO"), text("ZAHLART"),
                      text("STATUS"), plain("BEMERKUNG"), yesNo("VERHEIRATET"), text("P_ANREDE"), text("P_NAME"),
                      text("P_VORNAME"), date("P_GEBDATUM"), date("H_DATUM"), text("ZBNR3"),
                      row.whole(QStringLiteral("ZEITUNG")), yesNo("ZBEFREIT"), plain("HOBBY"), text("SOZIALLAGE"),
                      plain("HANDWERKE"), date("AUFNANTRAG"), date("SATZUNGERHALTEN"), date("GORDNUNGERHALTEN"),
                      date("PACHTVERTRAG"), date("GARTANTRAG"), text("INTERESSENT"),
                      archived ? QStringLiteral("J") : QStringLiteral("N")};
}

// Writes the members of one table; the keys written go to `written`.
void sendMembers(TakeoverContext& context, const QString& table, bool archived, QSet<qint64>& written)
{
    const RecordData rows = context.select({table}, QStringLiteral("select * from %1").arg(table));
    // Trimmed once per table so that memberClub compares trimmed against trimmed.
    const QString clubless = context.settings().clublessNumber.trimmed();
    RowSending sending;
    sending.counting = true;
    sending.arguments = [&](const SourceRow& row) { return memberArguments(row, clubless, archived); };
    // Archived rows are shown as "VNR,MNR,NAME,VORNAME"; others are labelled, as in
    // "VNR:12,MNR:7,Name:Berg,Vorname:Anna".
    sending.shown = [archived](const SourceRow& row) {
        const QStringList parts{row.display(QStringLiteral("VNR")), row.display(QStringLiteral("MNR")),
                                row.display(QStringLiteral("NAME")), row.display(QStringLiteral("VORNAME"))};
        if (archived)
            return parts.join(QLatin1Char(','));
        return QStringLiteral("VNR:%1,MNR:%2,Name:%3,Vorname:%4").arg(parts[0], parts[1], parts[2], parts[3]);
    };
    // Both calls share the same set, so after the two tables it holds the keys of active and
    // archived members alike.
    sending.written = CollectKeys(written);
    SendRows(context, rows, QStringLiteral(" ") + ProcedureCall(QStringLiteral("P_WRITE_MITGL"), 42), sending);
}

// One of the member's sub-tables: emptied, then filled from its source.
void sendMemberDetails(TakeoverContext& context, const QString& target, const QString& table, const QString& procedure,
                       int count, const std::function<db::Params(const SourceRow&)>& arguments, const QString& label)
{
    // The source rows are read before the target is emptied; the delete clears the whole target
    // table, not only the members found in the source.
    const RecordData rows = context.select({table}, QStringLiteral("select * from %1").arg(table));
    context.execute(QStringLiteral("delete from %1").arg(target));
    RowSending sending;
    sending.counting = true;
    sending.summaryLabel = label;
    sending.arguments = arguments;
    SendRows(context, rows, ProcedureCall(procedure, count), sending);
}

// The insurances of the members, grouped by club, insurance and contribution with the latest
// year of each group; the rows of that year name the members insured.
void sendMemberInsurances(TakeoverContext& context)
{
    // One row per club, insurance and contribution, taking its latest year, and only from rows
    // that were read without failure.
    const RecordData groups = context.select(
        {QStringLiteral("MGVERS")},
        QStringLiteral("select vnr, versicherung, beitrag, max(jahr) as jahr from mgvers where %1 is null "
                       "group by vnr, versicherung, beitrag").arg(kReadFailureColumn));
    // Progress counts groups, not the insured rows inside them.
    context.startCounting(int(groups.rows.size()));
    // Both statements are prepared once and reused for every row of every group.
    db::Statement lookup(context.transaction(), QStringLiteral("select ID_MG from P_GET_ID_MG(?, ?, ?)"));
    db::Statement insurance(context.transaction(),
                            QStringLiteral("execute procedure P_WRITE_MITGL_VERSICHERUNG (?, ?, ?, ?)"));
    ListUnreadableRows(context, QStringLiteral("MGVERS"), insurance.sql());
    // Members are found by their names as they were stored: cut to their columns like there.
    const std::vector<TextLimit> stored =
        textLimitsOf(context.transaction(), QStringLiteral("insert into T_MITGL (NAME, VORNAME) values (?, ?)"));
    // Text is cut to the stored column length of T_MITGL (index 0 NAME, 1 VORNAME) so the lookup
    // compares like with like; with a length of 30, a 35-character name keeps its first 30.
    // Non-text values or an unknown length (0 or less) pass unchanged.
    const auto asStored = [&stored](const Value& value, size_t column) {
        if (value.type() != Value::Type::Text || stored[column].length <= 0)
            return value;
        return Value(leftText(value.toString(), stored[column].length));
    };
    for (size_t g = 0; g < groups.rows.size(); ++g) {
        context.checkCancel();
        const SourceRow group(groups, g);
        // The left join keeps insurance rows without a matching member; their NAME and VORNAME are
        // then null, the lookup finds nobody and the row is reported.
        const RecordData insured = context.select(
            {QStringLiteral("MGVERS"), QStringLiteral("MITGLIED")},
            QStringLiteral("select V.*, M.NAME, M.VORNAME from mgvers V left join MITGLIED M on M.VNR = V.VNR and M.MNR = V.MNR "
                           "where V.VNR = ? and V.VERSICHERUNG = ? and V.JAHR = ?"),
            {group.value(QStringLiteral("VNR")), group.value(QStringLiteral("VERSICHERUNG")), group.value(QStringLiteral("JAHR"))});
        for (size_t i = 0; i < insured.rows.size(); ++i) {
            const SourceRow row(insured, i);
            const db::Params who{asStored(row.text(QStringLiteral("NAME")), 0), asStored(row.text(QStringLiteral("VORNAME")), 1),
                                 row.text(QStringLiteral("VNR"))};
            db::ResultSet found = lookup.open(who);
            // No result, or a key of 0 or less, counts as an unknown member: an error is added and
            // the row is skipped.
            const qint64 member = found.next() ? found.value(0).toInt64() : 0;
            // The result is closed before the statement is opened again for the next row.
            found.close();
            if (member <= 0) {
                context.addError(QStringLiteral("Mitglied unbekannt (Name,Vorname,VNR):") + shownStatement(lookup.sql(), who));
                continue;
            }
            // A conversion failure is recorded for this row alone; the loop goes on with the next
            // insured row.
            try {
                const db::Params params{member, row.whole(QStringLiteral("JAHR")), row.text(QStringLiteral("VERSICHERUNG")),
                                        group.number(QStringLiteral("BEITRAG"))};
                // rowWritten counts only the rows that send reports as written.
                if (context.send(insurance, params, {},
                                 QStringLiteral("Versicherungen, VNR %1, MNR %2").arg(row.display(QStringLiteral("VNR")).trimmed(),
                                                                                     row.display(QStringLiteral("MNR")).trimmed())))
                    context.rowWritten();
            } catch (const ConversionError& failure) {
                context.conversionFailed(insurance.sql(), failure.message());
            }
        }
        // Done and progress are signalled once per group, with g + 1 as the number of groups
        // finished.
        context.rowDone();
        context.afterRow(int(g + 1));
    }
    context.summary(QStringLiteral("WUP-Sätze: (Versicherungen) "));
}

// A member the run did not write goes when nothing but its own details names it.
void deleteMembersNotWritten(TakeoverContext& context, const QSet<qint64>& written)
{
    // Candidates are members that none of the nine listed tables refer to; KeysNotWritten is given
    // the keys written in this run.
    const QList<qint64> absent = KeysNotWritten(
        context,
        QStringLiteral("select M.ID_MG from T_MITGL M where "
                       "not exists (select 1 from T_PARZ X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_PARZ_PACHT X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_MG_SOLL X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_VE_REKOPF X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_VE_VORSTAND X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_VB_VORSTAND X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_VB_GSTELLE X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_MITGL_ARBL X where X.ID_MG = M.ID_MG) and "
                       "not exists (select 1 from T_MITGL_ATTACHMENTS X where X.ID_MG = M.ID_MG) "
                       "order by M.ID_MG"),
        written);
    for (const qint64 member : absent) {
        // The newspaper rows name the member, so they go before the member row itself.
        context.execute(QStringLiteral("delete from T_MITGL_ZEITUNG where ID_MG = ?"), {member});
        context.execute(QStringLiteral("delete from T_MITGL where ID_MG = ?"), {member});
    }
}

} // namespace

// Each member is written over the member of its number in its club, which keeps its key and
// what names it; the details are emptied and written anew.
void TakeOverMembers(TakeoverContext& context)
{
    // The newspapers of the members go to the business year.
    context.readValue(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'QEL_WUP_JAHR', ?) from rdb$database"),
                      {QString::number(context.settings().businessYear)});
    context.resetGenerator(QStringLiteral("G_ID_MG"), QStringLiteral("T_MITGL"), QStringLiteral("ID_MG"));
    // Shared by the active and the archive pass; the set is read only after both have run.
    QSet<qint64> written;
    // Members are written before their details; the detail procedures receive VNR and MNR, not a
    // member key.
    sendMembers(context, QStringLiteral("MITGLIED"), false, written);

    sendMemberDetails(context, QStringLiteral("T_MITGL_AUSZEICHN"), QStringLiteral("MGAUSZ"), QStringLiteral("p_write_mitgl_ausz"), 5,
                      [](const SourceRow& row) {
                          return db::Params{row.text(QStringLiteral("VNR")), row.whole(QStringLiteral("MNR")),
                                            row.date(QStringLiteral("DATUM")), row.whole(QStringLiteral("LFD")),
                                            row.text(QStringLiteral("AUSZEICHNUNG"))};
                      },
                      QStringLiteral("WUP-Sätze: (Auszeichnungen) "));
    sendMemberDetails(context, QStringLiteral("T_MITGL_KINDER"), QStringLiteral("MGKINDER"), QStringLiteral("P_WRITE_MITGL_KINDER"), 5,
                      [](const SourceRow& row) {
                          return db::Params{row.text(QStringLiteral("VNR")), row.whole(QStringLiteral("MNR")),
                                            row.date(QStringLiteral("GDATUM")), row.whole(QStringLiteral("LFD")),
                                            row.text(QStringLiteral("NAME"))};
                      },
                      QStringLiteral("WUP-Sätze (Kinder): "));
    sendMemberDetails(context, QStringLiteral("T_MITGL_FUNKTION"), QStringLiteral("MGSFUNK"), QStringLiteral("P_WRITE_MITGL_FUNKTION"), 4,
                      [](const SourceRow& row) {
                          return db::Params{row.text(QStringLiteral("VNR")), row.whole(QStringLiteral("MNR")),
                                            row.whole(QStringLiteral("LFD")), row.text(QStringLiteral("FUNKTION"))};
                      },
                      QStringLiteral("WUP-Sätze: (Funktionen) "));
    // Insurances look members up by name, first name and club, so they also need the members
    // written first.
    sendMemberInsurances(context);

    context.memo(QStringLiteral("Archiv-Mitglieder"));
    sendMembers(context, QStringLiteral("MITGL_A"), true, written);
    // Runs only after both member tables, so a member written from the archive alone is not
    // deleted.
    deleteMembersNotWritten(context, written);
    ListUnfitMandates(context, MandateHolder::Member);
}

} // namespace qel::exchange
