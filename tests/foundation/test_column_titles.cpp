// Column titles: a list over the members shows the member form's captions; a field without
// one, and a table without a mapping, show the field name.

#include "TestDatabase.h"

#include "foundation/grid/ColumnTitles.h"
#include "foundation/grid/GridLayout.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <utility>
#include <vector>

using namespace qel;

namespace {

class ColumnTitles : public test::DatabaseTest {
protected:
    QString title(TfrTabG& frame, const char* field)
    {
        return frame.model()->headerData(frame.ColumnByName(QString::fromLatin1(field)), Qt::Horizontal, Qt::DisplayRole)
            .toString();
    }

    MemoryGridLayoutStore store;
    ScriptedPrompter prompter;
    ScopedPrompter scope{prompter};
};

TEST_F(ColumnTitles, TheMemberListShowsTheMemberFormsCaptions)
{
    TfrTabG frame;
    frame.setLayoutStore(&store);
    frame.OpenIB(QStringLiteral("select M.*, cast('x' as varchar(5)) as EXTRA from T_MITGL M"), QStringLiteral("T_MITGL"),
                 QStringLiteral("MITGL_TITLES"), QStringLiteral("tester"), db());
    const struct {
        const char* field;
        const char* title;
    } cases[] = {
        {"ANREDE", "Anrede"},
        {"NAME", "Name"},
        {"VORNAME", "Vorname"},
        {"STRASSE", "Straße"},
        {"TEL_P", "Tel. privat"},
        {"GEBDATUM", "Geboren am"},
        {"AUSTRITT", "Ende Mitgliedschaft"},
        {"GORDNUNGERHALTEN", "Gartenordn. erh."},
        {"ID_MG", "ID_MG (interne ID)"},
        {"P_NAME", "Partner Name"}, // the partner group's captions, told apart from the member's
        {"EXTRA", "EXTRA"},   // not a column of the table
    };
    for (const auto& c : cases)
        EXPECT_EQ(title(frame, c.field), QString::fromUtf8(c.title)) << c.field;
    // The stored layout keeps the titles.
    ASSERT_TRUE(frame.CloseDataset());
    EXPECT_TRUE(store.read(QStringLiteral("tester"), QStringLiteral("MITGL_TITLES")).contains(QStringLiteral("Straße")));
}

TEST_F(ColumnTitles, ATableWithoutAMappingShowsItsFieldNames)
{
    EXPECT_EQ(ColumnTitleOf(QStringLiteral("t_mitgl"), QStringLiteral("strasse")), QStringLiteral("Straße"));
    EXPECT_EQ(ColumnTitleOf(QStringLiteral("T_VEREINE"), QStringLiteral("NAME")), QStringLiteral("Vereinsname"))
        << "each table its own form's captions";
    EXPECT_TRUE(ColumnTitleOf(QStringLiteral("T_DB_VERSION"), QStringLiteral("DBVERSION")).isEmpty());
    TfrTabG frame;
    frame.OpenIB(QStringLiteral("select * from T_DB_VERSION"), QStringLiteral("T_DB_VERSION"),
                 QStringLiteral("VERSION_TITLES"), QStringLiteral("tester"), db());
    EXPECT_EQ(title(frame, "DBVERSION"), QStringLiteral("DBVERSION"));
}

// The catalog editor's pages title their columns in words.
TEST_F(ColumnTitles, TheCatalogsShowWordsOverTheirColumns)
{
    struct Case {
        const char* table;
        std::vector<std::pair<const char*, const char*>> titles;
    };
    const Case cases[] = {
        {"T_ANREDEN", {{"ANREDE", "Anrede"}, {"BANREDE", "Briefanrede"}}},
        {"T_BANKEN", {{"KURZBEZ", "Kurzbezeichnung"}, {"BANK", "Bank"}}},
        {"T_WFUNKTIONEN", {{"FUNKTION", "Funktion"}, {"AUF_STAMMBLATT", "auf dem Stammblatt"}}},
        {"T_SOFUNKTIONEN", {{"AUF_STAMMBLATT", "auf dem Stammblatt"}}},
        {"T_AUSZEICHNUNG", {{"AUSZEICHNUNG", "Auszeichnung"}}},
        {"T_GEMARKUNG", {{"GEMARKUNG", "Gemarkung"}}},
        {"T_KLASS_FLURST", {{"KLASSE", "Klasse"}}},
        {"T_STCODE", {{"STCODE", "Steuercode"}, {"BEGINN", "gültig ab"}}},
        {"T_UMLAGE_GRUPPE", {{"UGRUPPE", "Mitgliedergruppe"}}},
        {"T_ZAEHLER_KLASSE", {{"EICHFRIST", "Eichfrist (Jahre)"}}},
        {"T_STATUS", {{"BESCHREIBUNG", "Beschreibung"}}},
    };
    for (const Case& c : cases) {
        TfrTabG frame;
        frame.OpenIB(QStringLiteral("select * from ") + QString::fromLatin1(c.table), QString::fromLatin1(c.table),
                     QString(), QStringLiteral("tester"), db());
        for (const auto& [field, expected] : c.titles)
            EXPECT_EQ(title(frame, field), QString::fromUtf8(expected)) << c.table << "." << field;
    }
}

// Protocols and windows name tables as a user calls them; the crosstabs' columns of a cost
// type or an account say which, and the member's fields they carry read in words.
TEST_F(ColumnTitles, TablesAndCrosstabColumnsAreNamedInWords)
{
    EXPECT_EQ(TableTitleOf(QStringLiteral("T_MITGL")), QStringLiteral("Mitglieder"));
    EXPECT_EQ(TableTitleOf(QStringLiteral(" t_parz_wz_abl ")), QStringLiteral("Wasserablesungen"));
    EXPECT_EQ(TableTitleOf(QStringLiteral("T_VB_REKOPF")), QStringLiteral("Rechnungen des Verbands"));
    EXPECT_EQ(TableTitleOf(QStringLiteral("T_UNBEKANNT")), QStringLiteral("T_UNBEKANNT"));
    const struct {
        const char* field;
        const char* title;
    } cases[] = {{"KA_1000", "Kostenart 1000"}, {"KA_", "ohne Kostenart"}, {"KO_4010", "Konto 4010"},
                 {"KO_", "ohne Konto"}, {"GARTEN", "Garten"},
                 {"MAHN1GEB", "Mahngebühr 1"}, {"KASSE", ""}};
    for (const auto& c : cases) {
        FieldDef field;
        field.name = QString::fromLatin1(c.field);
        EXPECT_EQ(ColumnTitleOf(QStringLiteral("TEMP"), field), QString::fromUtf8(c.title)) << c.field;
    }
}

// Every list whose rows have a form: a few titles of each, as the user sees them, and the
// internal keys behind the fields a user reads.
TEST_F(ColumnTitles, EachListWithAFormShowsItsFormsCaptions)
{
    struct Case {
        const char* table;
        const char* select;
        std::vector<std::pair<const char*, const char*>> titles;
    };
    const Case cases[] = {
        {"T_PARZ",
         "select VP.NAME AS VPNAME, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, V.VEREIN, F.FLURSTUECK, P.* from T_PARZ P "
         "left join T_MITGL M on M.ID_MG = P.ID_MG left join T_VEREINE V on V.ID_VE = P.ID_VE "
         "left join T_FLURST F on F.ID_FL = P.ID_FL left join T_VERPACHT VP on VP.ID_VP = P.ID_VP",
         {{"GARTEN", "Garten"},
          {"ATT", "Attr."},
          {"FLAECHE", "Fläche der Parzelle"},
          {"LPACHTWECHSEL", "Datum letzter Pächterwechsel"},
          {"WASSER", "Wasseranschluss"},
          {"VPNAME", "Verpächter"},
          {"FLURSTUECK", "Flurstück"},
          {"NAME", "Name"},
          {"ID_PZ", "ID_PZ (interne ID)"},
          {"VEREIN", "Verein"}}}, // the club's short name, as the plot list names it
        {"T_VERPACHT",
         "select * from T_VERPACHT",
         {{"VPNR", "VPNR"}, {"MIETERNR", "Mieternummer"}, {"STRASSE", "Straße"}, {"BGEBUEHR", "Bearbeitungsgebühr [%]"}}},
        {"T_FLURST",
         "select F.*, V.VEREIN from T_FLURST F left join T_VEREINE V on V.ID_VE = F.ID_VE",
         {{"GEMARKUNG", "Gemarkung/Flur"}, {"FLURSTUECK", "Flurstücksnr."}, {"EPACHT", "Pachtzins €/m²"},
          {"ID_FL", "ID_FL (interne ID)"}, {"VEREIN", "Verein"}}},
        {"T_KOST_ART",
         "select * from T_KOST_ART",
         {{"ME", "Mengeneinheit (ME)"}, {"GRUPPE", "Gruppe"}, {"DA", "Anhang drucken"}, {"ID_KA", "Kostenart-Nr."}}},
        {"T_KA_GRUPPEN", "select * from T_KA_GRUPPEN", {{"ID_LISTE", "Liste der Kostenart-Nummern"}}},
        {"T_VERBAND", "select * from T_VERBAND", {{"VERBAND", "Verband (Kurzbez.)"}, {"INET", "Homepage"}}},
        {"T_VE_REKOPF",
         "select K.*, M.MNR from T_VE_REKOPF K left join T_MITGL M on M.ID_MG = K.ID_MG",
         {{"RENR", "Rechnungsnummer"}, {"OSUMME", "Offener Betrag"}, {"ZA", "Zahlungsart"}, {"MNR", "MNR"}}},
        {"T_VB_REKOPF", "select * from T_VB_REKOPF", {{"ZAHLZIEL", "Zahlungsziel"}, {"ID_RE", "ID_RE (interne ID)"}}},
        {"T_FR_REPORTS", "select * from T_FR_REPORTS", {{"REPNAME", "Reportname"}, {"PROGMODUL", "Modul"}}},
        {"T_MG_SOLL", "select * from T_MG_SOLL",
         {{"BMENGE", "Bezugsmenge"}, {"EBETRAG", "Einzelbetrag"}, {"GBETRAG", "Gesamtbetrag"}, {"RENR", "Rechnung"}}},
        {"T_KA_VB", "select * from T_KA_VB", {{"KONTO", "Buchungskonto"}, {"JAHR", "Jahr"}, {"ID_KA", "Kostenart"}, {"NKST", "Nachkommastellen"}}},
        {"T_VE_VORSTAND", "select * from T_VE_VORSTAND", {{"VPOS", "Position"}, {"ZB", "zeichnungsberechtigt"}}},
        {"T_SQL_STATEMENTS", "select * from T_SQL_STATEMENTS", {{"SQLCMD", "SQL-Command"}, {"PVERS", "P-Version"}}},
        {"T_UEBWLIST", "select  U.* from T_UEBWLIST U ",
         {{"EMPF", "Zahlungsempfänger"}, {"IBAN_Z", "IBAN Zahlungspfl."}, {"LS", "DTAUS (J/N)"}, {"ID_UEBW", "ID_UEBW (interne ID)"}}},
    };
    for (const Case& c : cases) {
        TfrTabG frame;
        frame.OpenIB(QString::fromUtf8(c.select), QString::fromLatin1(c.table), QString(), QStringLiteral("tester"), db());
        for (const auto& [field, expected] : c.titles)
            EXPECT_EQ(title(frame, field), QString::fromUtf8(expected)) << c.table << "." << field;
        // The internal keys come after every field a user reads.
        bool keySeen = false;
        for (const GridColumnDef& column : frame.currentColumns()) {
            const bool key = isInternalKeyField(frame.CD().field(frame.CD().fieldIndex(column.fieldName)));
            EXPECT_FALSE(keySeen && !key) << c.table << ": " << column.fieldName.toStdString() << " after a key";
            keySeen = keySeen || key;
        }
    }
}

// The grids inside forms: each column titled as the row's dialog shows the field, with the
// selects and base tables the forms open them with. A joined column takes its own table's
// caption; a grid without a base table (positions shown beside the invoice list) titles its
// columns from the table behind them; a renamed column keeps its name.
TEST_F(ColumnTitles, EachGridInsideAFormShowsItsDialogsCaptions)
{
    test::TestDatabase objects(test::Template::Objects);
    struct Case {
        const char* table;
        const char* select;
        std::vector<std::pair<const char*, const char*>> titles;
        bool objects = false;
    };
    const Case cases[] = {
        {"T_VB_VORSTAND",
         "select VB.* from T_VB_VORSTAND VB where VB.ID_VB = 1 order by VB.FUNKTION",
         {{"TEL", "Telefon"},
          {"MOBIL", "Mobil"},
          {"ZB", "zeichnungsberechtigt"},
          {"VPOS", "Position"},
          {"R_INFO", "Vorstandsinformationen in Rechnungsfusszeile"},
          {"ID_MG", "ID_MG"}}},
        {"T_VB_GSTELLE",
         "select VB.* from T_VB_GSTELLE VB where VB.ID_VB = 1",
         {{"FUNKTION", "Funktion"}, {"EMAIL", "Email"}, {"AKTIV", "Aktiv"}, {"BEM", "Bemerkung"}}},
        {"T_LAUBENVER", "select K.* from T_LAUBENVER K where ID_VE = 1", {{"VERSICHERUNG", "Versicherung"}}},
        {"T_LAUBENVER_VB", "select K.* from T_LAUBENVER_VB K where ID_VB = 1", {{"VERSICHERUNG", "Versicherung"}}},
        {"T_LAUBENVER_POS",
         "select * from T_LAUBENVER_POS where ID_VER = 1 and (ID_VE = 1) and JAHR = 2024",
         {{"WERT_GRUND_LV", "Grundversicherter Wert"},
          {"BEITRAG_HV_GEB_LV", "Beitrag für Höhervers. d. Gebäudes"},
          {"STP_GLAS", "Glasversicherung gestaffelt"},
          {"BEITRAG_ZV2", "ZV2 Beitrag pro Staffelung"}}},
        {"T_LAUBENVER_POS_VB",
         "select * from T_LAUBENVER_POS_VB where ID_VER = 1 and ID_VB = 1 and JAHR = 2024",
         {{"WERT_GEWHAUS_LV", "Wertstaffelung für Gewächshaus"}, {"NAME_ZV4", "ZV4 Bezeichnung"}}},
        {"T_LAUBENVER_PRSTAFFEL",
         "select * from T_LAUBENVER_PRSTAFFEL where ID_VER = 1 and (ID_VE = 1) and JAHR = 2024 order by WERT_VON",
         {{"WERT_VON", "Wert von"}, {"WERT_BIS", "Wert bis"}, {"BEITRAG", "Beitrag"}}},
        {"T_PARZ_LAUBENVERS",
         "select * from T_PARZ_LAUBENVERS where ID_PZ = 1 and JAHR = 2024",
         {{"VERSNR", "Versicherungsnr."}, {"HVLAUBE", "Höherversicherung Gebäude"}, {"HJBEITRAG", "Halbjahresregel"}}},
        {"T_MITGL_ARBL", "select * from T_MITGL_ARBL where ID_MG = 1", {{"STUNDEN", "geleistete Stunden"}}},
        {"T_VB_REFORM",
         "select VF.* from T_VB_REFORM VF where VF.ID_VB = 1",
         {{"FORMULAR", "Formular-Name"},
          {"ABSENDER", "Absender (Briefkopf)"},
          {"KOPFTEXT", "Rechnungs-Kopftext"},
          {"ZZTAGE", "Zahlungsziel in Tagen"},
          {"FORMFILE", "Druckvorlage"}}},
        {"T_VE_REFORM",
         "select VF.* from T_VE_REFORM VF where VF.ID_VE = 1",
         {{"ABSENDER", "Absender"},
          {"ABSZEILE", "Absender (Sichtfenster)"},
          {"FUSSTEXT", "Fußtext"},
          {"ID_VE", "ID_VE (interne ID)"}}},
        {"T_OBJECTS",
         "select * from T_OBJECTS where BEZUG = 'PZ' and ID_BEZ = 1",
         {{"TITEL", "Titel"}, {"DATUM", "Datum"}, {"TEXT", "Text"}, {"BEZUG", "Bezug"}, {"EXT", "Dateityp"}},
         true},
        {"T_FLURST_PACHT",
         "select P.* from T_FLURST_PACHT P where P.ID_FL = 1",
         {{"BEGINN", "Beginn"},
          {"ENDE", "Ende"},
          {"FLAECHE", "Gesamtfläche"},
          {"EPACHT", "Pachtzins €/m²"},
          {"BEMERKUNG", "Bemerkung"},
          {"ID_FL", "ID_FL"}}},
        {"T_KOST_ART_SAETZE",
         "select * from T_KOST_ART_SAETZE where ID_KA = 1 and BEZUG = 'M' order by VON",
         {{"VON", "gültig ab"}, {"EPREIS", "Einzelpreis"}, {"BEZUG", "Bezug"}}},
        {"T_MITGL_KINDER",
         "select K.* from T_MITGL_KINDER K where K.ID_MG = 1 order by K.LFD",
         {{"LFD", "Nr."}, {"NAME", "Name"}, {"GDATUM", "Geboren am"}, {"ID_MG", "ID_MG"}}},
        {"T_MITGL_AUSZEICHN",
         "select K.* from T_MITGL_AUSZEICHN K where K.ID_MG = 1 order by K.LFD",
         {{"AUSZEICHNUNG", "Auszeichnung"}, {"DATUM", "Datum"}}},
        {"T_MITGL_FUNKTION",
         "select K.* from T_MITGL_FUNKTION K where K.ID_MG = 1 order by K.LFD",
         {{"FUNKTION", "Funktion"}, {"AKTIV", "aktiv"}, {"VON", "von"}}},
        {"T_MITGL_ZEITUNG",
         "select J.* from T_MITGL_ZEITUNG J where J.ID_MG = 1 order by JAHR",
         {{"JAHR", "Jahr"}, {"M1", "Jan"}, {"M3", "Mär"}, {"M12", "Dez"}}},
        {"T_MG_SOLL", "select * from T_MG_SOLL where ID_MG = 1", {{"BEZUG", "Bezug"}, {"EBETRAG", "Einzelbetrag"}}},
        {"T_PARZ_PACHT",
         "select P.*,M.MNR,M.NAME,M.VORNAME,M.STRASSE,M.PLZ,M.ORT,M.TEL_D,M.TEL_FUNK,M.TEL_P,M.EMAIL "
         "from T_PARZ_PACHT P left join T_MITGL M on M.ID_MG=P.ID_MG where P.ID_PZ=1 order by P.BEGINN, P.ID_PACHT",
         {{"BEGINN", "Beginn"},
          {"ENDE", "Ende"},
          {"NAME", "Name"},
          {"STRASSE", "Straße"},
          {"TEL_FUNK", "Handy"},
          {"TEL_D", "Tel. dienst."}}},
        // The meter and reading grids open without a base table: titled from the tables behind.
        {"",
         "select Z.* from T_PARZ_WZ Z where Z.ID_PZ = 1 order by Z.AKTIV desc, Z.ZNUMMER",
         {{"ZNUMMER", "Zählernummer"}, {"ASTAND", "Anfangsstand"}, {"GUELTIG_BIS", "gültig bis"}}},
        {"",
         "select A.* from T_HAUPT_EZ_ABL A where A.ID_VE = 1 and A.ZNUMMER = 'X' order by A.DATUM desc, A.ID_ABL desc",
         {{"DATUM", "Ablesedatum"},
          {"ENDSTAND", "Zählerstand neu"},
          {"ANFSTAND", "Zählerstand alt"},
          {"VERBRAUCH", "Verbrauch"}}},
        {"T_VE_REPOS",
         "select P.* from T_VE_REPOS P where P.ID_RE = 1 order by P.POS",
         {{"BMENGE", "Bezugs-Menge"},
          {"EBETRAG", "Einzelbetrag"},
          {"NKST", "Nachkommastellen"},
          {"DA", "Anhang drucken"}}},
        {"",
         "select P.*, P.TEXT as POSTEXT from T_VB_REPOS P where P.ID_RE = 1 order by P.POS",
         {{"GBETRAG", "Gesamtbetrag"}, {"BEZAHLT", "Bezahlt"}, {"POSTEXT", "POSTEXT"}}},
    };
    for (const Case& c : cases) {
        TfrTabG frame;
        frame.OpenIB(QString::fromUtf8(c.select), QString::fromLatin1(c.table), QString(), QStringLiteral("tester"),
                     c.objects ? objects.db() : db());
        for (const auto& [field, expected] : c.titles)
            EXPECT_EQ(title(frame, field), QString::fromUtf8(expected)) << c.select << ": " << field;
    }
}

} // namespace
