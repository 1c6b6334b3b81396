/*
 * Computes one member's charge rows: computeRows picks which rows to compute and computeRow
 * computes each one. computeRow resolves the print flag, the club's billing settings for the year,
 * the member and the base text. It then hands a ChargeContext to the compute function chosen by
 * the cost-type id. Charges are written through a ChargeWriter built per row, and the engine adds
 * up how many rows those writers wrote. The free functions build the settings signature and the
 * base text, and format a run result for the user.
 */
#include "billing/charges/ChargeEngine.h"

#include "billing/BillingSettings.h"
#include "billing/InvoiceDefaults.h"

#include <QHash>

#include <set>
#include <utility>

namespace qel::charges {

namespace {

// Linear scan of the id list; an empty list gives false.
bool isOneOf(int id, std::initializer_list<int> ids)
{
    for (int candidate : ids)
        if (candidate == id)
            return true;
    return false;
}

// The electricity and water cost types, which computeRow passes to the consumption calculator
// instead of a computation of its own.
bool isMedia(int id)
{
    return isOneOf(id, {8000, 8200, 8300, 8320, 8400, 8500, 8510, 8520, 8600,
                        9000, 9200, 9300, 9320, 9400, 9500, 9510, 9520, 9600});
}

QString jn(bool flag) { return flag ? QStringLiteral("J") : QStringLiteral("N"); }

// Only trailing whitespace is dropped; "AB  " becomes "AB", while leading blanks stay.
QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

// Fixed-order concatenation, with flags written as J/N; a blank calculation kind becomes one space
// so the signature keeps its length.
QString SettingsSignature(const ClubBillingSettings& s, const MemberFacts& member, const QString& berechnungsart)
{
    const QString kind = trimmedRight(berechnungsart);
    return jn(member.bbefreit) + s.modusPachtzins + s.abrmodusLv + s.modusPachtzinsOeff + s.vorschModeWasser
         + s.vorschModeEnergie + jn(s.hzWasser) + jn(s.hzEnergie) + jn(s.lvAlsSumme) + member.status
         + jn(member.zbefreit) + (kind.isEmpty() ? QStringLiteral(" ") : kind);
}

QString BaseText(const QString& text, int year)
{
    QString base = text;
    // The text is cut at the first " für Parzelle " and everything after it is dropped.
    const qsizetype plot = base.indexOf(QStringLiteral(" für Parzelle "));
    if (plot >= 0)
        base = base.left(plot);
    const QString yearText = QString::number(year);
    const QStringList suffixes = {QStringLiteral(", ") + yearText, QStringLiteral(" ") + yearText,
                                  QStringLiteral(" GSA vom FA < Summe GSA Parz."), QStringLiteral(": (Vergütet)"),
                                  QStringLiteral(": (Gutschrift)"), QStringLiteral("/Halbjahr")};
    // Repeats until a full pass removes nothing, so stacked suffixes come off in any order. With
    // year 2024, "Pacht: (Gutschrift), 2024" loses ", 2024" and then ": (Gutschrift)" in the same
    // pass, giving "Pacht". A text that equals a suffix is kept whole by the size check.
    bool cut = true;
    while (cut) {
        cut = false;
        for (const QString& suffix : suffixes) {
            if (base.endsWith(suffix) && base.size() > suffix.size()) {
                base.chop(suffix.size());
                cut = true;
            }
        }
    }
    return base;
}

bool IsReminderFee(int idKa)
{
    return idKa == KaReminderFee1 || idKa == KaReminderFee2;
}

QString ReminderFeeLeftOutNotice(int idKa)
{
    return QStringLiteral("Die Mahngebühr (Kostenart %1) wird nicht mit den Sollstellungen berechnet.").arg(idKa);
}

// Lines in order: stop message, failure heading with the failures, cancel line, then notices. The
// result is empty when all of these are empty.
QString ChargeRunResult::report() const
{
    QStringList lines;
    if (!message.isEmpty())
        lines << message;
    if (!failures.isEmpty()) {
        lines << QStringLiteral("Die Sollstellungen folgender Mitglieder wurden nicht geschrieben:");
        lines << failures;
    }
    if (cancelled)
        lines << QStringLiteral("Die Berechnung wurde abgebrochen.");
    lines << notices;
    return lines.join(QLatin1Char('\n'));
}

ChargeEngine::ChargeEngine(ChargeDataSource& data, const ChargeRunOptions& options)
    : m_data(data), m_options(options)
{
}

RowOutcome ChargeEngine::computeRows(int idVe, const std::vector<ChargeRow>& rows, ChargeStore& store,
                                     db::Transaction* transaction)
{
    // A cost type of a year is computed once: per-plot and per-meter cost types have a row per
    // plot or meter, and one computation writes all of them. The first open row stands for the
    // cost type; a cost type whose rows are all invoiced is left alone.
    std::vector<const ChargeRow*> chosen;
    // Keyed by (cost type, year); open rows after the first of a pair are skipped. The key is
    // inserted before the reminder-fee test, so duplicate fee rows are skipped too.
    std::set<std::pair<int, int>> seen;
    for (const ChargeRow& row : rows) {
        if (!row.isOpen())
            continue;
        if (!seen.insert({row.idKa, row.jahr}).second)
            continue;
        if (IsReminderFee(row.idKa)) {
            // Each fee id is told to the protocol once per engine, however many members or rows
            // carry it.
            if (m_feesLeftOut.insert(row.idKa).second && m_options.protocol)
                m_options.protocol(ReminderFeeLeftOutNotice(row.idKa));
            continue;
        }
        chosen.push_back(&row);
    }
    // Rows are computed only after the whole selection is made. The first outcome that is not ok
    // is returned, and the remaining chosen rows are not computed.
    for (const ChargeRow* row : chosen) {
        RowOutcome outcome = computeRow(idVe, *row, store, transaction);
        if (!outcome.ok)
            return outcome;
    }
    return {};
}

RowOutcome ChargeEngine::computeRow(int idVe, const ChargeRow& row, ChargeStore& store, db::Transaction* transaction)
{
    const auto protocol = m_options.protocol;
    const auto log = [&](const QString& line) { if (protocol) protocol(line); };

    // Unit texts come from cost types 8300 and 9300, falling back to kWh and m³. The leading space
    // lets them be appended directly after a quantity.
    QString energy = m_data.costTypeUnit(8300).trimmed();
    QString water = m_data.costTypeUnit(9300).trimmed();
    const QString energyUnit = QLatin1Char(' ') + (energy.isEmpty() ? QStringLiteral("kWh") : energy);
    const QString waterUnit = QLatin1Char(' ') + (water.isEmpty() ? QStringLiteral("m³") : water);

    // Print flag chain: the member's DA, else the club preset's, else "N".
    QString da = m_data.memberDa(row.idMg, row.idKa, row.jahr).trimmed();
    if (da.isEmpty())
        da = m_data.presetDa(idVe, row.idKa, row.jahr).trimmed();
    if (da.isEmpty())
        da = QStringLiteral("N");

    ChargeRecord record;
    record.idMg = row.idMg;
    record.ka = row.idKa;
    record.jahr = row.jahr;
    record.me = row.me;
    record.da = da;

    // A missing settings row stops here, before any writer exists, so nothing of this row is
    // written.
    std::optional<ClubBillingSettings> found = m_data.clubSettings(idVe, row.jahr);
    if (!found)
        return {false, NoClubSettingsMessage()};
    ClubBillingSettings settings = *found;
    // Blank modes are defaulted before SettingsSignature is built, so the signature carries O, O
    // and D rather than blanks.
    if (settings.vorschModeWasser.trimmed().isEmpty())
        settings.vorschModeWasser = QStringLiteral("O");
    if (settings.vorschModeEnergie.trimmed().isEmpty())
        settings.vorschModeEnergie = QStringLiteral("O");
    if (settings.abrmodusLv.trimmed().isEmpty())
        settings.abrmodusLv = QStringLiteral("D");

    const MemberFacts member = m_data.member(row.idMg);
    ChargeWriter writer(store, protocol, settings.appendJahr, ChargeWriter::lockedText(row.anhang),
                        SettingsSignature(settings, member, row.berechnungsart));

    record.ep = row.ebetrag;
    record.bm = row.bmenge;
    // Stripping the appended parts first means a recomputation appends plot, year or credit
    // suffixes only once. A blank result falls back to the preset text.
    record.otxt = BaseText(row.text, row.jahr);
    if (record.otxt.trimmed().isEmpty())
        record.otxt = m_data.presetText(idVe, row.idKa, row.jahr);
    record.txt = record.otxt;

    log(QStringLiteral("<<<<<<<<<<<< Berechnung Kostenart %1 >>>>>>>>>>>>").arg(row.idKa));

    ChargeContext context{m_data, writer, protocol, settings, member, row, record, idVe, m_options.currency,
                          energyUnit, waterUnit};

    const int id = row.idKa;
    RowOutcome outcome;
    // Dispatch by cost-type id; any id not listed here goes to computeOwnCostType.
    if (isOneOf(id, {1000, 1001, 1010, 1020, 1100, 1110, 1120, 1200, 1210, 1220}))
        outcome = computeContribution(context);
    else if (isOneOf(id, {1300, 2300, 2000, 2200, 2400}))
        outcome = computePersonalInsurance(context);
    else if (isOneOf(id, {2500, 2510, 2520, 2530, 2540, 2550, 2560, 2570, 2571, 2572, 2573}))
        outcome = computeArbourInsurance(context);
    else if (isOneOf(id, {4000, 4050, 4100}))
        outcome = computePropertyTax(context);
    else if (id == 5000)
        outcome = computeLease(context);
    else if (id == 5200)
        outcome = computePublicAreaLease(context);
    else if (id == 6000)
        outcome = computeAreaLevy(context);
    else if (id == 6100)
        outcome = computeNewspapers(context);
    else if (id == 6300 || id == 6400)
        outcome = computeWorkHours(context);
    else if (id == 7000)
        outcome = computeOpenItems(context);
    else if (isMedia(id)) {
        // Consumption rows need both a calculator and a transaction; without either, the row stops
        // the run with this message.
        if (!m_options.media || !transaction)
            outcome = {false, QStringLiteral("Die Kostenart %1 (Strom, Wasser) kann in diesem Programmstand noch nicht "
                                             "berechnet werden.\nDie Berechnung wird abgebrochen.").arg(id)};
        else
            outcome = m_options.media->calculate(context, *transaction);
    } else
        outcome = computeOwnCostType(context);

    // Counted even when the outcome is not ok, because the writer may already have written rows
    // before the failure.
    m_written += writer.written();
    return outcome;
}

} // namespace qel::charges
