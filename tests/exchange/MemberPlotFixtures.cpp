/*
 * Builds the predecessor's member, plot, meter, reading and insurance tables as Paradox files for
 * takeover tests. Each table gets a column list plus rows given as name–value pairs.
 * writeNamedRows puts every value into the column of that name and passes the full rows to
 * WriteParadoxTable, so a row only names the cells it fills. The member and plot column lists are
 * shared by several tables and exposed to other fixture files through thin wrappers. The rows mix
 * matching keys with orphans (unknown members, plots and clubs) and with repeated meter numbers.
 */
#include "MemberPlotFixtures.h"

#include <QDate>
#include <utility>

namespace qel::test {

namespace {

// A table whose rows name the columns they fill; the others stay empty.
void writeNamedRows(const QString& folder, const char* file, const std::vector<PxColumn>& columns,
                    const std::vector<NamedValues>& rows)
{
    // One output row is built per named row; any cell that no pair names keeps its default Value.
    std::vector<VarArray> table;
    for (const NamedValues& named : rows) {
        VarArray row(columns.size());
        // Names are matched exactly against every column. A name that no column has is dropped
        // without notice, and if a row names a column twice the later pair wins, e.g.
        // {{"MNR",7},{"MNR",8}} writes 8.
        for (const auto& [name, value] : named) {
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].name == QString::fromLatin1(name))
                    row[i] = value;
            }
        }
        table.push_back(row);
    }
    WriteParadoxTable(PxTablePath(folder, file), columns, table);
}

// Column order only sets the file layout, because rows are placed by name, so adding a column here
// needs no change to the rows below. MITGLIED.DB and MITGL_A.DB both use this list.
std::vector<PxColumn> memberColumns()
{
    std::vector<PxColumn> columns = {pxField("VNR", PxType::Long), pxField("MNR", PxType::Long)};
    for (const char* name : {"NAME", "VORNAME", "ANREDE", "STRASSE", "PLZ", "ORT", "LKZ"})
        columns.push_back(pxAlpha(name));
    columns.push_back(pxField("GEBDATUM", PxType::Date));
    columns.push_back(pxField("EINTRITT", PxType::Date));
    for (const char* name : {"TEL_P", "TEL_D", "TEL_FUNK", "FAX", "EMAIL", "BERUF", "BANK", "BLZ", "KTO", "ZAHLART", "STATUS"})
        columns.push_back(pxAlpha(name));
    columns.push_back(pxField("BEMERKUNG", PxType::FmtMemo, 20));
    columns.push_back(pxField("VERHEIRATET", PxType::Logical));
    for (const char* name : {"P_ANREDE", "P_NAME", "P_VORNAME"})
        columns.push_back(pxAlpha(name));
    columns.push_back(pxField("P_GEBDATUM", PxType::Date));
    columns.push_back(pxField("H_DATUM", PxType::Date));
    columns.push_back(pxAlpha("ZBNR3"));
    columns.push_back(pxField("ZEITUNG", PxType::Short));
    columns.push_back(pxField("ZBEFREIT", PxType::Logical));
    columns.push_back(pxField("HOBBY", PxType::Memo, 20));
    columns.push_back(pxAlpha("SOZIALLAGE"));
    columns.push_back(pxField("HANDWERKE", PxType::Memo, 20));
    for (const char* name : {"AUFNANTRAG", "SATZUNGERHALTEN", "GORDNUNGERHALTEN", "PACHTVERTRAG", "GARTANTRAG"})
        columns.push_back(pxField(name, PxType::Date));
    columns.push_back(pxAlpha("INTERESSENT"));
    return columns;
}

std::vector<PxColumn> plotColumns()
{
    // ATT has length 5; together with VNR and GARTEN it separates plots with the same number, such
    // as the rows for 12 and 12 a below.
    std::vector<PxColumn> columns = {pxField("VNR", PxType::Long), pxField("GARTEN", PxType::Long), pxAlpha("ATT", 5),
                                     pxAlpha("BEREICH"), pxField("MNR", PxType::Long)};
    for (const char* name : {"FLAECHE", "LFLAECHE"})
        columns.push_back(pxField(name, PxType::Number));
    columns.push_back(pxField("VPNR", PxType::Long));
    columns.push_back(pxField("BJAHR", PxType::Short));
    columns.push_back(pxAlpha("BAUART", 20));
    columns.push_back(pxField("BEMERKUNG", PxType::Memo, 20));
    columns.push_back(pxAlpha("FLURSTNR", 30));
    columns.push_back(pxField("GWHAUSFL", PxType::Number));
    columns.push_back(pxAlpha("LAGE"));
    for (const char* name : {"ELT", "WASSER"})
        columns.push_back(pxField(name, PxType::Logical));
    columns.push_back(pxField("WERT", PxType::Currency));
    for (const char* name : {"GSA", "GSB"})
        columns.push_back(pxField(name, PxType::Logical));
    for (const char* name : {"FSFL", "KELLERFL"})
        columns.push_back(pxField(name, PxType::Number));
    for (const char* name : {"BAUABNAHME", "NEBENGEB"})
        columns.push_back(pxField(name, PxType::Logical));
    columns.push_back(pxAlpha("NEBENGEBART"));
    for (const char* name : {"KOMPOSTBER", "TEICH"})
        columns.push_back(pxField(name, PxType::Logical));
    columns.push_back(pxAlpha("TOILETTENART", 30));
    for (const char* name : {"ELTINLAUBE", "WASSINLAUBE", "TIERHALTER"})
        columns.push_back(pxField(name, PxType::Logical));
    columns.push_back(pxAlpha("TIERART"));
    columns.push_back(pxField("LPACHTWECHSEL", PxType::Date));
    columns.push_back(pxField("LWERTABSCH", PxType::Date));
    columns.push_back(pxField("PREISLAUTKAUF", PxType::Currency));
    for (const char* name : {"WAAUSSEN", "WASAMMEL", "WABRUNNEN", "WAFLIESSEND", "SPUELE", "DUSCHE", "TOILETTE",
                             "WASCHBECKEN", "ESSE"})
        columns.push_back(pxField(name, PxType::Logical));
    return columns;
}

std::vector<PxColumn> meterColumns()
{
    // Electricity and water meters share this layout, and a meter refers to its plot by VNR,
    // GARTEN and ATT.
    return {pxField("VNR", PxType::Long), pxField("GARTEN", PxType::Long), pxAlpha("ATT", 5), pxAlpha("ZNUMMER", 25),
            pxField("ASTAND", PxType::Number), pxField("GUTHABEN", PxType::Currency)};
}

std::vector<PxColumn> readingColumns()
{
    // Readings carry no club or plot column; they reach their meter only through ZNUMMER.
    return {pxAlpha("ZNUMMER", 25), pxField("DATUM", PxType::Date), pxField("STAND", PxType::Number),
            pxField("Verbrauch", PxType::Number), pxField("ABGERECHNET", PxType::Logical), pxAlpha("RENR", 20)};
}

} // namespace

// These wrappers expose the anonymous helpers so that other fixture files can write tables with
// the same layout.
std::vector<PxColumn> TakeoverMemberColumns()
{
    return memberColumns();
}

std::vector<PxColumn> TakeoverPlotColumns()
{
    return plotColumns();
}

void WriteNamedRows(const QString& folder, const char* file, const std::vector<PxColumn>& columns,
                    const std::vector<NamedValues>& rows)
{
    writeNamedRows(folder, file, columns, rows);
}

// Each call recreates every table below, because WriteParadoxTable first removes any file at the
// same path.
void WriteMemberPlotTables(const QString& folder)
{
    // An RTF text that is stored unchanged in the formatted memo BEMERKUNG; its accented letter is
    // written as an RTF escape, so the literal itself is ASCII.
    const QString rich = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Zahlt stets p\\'fcnktlich\\par}");
    // Members 7 and 8 belong to club 42 while member 1 belongs to 43, so a member number
    // identifies a member only together with VNR. Member 8 names a partner through the P_ columns;
    // member 7 leaves them null.
    writeNamedRows(folder, "MITGLIED.DB", memberColumns(),
                   {{{"VNR", qint64(42)}, {"MNR", qint64(7)}, {"NAME", QStringLiteral("Müller")}, {"VORNAME", QStringLiteral("Änne")},
                     {"ORT", QStringLiteral("Köln")}, {"GEBDATUM", QDate(1950, 2, 3)}, {"BLZ", QStringLiteral("370 501 98")},
                     {"STATUS", QStringLiteral("A")}, {"BEMERKUNG", rich}, {"VERHEIRATET", false}, {"ZEITUNG", 1},
                     {"ZBEFREIT", true}, {"HOBBY", QStringLiteral("Rosen")}},
                    {{"VNR", qint64(42)}, {"MNR", qint64(8)}, {"NAME", QStringLiteral("O'Brien")}, {"VORNAME", QStringLiteral("Hans")},
                     {"STATUS", QStringLiteral("P")}, {"VERHEIRATET", true}, {"ZBEFREIT", false},
                     {"P_NAME", QStringLiteral("O'Brien")}, {"P_VORNAME", QStringLiteral("Gisela")}},
                    {{"VNR", qint64(43)}, {"MNR", qint64(1)}, {"NAME", QStringLiteral("Schmidt")}, {"VORNAME", QStringLiteral("Eva")}}});
    // The archived row has the same key 42/7 as a current member but a different name and marriage
    // flag.
    writeNamedRows(folder, "MITGL_A.DB", memberColumns(),
                   {{{"VNR", qint64(42)}, {"MNR", qint64(7)}, {"NAME", QStringLiteral("Alt")}, {"VORNAME", QStringLiteral("Otto")},
                     {"STATUS", QStringLiteral("A")}, {"VERHEIRATET", true}}});

    // The second award has no DATUM, so its date is written as null, and its member 9 has no row
    // in MITGLIED.DB.
    writeNamedRows(folder, "MGAUSZ.DB",
                   {pxField("VNR", PxType::Long), pxField("MNR", PxType::Long), pxField("DATUM", PxType::Date),
                    pxField("LFD", PxType::Short), pxAlpha("AUSZEICHNUNG", 60)},
                   {{{"VNR", qint64(42)}, {"MNR", qint64(7)}, {"DATUM", QDate(2010, 6, 1)}, {"LFD", 1},
                     {"AUSZEICHNUNG", QStringLiteral("Goldene Ehrennadel")}},
                    {{"VNR", qint64(42)}, {"MNR", qint64(9)}, {"LFD", 1}, {"AUSZEICHNUNG", QStringLiteral("Nadel für 25 Jahre")}}});
    writeNamedRows(folder, "MGKINDER.DB",
                   {pxField("VNR", PxType::Long), pxField("MNR", PxType::Long), pxField("GDATUM", PxType::Date),
                    pxField("LFD", PxType::Short), pxAlpha("NAME")},
                   {{{"VNR", qint64(42)}, {"MNR", qint64(7)}, {"GDATUM", QDate(1980, 1, 2)}, {"LFD", 1}, {"NAME", QStringLiteral("Jörg")}}});
    writeNamedRows(folder, "MGSFUNK.DB",
                   {pxField("VNR", PxType::Long), pxField("MNR", PxType::Long), pxField("LFD", PxType::Short), pxAlpha("FUNKTION")},
                   {{{"VNR", qint64(42)}, {"MNR", qint64(8)}, {"LFD", 1}, {"FUNKTION", QStringLiteral("Gewässerwart")}}});
    const std::vector<PxColumn> insurance = {pxField("VNR", PxType::Long), pxField("MNR", PxType::Long), pxField("JAHR", PxType::Short),
                                             pxAlpha("VERSICHERUNG"), pxField("BEITRAG", PxType::Currency)};
    // Builds one insurance row; the amount is given in cents and turned into Money, e.g. 1250 for
    // 12.50 and 320 for 3.20.
    const auto insured = [](qint64 club, qint64 member, int year, const char* kind, qint64 cents) {
        return NamedValues{{"VNR", club}, {"MNR", member}, {"JAHR", year}, {"VERSICHERUNG", QString::fromUtf8(kind)},
                           {"BEITRAG", Money::fromCents(cents)}};
    };
    // Member 7 has the accident insurance in both 2011 and 2012 plus liability in 2012, so a row
    // is unique only by member, year and kind together.
    writeNamedRows(folder, "MGVERS.DB", insurance,
                   {insured(42, 7, 2011, "Unfallversicherung", 1250), insured(42, 7, 2012, "Unfallversicherung", 1250),
                    insured(42, 8, 2012, "Unfallversicherung", 1250), insured(42, 7, 2012, "Haftpflicht", 320),
                    insured(43, 5, 2012, "Rechtsschutz", 700), insured(43, 6, 2012, "Rechtsschutz", 700)});

    // Two rows share club 42 and plot 12 and differ only in ATT (null and "a"). Plot 3 of club 43
    // has MNR 0 instead of a tenant. WERT is 123456 cents, that is 1234.56.
    writeNamedRows(folder, "GARTEN.DB", plotColumns(),
                   {{{"VNR", qint64(42)}, {"GARTEN", qint64(12)}, {"MNR", qint64(7)}, {"FLAECHE", 300.5}, {"VPNR", qint64(1)},
                     {"FLURSTNR", QStringLiteral("12/3")}, {"BEREICH", QStringLiteral("Süd")}, {"WASSER", true}, {"ELT", true},
                     {"WERT", Money::fromCents(123456)}, {"BJAHR", 1985}, {"LPACHTWECHSEL", QDate(2005, 4, 1)},
                     {"GWHAUSFL", 4.5}, {"ESSE", true}},
                    {{"VNR", qint64(42)}, {"GARTEN", qint64(12)}, {"ATT", QStringLiteral("a")}, {"MNR", qint64(8)},
                     {"FLAECHE", 250.0}, {"LPACHTWECHSEL", QDate(2010, 1, 1)}},
                    {{"VNR", qint64(43)}, {"GARTEN", qint64(3)}, {"MNR", qint64(0)}, {"FLAECHE", 200.0}}});

    // Meter E-200 refers to club 44, plot 99, which GARTEN.DB does not contain.
    writeNamedRows(folder, "EZAEHLER.DB", meterColumns(),
                   {{{"VNR", qint64(42)}, {"GARTEN", qint64(12)}, {"ZNUMMER", QStringLiteral("E-100")}, {"ASTAND", 1000.0},
                     {"GUTHABEN", Money::fromCents(550)}},
                    {{"VNR", qint64(44)}, {"GARTEN", qint64(99)}, {"ZNUMMER", QStringLiteral("E-200")}, {"ASTAND", 0.0}}});
    // The readings are written newest first; the older one gives no RENR, so that cell is null.
    writeNamedRows(folder, "EABLESNG.DB", readingColumns(),
                   {{{"ZNUMMER", QStringLiteral("E-100")}, {"DATUM", QDate(2012, 10, 1)}, {"STAND", 1250.0}, {"Verbrauch", 50.0},
                     {"ABGERECHNET", true}, {"RENR", QStringLiteral("2012-0001")}},
                    {{"ZNUMMER", QStringLiteral("E-100")}, {"DATUM", QDate(2011, 10, 1)}, {"STAND", 1200.0}, {"Verbrauch", 200.0},
                     {"ABGERECHNET", true}}});
    // W-1 appears on two rows for plot 12 (ATT null and "a"); only the first has a start reading
    // in ASTAND.
    writeNamedRows(folder, "WZAEHLER.DB", meterColumns(),
                   {{{"VNR", qint64(42)}, {"GARTEN", qint64(12)}, {"ZNUMMER", QStringLiteral("W-1")}, {"ASTAND", 10.0}},
                    {{"VNR", qint64(42)}, {"GARTEN", qint64(12)}, {"ATT", QStringLiteral("a")}, {"ZNUMMER", QStringLiteral("W-1")}},
                    {{"VNR", qint64(43)}, {"GARTEN", qint64(3)}, {"ZNUMMER", QStringLiteral("W-2")}}});
    // The W-1 reading leaves ABGERECHNET out, so it is written as null, while the W-2 reading
    // states false explicitly.
    writeNamedRows(folder, "WABLESNG.DB", readingColumns(),
                   {{{"ZNUMMER", QStringLiteral("W-1")}, {"DATUM", QDate(2012, 10, 1)}, {"STAND", 20.0}, {"Verbrauch", 10.0}},
                    {{"ZNUMMER", QStringLiteral("W-2")}, {"DATUM", QDate(2012, 10, 2)}, {"STAND", 30.0}, {"Verbrauch", 5.0},
                     {"ABGERECHNET", false}}});

    // The amounts here use Money::fromInt rather than cents. The club 44 row sets only year and
    // activation; all its other cells are null.
    writeNamedRows(folder, "MGLVERS.DB",
                   {pxField("VNR", PxType::Long), pxField("GARTEN", PxType::Long), pxAlpha("ATT", 5), pxField("JAHR", PxType::Short),
                    pxField("HVLAUBE", PxType::Currency), pxField("HVINHALT", PxType::Currency), pxField("WGHAUS", PxType::Currency),
                    pxField("GBRUCH", PxType::Logical), pxField("HJBEITRAG", PxType::Logical), pxField("AKTIVIERT", PxType::Logical)},
                   {{{"VNR", qint64(42)}, {"GARTEN", qint64(12)}, {"JAHR", 2012}, {"HVLAUBE", Money::fromInt(5000)},
                     {"HVINHALT", Money::fromInt(1000)}, {"GBRUCH", true}, {"HJBEITRAG", false}, {"AKTIVIERT", true}},
                    {{"VNR", qint64(44)}, {"GARTEN", qint64(1)}, {"JAHR", 2012}, {"AKTIVIERT", true}}});
}

} // namespace qel::test
