/*
 * Computes the quantity, unit price and total of club charge rows (T_VE_SOLL) from members, plots,
 * stored procedures and the federation's presets, and drives runs over one club or all clubs.
 * CalcVESoll reads one row with its cost type, leaves invoiced rows alone and fills gaps from the
 * T_KA_VB preset. It then hands the lease cost type to computeLease, which rewrites one row per
 * land parcel, and every other cost type to Computation, whose result it writes back with an
 * update. The run functions collect row keys, call CalcVESoll in order and sum the outcomes into a
 * ClubChargeRunResult; a row reporting ok = false stops the run. DeleteOpenClubCharges removes
 * uninvoiced rows, optionally only for the clubs of one levy group.
 */
#include "billing/ClubCharges.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QDate>

#include <optional>
#include <utility>

namespace qel {

namespace {

constexpr int KaLease = 5000;
// The marker in ANHANG that LockedAttachment looks for; the text before it is carried into the
// written rows.
const QString Lock = QStringLiteral("***");
// A plot is physical unless its class is V; a plot without class counts as physical.
const QString Physical = QStringLiteral("coalesce(KL, '') <> 'V'");

// One row of a count or sum query; std::nullopt when the query failed or gave no row (the
// computation then keeps quantity and unit price as they were).
std::optional<VarArray> readRow(db::Transaction& t, const QString& sql, const db::Params& params)
{
    // A DbError is absorbed here, so a failing count or sum leaves the row's values unchanged
    // instead of ending the computation.
    try {
        db::Statement statement(t, sql);
        db::ResultSet rows = statement.open(params);
        if (!rows.next())
            return std::nullopt;
        return rows.takeRow();
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::optional<Money> readMoney(db::Transaction& t, const QString& sql, const db::Params& params)
{
    const auto row = readRow(t, sql, params);
    // A row with no columns is treated like no row at all.
    if (!row || row->empty())
        return std::nullopt;
    return row->front().toMoney();
}

QString count(const Money& m)
{
    // Rounds to a whole number first, then divides the units by 10000 to get it; e.g. 2.6 gives
    // "3".
    return QString::number(m.rounded(0).units() / 10000);
}

// Two decimals by default; the lease log uses three for prices.
QString amount(const Money& m, int decimals = 2)
{
    return m.rounded(decimals).toString(decimals);
}

// The federation's billing settings of the year that the computation uses.
struct ChargeSettings {
    QString leaseMode;   // "P" flat, "F" per parcel
    bool appendYear = false;
    bool perPlot = false; // contribution 1000 counted per occupied plot
    QString currency;     // the currency setting (ACTCURR) the computed property tax follows
};

// With no settings row for the federation and year this returns std::nullopt, which CalcVESoll
// reports as an error that stops the run. An empty lease mode defaults to "F", and only "J" turns
// either flag on.
std::optional<ChargeSettings> readSettings(db::Transaction& t, int idVb, int year)
{
    db::Statement statement(t, QStringLiteral("select MODUS_PACHTZINS, APPEND_JAHR, PARZELLENBEITRAG from T_ABRVORG_VB "
                                              "where ID_VB = ? and JAHR = ?"));
    db::ResultSet rows = statement.open({idVb, year});
    if (!rows.next())
        return std::nullopt;
    ChargeSettings s;
    s.leaseMode = rows.value(0).toString().trimmed().toUpper();
    if (s.leaseMode.isEmpty())
        s.leaseMode = QStringLiteral("F");
    s.appendYear = rows.value(1).toString().trimmed() == QLatin1String("J");
    s.perPlot = rows.value(2).toString().trimmed() == QLatin1String("J");
    return s;
}

struct Row {
    qint64 idSoll = 0;
    int idVe = 0;
    int year = 0;
    int idKa = 0;
    QString me, text, anhang, typ, kind, renr;
    Money price, quantity;
};

// coalesce prefers the cost type's TYP and BERECHNUNGSART over the row's own, and a null price or
// quantity reads as 0; the left join keeps rows whose cost type has no level-V entry.
std::optional<Row> readChargeRow(db::Transaction& t, qint64 idSoll)
{
    db::Statement statement(
        t, QStringLiteral("select S.ID_SOLL, S.ID_VE, S.JAHR, S.ID_KA, S.ME, S.TEXT, S.ANHANG, "
                          "coalesce(A.TYP, S.TYP), coalesce(A.BERECHNUNGSART, S.BERECHNUNGSART), S.RENR, "
                          "coalesce(S.EBETRAG, 0), coalesce(S.BMENGE, 0) "
                          "from T_VE_SOLL S left join T_KOST_ART A on A.ID_KA = S.ID_KA and A.BEZUG = 'V' "
                          "where S.ID_SOLL = ?"));
    db::ResultSet rows = statement.open({idSoll});
    if (!rows.next())
        return std::nullopt;
    Row r;
    r.idSoll = rows.value(0).toInt64();
    r.idVe = rows.value(1).toInt();
    r.year = rows.value(2).toInt();
    r.idKa = rows.value(3).toInt();
    r.me = rows.value(4).toString();
    r.text = rows.value(5).toString();
    r.anhang = rows.value(6).toString();
    r.typ = rows.value(7).toString().trimmed().toUpper();
    r.kind = rows.value(8).toString().trimmed().toUpper();
    r.renr = rows.value(9).toString().trimmed();
    r.price = rows.value(10).toMoney();
    r.quantity = rows.value(11).toMoney();
    return r;
}

// The computation of one row's quantity and unit price by its cost type.
class Computation {
public:
    // Holds references only: row is changed in place and outcome collects errors, so both must
    // outlive run().
    Computation(db::Transaction& t, Row& row, const ChargeSettings& settings, int idVb, const ProtocolWriter& protocol,
                ClubChargeOutcome& outcome)
        : t(t), row(row), settings(settings), idVb(idVb), protocol(protocol), outcome(outcome)
    {
    }

    void run();

private:
    void log(const QString& line) const
    {
        if (protocol)
            protocol(line);
    }
    // Returns std::nullopt when the query fails or gives no row; callers using value_or turn that
    // into default Money.
    std::optional<Money> countOf(const QString& sql, const db::Params& params) { return readMoney(t, sql, params); }
    // When the query fails, the quantity stays as it was, i.e. the row's own value or the preset.
    void setCount(const QString& sql, const db::Params& params)
    {
        if (const auto n = countOf(sql, params))
            row.quantity = *n;
    }
    // Quantity = count; with a count above 0 the unit price = sum / count (four decimals).
    void sumOverCount(const QString& sql, const db::Params& params)
    {
        // Example: a result of 3 and 30 gives quantity 3 and price 10; a count of 0 sets quantity
        // 0 but keeps the price. The count is rounded to a whole number before dividing.
        const auto r = readRow(t, sql, params);
        if (!r || r->size() < 2)
            return;
        const Money n = r->at(0).toMoney();
        row.quantity = n;
        const qint64 whole = n.rounded(0).units() / 10000;
        if (whole > 0)
            row.price = r->at(1).toMoney().dividedBy(whole);
    }
    void members(const QString& condition)
    {
        setCount(QStringLiteral("select count(*) from T_MITGL where ID_VE = ? and ") + condition, {row.idVe});
    }
    // Counts physical plots that have a member (ID_MG > 0); a failed query gives default Money.
    Money occupiedPlots()
    {
        return countOf(QStringLiteral("select count(*) from T_PARZ where ") + Physical + QStringLiteral(" and ID_MG > 0 and ID_VE = ?"),
                       {row.idVe})
            .value_or(Money());
    }
    void byKind();

    db::Transaction& t;
    Row& row;
    const ChargeSettings& settings;
    int idVb;
    const ProtocolWriter& protocol;
    ClubChargeOutcome& outcome;
};

void Computation::run()
{
    const int ve = row.idVe, year = row.year;
    // Each template gets its select list through arg(), and ve and year as parameters.
    const QString lvSql = QStringLiteral("select %1 from P_GET_TAB_LV_VE(?, ?)");
    switch (row.idKa) {
    case 1000: {
        // perPlot counts every plot with a member, without the physical filter that occupiedPlots
        // applies.
        if (settings.perPlot) {
            setCount(QStringLiteral("select count(*) from T_PARZ where ID_VE = ? and (ID_MG > 0)"), {ve});
            log(QStringLiteral(" Verbandsbeitrag pro Parz., Anzahl: ") + count(row.quantity));
        } else {
            members(QStringLiteral("(STATUS = 'A') and (coalesce(ARCHIVSATZ, 'N') <> 'J')"));
            log(QStringLiteral(" Verbandsbeitrag pro akt. Mitgl.., Anzahl: ") + count(row.quantity));
        }
        // When the count is zero, the club's PARZELLEN field supplies the quantity.
        if (row.quantity.isZero()) {
            setCount(QStringLiteral("select coalesce(PARZELLEN, 0) from T_VEREINE where ID_VE = ?"), {ve});
            log(QStringLiteral(" Verbandsbeitrag pro Parz. aus Zusatzdaten, Anzahl: ") + count(row.quantity));
        }
        break;
    }
    case 1100:
        members(QStringLiteral("(STATUS = 'P') and (coalesce(ARCHIVSATZ, 'N') <> 'J')"));
        log(QStringLiteral(" Verbandsbeitrag pass. Mitgl., Anzahl: ") + count(row.quantity));
        break;
    case 1200:
        members(QStringLiteral("(STATUS = 'E') and (coalesce(ARCHIVSATZ, 'N') <> 'J')"));
        log(QStringLiteral(" Verbandsbeitrag Ehren-Mitgl., Anzahl: ") + count(row.quantity));
        break;
    case 2000:
        members(QStringLiteral("(STATUS = 'A') and (coalesce(ARCHIVSATZ, 'N') <> 'J') and (UNFALLV = 'J')"));
        break;
    case 2200:
        // Unlike setCount, a failed query here sets the quantity to default Money.
        row.quantity = occupiedPlots();
        break;
    case 2400:
        setCount(QStringLiteral("select count(*) from T_PARZ where ID_VE = ?"), {ve});
        break;
    case 2510:
        sumOverCount(lvSql.arg(QStringLiteral("count(*), sum(GRUNDBEITRAG)")), {ve, year});
        break;
    case 2520:
        sumOverCount(lvSql.arg(QStringLiteral("coalesce(sum(ANZHV), 0), sum(HVBEITRAG)")), {ve, year});
        break;
    case 2530:
        sumOverCount(lvSql.arg(QStringLiteral("coalesce(sum(ANZHVINV), 0), sum(HVINVBEITRAG)")), {ve, year});
        break;
    case 2540:
        // The where clause is appended after the procedure call, so only rows with GLASBEITRAG
        // above 0 are counted and summed.
        sumOverCount(lvSql.arg(QStringLiteral("count(GLASBEITRAG), sum(GLASBEITRAG)")) + QStringLiteral(" where GLASBEITRAG > 0"),
                     {ve, year});
        break;
    case 2550:
        sumOverCount(lvSql.arg(QStringLiteral("coalesce(sum(ANZGWHAUS), 0), sum(GWBEITRAG)")), {ve, year});
        break;
    case 4000:
    case 4100: {
        row.quantity = Money::fromInt(1);
        // The quantity is fixed at 1, and the price becomes the whole sum, computed in the
        // currency held in the settings.
        const QString sql = row.idKa == 4000 ? QStringLiteral("select coalesce(sum(GSA), 0) from P_GET_TAB_GSA(?, ?, 'N', ?)")
                                             : QStringLiteral("select coalesce(sum(GSB), 0) from P_GET_TAB_GSB(?, ?, 'N', ?)");
        if (const auto sum = readMoney(t, sql, {ve, year, settings.currency}))
            row.price = *sum;
        break;
    }
    case 6100:
        setCount(QStringLiteral("select ANZ from P_GET_ANZ_ZEITUNGEN(?, ?, 0, 'J')"), {ve, year});
        // A second look at the T_KA_VB price, made only when the price is still 0.
        if (row.price.isZero())
            if (const auto p = readMoney(t, QStringLiteral("select EBETRAG from T_KA_VB where ID_VB = ? and ID_KA = 6100 and JAHR = ?"),
                                         {idVb, year}))
                row.price = *p;
        break;
    case 7000:
        row.quantity = Money::fromInt(1);
        // Sums this club's open amounts of the year; quantity 1 makes the total equal to that sum.
        if (const auto open = readMoney(t, QStringLiteral("select coalesce(sum(OSUMME), 0) from P_GET_TAB_OPOS_VB(?) where ID_VE = ?"),
                                        {year, ve}))
            row.price = *open;
        break;
    // These cost types keep the quantity and price already on the row, i.e. the row's own values
    // or the preset.
    case 2010: case 2210: case 2300: case 4050: case 5200: case 6000: case 6200: case 6210: case 8000: case 9000:
        break;
    default:
        // Every other cost type is computed by its calculation kind.
        byKind();
        break;
    }
}

void Computation::byKind()
{
    const int ve = row.idVe;
    // Only TYP "U" is computed by kind; any other type marks the outcome not ok, which stops the
    // run.
    if (row.typ != QLatin1String("U")) {
        outcome.ok = false;
        outcome.errors << QStringLiteral("Die ID_KA %1 ist unzulässig!\nDie Berechnung wird abgebrochen.").arg(row.idKa);
        return;
    }
    // Keeps counts of 1 or more and turns anything below 1 into default Money; e.g. 0.5 gives 0
    // and 3 stays 3.
    auto atLeastOne = [](Money n) { return n < Money::fromInt(1) ? Money() : n; };
    // Logs the unit price the row already has, since the code below changes only the quantity.
    const QString from = QStringLiteral(", Betrag aus VE-Soll ") + amount(row.price);
    // Kind F keeps quantity and price unchanged.
    if (row.kind == QLatin1String("F"))
        return;
    if (row.kind == QLatin1String("P") || row.kind == QLatin1String("B")) {
        // P counts all physical plots; B counts only physical plots with a member.
        const Money n = row.kind == QLatin1String("P")
            ? countOf(QStringLiteral("select count(*) from T_PARZ where ") + Physical + QStringLiteral(" and ID_VE = ?"), {ve})
                  .value_or(Money())
            : occupiedPlots();
        row.quantity = atLeastOne(n);
        log(QStringLiteral("Parzellenbez. Umlage: Anzahl Parz:") + count(n) + from);
        return;
    }
    if (row.kind == QLatin1String("G")) {
        // G counts distinct members holding physical plots, so a member with three plots counts
        // once.
        const Money n = countOf(QStringLiteral("select count(distinct ID_MG) from T_PARZ where ") + Physical
                                    + QStringLiteral(" and ID_VE = ?"),
                                {ve})
                            .value_or(Money());
        row.quantity = atLeastOne(n);
        log(QStringLiteral("Parzellenbez. Umlage: Anzahl Pächter von Parzellen:") + count(n) + from);
        return;
    }
    // E sets the quantity to the active, non-archived members, without the atLeastOne step.
    if (row.kind == QLatin1String("E")) {
        members(QStringLiteral("STATUS = 'A' and coalesce(ARCHIVSATZ, 'N') <> 'J'"));
        log(QStringLiteral(" Mitgliederbezogene Umlage, Menge=") + count(row.quantity) + from);
        return;
    }
    // An unknown kind marks the outcome not ok, and computeRows then stops the run after this row.
    outcome.ok = false;
    outcome.errors << QStringLiteral("ID_KA %1 bei Verein mit der ID_MG %2 kann nicht berechnet werden!\n"
                                     "Falls es eine userdefinierte ID_KA ist, so liegt sie außerhalb des zulässigen "
                                     "Bereichs,\noder die Berechnungsart wurde nicht definiert  (s. auch Handbuch)\n"
                                     "Die Berechnung wird abgebrochen.")
                          .arg(row.idKa)
                          .arg(ve);
}

// The lease: the open parcel rows of the year are written anew, one per land parcel.
void computeLease(db::Transaction& t, const Row& row, const ChargeSettings& settings, int idVb, const QString& attachment,
                  const ProtocolWriter& protocol, ClubChargeOutcome& outcome)
{
    // Same guard as Computation::log: without a writer, the line is dropped.
    auto log = [&](const QString& line) {
        if (protocol)
            protocol(line);
    };
    // Deletes only uninvoiced lease rows of the club and year that carry a land parcel key;
    // invoiced rows and rows without a parcel key stay.
    db::Statement remove(t, QStringLiteral("delete from T_VE_SOLL where ID_KA = ? and ID_VE = ? and (RENR is null or RENR = '') "
                                           "and coalesce(ID_FL, 0) <> 0 and JAHR = ? and BEZUG = 'V'"));
    remove.execute({KaLease, row.idVe, row.year});

    // In mode P one flat price from T_KA_VB applies to every parcel, and it is 0 when none is set.
    std::optional<Money> flatPrice;
    if (settings.leaseMode == QLatin1String("P"))
        flatPrice = readMoney(t, QStringLiteral("select EBETRAG from T_KA_VB where ID_VB = ? and ID_KA = 5000 and JAHR = ?"),
                              {idVb, row.year})
                        .value_or(Money());

    struct Parcel {
        int idFl;
        QString name;
        Money area, lease;
    };
    QList<Parcel> parcels;
    {
        // All parcels are read into a list before any write.
        db::Statement statement(t, QStringLiteral("select ID_FL, FLURSTUECK, coalesce(FLAECHE, 0), coalesce(EPACHT, 0) "
                                                  "from T_FLURST where ID_VE = ? order by ID_FL"));
        db::ResultSet rows = statement.open({row.idVe});
        while (rows.next())
            parcels.append({rows.value(0).toInt(), rows.value(1).toString().trimmed(), rows.value(2).toMoney(),
                            rows.value(3).toMoney()});
    }
    db::Statement write(t, QStringLiteral("execute procedure P_SET_VE_SOLL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'J')"));
    for (const Parcel& parcel : parcels) {
        // By default the quantity is the parcel's area and the price is the row's own. Mode F
        // replaces the price with the parcel's lease price, and mode P uses quantity 1 with the
        // flat price. Example in mode F: area 250 and lease 0.40 give a total of 100.
        Money quantity = parcel.area;
        Money price = row.price;
        log(QStringLiteral(" für Flurstück ") + parcel.name + QStringLiteral(" Fläche: ") + amount(quantity)
            + QStringLiteral(" Pachtpreis: ") + amount(parcel.lease, 3));
        if (flatPrice) {
            price = *flatPrice;
            // Told for every parcel written without a price.
            if (price.isZero())
                outcome.notes << QStringLiteral("Pauschalpacht gewählt, aber Pachtpreis nicht angegeben");
            quantity = Money::fromInt(1);
            log(QStringLiteral(" pauschaler Pachtpreis: ") + amount(price, 3));
        } else if (settings.leaseMode == QLatin1String("F")) {
            price = parcel.lease;
        }
        // The row text is cut to 80 characters before the parcel name is added, and the whole text
        // to 200 when written.
        const QString text = row.text.left(80) + QStringLiteral(" für Flurstück ") + parcel.name;
        // The procedure rounds the total to cents, as every total is.
        write.execute({idVb, row.idVe, row.year, QDate::currentDate(), KaLease, quantity, QStringLiteral("m²"), price,
                       quantity.times(price), text.left(200), QString(), attachment.isEmpty() ? Value() : Value(attachment),
                       parcel.idFl});
        // Any parcel with a non-zero rounded total sets amounted, and it stays true once set.
        outcome.amounted = outcome.amounted || !quantity.timesRounded(price, 2).isZero();
    }
    // Set even when the club has no parcels and nothing was written.
    outcome.written = true;
}

} // namespace

// Example: "Note  *** x" gives "Note ***"; no marker, or only blanks before it, gives an empty
// string, which callers write as null.
QString LockedAttachment(const QString& anhang)
{
    const int at = anhang.indexOf(Lock);
    if (at < 0)
        return {};
    QString kept = anhang.left(at);
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept.isEmpty() ? QString() : kept + QLatin1Char(' ') + Lock;
}

ClubChargeOutcome CalcVESoll(db::Transaction& t, qint64 idSoll, int idVb, const ProtocolWriter& protocol,
                             const QString& currency)
{
    ClubChargeOutcome outcome;
    std::optional<Row> found = readChargeRow(t, idSoll);
    if (!found)
        return outcome; // gone meanwhile (e.g. a lease row written anew): nothing to compute
    Row& row = *found;
    // Invoiced rows (RENR set) are only logged and come back with written false, so runs don't
    // count them.
    if (!row.renr.isEmpty()) {
        if (protocol)
            protocol(QStringLiteral(" Kostenart %1 bei ID_VE %2 ist bereits in Rechnung gestellt (%3), bleibt unverändert.")
                         .arg(row.idKa)
                         .arg(row.idVe)
                         .arg(row.renr));
        return outcome;
    }
    const QString attachment = LockedAttachment(row.anhang);
    std::optional<ChargeSettings> settings = readSettings(t, idVb, row.year);
    if (!settings) {
        outcome.ok = false;
        outcome.errors << QStringLiteral("Keine Abrechnungseinstellungen für Verband und Jahr gefunden.\n"
                                         "Bitte eingeben bei: Verband-Abrechnung-Abrechnungseinstellungen ");
        return outcome;
    }
    // The caller's currency replaces the setting and is used for the property tax sums.
    settings->currency = currency;

    // An empty text is taken from the preset; a missing preset leaves it empty, which is handled
    // after the computation.
    if (row.text.trimmed().isEmpty())
        row.text = readRow(t, QStringLiteral("select TEXT from T_KA_VB where ID_VB = ? and ID_KA = ? and JAHR = ?"),
                           {idVb, row.idKa, row.year})
                       .value_or(VarArray{Value()})
                       .front()
                       .toString();
    // Only the value that is zero is taken from the preset, so a row with a price but no quantity
    // keeps its price.
    if (row.price.isZero() || row.quantity.isZero()) {
        if (const auto preset = readRow(t, QStringLiteral("select coalesce(EBETRAG, 0), coalesce(BMENGE, 0) from T_KA_VB "
                                                          "where ID_VB = ? and ID_KA = ? and JAHR = ?"),
                                        {idVb, row.idKa, row.year})) {
            if (row.price.isZero())
                row.price = preset->at(0).toMoney();
            if (row.quantity.isZero())
                row.quantity = preset->at(1).toMoney();
        }
    }
    if (protocol)
        protocol(QStringLiteral(" <<<<< Kostenart : %1 für ID_VE :%2 >>>>>").arg(row.idKa).arg(row.idVe));

    // The lease skips the update below, because computeLease writes its own rows and sets the
    // outcome.
    if (row.idKa == KaLease) {
        computeLease(t, row, *settings, idVb, attachment, protocol, outcome);
        return outcome;
    }

    // Computation changes row in place and may set outcome.ok to false; the row is still updated
    // below either way.
    Computation(t, row, *settings, idVb, protocol, outcome).run();

    // The total is rounded to two decimals; e.g. 3 × 3.3333 gives 10.00.
    const Money total = row.quantity.timesRounded(row.price, 2);
    if (row.text.trimmed().isEmpty()) {
        outcome.errors << QStringLiteral("Kein Sollstellungstext bei Kostenart %1 (Verein-ID %2)\n"
                                         "Text ist aber erforderlich und wird deshalb auf ?? gesetzt!")
                              .arg(row.idKa)
                              .arg(row.idVe);
        row.text = QStringLiteral("??");
    }
    const QString yearText = QString::number(row.year);
    // A text without the year number gets it appended after a space; a text that already holds it
    // anywhere is left as it is.
    if (settings->appendYear && !row.text.contains(yearText))
        row.text += QLatin1Char(' ') + yearText;

    // The where clause skips a row invoiced in the meantime, and ZUSATZ is cleared on every write.
    db::Statement post(t, QStringLiteral("update T_VE_SOLL set TEXT = ?, EBETRAG = ?, BMENGE = ?, GBETRAG = ?, ZUSATZ = null, "
                                         "ANHANG = ? where ID_SOLL = ? and (RENR is null or RENR = '')"));
    post.execute({row.text.left(200), row.price, row.quantity, total, attachment.isEmpty() ? Value() : Value(attachment),
                  row.idSoll});
    outcome.written = true;
    // Tells the runs whether this row produced a non-zero amount.
    outcome.amounted = !total.isZero();
    return outcome;
}

// --- Runs --------------------------------------------------------------------------------------------

QString AllZeroNotice(int rows, int clubs)
{
    return QStringLiteral("%1 Sollstellungen bei %2 Vereinen berechnet, alle mit dem Betrag 0,00: zu den Vereinen "
                          "sind in dieser Datenbank keine Mitglieder, Parzellen oder Preise erfasst, aus denen Beträge folgen.\n"
                          "Übernehmen Sie die Mengen und Preise aus den Abrechnungsgrundlagen der Vereine mit "
                          "„Für vorhandene Soll-Positionen Werte aus Mitgliederdaten ermitteln“ (Dialog "
                          "„Solldaten für Verein ermitteln“).")
        .arg(rows)
        .arg(clubs);
}

QString ClubChargeRunResult::summary() const
{
    QStringList lines;
    // When allZero holds, the notice replaces the plain count line.
    if (allZero())
        lines << AllZeroNotice(rows, clubs);
    else
        lines << QStringLiteral("%1 Sollstellungen bei %2 Vereinen berechnet.").arg(rows).arg(clubs);
    // stopped wins over cancelled when both are set.
    if (stopped)
        lines << QStringLiteral("Die Berechnung wurde abgebrochen.");
    else if (cancelled)
        lines << QStringLiteral("Die Berechnung wurde vom Benutzer abgebrochen.");
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Reads the first column of each row as a 64-bit key.
QList<qint64> keys(db::Transaction& t, const QString& sql, const db::Params& params)
{
    QList<qint64> result;
    db::Statement statement(t, sql);
    db::ResultSet rows = statement.open(params);
    while (rows.next())
        result << rows.value(0).toInt64();
    return result;
}

// Computes the rows in order in the caller's transaction; false when a row stopped the run.
bool computeRows(db::Transaction& t, const QList<qint64>& idSolls, const ProtocolWriter& protocol,
                 const QString& currency, ClubChargeRunResult& result)
{
    for (qint64 idSoll : idSolls) {
        const ClubChargeOutcome outcome = CalcVESoll(t, idSoll, 1, protocol, currency);
        // Only written rows are counted, and amounted counts written rows with a non-zero total;
        // errors and notes accumulate across rows.
        result.rows += outcome.written ? 1 : 0;
        result.amounted += outcome.written && outcome.amounted ? 1 : 0;
        result.errors << outcome.errors;
        result.notes << outcome.notes;
        // The first row that is not ok ends the loop; the rows after it in this call are not
        // computed.
        if (!outcome.ok) {
            result.stopped = true;
            return false;
        }
    }
    return true;
}

} // namespace

ClubChargeRunResult RecomputeAllClubs(db::Database& database, int year, const QList<int>& costTypes,
                                      const ProtocolWriter& protocol, const ClubRunProgress& progress,
                                      const QString& currency, const RunSeat& seat)
{
    ClubChargeRunResult result;
    // The mark is told of each club's commit and is completed only when the loop gets through
    // every club.
    ChargeRunMark mark(database, ChargeRunKind::Clubs, 0, year, costTypes, seat);
    const QList<qint64> clubs = UnitOfWork::read(database, [&](db::Transaction& t) {
        return keys(t, QStringLiteral("select ID_VE from T_VEREINE order by ID_VE"), {});
    });
    // progress(0, total) is asked before any work; false cancels the run before any club is
    // touched.
    const int total = int(clubs.size());
    if (progress && !progress(0, total)) {
        result.cancelled = true;
        return result;
    }
    for (qint64 club : clubs) {
        // A database error rolls back this club only and ends the run (the caller shows it).
        const bool goOn = UnitOfWork::run(database, [&](db::Transaction& t) {
            QList<qint64> rows;
            // With no cost types chosen, every row of the club and year is collected, invoiced
            // ones too, and CalcVESoll skips those. With a list, only uninvoiced rows are
            // collected, grouped in the list's order of cost types.
            if (costTypes.isEmpty()) {
                rows = keys(t, QStringLiteral("select ID_SOLL from T_VE_SOLL where JAHR = ? and ID_VE = ? and BEZUG = 'V' "
                                              "order by ID_KA, ID_SOLL"),
                            {year, club});
            } else {
                for (int idKa : costTypes)
                    rows << keys(t, QStringLiteral("select ID_SOLL from T_VE_SOLL where JAHR = ? and ID_VE = ? and ID_KA = ? "
                                                   "and BEZUG = 'V' and (RENR is null or RENR = '') order by ID_SOLL"),
                                 {year, club, idKa});
            }
            const bool computed = computeRows(t, rows, protocol, currency, result);
            // noteCommit runs inside the club's transaction, even when computeRows stopped.
            mark.noteCommit(t);
            return computed;
        });
        // The club is counted even when its rows stopped the run.
        ++result.clubs;
        if (!goOn)
            return result;
        if (progress && !progress(result.clubs, total)) {
            // A false answer after the last club is not a cancel, so the run still completes.
            result.cancelled = result.clubs < total;
            if (result.cancelled)
                return result;
        }
    }
    mark.complete();
    // The all-zero notice goes to the protocol only after a full run.
    if (protocol && result.allZero())
        protocol(AllZeroNotice(result.rows, result.clubs));
    return result;
}

ClubChargeRunResult RecomputeClubRows(db::Database& database, const QList<qint64>& idSolls, const ProtocolWriter& protocol,
                                      const QString& currency)
{
    ClubChargeRunResult result;
    // All rows share one transaction; the return value of computeRows is not used, because stopped
    // in result carries it.
    UnitOfWork::run(database, [&](db::Transaction& t) { computeRows(t, idSolls, protocol, currency, result); });
    // The result always reports one club, whichever clubs the keys belong to.
    result.clubs = 1;
    if (protocol && !result.stopped && result.allZero())
        protocol(AllZeroNotice(result.rows, result.clubs));
    return result;
}

int DeleteOpenClubCharges(db::Transaction& t, int year, const QList<int>& costTypes, const QString& levyGroup)
{
    // Only uninvoiced rows are deleted, and rowsAffected is summed over the cost types.
    QString sql = QStringLiteral("delete from T_VE_SOLL where JAHR = ? and ID_KA = ? and (RENR = '' or RENR is null)");
    // Only a null group means all clubs; any other value, even an empty one, filters by group.
    if (levyGroup.isNull()) {
        db::Statement statement(t, sql);
        int deleted = 0;
        for (int idKa : costTypes) {
            statement.execute({year, idKa});
            deleted += int(statement.rowsAffected());
        }
        return deleted;
    }
    // The clubs whose list of levy groups ("A,NORD,") holds the group as an item of its own, as the
    // assignment to a levy group finds them: "A" is no item of "BA,".
    QList<std::pair<int, QString>> lists;
    {
        db::Statement select(t, QStringLiteral("select ID_VE, UGRUPPE from T_VEREINE where UGRUPPE is not null order by ID_VE"));
        db::ResultSet rows = select.open();
        while (rows.next())
            lists.append({rows.value(0).toInt(), rows.value(1).toString()});
    }
    // The procedure decides membership with one call per club, and only a result of 1 selects the
    // club.
    db::Statement hasItem(t, QStringLiteral("execute procedure P_LIST_HAS_ITEM(?, ?)"));
    sql += QStringLiteral(" and ID_VE = ?");
    db::Statement statement(t, sql);
    int deleted = 0;
    // Deletes run per club and cost type, so a club in the group loses its uninvoiced rows of
    // every listed cost type.
    for (const auto& [idVe, list] : std::as_const(lists)) {
        const VarArray has = hasItem.execute({list, levyGroup});
        if (has.empty() || has.front().toInt() != 1)
            continue;
        for (int idKa : costTypes) {
            statement.execute({year, idKa, idVe});
            deleted += int(statement.rowsAffected());
        }
    }
    return deleted;
}

} // namespace qel
