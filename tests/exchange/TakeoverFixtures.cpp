#include "TakeoverFixtures.h"

#include <QDir>
#include <QStringList>

namespace qel::test {

namespace {

const QString kRichClubText = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Vereinsheim mit K\\'fcche\\par}");

} // namespace

void WriteClubTable(const QString& folder, const std::vector<int>& numbers)
{
    // Every column the clubs select names; those the takeover does not pass stay empty.
    std::vector<PxColumn> columns = {pxField("VNR", PxType::Long), pxAlpha("VEREIN"), pxAlpha("NAME", 80), pxAlpha("ZUSATZ"),
                                     pxAlpha("STRASSE"), pxAlpha("PLZ", 10), pxAlpha("ORT"), pxAlpha("BANK"), pxAlpha("BLZ", 12),
                                     pxAlpha("KTO", 20), pxAlpha("VNAME"), pxField("GARTENHEIM", PxType::Logical),
                                     pxField("PLAETZE", PxType::Number), pxAlpha("STANDORT"), pxField("OEFFENTLICH", PxType::Number),
                                     pxField("KGFLAECHE", PxType::Number), pxField("TEXT", PxType::FmtMemo, 20)};
    for (const char* name : {"ABSENDER", "LOGO"})
        columns.push_back(pxAlpha(name));
    columns.push_back(pxField("PARZELLEN", PxType::Short));
    for (const char* name : {"FLAECHE_A", "FLAECHE_B", "FLAECHE_C", "FLAECHE_S", "GESFLAECHE"})
        columns.push_back(pxField(name, PxType::Number));
    columns.push_back(pxField("GEGRUENDET", PxType::Date));
    for (const char* name : {"RANREDE", "RNAME", "RVORNAME", "RZUSATZ", "RSTRASSE", "RPLZ", "RORT", "F1", "F2", "F3",
                             "F4", "F5", "F6", "PACHT_A", "PACHT_B", "PACHT_C", "PACHT_S"})
        columns.push_back(pxAlpha(name));
    columns.push_back(pxField("LEERST", PxType::Short));
    columns.push_back(pxAlpha("REGNR"));
    columns.push_back(pxField("REGDATUM", PxType::Date));
    columns.push_back(pxField("MNR1", PxType::Long));
    for (const char* name : {"ZBNR2", "STEUERNR", "FINANZAMT"})
        columns.push_back(pxAlpha(name));
    columns.push_back(pxField("STPFLICHT", PxType::Logical));
    for (const char* name : {"RKOPFTEXT", "RFUSSTEXT", "UZEICHEN", "FZZIEL", "FMAHN1", "FMAHN2", "GMAHN1", "GMAHN2",
                             "TITEL", "MTITEL", "MKOPFTEXT", "MFUSSTEXT"})
        columns.push_back(pxAlpha(name));
    columns.push_back(pxField("ANLNR", PxType::Long));
    columns.push_back(pxAlpha("INET"));
    for (const char* name : {"FZZIELTAGE", "RZAHLTEXT", "MKOPF", "KARTNR"})
        columns.push_back(pxAlpha(name));

    std::vector<VarArray> rows;
    for (const int number : numbers) {
        VarArray row(columns.size());
        const auto set = [&](const char* name, const Value& value) {
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].name == QString::fromLatin1(name))
                    row[i] = value;
            }
        };
        set("VNR", qint64(number));
        set("ORT", QStringLiteral("Köln"));
        set("PARZELLEN", 30 + number);
        set("GARTENHEIM", number != 43);
        switch (number) {
        case 42:
            set("VEREIN", QStringLiteral("KGV Süd"));
            set("NAME", QStringLiteral("Kleingärtner 'Am Fluß' e.V."));
            set("STRASSE", QStringLiteral("Uferstraße 5"));
            set("BLZ", QStringLiteral("370 501 98"));
            set("PLAETZE", 12.0);
            set("GESFLAECHE", 12345.67);
            set("GEGRUENDET", QDate(1921, 5, 1));
            set("STPFLICHT", true);
            set("TEXT", QStringLiteral("Kurz"));
            set("MNR1", qint64(7));
            break;
        case 43:
            set("VEREIN", QStringLiteral("KGV Nord"));
            set("NAME", QStringLiteral("Gartenfreunde Nord"));
            set("TEXT", kRichClubText);
            break;
        case 44:
            set("VEREIN", QStringLiteral("KGV Öst"));
            set("NAME", QStringLiteral("Gärten am Östlichen Ring"));
            set("TEXT", QStringLiteral("Eine Bemerkung, die länger ist als der Teil im Satz selbst."));
            break;
        default:
            set("VEREIN", QStringLiteral("Vereinslose"));
            set("NAME", QStringLiteral("Vereinslose Personen"));
            break;
        }
        rows.push_back(row);
    }
    WriteParadoxTable(PxTablePath(folder, "VEREINE.DB"), columns, rows, 1252);
}

void WriteTakeoverFolder(const QString& folder)
{
    WriteParadoxTable(PxTablePath(folder, "anrede.db"), {pxAlpha("ANREDE", 30)},
                      {{QStringLiteral("Herr")}, {QStringLiteral("Fräulein")}, {QStringLiteral("Frau")}}, 850);
    WriteParadoxTable(PxTablePath(folder, "AUSZEICH.DB"), {pxAlpha("AUSZEICHNUNG", 60)},
                      {{QStringLiteral("Goldene Ehrennadel")}, {QStringLiteral("Nadel für 25 Jahre")}});
    WriteParadoxTable(PxTablePath(folder, "WFUNKT.DB"), {pxAlpha("FUNKTION", 40)},
                      {{QStringLiteral("Schriftführer")}, {QStringLiteral("Jugendwart")}});
    WriteParadoxTable(PxTablePath(folder, "SFUNKT.DB"), {pxAlpha("FUNKTION", 40)}, {{QStringLiteral("Gewässerwart")}});
    WriteParadoxTable(PxTablePath(folder, "FLURSTKL.DB"), {pxAlpha("KLASSE", 10)}, {{QStringLiteral("A")}, {QStringLiteral("Ö1")}});
    WriteParadoxTable(PxTablePath(folder, "STANDORT.DB"),
                      {pxAlpha("STANDORT", 40), pxField("BODENWERT", PxType::Currency), pxField("HEBESATZ_A", PxType::Number),
                       pxField("HEBESATZ_B", PxType::Number)},
                      {{QStringLiteral("Süd-Flur"), Money::fromCents(150), 300.0, 425.5}});
    WriteParadoxTable(PxTablePath(folder, "VERBAND.DB"),
                      {pxAlpha("VERBAND"), pxAlpha("NAME", 80), pxAlpha("ZUSATZ"), pxAlpha("STRASSE"), pxAlpha("PLZ", 10), pxAlpha("ORT"),
                       pxAlpha("ZBNR1", 20), pxAlpha("FINANZAMT"), pxAlpha("STEUERNR"), pxField("STPFLICHT", PxType::Logical),
                       pxAlpha("BANKTITEL"), pxAlpha("BANK"), pxAlpha("BLZ", 12), pxAlpha("KTO", 20), pxAlpha("BANKTITEL1"),
                       pxAlpha("BANK1"), pxAlpha("BLZ1", 12), pxAlpha("KTO1", 20), pxAlpha("INET")},
                      {{QStringLiteral("SV Gärtner"), QStringLiteral("Stadtverband der Gärtner e.V."), QStringLiteral("Bezirk Süd"),
                        QStringLiteral("Hauptstraße 1"), QStringLiteral("50667"), QStringLiteral("Köln"), QStringLiteral("Z1"),
                        QStringLiteral("FA Köln-Süd"), QStringLiteral("214/5678"), true, QStringLiteral("Girokonto"),
                        QStringLiteral("Sparkasse Köln"), QStringLiteral("370 501 98"), QStringLiteral("12345"),
                        QStringLiteral("Tagesgeld"), QStringLiteral("Volksbank"), QStringLiteral("370 604 03"),
                        QStringLiteral("999"), QStringLiteral("www.sv-gaertner.de")}},
                      850);
    WriteClubTable(folder, {43, 42, 99, 44});

    std::vector<PxColumn> federationBasis = {pxField("JAHR", PxType::Short)};
    for (const char* name : {"GV_WERT", "STEP_GWERT", "STEP_INVENTAR", "STEP_GHAUS", "GV_LAUBE", "V_GWERT", "V_INVENTAR",
                             "BGHAUS", "GBRUCH", "BVB_AKTIV", "BVB_PASSIV", "BVB_EHRE", "DELP100", "LIM_LAUBE", "PUNFALL",
                             "PHAFTPFL", "PZEITUNG"})
        federationBasis.push_back(pxField(name, PxType::Currency));
    VarArray federationRow(federationBasis.size());
    federationRow[0] = 2012;
    for (size_t i = 1; i < federationRow.size(); ++i)
        federationRow[i] = Money::fromInt(qint64(i));
    federationRow[10] = Money::fromCents(1850);  // BVB_AKTIV
    federationRow[17] = Money::fromCents(2500);  // PZEITUNG: 25.00 a year
    WriteParadoxTable(PxTablePath(folder, "VBBASIS.DB"), federationBasis, {federationRow});

    std::vector<PxColumn> clubBasis = {pxField("VNR", PxType::Long), pxField("JAHR", PxType::Short), pxAlpha("WAMODUS", 10),
                                       pxAlpha("EAMODUS", 10), pxAlpha("SSTMODE", 10), pxAlpha("PACHTMODUS", 10)};
    for (const char* name : {"WGPREIS", "KUBIKPREIS", "WGES", "WGEZ", "WSCHWUND", "EGPREIS", "KWPREIS", "EGES", "EGEZ",
                             "ESCHWUND", "SOLLST", "BSOLLST", "DPACHT", "GV_WERT", "STEP_GWERT", "STEP_INVENTAR",
                             "STEP_GHAUS", "GV_LAUBE", "V_GWERT", "V_INVENTAR", "BGHAUS", "GBRUCH", "BVB_AKTIV",
                             "BVB_PASSIV", "BVB_EHRE", "BVE_AKTIV", "BVE_PASSIV", "BVE_EHRE", "LIM_LAUBE", "PZEITUNG",
                             "AGSA", "AGSB", "SGSA", "SGSB", "AAKTIV", "SAKTIV", "APASSIV", "SPASSIV", "AEHRE", "SEHRE",
                             "ALAUBE", "SLAUBE", "SVORJAHR", "AZEITUNG", "SZEITUNG"})
        clubBasis.push_back(pxField(name, PxType::Currency));
    const auto clubBasisRow = [&](int number) {
        VarArray row(clubBasis.size());
        row[0] = qint64(number);
        row[1] = 2012;
        row[2] = QStringLiteral("Zähler");
        row[3] = QStringLiteral("Zähler");
        row[4] = QStringLiteral("Stunden");
        row[5] = QStringLiteral("Flurstück");
        for (size_t i = 6; i < row.size(); ++i)
            row[i] = Money::fromCents(qint64(100 * (i - 5) + 25));
        return row;
    };
    WriteParadoxTable(PxTablePath(folder, "VEBASIS.DB"), clubBasis, {clubBasisRow(42), clubBasisRow(77)});

    WriteParadoxTable(PxTablePath(folder, "VPACHT.DB"),
                      {pxField("VPNR", PxType::Long), pxAlpha("NAME"), pxAlpha("VORNAME"), pxAlpha("ZUSATZ"), pxAlpha("STRASSE"),
                       pxAlpha("PLZ", 10), pxAlpha("ORT"), pxAlpha("ANREDE", 20), pxAlpha("TEL", 20), pxAlpha("FAX", 20),
                       pxField("BGEBUEHR", PxType::Number), pxAlpha("ZAHLTAG1", 10), pxAlpha("ZAHLTAG2", 10), pxAlpha("BANK"),
                       pxAlpha("BLZ", 12), pxAlpha("KTO", 20), pxField("TEXT", PxType::Memo, 20), pxAlpha("F1"), pxAlpha("F2"),
                       pxAlpha("F3"), pxAlpha("F4"), pxField("GFLAECHE", PxType::Number), pxAlpha("VERWENDUNG", 60),
                       pxAlpha("MIETERNR", 20)},
                      {{qint64(1), QStringLiteral("Stadt Köln"), Value(), QStringLiteral("Liegenschaftsamt"),
                        QStringLiteral("Rathausplatz 1"), QStringLiteral("50667"), QStringLiteral("Köln"), QStringLiteral("Firma"),
                        QStringLiteral("0221 1"), Value(), 2.5, QStringLiteral("01.04."), QStringLiteral("01.10."),
                        QStringLiteral("Sparkasse"), QStringLiteral("370 501 98"), QStringLiteral("777"),
                        QStringLiteral("Pacht jährlich im Voraus, Überweisung mit Mieternummer angeben."), Value(), Value(),
                        Value(), Value(), 20000.0, QStringLiteral("Pacht Gärten"), QStringLiteral("M-17")},
                       {qint64(2), QStringLiteral("O'Neill"), QStringLiteral("Jürgen"), Value(), QStringLiteral("Weg 2"),
                        QStringLiteral("50999"), QStringLiteral("Köln"), QStringLiteral("Herr"), Value(), Value(), Value(),
                        Value(), Value(), Value(), Value(), Value(), QStringLiteral("kurz"), Value(), Value(), Value(), Value(),
                        Value(), Value(), Value()}});

    WriteParadoxTable(PxTablePath(folder, "FLURSTCK.DB"),
                      {pxAlpha("GEMARKUNG"), pxAlpha("FLURSTNR", 30), pxField("VNR", PxType::Long), pxAlpha("GBUCHNR", 20),
                       pxField("FLAECHE", PxType::Number), pxField("PACHTDATUM", PxType::Date),
                       pxField("PACHTZINS", PxType::Currency), pxAlpha("KLASSE", 10), pxField("VPNR", PxType::Long),
                       pxField("TEXT", PxType::Memo, 20), pxAlpha("VZWECK", 60), pxField("GSBPFLICHTIG", PxType::Logical),
                       pxAlpha("PKN", 20)},
                      {{QStringLiteral("Süd-Flur"), QStringLiteral("12/3"), qint64(42), Value(), 5000.5, QDate(2001, 1, 1),
                        Money::fromUnits(1234), QStringLiteral("A"), qint64(1), Value(), QStringLiteral("Kleingärten"), true,
                        QStringLiteral("P-1")},
                       {QStringLiteral("Nordfeld"), QStringLiteral("7"), qint64(43), Value(), 800.0, Value(), Value(),
                        QStringLiteral("Ö1"), qint64(0), Value(), Value(), false, Value()}});

    WriteParadoxTable(PxTablePath(folder, "VBVORSTAND.DB"),
                      {pxField("VNR", PxType::Long), pxField("MNR", PxType::Long), pxAlpha("FUNKTION", 40)},
                      {{qint64(42), qint64(7), QStringLiteral("Schatzmeister")}});
    WriteParadoxTable(PxTablePath(folder, "VORSTAND.DB"),
                      {pxField("VNR", PxType::Long), pxField("MNR", PxType::Long), pxAlpha("FUNKTION", 40)},
                      {{qint64(42), qint64(7), QStringLiteral("Kassierer")}, {qint64(42), qint64(8), QStringLiteral("Beisitzer")}});
}

} // namespace qel::test
