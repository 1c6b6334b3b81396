/*
 * Reads and writes the register rows of T_ANLAGEN and books an asset's life in the bookkeeping:
 * the acquisition with its input tax, a year's depreciation, its removal, and a disposal in three
 * bookings. Every booking goes through the local book helper with the asset number as relation
 * number, and that number, stored as ID_HBUCH, is how later lookups, deletions and locked-year
 * checks find an asset's bookings. Each booking function works in the caller's transaction,
 * changes the passed Asset in memory and writes it back with WriteAsset. AssetSettings supplies
 * the accounts and the low-value limit from the settings. The small predicates read the booking
 * state from ANJAHR, ID_BUCH and TYP.
 */
#include "bookkeeping/Assets.h"

#include "bookkeeping/Balances.h"
#include "bookkeeping/Bookings.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

#include <algorithm>

namespace qel {

namespace {

// ReadAsset, WriteAsset and assetParams all depend on this order: ReadAsset reads by position and
// WriteAsset has 26 placeholders, so a new column must be added in all four places.
const QString AssetColumns = QStringLiteral(
    "ID_ANL, JAHR, ANLNR, INVENTARNR, TEXT, BELEG, DATUM, TYP, BETRAG, STCODE, KONTO, GELDKONTO, SALDO, AWERT, ADATUM, "
    "ABSCHREIBART, NUTZDAUER, PROZENT, EWERT, DNACHZ, RESTDAUER, ANJAHR, ID_BUCH, BEREICH, AART, HJREGEL");

db::Params assetParams(const Asset& a)
{
    // Empty texts and invalid dates are stored as NULL, and DNACHZ as "J" or "N". ReadAsset maps
    // only "J" back to true.
    const auto text = [](const QString& s) { return s.isEmpty() ? Value() : Value(s); };
    const auto date = [](const QDate& d) { return d.isValid() ? Value(d) : Value(); };
    return {a.ID_ANL, a.JAHR, a.ANLNR, text(a.INVENTARNR), text(a.TEXT), text(a.BELEG), date(a.DATUM), text(a.TYP),
            a.BETRAG, text(a.STCODE), text(a.KONTO), text(a.GELDKONTO), a.SALDO, a.AWERT, date(a.ADATUM),
            text(a.ABSCHREIBART), a.NUTZDAUER, a.PROZENT, a.EWERT, QString(a.DNACHZ ? QStringLiteral("J") : QStringLiteral("N")),
            a.RESTDAUER, a.ANJAHR, a.ID_BUCH, text(a.BEREICH), text(a.AART), text(a.HJREGEL)};
}

// Returns the first column of the first row, or an empty Value when there is no row; callers test
// isEmpty to check whether something exists.
Value readOne(db::Transaction& t, const QString& sql, const db::Params& params)
{
    db::Statement statement(t, sql);
    db::ResultSet rows = statement.open(params);
    Value value;
    if (rows.next())
        value = rows.value(0);
    rows.close();
    return value;
}

void execute(db::Transaction& t, const QString& sql, const db::Params& params)
{
    db::Statement statement(t, sql);
    statement.execute(params);
}

// Every booking made here is net and carries the asset number as relNr, which lands in ID_HBUCH.
BookingResult book(db::Transaction& t, const BookingEnvironment& env, const QString& beleg, const QString& konto,
                   const QString& text, const QString& geldkonto, const QString& typ, const QString& steuercode,
                   const QDate& datum, Money betrag, int year, int relNr)
{
    BookingRequest r;
    r.beleg = beleg;
    r.konto = konto;
    r.text = text;
    r.geldkonto = geldkonto;
    r.typ = typ;
    r.steuercode = steuercode;
    r.datum = datum;
    r.betrag = betrag;
    r.jahr = year;
    r.netto = true;
    r.relNr = relNr;
    return Buche(t, r, env);
}

bool accountExists(db::Transaction& t, const QString& account, int year)
{
    // The account must exist in the booking year itself, not just in some year.
    return !readOne(t, QStringLiteral("select KONTO from T_KONTEN where KONTO = ? and JAHR = ?"), {account, year}).isEmpty();
}

} // namespace

AssetSettings AssetSettings::read(const TStorage& s)
{
    AssetSettings a;
    a.neutral = s.readString(Settings::FKNEUT).trimmed();
    a.depreciationIdeal = s.readString(Settings::FKABS).trimmed();
    a.depreciationAssets = s.readString(Settings::FKABSV).trimmed();
    a.residualIdeal = s.readString(Settings::FKRBUCH).trimmed();
    a.residualAssets = s.readString(Settings::FKRBUCHV).trimmed();
    a.previousYears = s.readString(Settings::FKDVJ).trimmed();
    // Float settings become exact amounts before anything is compared with them.
    a.gwg = Money::fromDouble(s.readFloat(Settings::GWG)).roundedToCents();
    // The VAT percent is kept unrounded; only the final limit is rounded to cents.
    a.gwgVatPercent = Money::fromDouble(s.readFloat(Settings::GWGMWSTPROZ));
    a.grossOn = s.readBool(Settings::BRUTTOON);
    return a;
}

// BEREICH "I" picks the ideal account; any other value, including empty, picks the asset account.
QString AssetSettings::depreciationAccount(const Asset& asset) const
{
    return asset.BEREICH.trimmed() == QLatin1String("I") ? depreciationIdeal : depreciationAssets;
}

QString AssetSettings::residualAccount(const Asset& asset) const
{
    return asset.BEREICH.trimmed() == QLatin1String("I") ? residualIdeal : residualAssets;
}

Money AssetSettings::gwgLimit() const
{
    if (!grossOn)
        return gwg;
    // Example: gwg 800.00 at 19 percent with gross amounts on gives 800.00 + 152.00 = 952.00; with
    // gross amounts off the limit stays 800.00.
    return gwg + gwg.timesRounded(gwgVatPercent, 4).dividedBy(100).roundedToCents();
}

// BookAcquisition sets ANJAHR to the booking year, while BookDepreciation and BookDisposal set
// ID_BUCH to a booking's id.
bool AnlageGebucht(const Asset& a) { return a.ANJAHR > 0; }
bool AfAGebucht(const Asset& a) { return a.ID_BUCH != 0; }
// An asset that is not yet booked (ANJAHR 0) counts as being in its acquisition year.
bool ImAnschaffungsjahr(const Asset& a, int businessYear) { return a.ANJAHR == businessYear || a.ANJAHR == 0; }
bool AnlageVerkauft(const Asset& a) { return a.TYP.trimmed() == QLatin1String("V"); }

DepreciationBasis BasisOf(const Asset& a)
{
    DepreciationBasis b;
    b.adatum = a.ADATUM;
    b.nutzdauer = a.NUTZDAUER;
    b.startwert = a.AWERT;
    b.restwert = a.EWERT;
    b.prozent = a.PROZENT;
    b.laUebergang = a.DNACHZ;
    // Only the first letter of the method is passed to the schedule.
    b.typ = a.ABSCHREIBART.left(1);
    return b;
}

int NextAssetKey(db::Transaction& t)
{
    return readOne(t, QStringLiteral("select ID from P_F_GETNEXT_ID_ANL"), {}).toInt();
}

Asset ReadAsset(db::Transaction& t, int idAnl)
{
    db::Statement select(t, QStringLiteral("select %1 from T_ANLAGEN where ID_ANL = ?").arg(AssetColumns));
    db::ResultSet rows = select.open({idAnl});
    if (!rows.next())
        throw Error(QStringLiteral("Die Anlage ist nicht mehr vorhanden."));
    Asset a;
    int i = 0;
    // Each call moves to the next column, so the assignments below must follow AssetColumns
    // exactly.
    const auto next = [&rows, &i] { return rows.value(i++); };
    a.ID_ANL = next().toInt();
    a.JAHR = next().toInt();
    a.ANLNR = next().toInt();
    a.INVENTARNR = next().toString();
    a.TEXT = next().toString();
    a.BELEG = next().toString();
    a.DATUM = next().toDate();
    a.TYP = next().toString();
    a.BETRAG = next().toMoney();
    a.STCODE = next().toString();
    a.KONTO = next().toString();
    a.GELDKONTO = next().toString();
    a.SALDO = next().toMoney();
    a.AWERT = next().toMoney();
    a.ADATUM = next().toDate();
    a.ABSCHREIBART = next().toString();
    a.NUTZDAUER = next().toInt();
    a.PROZENT = next().toMoney();
    a.EWERT = next().toMoney();
    a.DNACHZ = next().toString() == QLatin1String("J");
    a.RESTDAUER = next().toInt();
    a.ANJAHR = next().toInt();
    a.ID_BUCH = next().toInt();
    a.BEREICH = next().toString();
    a.AART = next().toString();
    a.HJREGEL = next().toString();
    rows.close();
    return a;
}

void WriteAsset(db::Transaction& t, const Asset& a)
{
    // "update or insert ... matching (ID_ANL)" makes the same call create a new row or overwrite
    // all 26 columns of an existing one.
    execute(t, QStringLiteral("update or insert into T_ANLAGEN (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?) matching (ID_ANL)").arg(AssetColumns),
            assetParams(a));
}

int GetNextANLNR(db::Transaction& t, bool federation, int club)
{
    // Reads the last number from the federation's first row or from the club's row and proposes
    // the next one without reserving it; IncANLNR does the actual draw. Example: a stored 41 gives
    // 42.
    const Value last = federation
        ? readOne(t, QStringLiteral("select first 1 ANLNR from T_VERBAND order by ID_VB"), {})
        : readOne(t, QStringLiteral("select ANLNR from T_VEREINE where ID_VE = ?"), {club});
    return last.toInt() + 1;
}

int IncANLNR(db::Transaction& t, bool federation, int club)
{
    db::Statement draw(t, federation ? QStringLiteral("execute procedure P_F_SET_NEXT_ANLNR_VB")
                                     : QStringLiteral("execute procedure P_F_SET_NEXT_ANLNR_VE(?)"));
    const VarArray result = draw.execute(federation ? db::Params{} : db::Params{club});
    const int number = result.empty() ? 0 : result.front().toInt();
    // A missing result or a result of 0 or less means there is no counter, and the draw is
    // refused.
    if (number <= 0)
        throw Error(federation ? QStringLiteral("Der Verband hat keinen Zähler für Anlagennummern.")
                               : QStringLiteral("Der Verein hat keinen Zähler für Anlagennummern."));
    return number;
}

void DelAfaByLfd(db::Transaction& t, int nr, const QString& neutral)
{
    // Removes the asset's bookings that touch the neutral account on either side, which are the
    // depreciation and disposal bookings made in this file. The acquisition bookings are left to
    // DelAnlageErstBuch.
    execute(t, QStringLiteral("delete from T_BUCHUNG where ID_HBUCH = ? and ((GELDKONTO = ?) or (KONTO = ?))"),
            {nr, neutral, neutral});
}

bool HasBookingsInLockedYear(db::Transaction& t, int anlnr)
{
    // A locked year is any year up to the latest one in T_JAHRABSCHLUSS. The ID_HBUCH <> 0
    // condition keeps number 0 from matching bookings that belong to no asset.
    return !readOne(t, QStringLiteral("select first 1 B.ID_BUCH from T_BUCHUNG B where B.ID_HBUCH = ? and B.ID_HBUCH <> 0 "
                                      "and B.JAHR <= (select max(A.JAHR) from T_JAHRABSCHLUSS A)"),
                    {anlnr}).isEmpty();
}

void BookAcquisition(db::Transaction& t, Asset& a, int year, const BookingEnvironment& env, const AssetSettings& s,
                     bool asLowValue)
{
    // An asset of number 0 (older data) would get its input tax twice and bookings of no asset.
    if (a.ANLNR <= 0)
        throw BookingRefused(QStringLiteral("Die Anlage hat keine Anlagennr.\nBitte eine Anlagennr. größer 0 eingeben."));
    // Booking an acquisition that is already booked first removes the earlier bookings, so
    // repeating it does not book twice.
    if (AnlageGebucht(a))
        DelAnlageErstBuch(t, a.ANLNR, a.BELEG);
    // A low-value asset is written off in full over one year, with no memo value left.
    if (asLowValue) {
        a.NUTZDAUER = 1;
        a.PROZENT = Money::fromInt(100);
        a.EWERT = Money();
        a.ABSCHREIBART = QStringLiteral("L");
    }
    // An asset that existed before has no money account: it comes from the previous years.
    const QString moneyAccount = a.GELDKONTO.trimmed().isEmpty() ? s.previousYears : a.GELDKONTO.trimmed();
    // When the client is not liable for VAT there is no tax code and no tax booking.
    const QString code = env.vatLiable ? a.STCODE.trimmed() : QString();
    Money tax;
    if (!code.isEmpty()) {
        const std::optional<Money> rate = env.taxRate ? env.taxRate(code, a.DATUM) : std::nullopt;
        if (!rate)
            throw BookingRefused(QStringLiteral("Steuercode %1 unbekannt,\nKeine Steuerbuchung möglich!").arg(code));
        // A gross amount was typed when it differs from the net acquisition value: the tax is
        // the rest of it; otherwise the tax comes on top of the net value.
        tax = a.BETRAG != a.AWERT && a.BETRAG > a.AWERT ? a.BETRAG - a.AWERT : TaxOnNet(a.AWERT, *rate);
    }
    book(t, env, a.BELEG, a.KONTO, a.TEXT, moneyAccount, a.TYP.isEmpty() ? QStringLiteral("H") : a.TYP, code, a.DATUM,
         a.AWERT, year, a.ANLNR);
    if (!tax.isZero())
        book(t, env, a.BELEG, env.inputTaxAccount, QStringLiteral("VST: ") + a.TEXT, moneyAccount,
             a.TYP.isEmpty() ? QStringLiteral("H") : a.TYP, QString(), a.DATUM, tax, year, a.ANLNR);
    // ANJAHR marks the acquisition as booked, and the book value starts again at the acquisition
    // value.
    a.ANJAHR = year;
    a.SALDO = a.AWERT;
    WriteAsset(t, a);
    if (asLowValue) {
        // The accounts are checked only after the acquisition is booked and written, so a refusal
        // here is thrown after those bookings were made in the caller's transaction.
        CheckDepreciationAccounts(t, a, year, s);
        // An asset of no value has nothing to write off.
        const Money whole = ProposedDepreciation(a, year, true);
        if (!whole.isZero())
            BookDepreciation(t, a, year, whole, env, s);
    }
}

QString DepreciationRefusal(const Asset& a, const AssetSettings& s)
{
    // The checks run in this order, and the first one that fails gives the message.
    if (!AnlageGebucht(a))
        return QStringLiteral("Bitte buchen Sie als erstes die Anlage (Erstbuchung)");
    if (s.depreciationAccount(a).isEmpty())
        return QStringLiteral("Bitte geben Sie in den Einstellungen ein Abschreibungskonto vor");
    if (AfAGebucht(a))
        return QStringLiteral("Abschreibungen bereits gebucht\nBuchung nicht möglich!");
    // Example: SALDO 1.00 with EWERT 1.00 means the memo value is reached.
    if (a.EWERT >= a.SALDO)
        return QStringLiteral("Erinnerungswert erreicht!");
    return {};
}

Money LargestDepreciation(const Asset& a)
{
    // Both values are rounded to cents, and a negative difference becomes 0.
    const Money largest = a.SALDO.roundedToCents() - a.EWERT.roundedToCents();
    return largest > Money() ? largest : Money();
}

QString DepreciationAmountRefusal(const Asset& a, Money amount)
{
    // A pair of zero bookings would count as the year's depreciation and block the real one.
    if (amount.roundedToCents().isZero())
        return QStringLiteral("Eine Abschreibung von 0,00 wird nicht gebucht.");
    const Money largest = LargestDepreciation(a);
    // Example: with SALDO 500.00 and EWERT 1.00, amounts from 0.01 to 499.00 pass; 499.01 or a
    // negative amount is refused.
    if (amount > Money() && amount <= largest)
        return {};
    return QStringLiteral("Eine Abschreibung von %1 ist nicht möglich: erlaubt sind 0,01 bis %2 "
                          "(Buchwert %3 abzüglich Erinnerungswert %4).\nBuchung nicht möglich!")
        .arg(amount.toDisplayString(), largest.toDisplayString(), a.SALDO.toDisplayString(), a.EWERT.toDisplayString());
}

Money ProposedDepreciation(const Asset& a, int year, bool lowValue)
{
    // The schedule's book value on 1 January of the next year is the target. Example: SALDO 600
    // with a target of 400 gives 200; SALDO 300 with a target of 400 gives 0.
    const Money newValue = lowValue ? Money() : GetZeitwert(QDate(year + 1, 1, 1), BasisOf(a));
    // A book value the schedule does not expect (booked by hand, another rate before) neither
    // writes the asset up nor below its memo value.
    return std::clamp(a.SALDO - newValue, Money(), LargestDepreciation(a));
}

void CheckDepreciationAccounts(db::Transaction& t, const Asset& a, int year, const AssetSettings& s)
{
    // Checks the asset account, the neutral account and the depreciation account; an empty setting
    // fails the lookup and refuses the booking.
    for (const QString& account : {a.KONTO.trimmed(), s.neutral, s.depreciationAccount(a)}) {
        if (!accountExists(t, account, year))
            throw BookingRefused(QStringLiteral("Konto %1 existiert in %2 nicht.\nBuchung nicht möglich").arg(account).arg(year));
    }
}

void BookDepreciation(db::Transaction& t, Asset& a, int year, Money amount, const BookingEnvironment& env,
                      const AssetSettings& s)
{
    // The row's own mark covers only this register row; the asset's row of another register year
    // could book the same year once more.
    if (!readOne(t, QStringLiteral("select first 1 ID_BUCH from T_BUCHUNG where ID_HBUCH = ? and JAHR = ? and TYP = 'A'"),
                 {a.ANLNR, year}).isEmpty())
        throw BookingRefused(QStringLiteral("Abschreibungen bereits gebucht\nBuchung nicht möglich!"));
    const QString refusal = DepreciationAmountRefusal(a, amount);
    if (!refusal.isEmpty())
        throw BookingRefused(refusal);
    const QDate end(year, 12, 31);
    // The asset text is cut to 45 characters before the suffix with the year-end date is added.
    const QString text = a.TEXT.left(45) + QStringLiteral("- AfA per ") + end.toString(QStringLiteral("dd.MM.yyyy"));
    // The asset account gets the negative amount and the depreciation account the positive amount,
    // both against the neutral account, so the neutral account nets to zero. The first booking's
    // id marks the row as depreciated.
    const BookingResult first = book(t, env, a.BELEG, a.KONTO, text, s.neutral, QStringLiteral("A"), QString(), end,
                                     -amount, year, a.ANLNR);
    book(t, env, a.BELEG, s.depreciationAccount(a), text, s.neutral, QStringLiteral("A"), QString(), end, amount, year,
         a.ANLNR);
    a.ID_BUCH = first.mainId;
    a.SALDO -= amount;
    // The remaining life goes down by one for each booked year, and DeleteDepreciation adds it
    // back.
    a.RESTDAUER -= 1;
    WriteAsset(t, a);
}

bool DeleteDepreciation(db::Transaction& t, Asset& a, int year)
{
    // Number 0 matches no asset's bookings, so nothing is searched for.
    if (a.ANLNR == 0)
        return false;
    // Only the latest year's depreciation can be removed, because any later year blocks it.
    if (!readOne(t, QStringLiteral("select first 1 ID_BUCH from T_BUCHUNG where ID_HBUCH = ? and JAHR > ? and TYP = 'A'"),
                 {a.ANLNR, year}).isEmpty())
        throw Error(QStringLiteral("Bitte zuerst die Abschreibungen der Folgejahre löschen."));
    // What the year's bookings took off the asset account comes back to the book value.
    int found = 0;
    Money offAsset;
    {
        // Counts all of the year's depreciation bookings, but sums only those on the asset
        // account; that sum is negative, for example -200.
        db::Statement sum(t, QStringLiteral("select count(*), coalesce(sum(iif(KONTO = ?, BETRAG, 0)), 0) from T_BUCHUNG "
                                            "where ID_HBUCH = ? and JAHR = ? and TYP = 'A'"));
        db::ResultSet rows = sum.open({a.KONTO, a.ANLNR, year});
        if (rows.next()) {
            found = rows.value(0).toInt();
            offAsset = rows.value(1).toMoney();
        }
        rows.close();
    }
    execute(t, QStringLiteral("delete from T_BUCHUNG where ID_HBUCH = ? and JAHR = ? and TYP = 'A'"), {a.ANLNR, year});
    // With no bookings the mark is still cleared, and the book value stays as it was.
    if (found == 0) {
        a.ID_BUCH = 0;
        WriteAsset(t, a);
        return false;
    }
    a.ID_BUCH = 0;
    // Subtracting the negative sum raises the book value. Example: SALDO 300 minus -200 gives 500.
    a.SALDO -= offAsset;
    a.RESTDAUER += 1;
    WriteAsset(t, a);
    return true;
}

Disposal ProposeDisposal(const Asset& a, const QDate& date, const AssetSettings& s)
{
    Disposal d;
    // Writing off moves the asset account against the neutral account, while the pro-rata row and
    // the residual row book against the neutral account.
    d.writeOff = {s.neutral, QStringLiteral("Restwertberichtigung ") + a.TEXT, Money(), a.KONTO.trimmed()};
    d.proRata = {s.depreciationAccount(a), a.TEXT + QStringLiteral("- AfA"), Money(), s.neutral};
    d.residual = {s.residualAccount(a), QStringLiteral("Anlagenausbuchung ") + a.TEXT, Money(), s.neutral};
    SetDisposalDate(d, a, date);
    return d;
}

void SetDisposalDate(Disposal& d, const Asset& a, const QDate& date)
{
    d.date = date;
    // Example: SALDO 500 with a schedule value of 420 at the date gives a write-off of 500, pro
    // rata 80 and residual 420.
    const Money atDate = GetZeitwert(date, BasisOf(a));
    d.writeOff.amount = a.SALDO;
    d.residual.amount = atDate;
    d.proRata.amount = a.SALDO - atDate;
}

void BookDisposal(db::Transaction& t, Asset& a, int year, const Disposal& d, const BookingEnvironment& env)
{
    if (d.date < a.ADATUM)
        throw BookingRefused(QStringLiteral("Verkaufsdatum vor Anschaffungsdatum!"));
    const QString typ = a.TYP.isEmpty() ? QStringLiteral("H") : a.TYP;
    // Each row books its amount on the asset side against the neutral account; the three add
    // up to nothing on the neutral account.
    book(t, env, a.BELEG, d.writeOff.counterAccount, d.writeOff.text, d.writeOff.account, typ, QString(), d.date,
         -d.writeOff.amount, year, a.ANLNR);
    const BookingResult proRata = book(t, env, a.BELEG, d.proRata.account, a.TEXT + QStringLiteral("- AfA "),
                                       d.proRata.counterAccount, typ, QString(), d.date, d.proRata.amount, year, a.ANLNR);
    book(t, env, a.BELEG, d.residual.account, d.residual.text, d.residual.counterAccount, typ, QString(), d.date,
         d.residual.amount, year, a.ANLNR);
    // The pro-rata booking's id becomes ID_BUCH, and TYP "V" is what AnlageVerkauft tests for.
    a.ID_BUCH = proRata.mainId;
    a.SALDO = Money();
    a.TYP = QStringLiteral("V");
    WriteAsset(t, a);
}

void DeleteAsset(db::Transaction& t, const Asset& a, const AssetSettings& s)
{
    // Bookings are searched only for a nonzero number, because ID_HBUCH 0 would match bookings
    // that belong to no asset.
    if (a.ANLNR != 0) {
        DelAfaByLfd(t, a.ANLNR, s.neutral);
        DelAnlageErstBuch(t, a.ANLNR, a.BELEG);
    }
    execute(t, QStringLiteral("delete from T_ANLAGEN where ID_ANL = ?"), {a.ID_ANL});
}

} // namespace qel
