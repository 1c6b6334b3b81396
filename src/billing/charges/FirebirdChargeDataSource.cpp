/*
 * Reads the inputs of a charge computation from Firebird tables and procedures, and writes the
 * computed rows back into T_MG_SOLL. FirebirdChargeDataSource answers lookups within one
 * transaction. Club-wide results are kept per club and year in the shared ChargeRunCache, while
 * member and plot results are kept in its own members. FirebirdChargeStore decides per record
 * between an update of the open row, an insert modelled on an existing row, leaving the record
 * out, or P_SET_MG_SOLL. It relies on the member's rows given through setMemberRows, in the order
 * ReadChargeRows returns them. Statements are prepared once per SQL text through cache.statements.
 */
#include "billing/charges/FirebirdChargeDataSource.h"

#include "billing/charges/MediaCharges.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel::charges {

namespace {

// Only "J" after trimming counts as true. Any other value is false.
bool flag(const Value& v) { return v.toString().trimmed() == QStringLiteral("J"); }

// The first row of a select, or nothing.
std::optional<VarArray> firstRow(ChargeRunCache& cache, db::Transaction& t, const QString& sql, const db::Params& params)
{
    // Only the first row is read, and the remaining rows are not fetched.
    db::ResultSet rows = cache.statements.in(t, sql).open(params);
    if (!rows.next())
        return std::nullopt;
    return rows.takeRow();
}

// The text without leading and trailing blanks, as the database's trim gives it.
QString blankTrimmed(const QString& text)
{
    // Strips only spaces, unlike QString::trimmed. Example: "  U  " gives "U", while "\tU" stays
    // unchanged.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

// A plot counts as physical unless its class is V (NULL included).
const QString kPhysical = QStringLiteral("coalesce(P.KL, '') <> 'V'");

} // namespace

namespace {

// The members' cost types (BEZUG "M") with their kinds and unit, read once per run: a join per
// charge row costs more than the row itself.
const QHash<int, ChargeRunCache::CostType>& MemberCostTypes(ChargeRunCache& cache, db::Transaction& transaction)
{
    // Loaded once per cache. A cost type that is missing or has another BEZUG later yields a
    // default CostType with empty strings.
    if (!cache.costTypes) {
        QHash<int, ChargeRunCache::CostType> read;
        db::ResultSet rows = cache.statements.in(transaction, QStringLiteral(
            "select ID_KA, TYP, BERECHNUNGSART, ME from T_KOST_ART where BEZUG = 'M'")).open();
        while (rows.next())
            read.insert(rows.value(0).toInt(), {rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString()});
        cache.costTypes = std::move(read);
    }
    return *cache.costTypes;
}

} // namespace

std::vector<ChargeRow> ReadChargeRows(ChargeRunCache& cache, db::Transaction& transaction, const QString& where,
                                     const db::Params& params, std::vector<StoredChargeColumns>* stored)
{
    // A row without kinds of its own takes those of its cost type.
    const QHash<int, ChargeRunCache::CostType>& costTypes = MemberCostTypes(cache, transaction);
    // where is appended verbatim after the table alias S. It must therefore start with "where" and
    // may use S., and params are bound in order after it.
    db::Statement& statement = cache.statements.in(transaction, QStringLiteral(
        "select S.ID_SOLL, S.ID_MG, S.ID_KA, S.JAHR, coalesce(S.ID_PZ, 0), S.ME, "
        // Of an attachment only the locked part (before "***") goes into the computation: one
        // without it is not fetched (a blob read each).
        "iif((S.RENR is null or S.RENR = '') and S.ANHANG containing '***', S.ANHANG, null), "
        "S.EBETRAG, S.BMENGE, S.TEXT, S.RENR, S.DA, S.ZNUMMER, "
        "S.GBETRAG, S.KONTO, S.GRUPPE, S.NKST, S.STATUS, S.TYP, S.BERECHNUNGSART "
        "from T_MG_SOLL S ") + where);
    db::ResultSet rs = statement.open(params);
    std::vector<std::pair<ChargeRow, StoredChargeColumns>> read;
    while (rs.next()) {
        ChargeRow row;
        row.idSoll = rs.value(0).toInt();
        row.idMg = rs.value(1).toInt();
        row.idKa = rs.value(2).toInt();
        row.jahr = rs.value(3).toInt();
        row.idPz = rs.value(4).toInt();
        row.me = rs.value(5).toString();
        // The select yields NULL for invoiced rows and for attachments without "***", so these
        // rows carry no attachment into the computation.
        row.anhang = rs.value(6).toString();
        row.ebetrag = rs.value(7).toMoney();
        row.bmenge = rs.value(8).toMoney();
        row.text = rs.value(9).toString();
        row.renr = rs.value(10).toString();
        row.da = rs.value(11).toString();
        row.znummer = rs.value(12).toString();
        StoredChargeColumns columns;
        columns.gbetrag = rs.value(13).toMoney();
        columns.konto = rs.value(14);
        columns.gruppe = rs.value(15);
        columns.nkst = rs.value(16);
        columns.status = rs.value(17);
        columns.typ = rs.value(18);
        columns.berechnungsart = rs.value(19);
        // The row's own kinds where it has them (blanks do not count), else its cost type's.
        row.typ = blankTrimmed(columns.typ.toString());
        row.berechnungsart = blankTrimmed(columns.berechnungsart.toString());
        // Example: a row with TYP " " and BERECHNUNGSART "M", whose cost type has typ "U", ends
        // with typ "U" and berechnungsart "M".
        if (row.typ.isEmpty() || row.berechnungsart.isEmpty()) {
            const ChargeRunCache::CostType type = costTypes.value(row.idKa);
            if (row.typ.isEmpty())
                row.typ = type.typ;
            if (row.berechnungsart.isEmpty())
                row.berechnungsart = type.berechnungsart;
        }
        // Only typ is fully trimmed here. A berechnungsart taken from the cost type may keep
        // surrounding blanks.
        row.typ = row.typ.trimmed();
        read.emplace_back(std::move(row), std::move(columns));
    }
    // Sorted here: a sort in the select costs more than the rows it sorts.
    std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first.idSoll < b.first.idSoll; });
    std::vector<ChargeRow> rows;
    rows.reserve(read.size());
    // stored is optional. When given, it is refilled so that stored[i] belongs to rows[i], which
    // FirebirdChargeStore::setMemberRows relies on.
    if (stored) {
        stored->clear();
        stored->reserve(read.size());
    }
    for (auto& [row, columns] : read) {
        rows.push_back(std::move(row));
        if (stored)
            stored->push_back(std::move(columns));
    }
    return rows;
}

FirebirdChargeDataSource::FirebirdChargeDataSource(db::Transaction& transaction, ChargeRunCache& cache)
    : m_t(transaction), m_cache(cache)
{
}

FirebirdChargeDataSource::~FirebirdChargeDataSource() = default;

// Holds the rows of one member. memberPrice and memberDa reuse them and read again when asked
// about another member.
void FirebirdChargeDataSource::setMemberRows(int idMg, std::vector<ChargeRow> rows)
{
    m_rows = std::move(rows);
    m_rowsOf = idMg;
}

// The result is cached per club and year even when no settings row exists, so a missing row is not
// queried again.
std::optional<ClubBillingSettings> FirebirdChargeDataSource::clubSettings(int idVe, int year)
{
    const QPair<int, int> key(idVe, year);
    auto it = m_cache.settings.find(key);
    if (it != m_cache.settings.end())
        return *it;
    std::optional<ClubBillingSettings> result;
    const auto row = firstRow(m_cache, m_t, QStringLiteral(
        "select LV_ALS_SUMME, SOLL_PFLICHTSTUNDEN, MODUS_PACHTZINS, DELP100, LIM_FLAECHE_LAUBE, APPEND_JAHR, "
        "CALC_GSA, CALC_GSB, HZ_WASSER, HZ_ENERGIE, AZ_WASSER_VON, AZ_WASSER_BIS, AZ_ENERGIE_VON, AZ_ENERGIE_BIS, "
        "VORSCH_WASSER, VORSCH_ENERGIE, VORSCH_MODE_WASSER, VORSCH_MODE_ENERGIE, AZ_PFSTUNDEN_VON, AZ_PFSTUNDEN_BIS, "
        "GSA_GES, MODUS_PACHTZINS_OEFF, ABRMODUS_LV from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"),
        {idVe, year});
    // Mode texts are trimmed, while flags compare against "J" as in flag().
    if (row) {
        const VarArray& v = *row;
        ClubBillingSettings s;
        s.lvAlsSumme = flag(v[0]);
        s.sollPflichtstunden = v[1].toMoney();
        s.modusPachtzins = v[2].toString().trimmed();
        s.delp100 = v[3].toMoney();
        s.limFlaecheLaube = v[4].toMoney();
        s.appendJahr = flag(v[5]);
        s.calcGsa = flag(v[6]);
        s.calcGsb = flag(v[7]);
        s.hzWasser = flag(v[8]);
        s.hzEnergie = flag(v[9]);
        s.azWasserVon = v[10].toDate();
        s.azWasserBis = v[11].toDate();
        s.azEnergieVon = v[12].toDate();
        s.azEnergieBis = v[13].toDate();
        s.vorschWasser = v[14].toInt();
        s.vorschEnergie = v[15].toInt();
        s.vorschModeWasser = v[16].toString().trimmed();
        s.vorschModeEnergie = v[17].toString().trimmed();
        s.azPfstundenVon = v[18].toDate();
        s.azPfstundenBis = v[19].toDate();
        s.gsaGes = v[20].toMoney();
        s.modusPachtzinsOeff = v[21].toString().trimmed();
        s.abrmodusLv = v[22].toString().trimmed();
        result = s;
    }
    m_cache.settings.insert(key, result);
    return result;
}

// Dropping the cached member forces a new select with " with lock", so the row lock is taken in
// this transaction even for the member read last.
void FirebirdChargeDataSource::lockMember(int idMg)
{
    m_member.reset();
    member(idMg, QStringLiteral(" with lock"));
}

MemberFacts FirebirdChargeDataSource::member(int idMg)
{
    return member(idMg, QString());
}

MemberFacts FirebirdChargeDataSource::member(int idMg, const QString& lock)
{
    // Only the last member is kept. A member without a row is cached as well, with only idMg set
    // and every other field at its default.
    if (m_member && m_member->idMg == idMg)
        return *m_member;
    MemberFacts m;
    m.idMg = idMg;
    const auto row = firstRow(m_cache, m_t, QStringLiteral(
        "select STATUS, BBEFREIT, ZBEFREIT, ARBBEFREIT, UNFALLV, HAFTPFLICHTV, RECHTSSCHUTZV, ZAHLART, EMAIL "
        "from T_MITGL where ID_MG = ?") + lock, {idMg});
    if (row) {
        const VarArray& v = *row;
        m.status = v[0].toString().trimmed();
        m.bbefreit = flag(v[1]);
        m.zbefreit = flag(v[2]);
        m.arbbefreit = flag(v[3]);
        m.unfallv = flag(v[4]);
        m.haftpflichtv = flag(v[5]);
        m.rechtsschutzv = flag(v[6]);
        m.zahlart = v[7].toString();
        m.email = v[8].toString();
    }
    m_member = m;
    return m;
}

// Cached per member and year within this object. Plots come sorted by ID_PZ, and virtual plots are
// kept for the callers to tell apart.
std::vector<PlotFacts> FirebirdChargeDataSource::plots(int idMg, int year)
{
    const std::pair<int, int> key(idMg, year);
    auto it = m_plots.find(key);
    if (it != m_plots.end())
        return it->second;
    db::Statement& statement = m_cache.statements.in(m_t, QStringLiteral(
        "select P.ID_PZ, P.ID_FL, P.ID_VP, P.ID_VE, P.GARTEN, P.ATT, P.KL, P.FLAECHE, P.LFLAECHE, P.GSA, P.GSB, "
        "P.ELT, P.WASSER, F.FLURSTUECK, F.TEILSTUECK, F.EPACHT, F.GSBPFLICHTIG, F.GEMARKUNG, "
        // The policy of the insurance row whose premium the plot is charged: its first active
        // row of the year (a re-let plot's switched-off rows are the former tenant's). The
        // plot's few rows are sorted ("+ 0"): ordered by the bare key, the server would walk the
        // whole key index of the table for every plot.
        "(select first 1 L.VERSNR from T_PARZ_LAUBENVERS L where L.ID_PZ = P.ID_PZ and L.JAHR = ? "
        "and L.AKTIVIERT = 'J' order by L.ID_LV + 0), "
        "(select first 1 L.ABSCHLUSSDATUM from T_PARZ_LAUBENVERS L where L.ID_PZ = P.ID_PZ and L.JAHR = ? "
        "and L.AKTIVIERT = 'J' order by L.ID_LV + 0) "
        "from T_PARZ P left join T_FLURST F on F.ID_FL = P.ID_FL where P.ID_MG = ?"));
    // year is bound twice, once for each insurance subselect, and idMg is bound last.
    db::ResultSet rs = statement.open({year, year, idMg});
    std::vector<PlotFacts> result;
    while (rs.next()) {
        PlotFacts p;
        p.idPz = rs.value(0).toInt();
        p.idFl = rs.value(1).toInt();
        p.idVp = rs.value(2).toInt();
        p.idVe = rs.value(3).toInt();
        p.garten = rs.value(4).toString().trimmed();
        p.att = rs.value(5).toString().trimmed();
        p.kl = rs.value(6).toString().trimmed();
        p.flaeche = rs.value(7).toMoney();
        p.lflaeche = rs.value(8).toMoney();
        p.gsa = rs.value(9).toMoney();
        p.gsb = rs.value(10).toMoney();
        p.elt = flag(rs.value(11));
        p.wasser = flag(rs.value(12));
        p.flurstueck = rs.value(13).toString();
        p.teilstueck = rs.value(14).toString();
        p.epacht = rs.value(15).toMoney();
        p.gsbPflichtig = flag(rs.value(16));
        p.gemarkung = rs.value(17).toString().trimmed();
        p.versnr = rs.value(18).toString();
        p.abschlussdatum = rs.value(19).toDate();
        result.push_back(std::move(p));
    }
    std::sort(result.begin(), result.end(), [](const PlotFacts& a, const PlotFacts& b) { return a.idPz < b.idPz; });
    // The cache keeps its own vector, and callers get a copy.
    m_plots.emplace(key, result);
    return result;
}

std::optional<Money> FirebirdChargeDataSource::memberPrice(int idMg, int ka, int year)
{
    // Only member-level rows (no plot) count. The first row in ID_SOLL order wins, and a stored
    // price of 0 is returned as 0 rather than as nothing.
    if (m_rowsOf != idMg)
        setMemberRows(idMg, ReadChargeRows(m_cache, m_t, QStringLiteral("where S.ID_MG = ?"), {idMg}));
    for (const ChargeRow& row : m_rows)
        if (row.idKa == ka && row.jahr == year && row.idPz == 0)
            return row.ebetrag;
    return std::nullopt;
}

QString FirebirdChargeDataSource::memberDa(int idMg, int ka, int year)
{
    if (m_rowsOf != idMg)
        setMemberRows(idMg, ReadChargeRows(m_cache, m_t, QStringLiteral("where S.ID_MG = ?"), {idMg}));
    // Unlike memberPrice, a plot row also counts here, and the first match in ID_SOLL order wins.
    for (const ChargeRow& row : m_rows)
        if (row.idKa == ka && row.jahr == year)
            return row.da;
    return {};
}

// Reads all presets of the club and year at once. The returned pointer points into the cache and
// is read at once by presetDa and presetText.
const ChargeRunCache::Preset* FirebirdChargeDataSource::preset(int idVe, int ka, int year)
{
    const QPair<int, int> key(idVe, year);
    auto it = m_cache.presets.find(key);
    if (it == m_cache.presets.end()) {
        QHash<int, ChargeRunCache::Preset> presets;
        db::Statement& statement = m_cache.statements.in(m_t, QStringLiteral(
            "select ID_KA, TEXT, DA, ID_SOLL from T_VE_SOLL where ID_VE = ? and JAHR = ? and BEZUG = 'M'"));
        db::ResultSet rs = statement.open({idVe, year});
        QHash<int, int> first; // cost type → key of the first preset
        while (rs.next()) {
            const int id = rs.value(0).toInt();
            const int key = rs.value(3).toInt();
            // Per cost type the preset with the lowest ID_SOLL is kept, whatever order the server
            // returns. Example: rows with keys 7 and 3 for cost type 1000 keep the one with key 3.
            if (!first.contains(id) || key < first.value(id)) {
                first.insert(id, key);
                presets.insert(id, {rs.value(1).toString(), rs.value(2).toString()});
            }
        }
        it = m_cache.presets.insert(key, presets);
    }
    auto found = it->find(ka);
    return found == it->end() ? nullptr : &*found;
}

QString FirebirdChargeDataSource::presetDa(int idVe, int ka, int year)
{
    const auto* p = preset(idVe, ka, year);
    return p ? p->da : QString();
}

QString FirebirdChargeDataSource::presetText(int idVe, int ka, int year)
{
    const auto* p = preset(idVe, ka, year);
    return p ? p->text : QString();
}

QString FirebirdChargeDataSource::costTypeUnit(int ka)
{
    // An unknown cost type gives an empty unit.
    return MemberCostTypes(m_cache, m_t).value(ka).unit;
}

int FirebirdChargeDataSource::newspaperCount(int idVe, int year, int idMg)
{
    // Not cached, so the procedure runs on each call. No row gives 0.
    const auto row = firstRow(m_cache, m_t, QStringLiteral("select ANZ from P_GET_ANZ_ZEITUNGEN(?, ?, ?, 'J')"), {idVe, year, idMg});
    return row ? row->at(0).toInt() : 0;
}

// Open totals of all members of the club and year are summed in one query and cached. A member
// without open items gets a default Money, which is zero.
Money FirebirdChargeDataSource::openAmount(int idVe, int year, int idMg)
{
    const QPair<int, int> key(idVe, year);
    auto it = m_cache.openAmounts.find(key);
    if (it == m_cache.openAmounts.end()) {
        QHash<int, Money> amounts;
        db::Statement& statement = m_cache.statements.in(m_t, QStringLiteral(
            "select ID_MG, sum(OSUMME) from P_GET_TAB_OPOS_VE(?, ?) group by ID_MG"));
        db::ResultSet rs = statement.open({idVe, year});
        while (rs.next())
            amounts.insert(rs.value(0).toInt(), rs.value(1).toMoney());
        it = m_cache.openAmounts.insert(key, amounts);
    }
    return it->value(idMg);
}

// The settings argument is not read. Results are cached per club and year.
ClubFacts FirebirdChargeDataSource::clubFacts(int idVe, int year, const ClubBillingSettings&)
{
    const QPair<int, int> key(idVe, year);
    auto it = m_cache.facts.find(key);
    if (it != m_cache.facts.end())
        return *it;
    ClubFacts f;
    if (const auto row = firstRow(m_cache, m_t, QStringLiteral(
            "select sum(FLAECHE), cast(sum(EPACHT * FLAECHE) as numeric(18,4)) from T_FLURST where ID_VE = ?"), {idVe})) {
        f.parcelArea = row->at(0).toMoney();
        f.parcelLease = row->at(1).toMoney();
    }
    // Counts only plots with a member (ID_MG > 0) that are not virtual. count(distinct P.ID_MG)
    // gives the number of members holding such plots.
    if (const auto row = firstRow(m_cache, m_t, QStringLiteral(
            "select count(*), sum(P.FLAECHE), cast(sum(P.FLAECHE * F.EPACHT) as numeric(18,4)), count(distinct P.ID_MG) "
            "from T_PARZ P left join T_FLURST F on F.ID_FL = P.ID_FL where P.ID_VE = ? and P.ID_MG > 0 and ") + kPhysical,
            {idVe})) {
        f.occupiedPlots = row->at(0).toInt();
        f.occupiedArea = row->at(1).toMoney();
        f.occupiedLease = row->at(2).toMoney();
        f.membersWithPlots = row->at(3).toInt();
    }
    if (const auto row = firstRow(m_cache, m_t, QStringLiteral(
            "select sum(GSA) from P_GET_TAB_GSA(?, ?, 'N', ?) where ID_MG > 0"), {idVe, year, m_cache.currency}))
        f.gsaOccupiedSum = row->at(0).toMoney();
    m_cache.facts.insert(key, f);
    return f;
}

// found tells a missing rate row apart from rates of 0. Both cases are cached per district and
// year.
DistrictRates FirebirdChargeDataSource::districtRates(const QString& gemarkung, int year)
{
    const QPair<QString, int> key(gemarkung, year);
    auto it = m_cache.rates.find(key);
    if (it != m_cache.rates.end())
        return *it;
    DistrictRates r;
    if (const auto row = firstRow(m_cache, m_t, QStringLiteral(
            "select BODENWERT, HEBESATZ_A, HEBESATZ_B, KORREKTURFAKTOR_A, KORREKTURFAKTOR_B "
            "from T_GEMARKUNG_SATZ where GEMARKUNG = ? and JAHR = ?"), {gemarkung, year})) {
        r.found = true;
        r.bodenwert = row->at(0).toMoney();
        r.hebesatzA = row->at(1).toMoney();
        r.hebesatzB = row->at(2).toMoney();
        r.korrekturA = row->at(3).toMoney();
        r.korrekturB = row->at(4).toMoney();
    }
    m_cache.rates.insert(key, r);
    return r;
}

// Premiums of all plots of the club and year are read once. A plot missing from the procedure's
// result gets default InsurancePremiums.
InsurancePremiums FirebirdChargeDataSource::insurancePremiums(int idVe, int year, int idPz)
{
    const QPair<int, int> key(idVe, year);
    auto it = m_cache.premiums.find(key);
    if (it == m_cache.premiums.end()) {
        QHash<int, InsurancePremiums> premiums;
        db::Statement& statement = m_cache.statements.in(m_t, QStringLiteral(
            "select ID_PZ, HJBEITRAG, ANZHV, ANZHVINV, ANZGWHAUS, GRUNDBEITRAG, HVBEITRAG, HVINVBEITRAG, GWBEITRAG, "
            "GLASBEITRAG, GESBEITRAG, ANZ_ZV1, BEITRAG_ZV1, ANZ_ZV2, BEITRAG_ZV2, ANZ_ZV3, BEITRAG_ZV3, ANZ_ZV4, BEITRAG_ZV4 "
            "from P_GET_TAB_LV_VE(?, ?)"));
        db::ResultSet rs = statement.open({idVe, year});
        while (rs.next()) {
            const int plot = rs.value(0).toInt();
            if (premiums.contains(plot))
                continue; // the plot's first active insurance row, as a lookup by plot finds it
            InsurancePremiums p;
            p.hjBeitrag = rs.value(1).toString();
            p.anzHv = rs.value(2).toInt();
            p.anzHvInv = rs.value(3).toInt();
            p.anzGwHaus = rs.value(4).toInt();
            p.grundbeitrag = rs.value(5).toMoney();
            p.hvBeitrag = rs.value(6).toMoney();
            p.hvInvBeitrag = rs.value(7).toMoney();
            p.gwBeitrag = rs.value(8).toMoney();
            p.glasBeitrag = rs.value(9).toMoney();
            p.gesBeitrag = rs.value(10).toMoney();
            for (int i = 0; i < 4; ++i) {
                p.anzZv[i] = rs.value(11 + 2 * i).toInt();
                p.beitragZv[i] = rs.value(12 + 2 * i).toMoney();
            }
            premiums.insert(plot, p);
        }
        it = m_cache.premiums.insert(key, premiums);
    }
    return it->value(idPz);
}

SimplePremium FirebirdChargeDataSource::simplePremium(int idVe, int year, int idPz)
{
    const QPair<int, int> key(idVe, year);
    auto it = m_cache.simple.find(key);
    if (it == m_cache.simple.end()) {
        QHash<int, SimplePremium> premiums;
        db::Statement& statement = m_cache.statements.in(m_t, QStringLiteral("select ID_PZ, VSSUMME, BEITRAG from P_GET_TAB_LV_VE_E(?, ?)"));
        db::ResultSet rs = statement.open({idVe, year});
        while (rs.next()) {
            const int plot = rs.value(0).toInt();
            // As in insurancePremiums, the first row of a plot wins in the procedure's order.
            if (!premiums.contains(plot))
                premiums.insert(plot, {rs.value(1).toMoney(), rs.value(2).toMoney()});
        }
        it = m_cache.simple.insert(key, premiums);
    }
    return it->value(idPz);
}

// done sums all hours in the range, and open sums only hours without an invoice number. Without a
// valid range the calendar year is used; example: year 2024 gives 2024-01-01 to 2024-12-31.
// Results are not cached.
WorkHours FirebirdChargeDataSource::workHours(int idMg, const QDate& from, const QDate& to, int year)
{
    const QString sums = QStringLiteral(
        "select sum(STUNDEN), sum(iif(RENR is null or RENR = '', STUNDEN, 0)) from T_MITGL_ARBL where ID_MG = ? and ");
    std::optional<VarArray> row;
    if (from.isValid() && to.isValid())
        row = firstRow(m_cache, m_t, sums + QStringLiteral("DATUM between ? and ?"), {idMg, from, to});
    else
        row = firstRow(m_cache, m_t, sums + QStringLiteral("DATUM between ? and ?"),
                       {idMg, QDate(year, 1, 1), QDate(year, 12, 31)});
    WorkHours h;
    if (row) {
        h.done = row->at(0).toMoney();
        h.open = row->at(1).toMoney();
    }
    return h;
}

FirebirdChargeStore::FirebirdChargeStore(db::Transaction& transaction, ChargeRunCache& cache)
    : m_t(transaction), m_cache(cache)
{
}

FirebirdChargeStore::~FirebirdChargeStore() = default;

// Identifies the row a record replaces. The meter number belongs to the key only for cost types
// 8000 to 9999. Example: ka 8100 with "Z12  " gives meter "Z12", while ka 1000 with "Z12" gives an
// empty meter.
FirebirdChargeStore::Key FirebirdChargeStore::keyOf(int jahr, int ka, int idPz, const QString& znummer)
{
    QString meter;
    if (ka >= 8000 && ka <= 9999) {
        // Texts compare without trailing blanks in the database.
        meter = znummer;
        while (!meter.isEmpty() && meter.back() == u' ')
            meter.chop(1);
    }
    return {jahr, ka, idPz, meter};
}

void FirebirdChargeStore::setMemberRows(const std::vector<ChargeRow>& rows,
                                        const std::vector<StoredChargeColumns>& stored)
{
    // Replaces everything known so far. The member id comes from the rows. With no rows m_years
    // stays empty, so every later store goes to the procedure.
    m_rows.clear();
    m_years.clear();
    m_byProcedure.clear();
    m_rows.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ChargeRow& row = rows[i];
        m_idMg = row.idMg;
        m_years.insert(row.jahr);
        Known known;
        known.idSoll = row.idSoll;
        known.key = keyOf(row.jahr, row.idKa, row.idPz, row.znummer);
        known.open = row.isOpen();
        known.bmenge = row.bmenge;
        known.renr = row.renr.trimmed();
        // A row without stored columns cannot serve as the model of an insert, and its total stays
        // unknown to deleteOpenPlotCharges.
        if (i < stored.size())
            known.columns = stored[i];
        m_rows.push_back(std::move(known));
    }
}

void FirebirdChargeStore::store(const ChargeRecord& r, const QString& signature)
{
    // Cut to the ZNUMMER width before the key is built, so the key matches what the database
    // holds.
    const QString meter = r.znr.left(25);
    const Key key = keyOf(r.jahr, r.ka, r.idPz, meter);
    // The direct path is taken only for the loaded member, in a year whose rows were loaded, and
    // not after the procedure has handled that year and cost type.
    if (r.idMg != m_idMg || !m_years.count(r.jahr) || m_byProcedure.count({r.jahr, r.ka})) {
        storeByProcedure(r, signature);
        return;
    }
    // The key's first open row, whether the key has any row, and the first row of the year and
    // cost type (what a new row takes over), as P_SET_MG_SOLL looks them up.
    Known* open = nullptr;
    bool keyed = false;
    const Known* sample = nullptr;
    // Both the sample and the open row are chosen by the lowest ID_SOLL, regardless of their order
    // in m_rows.
    for (Known& row : m_rows) {
        if (std::get<0>(row.key) == r.jahr && std::get<1>(row.key) == r.ka && (!sample || row.idSoll < sample->idSoll))
            sample = &row;
        if (row.key == key) {
            keyed = true;
            if (row.open && (!open || row.idSoll < open->idSoll))
                open = &row;
        }
    }
    bool numeric = false;
    // A garden number that is not numeric is stored as 0. Example: " 12 " gives 12, and "12a"
    // gives 0.
    const int garden = r.garten.trimmed().toInt(&numeric);
    const Value attachment = r.anhang.isEmpty() ? Value() : Value(r.anhang); // no attachment: no blob to create
    if (open) {
        // GBETRAG is computed by the server as bm times ep, rounded to 2 decimals; example: 320 ×
        // 0.15 gives 48.00. The RENR condition leaves a row untouched once it has been invoiced.
        db::Statement& update = m_cache.statements.in(m_t, QStringLiteral(
            "update T_MG_SOLL set DATUM = ?, GARTEN = ?, ATT = ?, BMENGE = ?, ME = ?, EBETRAG = ?, "
            "GBETRAG = round(coalesce(cast(? as numeric(18,4)), 0) * coalesce(cast(? as numeric(18,4)), 0), 2), "
            "TEXT = ?, ZUSATZ = ?, ANHANG = ?, ID_PZ = ?, "
            // No meter stays NULL where it was: the row's index entry is then kept, not rewritten.
            "ZNUMMER = coalesce(nullif(cast(? as varchar(25)), ''), iif(ZNUMMER is null, null, '')), "
            "DA = ?, PARZELLEN = ?, SIGNATUR = ? "
            "where ID_SOLL = ? and (RENR is null or RENR = '')"));
        update.execute({m_cache.today, numeric ? garden : 0, r.att.left(10), r.bm, r.me.left(10), r.ep, r.bm, r.ep,
                        (r.txt + r.htxt).left(80), r.zusatz.left(80), attachment, r.idPz, meter, r.da.left(1),
                        r.parzellen.left(500), signature.left(40), open->idSoll});
        // Any other count falls through the else-if chain to storeByProcedure at the end.
        if (update.rowsAffected() == 1) {
            // Keeps the cached total current for deleteOpenPlotCharges.
            if (open->columns)
                open->columns->gbetrag = r.total();
            return;
        }
        // Invoiced or deleted by another seat since it was read: the procedure decides.
    } else if (keyed) {
        // The key is invoiced: it gets no second row.
        if (m_notice && IsMeteredConsumption(r.ka)) {
            InvoicedRows invoiced;
            for (const Known& row : m_rows)
                if (row.key == key && !row.open)
                    invoiced.add(row.renr, row.bmenge);
            noteLeftOut(r, invoiced);
        }
        return;
    } else if (sample && sample->columns) {
        const StoredChargeColumns& like = *sample->columns;
        const VarArray added = m_cache.statements.in(m_t, QStringLiteral(
            "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, "
            "EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ, GARTEN, ATT, ZNUMMER, PARZELLEN, "
            "SIGNATUR) values (next value for G_ID_MG_SOLL, ?, ?, 'M', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "round(coalesce(cast(? as numeric(18,4)), 0) * coalesce(cast(? as numeric(18,4)), 0), 2), "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID_SOLL"))
            .execute({r.idMg, r.jahr, r.ka, (r.txt + r.htxt).left(80), r.zusatz.left(80), like.konto, r.me.left(10),
                      like.gruppe, like.nkst.isEmpty() ? Value(2) : like.nkst, r.bm, r.ep, r.bm, r.ep, m_cache.today,
                      like.status.isEmpty() ? Value(QStringLiteral("A")) : like.status, r.da.left(1), attachment,
                      like.typ, like.berechnungsart, r.idPz, numeric ? garden : 0, r.att.left(10), meter,
                      r.parzellen.left(500), signature.left(40)});
        Known row;
        row.idSoll = added.at(0).toInt();
        row.key = key;
        row.columns = like;
        row.columns->gbetrag = r.total();
        m_rows.push_back(std::move(row));
        return;
    }
    // Reached when there is no usable sample, and also when the update found no open row.
    storeByProcedure(r, signature);
}

void FirebirdChargeStore::storeByProcedure(const ChargeRecord& r, const QString& signature)
{
    // The notice is given only when every row of the key is invoiced (none open, at least one
    // invoice), because only then does the procedure leave the key out.
    if (m_notice && IsMeteredConsumption(r.ka)) {
        // The procedure leaves a key out whose rows are all invoiced.
        db::ResultSet keyed = m_cache.statements.in(m_t, QStringLiteral(
            "select RENR, BMENGE from T_MG_SOLL where ID_MG = ? and JAHR = ? and ID_KA = ? and coalesce(ID_PZ, 0) = ? "
            "and coalesce(ZNUMMER, '') = ?")).open({r.idMg, r.jahr, r.ka, r.idPz, r.znr.left(25)});
        bool open = false;
        InvoicedRows invoiced;
        while (keyed.next()) {
            const QString renr = keyed.value(0).toString().trimmed();
            open = open || renr.isEmpty();
            if (!renr.isEmpty())
                invoiced.add(renr, keyed.value(1).toMoney());
        }
        if (!open && !invoiced.invoices.isEmpty())
            noteLeftOut(r, invoiced);
    }
    bool numeric = false;
    const int garden = r.garten.trimmed().toInt(&numeric);
    const Value attachment = r.anhang.isEmpty() ? Value() : Value(r.anhang);
    // Unlike the direct update, the total passed here is r.total(), computed on the client.
    m_cache.statements.in(m_t, QStringLiteral(
        "execute procedure P_SET_MG_SOLL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .execute({r.idMg, r.jahr, m_cache.today, r.ka, numeric ? garden : 0, r.att.left(10), r.bm, r.me.left(10),
                  r.ep, r.total(), (r.txt + r.htxt).left(80), r.zusatz.left(80), attachment, r.idPz, r.znr.left(25),
                  r.da.left(1), r.parzellen.left(500), signature.left(40)});
    // Which rows of the year and cost type there are now is the procedure's business.
    if (r.idMg == m_idMg)
        m_byProcedure.insert({r.jahr, r.ka});
}

// Example: a computed 120 m³ against 100 m³ already invoiced gives a notice about the 20 m³
// difference. Equal quantities give no notice.
void FirebirdChargeStore::noteLeftOut(const ChargeRecord& r, const InvoicedRows& rows)
{
    const Money invoiced = rows.quantity;
    const QStringList& invoices = rows.invoices;
    if (r.bm == invoiced)
        return; // nothing read since the invoice
    const QString unit = r.me.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + r.me.trimmed();
    const QString plot = r.att.isEmpty() ? r.garten : r.garten + QLatin1Char(' ') + r.att;
    m_notice(QStringLiteral("Zähler %1 (Parzelle %2, Kostenart %3, Jahr %4): berechneter Verbrauch %5 weicht vom bereits "
                            "abgerechneten Verbrauch %6 (%7 %8) ab; die Differenz von %9 wurde nicht in Rechnung "
                            "gestellt. Bitte erfassen Sie sie als eigene Sollstellung.")
                 .arg(r.znr.trimmed(), plot, QString::number(r.ka), QString::number(r.jahr), fmtGrouped(r.bm, 2) + unit,
                      fmtGrouped(invoiced, 2) + unit,
                      invoices.size() == 1 ? QStringLiteral("Rechnung") : QStringLiteral("Rechnungen"),
                      invoices.join(QStringLiteral(", ")), fmtGrouped(r.bm - invoiced, 2) + unit));
}

void FirebirdChargeStore::deleteOpenPlotCharges(int idMg, int jahr, int ka, int idPz)
{
    bool removes = true;
    // For the loaded member the cached rows mirror the delete. Open known rows with a non-zero
    // total are dropped. A row whose total is unknown hands its year and cost type to the
    // procedure.
    if (idMg == m_idMg) {
        // The rows the delete below removes (a row of unknown total: its kind is the procedure's).
        removes = false;
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            const Known& row = *it;
            if (std::get<0>(row.key) != jahr || std::get<1>(row.key) != ka || std::get<2>(row.key) != idPz || !row.open) {
                ++it;
            } else if (!row.columns) {
                m_byProcedure.insert({std::get<0>(row.key), ka});
                ++it;
            } else if (!row.columns->gbetrag.isZero()) {
                it = m_rows.erase(it);
                removes = true;
            } else {
                ++it;
            }
        }
        // Rows the store does not know of may be there; else the delete would find none.
        removes = removes || !m_years.count(jahr) || m_byProcedure.count({jahr, ka});
    }
    if (!removes)
        return;
    // Invoiced rows and rows with a total of 0 are kept.
    m_cache.statements.in(m_t, QStringLiteral(
        "delete from T_MG_SOLL where ID_KA = ? and ID_MG = ? and JAHR = ? and (RENR is null or RENR = '') and GBETRAG <> 0 "
        "and ID_PZ = ?"))
        .execute({ka, idMg, jahr, idPz});
}

} // namespace qel::charges
