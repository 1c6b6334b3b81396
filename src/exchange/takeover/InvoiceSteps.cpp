// The predecessor's invoices with their positions.

#include "exchange/takeover/BookkeepingStep.h"
#include "exchange/takeover/TakeoverRows.h"
#include "exchange/takeover/TakeoverSteps.h"

namespace qel::exchange {

namespace {

// Names of the source tables the headers and positions are read from, the target tables the
// optional deletion clears, and the procedures each header and each position are written with.
struct SourceInvoiceTables {
    QString headerSource;
    QString positionSource;
    QString headers;
    QString positions;
    QString writeHeader;
    QString writePosition;
};

// The two sets name parallel tables and procedures, so the rest of the step runs unchanged for
// either source.
SourceInvoiceTables sourceInvoiceTables(bool fromFederation)
{
    if (fromFederation)
        return {QStringLiteral("VBRKOPF"), QStringLiteral("VBRPOS"), QStringLiteral("T_VB_REKOPF"), QStringLiteral("T_VB_REPOS"),
                QStringLiteral("P_WRITE_WUP_RE_KOPF_VB"), QStringLiteral("P_WRITE_WUP_RE_POS_VB")};
    return {QStringLiteral("VERKOPF"), QStringLiteral("VERPOS"), QStringLiteral("T_VE_REKOPF"), QStringLiteral("T_VE_REPOS"),
            QStringLiteral("P_WRITE_WUP_RE_KOPF_VE"), QStringLiteral("P_WRITE_WUP_RE_POS_VE")};
}

// Seventeen values in the order of the header procedure's parameters, matching the count given to
// ProcedureCall for the header.
db::Params headerArguments(const SourceRow& row)
{
    const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
    const auto date = [&](const char* column) { return row.date(QString::fromLatin1(column)); };
    // The recipient's NAME is split at its first blank; "Anna Maria Berg" gives the first name
    // "Anna" and the name "Maria Berg", passed in that order.
    const RecipientName recipient = SplitRecipientName(row.display(QStringLiteral("NAME")));
    return db::Params{text("VNR"), text("RENR"), row.number(QStringLiteral("SUMME")), date("ZAHLZIEL"), date("ZAHLTAG"),
                      text("STATUS"), date("MDAT1"), date("MDAT2"), date("DATUM"), row.whole(QStringLiteral("MNR")),
                      date("DRUCKDATUM"), text("ANREDE"), recipient.firstName, recipient.name, text("STRASSE"), text("PLZ"),
                      text("ORT")};
}

// Eight values for the position procedure, the invoice number first, matching its call with 8
// parameters.
db::Params positionArguments(const SourceRow& row)
{
    const auto number = [&](const char* column) { return row.number(QString::fromLatin1(column)); };
    return db::Params{row.text(QStringLiteral("RENR")), row.whole(QStringLiteral("POS")), row.text(QStringLiteral("TEXT")),
                      number("BETRAG"), number("ANZ"), number("EBETRAG"), number("BEZAHLT"), row.text(QStringLiteral("KONTO"))};
}

} // namespace

// Splits at the first blank after trimming: "  Karl  Otto " becomes "Karl  Otto", blank at 4,
// giving {"Karl", "Otto"}. A name without a blank is all first name with an empty name; an empty
// input gives two empty strings.
RecipientName SplitRecipientName(const QString& name)
{
    const QString trimmed = name.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {trimmed, QString()};
    return {trimmed.left(blank), trimmed.mid(blank + 1).trimmed()};
}

// The invoices of the folder are added with their numbers; on request the business year's
// invoices (by due date) go first, with their positions.
void TakeOverInvoices(TakeoverContext& context)
{
    OpenBookkeeping(context);
    const SourceInvoiceTables tables = sourceInvoiceTables(context.settings().fromFederation);
    TakeoverSource folder(context.settings().bookkeepingFolder);
    // A second context over the bookkeeping folder shares the step, transaction, settings and
    // view, so rows are read from the folder while all writes land in the same transaction.
    TakeoverContext invoices(context.step(), context.transaction(), folder, context.settings(), context.view());
    const RecordData headers =
        invoices.select({tables.headerSource, tables.positionSource}, QStringLiteral("select K.* from %1 K ").arg(tables.headerSource));

    const TakeoverView& view = context.view();
    // The deletion runs only when the view offers the question and the answer is yes. Positions go
    // first: they are found through their headers' ID_RE, which the header deletion would remove.
    if (view.askYesNo && view.askYesNo(QStringLiteral("Vorhandene Rechnungen des gewählten Jahres vorher löschen?"))) {
        const qint64 year = context.settings().businessYear;
        invoices.execute(QStringLiteral("delete from %1 where ID_RE in (select ID_RE from %2 where extract(year from ZAHLZIEL) = ?)")
                             .arg(tables.positions, tables.headers),
                         {year});
        invoices.execute(QStringLiteral("delete from %1 where extract(year from ZAHLZIEL) = ?").arg(tables.headers), {year});
    }

    // Built once and used both for listing unreadable position rows and for every header's
    // positions.
    const QString positionSql = ProcedureCall(tables.writePosition, 8);
    // Positions are found by their invoice's number, which an unreadable row has lost.
    ListUnreadableRows(invoices, tables.positionSource, positionSql);
    RowSending sending;
    sending.arguments = headerArguments;
    // Called once per header the procedure accepted, so positions are read and sent header by
    // header, inside the header loop.
    sending.written = [&](const SourceRow& header, const VarArray&) {
        // The positions of a header that was written, and only then: a refused header's number
        // may belong to another invoice.
        const RecordData positions = invoices.select(
            {tables.positionSource}, QStringLiteral("select P.* from %1 P where RENR = ?").arg(tables.positionSource),
            {header.value(QStringLiteral("RENR"))});
        RowSending positionSending;
        positionSending.arguments = positionArguments;
        SendRows(invoices, positions, positionSql, positionSending);
    };
    // The header loop drives the whole step; positions are written only from within it.
    SendRows(invoices, headers, ProcedureCall(tables.writeHeader, 17), sending);
}

} // namespace qel::exchange
