// The clubs, their billing settings and their boards.

#include "exchange/takeover/MandateNotes.h"
#include "exchange/takeover/TakeoverContext.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

#include "foundation/db/ResultSet.h"

#include <QSet>

namespace qel::exchange {

namespace {

QString clubSelect()
{
    // The column list is fixed and ends with kReadFailureColumn. Ordering by VNR makes the clubs
    // go out in number order.
    return QStringLiteral(
    "select VNR,VEREIN,NAME,ZUSATZ,STRASSE,PLZ,ORT,BANK,BLZ,KTO,VNAME,GARTENHEIM,PLAETZE,STANDORT,OEFFENTLICH,"
    "KGFLAECHE,TEXT,ABSENDER,LOGO,PARZELLEN,FLAECHE_A,FLAECHE_B,FLAECHE_C,FLAECHE_S,GESFLAECHE,GEGRUENDET,RANREDE,"
    "RNAME,RVORNAME,RZUSATZ,RSTRASSE,RPLZ,RORT,F1,F2,F3,F4,F5,F6,PACHT_A,PACHT_B,PACHT_C,PACHT_S,LEERST,REGNR,"
    "REGDATUM,MNR1,ZBNR2,STEUERNR,FINANZAMT,STPFLICHT,RKOPFTEXT,RFUSSTEXT,UZEICHEN,FZZIEL,FMAHN1,FMAHN2,GMAHN1,"
    "GMAHN2,TITEL,MTITEL,MKOPFTEXT,MFUSSTEXT,ANLNR,INET,FZZIELTAGE,RZAHLTEXT,MKOPF,KARTNR,") + kReadFailureColumn
    + QStringLiteral(" from VEREINE order by VNR");
}

db::Params clubArguments(const SourceRow& row, bool fromClubEdition)
{
    const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
    const auto number = [&](const char* column) { return row.number(QString::fromLatin1(column)); };
    const auto date = [&](const char* column) { return row.date(QString::fromLatin1(column)); };
    // The order must match the 55 parameters of P_WRITE_VEREIN. BLZ is sent compacted and
    // GARTENHEIM as 1 or 0, and six positions stay null. The last value is "J" or "N", depending
    // on fromClubEdition.
    return db::Params{
        text("VNR"), text("VEREIN"), text("NAME"), text("ZUSATZ"), text("STRASSE"), text("PLZ"), text("ORT"),
        text("BANK"), row.compact(QStringLiteral("BLZ")), text("KTO"),
        row.flag(QStringLiteral("GARTENHEIM")) ? 1 : 0, number("PLAETZE"), date("GEGRUENDET"), text("STANDORT"),
        number("OEFFENTLICH"), number("KGFLAECHE"), number("GESFLAECHE"), number("FLAECHE_A"), number("FLAECHE_B"),
        number("FLAECHE_C"), number("FLAECHE_S"), number("PARZELLEN"), number("LEERST"), text("REGNR"),
        date("REGDATUM"), text("RANREDE"), text("RNAME"), text("RZUSATZ"), text("RVORNAME"), text("RSTRASSE"),
        text("RPLZ"), text("RORT"), text("STEUERNR"), text("FINANZAMT"),
        Value(), Value(), Value(), Value(), Value(), Value(),  // finance office address, telephones, mail
        row.yesNo(QStringLiteral("STPFLICHT")), row.plainText(QStringLiteral("TEXT")), text("F1"), text("F2"),
        text("F3"), text("F4"), text("F5"), text("F6"), number("ANLNR"), text("INET"), text("KARTNR"), number("MNR1"),
        text("ZBNR2"), Value(), fromClubEdition ? QStringLiteral("J") : QStringLiteral("N")};
}

} // namespace

// Each club is written over the club of its number, which keeps its key and its members; the
// clubs the source does not name are deleted when no member belongs to them.
void TakeOverClubs(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("VEREINE")}, clubSelect());
    context.resetGenerator(QStringLiteral("G_ID_VE"), QStringLiteral("T_VEREINE"), QStringLiteral("ID_VE"));
    // True when the settings do not mark the source as a federation one.
    const bool fromClubEdition = !context.settings().fromFederation;
    const QString clubless = context.settings().clublessNumber.trimmed();
    QSet<qint64> written;
    RowSending sending;
    sending.counting = true;
    // A row is left out only when clubless is set and equals the row's trimmed VNR. With clubless
    // "999", a row with VNR " 999" is skipped, and an empty setting skips nothing.
    sending.leaveOut = [&](const SourceRow& row) { return !clubless.isEmpty() && row.display(QStringLiteral("VNR")).trimmed() == clubless; };
    sending.arguments = [&](const SourceRow& row) { return clubArguments(row, fromClubEdition); };
    // The keys collected here are the ones spared by the deletion below.
    sending.written = CollectKeys(written);
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_VEREIN"), 55), sending);

    // Only clubs with a positive key and no members are candidates. A club that has members, or
    // that was just written, is never deleted.
    const QList<qint64> absent = KeysNotWritten(
        context,
        QStringLiteral("select V.ID_VE from T_VEREINE V where V.ID_VE > 0 and not exists "
                       "(select 1 from T_MITGL M where M.ID_VE = V.ID_VE) order by V.ID_VE"),
        written);
    for (const qint64 club : absent)
        context.execute(QStringLiteral("delete from T_VEREINE where ID_VE = ?"), {club});
    // Called last, after the writes and the deletions.
    ListUnfitMandates(context, MandateHolder::Club);
}

// The club's settings of a year; a row of a club that is not there is left out silently.
void TakeOverClubSettings(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("VEBASIS")}, QStringLiteral("select * from VEBASIS"));
    // Only rows with BEZUG 'M' are emptied; rows of any other BEZUG stay.
    context.execute(QStringLiteral("delete from T_VE_SOLL where BEZUG = 'M'"));
    db::Statement lookup(context.transaction(), QStringLiteral("select ID_VE from P_GET_ID_VE(?)"));
    QHash<QString, qint64> clubs;
    const auto clubOf = [&](const SourceRow& row) {
        const QString number = row.display(QStringLiteral("VNR")).trimmed();
        // Each distinct trimmed VNR is looked up once and cached, because both leaveOut and
        // arguments call clubOf for the same row. A number that is not found is cached as 0.
        if (!clubs.contains(number)) {
            db::ResultSet found = lookup.open({number});
            clubs.insert(number, found.next() ? found.value(0).toInt64() : 0);
        }
        return clubs.value(number);
    };
    RowSending sending;
    sending.counting = true;
    // A key of 0 or less leaves the row out without any message.
    sending.leaveOut = [&](const SourceRow& row) { return clubOf(row) <= 0; };
    sending.arguments = [&](const SourceRow& row) {
        const auto number = [&](const char* column) { return row.number(QString::fromLatin1(column)); };
        const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
        // A default Money value fills six fixed positions among the 56 parameters.
        const Money zero;
        return db::Params{
            clubOf(row), row.whole(QStringLiteral("JAHR")), text("WAMODUS"), number("WGPREIS"), number("KUBIKPREIS"),
            number("WGES"), number("WGEZ"), number("WSCHWUND"), zero, text("EAMODUS"), number("EGPREIS"),
            number("KWPREIS"), number("EGES"), number("EGEZ"), number("ESCHWUND"), zero, number("SOLLST"),
            number("BSOLLST"), text("SSTMODE"), text("PACHTMODUS"), number("DPACHT"), number("GV_WERT"),
            number("STEP_GWERT"), number("STEP_INVENTAR"), number("STEP_GHAUS"), number("GV_LAUBE"),
            number("V_GWERT"), number("V_INVENTAR"), number("BGHAUS"), number("GBRUCH"), number("BVB_AKTIV"),
            number("BVB_PASSIV"), number("BVB_EHRE"), number("BVE_AKTIV"), number("BVE_PASSIV"), number("BVE_EHRE"),
            zero, number("LIM_LAUBE"), zero, zero, number("PZEITUNG"), number("AGSA"), number("AGSB"),
            number("SGSA"), number("SGSB"), number("AAKTIV"), number("SAKTIV"), number("APASSIV"),
            number("SPASSIV"), number("AEHRE"), number("SEHRE"), number("ALAUBE"), number("SLAUBE"),
            number("SVORJAHR"), number("AZEITUNG"), number("SZEITUNG")};
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_VE_SOLL"), 56), sending);
}

void TakeOverClubBoards(TakeoverContext& context)
{
    const RecordData rows = context.select({QStringLiteral("VORSTAND")}, QStringLiteral("select * from VORSTAND"));
    RowSending sending;
    sending.arguments = [](const SourceRow& row) {
        // The club is passed by its number, not by a key looked up here, unlike in
        // TakeOverClubSettings.
        return db::Params{row.text(QStringLiteral("VNR")), row.whole(QStringLiteral("MNR")), row.text(QStringLiteral("FUNKTION"))};
    };
    SendRows(context, rows, ProcedureCall(QStringLiteral("P_WRITE_VE_VORSTAND"), 3), sending);
}

} // namespace qel::exchange
