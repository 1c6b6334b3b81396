/*
 * Maps table and field names to the German captions of their columns, and table names to what a
 * user calls their rows. Each caption list is a constexpr array of Title pairs. kTables ties a
 * table name to the begin/end range of one list, and several tables may share the same list (both
 * invoice tables, every meter table, the three account tables). ColumnTitleOf scans kTables and
 * the matching list linearly with case-insensitive compares. The FieldDef overload adds a lookup
 * in the column's origin table and generated captions for crosstab columns. TableTitleOf scans
 * kTableTitles and returns the trimmed name itself when it finds no entry.
 */
#include "foundation/grid/ColumnTitles.h"

#include <iterator>

namespace qel {

namespace {

// One caption entry. In kTableTitles the same pair is reused, with `field` holding a table name
// instead of a field name.
struct Title {
    // The field name in upper case; compared as QLatin1String and case-insensitively, so a lookup
    // for "gebdatum" finds "GEBDATUM".
    const char* field;
    // Decoded with QString::fromUtf8 by the lookups, so the literal bytes must be UTF-8 for
    // captions with non-ASCII letters such as "Straße" or "Pachtzins €/m²".
    const char* title;
};

// One mapping per table. The captions of the member form.
constexpr Title kMemberTitles[] = {
    {"ANREDE", "Anrede"},
    {"MNR", "MNR"},
    {"LKZ", "LKZ"},
    {"NAME", "Name"},
    {"VORNAME", "Vorname"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"TEL_P", "Tel. privat"},
    {"TEL_D", "Tel. dienst."},
    {"FAX", "Fax"},
    {"EMAIL", "E-Mail"},
    {"BERUF", "Beruf"},
    {"TEL_FUNK", "Handy"},
    {"STATUS", "Status"},
    {"ID_MG", "ID_MG (interne ID)"},
    {"BEMERKUNG", "Bemerkung"},
    {"GEBDATUM", "Geboren am"},
    {"ZAHLART", "Zahlungsart"},
    {"SEPA_DATUM", "SEPA-Datum"},
    {"MANDATS_REF", "SEPA-Mandats-Ref"},
    {"KTO_INHABER", "abw. Kontoinhaber"},
    {"ARCHIVSATZ", "Archivsatz"},
    {"HAFTPFLICHTV", "Haftpflichtversicherung"},
    {"UNFALLV", "Unfallversicherung"},
    {"RECHTSSCHUTZV", "Rechtsschutzversicherung"},
    {"UGRUPPE", "Mitgliedergruppe"},
    {"AUSTRITT", "Ende Mitgliedschaft"},
    {"AUSTRITTSGRUND", "Grund"},
    {"AUFNANTRAG", "Aufnahmeantrag"},
    {"EINTRITT", "Eintritt"},
    {"GARTANTRAG", "Gartenantrag"},
    {"PACHTVERTRAG", "Pachtvertrag"},
    {"GORDNUNGERHALTEN", "Gartenordn. erh."},
    {"SATZUNGERHALTEN", "Satzung erhalten"},
    {"SOZIALLAGE", "soziale Lage"},
    {"HANDWERKE", "handwerkl. Fähigkeiten"},
    {"INTERESSENT", "Interess. an Garten."},
    {"HOBBY", "Hobby"},
    {"KREISVORSTND", "Kreisvorstand"},
    {"BBEFREIT", "zahlungsbefreit vom Vereinsbeitrag"},
    {"VERHEIRATET", "verheiratet/zusammenlebend"},
    {"H_DATUM", "Heiratsdatum"},
    {"P_MITPACHT", "mit im Pachtvertrag"},
    {"ZBNR3", "Zeitungs-Bezugsnr."},
    {"ZBEFREIT", "zahlungsbefreit (nur f.Zeitung)"},
    {"ARBBEFREIT", "Befreit von Arbeitsleistung"},
    {"ARBBEFR_TEXT", "Hinweis"},
    // The club's short name joined into the member list, as the form's header names the club.
    {"VEREIN", "Verein"},
    {"ZAHLUNGSMODUS", "Zahlungsmodus"},
    {"BANK", "Bank"},
    {"BLZ", "BLZ"},
    {"KTO", "Konto"},
    {"BIC", "BIC"},
    {"IBAN", "IBAN"},
    {"F1", "Freies Feld 1"},
    {"F2", "Freies Feld 2"},
    {"F3", "Freies Feld 3"},
    {"F4", "Freies Feld 4"},
    {"P_ANREDE", "Partner Anrede"},
    {"P_NAME", "Partner Name"},
    {"P_VORNAME", "Partner Vorname"},
    {"P_GEBDATUM", "Partner Geburtsdatum"},
    {"P_HANDY", "Partner Handy"},
    {"P_EMAIL", "Partner E-Mail"},
    {"PID_MG", "Partner (Mitglied)"},
};

// The captions of the club form.
constexpr Title kClubTitles[] = {
    {"VNR", "VNR"},
    {"VEREIN", "Verein (Kurzbez.)"},
    {"NAME", "Vereinsname"},
    {"ZUSATZ", "Zusatz"},
    {"STANDORT", "Standort"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"TEL1", "Tel. 1"},
    {"TEL2", "Tel. 2"},
    {"FAX", "Fax"},
    {"EMAIL", "Email"},
    {"INET", "Homepage"},
    {"GEGRUENDET", "gegründet am"},
    {"VREGISTER", "Vereinsregister"},
    {"REGNR", "Registriernr."},
    {"REGDATUM", "Registrierdatum"},
    {"KARTNR", "Kartierungsnr."},
    {"ZBNR2", "Zeitungs-Bezugsnr. (Verein)"},
    {"ANLNR", "Zähler f. autom. Anlagennummer"},
    {"ID_VE", "ID_VE (interne ID)"},
    {"TEXT", "Text"},
    {"MITFIBU", "FIBU für Verein aktivieren"},
    {"FINANZAMT", "Finanzamt"},
    {"STEUERNR", "Steuernr."},
    {"STPFLICHT", "Verein steuerpflichtig"},
    {"GLAEUBIGER_ID", "Gläubiger-ID"},
    {"MANDATS_REF", "SEPA-Mandats-Ref"},
    {"FLAECHE_A", "Fläche A"},
    {"FLAECHE_B", "Fläche B"},
    {"FLAECHE_C", "Fläche C"},
    {"FLAECHE_S", "Sonstige"},
    {"GARTENHEIME", "Anzahl Gartenheime"},
    {"PLAETZE", "Anzahl Plätze"},
    {"GEWERBLICHGENUTZT", "Gewerbliche Nutzung"},
    {"PREFIX_RE", "Präfix für Rechnungsnummern"},
    {"WAHLPERIODE", "Wahlperiode (Jahre)"},
    {"N_WAHLTERMIN", "nächster Wahltermin laut Satzung"},
    {"KL", "Klassifizierung"},
    {"UGRUPPE", "Umlagegruppe"},
    {"F1", "Freies Feld 1"},
    {"F2", "Freies Feld 2"},
    {"F3", "Freies Feld 3"},
    {"F4", "Freies Feld 4"},
    {"F5", "Freies Feld 5"},
    {"F6", "Freies Feld 6"},
    {"BANK", "Bank"},
    {"BLZ", "BLZ"},
    {"KTO", "Konto"},
    {"BIC", "BIC"},
    {"IBAN", "IBAN"},
    {"SEPA_DATUM", "SEPA-Datum"},
    {"ZAHLART", "Zahlungsart"},
    {"ZAHLUNGSMODUS", "Zahlungsmodus"},
    {"RVN_ZEILE1", "Zeile mit Vereinsnamen vor Empfänger"},
    {"RANREDE", "Empfänger Anrede"},
    {"RNAME", "Empfänger Name"},
    {"RZUSATZ", "Empfänger Zusatz"},
    {"RVORNAME", "Empfänger Vorname"},
    {"RSTRASSE", "Empfänger Straße"},
    {"RPLZ", "Empfänger PLZ"},
    {"RORT", "Empfänger Ort"},
    {"REMAIL", "Empfänger E-Mail"},
    {"RID_MG", "Empfänger (Mitglied)"},
    {"FSTRASSE", "Anlage Straße"},
    {"FPLZ", "Anlage PLZ"},
    {"FORT", "Anlage Ort"},
    {"LA_STEUER_GEM", "letzte Abgabe steuerliche Gemeinnützigkeit"},
    {"LA_KG_GEM", "letzte Abgabe kleingärtner. Gemeinnützigkeit"},
    {"TX_STEUER_GEM", "Zeitraum/Hinweis (steuerl. Gem.)"},
    {"TX_KG_GEM", "Zeitraum/Hinweis (kg. Gem.)"},
    {"FLAECHE_GES", "Gesamtfläche"},
    {"FLAECHE_KG", "Kleingartenfläche"},
    {"FLAECHE_OEFF", "Fläche Öffentlicher Bereich"},
    {"FLAECHE_BELEGT", "Fläche belegter Parzellen"},
    {"FLAECHE_LEER", "Fläche leerstehender Parzellen"},
    {"PARZELLEN", "Anzahl Parzellen"},
    {"LEERSTEHEND", "Anzahl leerstehender Parzellen"},
    {"VIRTUELL", "Anzahl virtueller Parzellen"},
    {"RECHTSSCHUTZVERS", "Rechtsschutzversicherung"},
    {"VHAFTPFLICHTVERS", "Vereinshaftpflichtversicherung"},
    {"KOLLUNFALLVERS", "Kollektivunfallversicherung"},
    {"REFORMULAR", "Rechnungsformular"},
    {"MAHNFORMULAR", "Mahnformular"},
    {"LOGO", "Logo"},
};

// The captions of the plot form; the tenant's fields as its tenant frame shows them.
constexpr Title kPlotTitles[] = {
    {"GARTEN", "Garten"},
    {"ATT", "Attr."},
    {"BEREICH", "Bereich"},
    {"LAGE", "Lage"},
    {"FLAECHE", "Fläche der Parzelle"},
    {"ID_PZ", "ID_PZ (interne ID)"},
    {"WERT", "Wert"},
    {"PREISLAUTKAUF", "Preis laut Kauf"},
    {"GSA", "Grundsteuer A"},
    {"GSB", "Grundsteuer B"},
    {"KL", "Klassifizierung"},
    {"POS_ZABL_W", "Reihenfolge bei Wasser-Ablesung"},
    {"POS_ZABL_E", "Reihenfolge bei Strom-Ablesung"},
    {"LPACHTWECHSEL", "Datum letzter Pächterwechsel"},
    {"BEMERKUNG", "Bemerkung"},
    {"FLURSTUECK", "Flurstück"},
    {"VPNAME", "Verpächter"},
    {"WASSER", "Wasseranschluss"},
    {"ELT", "Stromanschluss"},
    {"BERAEUMT", "Parzelle beräumt"},
    {"MONAT_BERAEUMUNG", "beräumt seit"},
    {"LFLAECHE", "Laubenfläche"},
    {"KELLERFL", "Kellerfläche"},
    {"FSFL", "Freisitzfläche"},
    {"GEWFLAECHE", "Gewächshausfläche"},
    {"BAUART", "Bauart"},
    {"BJAHR", "Baujahr"},
    {"LWERTABSCH", "letzte Wertabschätzung"},
    {"NEBENGEBART", "Art Nebengebäude"},
    {"TIERART", "Art der Tiere"},
    {"TOILETTENART", "Toilettenart"},
    {"NAME", "Name"},
    {"VORNAME", "Vorname"},
    {"STRASSE", "Strasse"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    // The club's short name joined into the plot list.
    {"VEREIN", "Verein"},
    {"F1", "Freies Feld 1"},
    {"F2", "Freies Feld 2"},
    {"F3", "Freies Feld 3"},
    {"F4", "Freies Feld 4"},
    {"DUSCHE", "Dusche"},
    {"ESSE", "Esse"},
    {"KOMPOSTBER", "Kompostbereich"},
    {"SPUELE", "Spüle"},
    {"WASSINLAUBE", "Wasser in der Laube"},
    {"WASCHBECKEN", "Waschbecken"},
    {"WASAMMEL", "Sammelwasseranschluss"},
    {"WAFLIESSEND", "fließendes Wasser"},
    {"WABRUNNEN", "Brunnen"},
    {"WAAUSSEN", "Wasserhahn außen"},
    {"TIERHALTER", "Tierhaltung erlaubt"},
    {"ELTINLAUBE", "Strom in der Laube"},
    {"NEBENGEB", "Nebengebäude"},
    {"BAUABNAHME", "Bauabnahme erfolgt"},
    {"TEICH", "Teich"},
    {"TOILETTE", "Toilette"},
    {"PARKPLATZ", "Parkplatz"},
    {"PROPAN", "Propangasanschluss"},
};

// The captions of the lessor form.
constexpr Title kLessorTitles[] = {
    {"ID_VP", "ID_VP (interne ID)"},
    {"VPNR", "VPNR"},
    {"MIETERNR", "Mieternummer"},
    {"ANREDE", "Anrede"},
    {"NAME", "Name"},
    {"VORNAME", "Vorname"},
    {"ZUSATZ", "Zusatz"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"TEL", "Tel."},
    {"TEL_FUNK", "Handy"},
    {"FAX", "Fax"},
    {"EMAIL", "E-Mail"},
    {"TEXT", "Text"},
    {"GFLAECHE", "Gesamtfläche"},
    {"ZAHLTERMIN1", "Zahlungstermin 1"},
    {"ZAHLTERMIN2", "Zahlungstermin 2"},
    {"VERWENDUNG", "Verwendungszweck"},
    {"BGEBUEHR", "Bearbeitungsgebühr [%]"},
    {"BANK", "Bank"},
    {"BLZ", "BLZ"},
    {"KTO", "Konto"},
    {"BIC", "BIC"},
    {"IBAN", "IBAN"},
    {"F1", "Freies Feld 1"},
    {"F2", "Freies Feld 2"},
    {"F3", "Freies Feld 3"},
    {"F4", "Freies Feld 4"},
};

// The captions of the land-parcel form.
constexpr Title kLandParcelTitles[] = {
    {"ID_FL", "ID_FL (interne ID)"},
    {"GEMARKUNG", "Gemarkung/Flur"},
    {"FLURSTUECK", "Flurstücksnr."},
    {"TEILSTUECK", "Teilstück"},
    {"ZUSATZ", "Zusatz"},
    {"GRUNDBUCHNR", "Grundbuchnr."},
    {"PKN", "PKN"},
    {"FLAECHE", "Gesamtfläche"},
    {"EPACHT", "Pachtzins €/m²"},
    {"PACHTDATUM", "Pachtvertrag vom"},
    {"KLASSE", "Klassifizierung"},
    {"GSBPFLICHTIG", "Grundsteuer B Pflicht"},
    {"ZAHLTERMIN1", "Zahltermin 1"},
    {"ZAHLTERMIN2", "Zahltermin 2"},
    {"BEMERKUNG", "Bemerkung"},
    // The club's short name joined into the parcel list.
    {"VEREIN", "Verein"},
    {"VZWECK", "Verwendungszweck"},
    {"BANK", "Bank"},
    {"BLZ", "BLZ"},
    {"KTO", "Konto"},
    {"BIC", "BIC"},
    {"IBAN", "IBAN"},
    {"F1", "Freies Feld 1"},
    {"F2", "Freies Feld 2"},
    {"F3", "Freies Feld 3"},
    {"F4", "Freies Feld 4"},
};

// The captions of the cost-type form.
constexpr Title kCostTypeTitles[] = {
    {"TEXT", "Text"},
    {"KONTO", "Konto"},
    {"ME", "Mengeneinheit (ME)"},
    {"TYP", "Typ"},
    {"BEZUG", "Bezug"},
    {"DATUM", "Datum"},
    {"GRUPPE", "Gruppe"},
    {"NKST", "Nachkommastellen (NKST)"},
    {"BERECHNUNGSART", "Berechnungsart"},
    {"STATUS", "Status"},
    {"ID_KA", "Kostenart-Nr."},
    {"DA", "Anhang drucken"},
    {"ANHANG", "Anhang"},
};

// The captions of the cost-type group form.
constexpr Title kCostTypeGroupTitles[] = {
    {"NAME", "Name"},
    {"ID_LISTE", "Liste der Kostenart-Nummern"},
    {"BEZUG", "Bezug"},
};

// The captions of the federation form.
constexpr Title kFederationTitles[] = {
    {"VERBAND", "Verband (Kurzbez.)"},
    {"NAME", "Name"},
    {"ZUSATZ", "Zusatz"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"INET", "Homepage"},
    {"STEUERNR", "Steuernr."},
    {"FINANZAMT", "Finanzamt"},
    {"STPFLICHT", "Verband steuerpflichtig"},
    {"ZBNR1", "Zeitungs-Bezugsnr. (Verband)"},
    {"ANLNR", "Zähler f. autom. Anlagennummer"},
    {"ID_VB", "ID_VB"},
    {"GLAEUBIGER_ID", "Gläubiger-ID"},
    {"BANKTITEL1", "Kontobezeichnung 1"},
    {"BANK1", "Bank 1"},
    {"BLZ1", "BLZ 1"},
    {"KTO1", "Konto 1"},
    {"BIC1", "BIC 1"},
    {"IBAN1", "IBAN 1"},
    {"BANKTITEL2", "Kontobezeichnung 2"},
    {"BANK2", "Bank 2"},
    {"BLZ2", "BLZ 2"},
    {"KTO2", "Konto 2"},
    {"BIC2", "BIC 2"},
    {"IBAN2", "IBAN 2"},
    {"BANK3", "Bank 3"},
    {"BLZ3", "BLZ 3"},
    {"KTO3", "Konto 3"},
    {"BIC3", "BIC 3"},
    {"IBAN3", "IBAN 3"},
    {"REFORMULAR", "Rechnungsformular"},
    {"MAHNFORMULAR", "Mahnformular"},
    {"VBNR", "Verbandsnummer"},
    {"ANSPRECHPARTNER", "Ansprechpartner"},
};

// The captions of the transfer list and its row forms.
constexpr Title kTransferTitles[] = {
    {"ID_UEBW", "ID_UEBW (interne ID)"},
    {"TYP", "Art (L/G)"},
    {"DATUM", "Gespeichert am"},
    {"EMPF", "Zahlungsempfänger"},
    {"KONTO_E", "Konto Empfänger"},
    {"BLZ_E", "BLZ Empfänger"},
    {"BANK_E", "Bank Empfänger"},
    {"IBAN_E", "IBAN Empfänger"},
    {"BIC_E", "BIC Empfänger"},
    {"ZAHLPFL", "Zahlungspflichtiger"},
    {"KONTO_Z", "Konto Zahlungspfl."},
    {"BLZ_Z", "BLZ Zahlungspfl."},
    {"BANK_Z", "Bank Zahlungspfl."},
    {"IBAN_Z", "IBAN Zahlungspfl."},
    {"BIC_Z", "BIC Zahlungspfl."},
    {"BETRAG", "Betrag"},
    {"CURR", "Währung"},
    {"VZWECK", "Verwendungszweck"},
    {"REFNR", "Kunden-Referenznummer"},
    {"MANDANT_ID", "Mandanten-ID"},
    {"SEPA_DATUM", "SEPA-Datum"},
    {"LS_DATUM", "Ausführungsdatum (exportiert)"},
    {"LS", "DTAUS (J/N)"},
    {"ID_RE", "ID_RE (Rechnung)"},
    {"EBENE", "Ebene (V/M)"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"LAND", "Land (ISO)"},
};

// The captions of the invoice form (member and club invoices alike).
constexpr Title kInvoiceTitles[] = {
    {"ID_RE", "ID_RE (interne ID)"},
    {"RENR", "Rechnungsnummer"},
    {"DATUM", "Erstellt am"},
    {"DRUCKDATUM", "Gedruckt am"},
    {"ZAHLZIEL", "Zahlungsziel"},
    {"ABR_JAHR", "Abrechnungsjahr"},
    {"LS_DATUM", "Lastschriftdatum"},
    {"SUMME", "Rechnungssumme"},
    {"OSUMME", "Offener Betrag"},
    {"ANREDE", "Anrede"},
    {"VORNAME", "Vorname"},
    {"NAME", "Name"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"ZM", "Zahlungsmodus"},
    {"ZA", "Zahlungsart"},
    {"ZAHLTAG", "Bezahlt am"},
    {"STATUS", "Status"},
    {"MAHN1GEB", "Mahngebühr 1"},
    {"MAHN2GEB", "Mahngebühr 2"},
    {"MAHN1BEZ", "Mahngebühr 1 bezahlt"},
    {"MAHN2BEZ", "Mahngebühr 2 bezahlt"},
    {"MDAT1", "1. Mahnung am"},
    {"MDAT2", "2. Mahnung am"},
    {"KONTO_M1", "Konto Mahngebühr 1"},
    {"KONTO_M2", "Konto Mahngebühr 2"},
    {"LS_STATUS", "Lastschriftstatus"},
    {"SEL", "Markiert"},
    {"MNR", "MNR"},
    {"VNR", "VNR"},
    {"VEREIN", "Verein"},
};

// The captions of the report definition form.
constexpr Title kReportTitles[] = {
    {"ID_REP", "Lfd"},
    {"REPNAME", "Reportname"},
    {"PROGMODUL", "Modul"},
    {"INFO", "Info"},
    {"LFD", "Nr."},
    {"AKTIV", "aktiv"},
    {"FILENAME", "Dateiname"},
    {"DEF", "Definition"},
    {"STAND", "Stand"},
};

// The captions of the SQL statement form.
constexpr Title kSqlStatementTitles[] = {
    {"NAME", "Name"},
    {"PVERS", "P-Version"},
    {"INFO", "Info"},
    {"DATUM", "Datum"},
    {"DB", "Abfrage auf Datenbank"},
    {"REPNAMES", "Liste möglicher Reports"},
    {"SQLCMD", "SQL-Command"},
    {"ID", "ID"},
    {"ART", "Art"},
    {"SQLTYP", "SQL-Typ"},
};

// The captions of the charge row dialog (member charges, club presets, federation prices).
constexpr Title kChargeTitles[] = {
    {"ID_SOLL", "ID-Soll (interne ID)"},
    {"DATUM", "Datum"},
    {"JAHR", "Jahr"},
    {"ID_KA", "Kostenart"},
    {"TEXT", "Text"},
    {"ZUSATZ", "Zusatz"},
    {"RENR", "Rechnung"},
    {"REPOS", "Rechnungsposition"},
    {"KONTO", "Buchungskonto"},
    {"BMENGE", "Bezugsmenge"},
    {"EBETRAG", "Einzelbetrag"},
    {"GBETRAG", "Gesamtbetrag"},
    {"ME", "ME"},
    {"GRUPPE", "Gruppe"},
    {"NKST", "Nachkommastellen"},
    {"BERECHNUNGSART", "Berechnungsart"},
    {"DA", "Anhang drucken"},
    // Not in the dialog: whom the row charges (member, club or federation), and what the
    // computations keep in the row.
    {"BEZUG", "Bezug"},
    {"STATUS", "Status"},
    {"ANHANG", "Anhang"},
    {"TYP", "Typ"},
    {"DETAIL", "Detail"},
    {"GARTEN", "Garten"},
    {"ATT", "Attr."},
    {"ZNUMMER", "Zählernummer"},
    {"PARZELLEN", "Parzellen"},
    {"VERBRAUCH", "Verbrauch"},
    {"SIGNATUR", "Signatur der Berechnung"},
    {"ID_FL", "ID_FL (Flurstück)"},
    {"ID_PZ", "ID_PZ (Parzelle)"},
    {"ID_MG", "ID_MG (Mitglied)"},
    {"ID_VE", "ID_VE (Verein)"},
    {"ID_VB", "ID_VB (Verband)"},
};

// The captions of the club board member dialog.
constexpr Title kClubBoardTitles[] = {
    {"FUNKTION", "Funktion"},
    {"VPOS", "Position"},
    {"ZB", "zeichnungsberechtigt"},
    {"VON", "von"},
    {"BIS", "bis"},
    {"AKTIV", "aktiv"},
    {"R_INFO", "Vorstandsinformationen in Rechnungsfusszeile"},
};

// The captions of the federation's board and office dialogs (the office has no position,
// signing or footer fields).
constexpr Title kFederationPersonTitles[] = {
    {"NAME", "Name"},
    {"VORNAME", "Vorname"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"TEL", "Telefon"},
    {"MOBIL", "Mobil"},
    {"EMAIL", "Email"},
    {"FUNKTION", "Funktion"},
    {"VPOS", "Position"},
    {"ZB", "zeichnungsberechtigt"},
    {"VON", "von"},
    {"BIS", "bis"},
    {"AKTIV", "Aktiv"},
    {"R_INFO", "Vorstandsinformationen in Rechnungsfusszeile"},
    {"BEM", "Bemerkung"},
};

// An insurance of a club or of the federation: its name, edited in the grid.
constexpr Title kInsuranceTitles[] = {
    {"VERSICHERUNG", "Versicherung"},
};

// The captions of the insurance-conditions dialog (club and federation alike). The glass row
// and the additional insurances share one caption per row or column there; here each column
// names its row.
constexpr Title kInsuranceConditionTitles[] = {
    {"JAHR", "Jahr"},
    {"WERT_GRUND_LV", "Grundversicherter Wert"},
    {"BEITRAG_GRUND_LV", "Betrag für Grundversicherung"},
    {"WERT_HV_GEB_LV", "Wertstaffelung Höhervers. d. Gebäudes"},
    {"BEITRAG_HV_GEB_LV", "Beitrag für Höhervers. d. Gebäudes"},
    {"WERT_HV_INVENTAR_LV", "Wertstaffelung Höhervers. des Inventars"},
    {"BEITRAG_HV_INVENTAR_LV", "Beitrag für Höhervers. des Inventars"},
    {"WERT_GEWHAUS_LV", "Wertstaffelung für Gewächshaus"},
    {"BEITRAG_GEWHAUS_LV", "Beitrag für Gewächshaus"},
    {"WERT_GLAS", "Glasversicherung Wert"},
    {"BEITRAG_GLAS_LV", "Glasversicherung Beitrag"},
    {"STP_GLAS", "Glasversicherung gestaffelt"},
    {"NAME_ZV1", "ZV1 Bezeichnung"},
    {"NAME_ZV2", "ZV2 Bezeichnung"},
    {"NAME_ZV3", "ZV3 Bezeichnung"},
    {"NAME_ZV4", "ZV4 Bezeichnung"},
    {"WERT_ZV1", "ZV1 versicherter Wert/Wertstaffelung"},
    {"WERT_ZV2", "ZV2 versicherter Wert/Wertstaffelung"},
    {"WERT_ZV3", "ZV3 versicherter Wert/Wertstaffelung"},
    {"WERT_ZV4", "ZV4 versicherter Wert/Wertstaffelung"},
    {"BEITRAG_ZV1", "ZV1 Beitrag pro Staffelung"},
    {"BEITRAG_ZV2", "ZV2 Beitrag pro Staffelung"},
    {"BEITRAG_ZV3", "ZV3 Beitrag pro Staffelung"},
    {"BEITRAG_ZV4", "ZV4 Beitrag pro Staffelung"},
    {"STP_ZV1", "ZV1 gestaffelt"},
    {"STP_ZV2", "ZV2 gestaffelt"},
    {"STP_ZV3", "ZV3 gestaffelt"},
    {"STP_ZV4", "ZV4 gestaffelt"},
};

// The premium grading of the simple insurance mode, edited in its grid.
constexpr Title kInsuranceGradingTitles[] = {
    {"JAHR", "Jahr"},
    {"WERT_VON", "Wert von"},
    {"WERT_BIS", "Wert bis"},
    {"BEITRAG", "Beitrag"},
};

// The captions of a plot's insurance row dialog.
constexpr Title kPlotInsuranceTitles[] = {
    {"ID_VER", "ID-Laubenversicherung"},
    {"AKTIVIERT", "aktiviert"},
    {"JAHR", "Jahr"},
    {"VERSNR", "Versicherungsnr."},
    {"ABSCHLUSSDATUM", "Abschlussdatum"},
    {"VERS_SUMME_GES", "Versicherungssumme Laube gesamt"},
    {"LV", "Grundversicherung"},
    {"HJBEITRAG", "Halbjahresregel"},
    {"HVLAUBE", "Höherversicherung Gebäude"},
    {"HVINVENTAR", "Höherversicherung Inhalt"},
    {"WERTGHAUS", "Wert Gewächshaus"},
    {"WERT_GLAS", "Glasbruchversicherung"},
    {"GLASBRUCH", "Glasbruchversicherung J/N"},
    {"WERT_ZV1", "Zusatzversicherung ZV1"},
    {"WERT_ZV2", "Zusatzversicherung ZV2"},
    {"WERT_ZV3", "Zusatzversicherung ZV3"},
    {"WERT_ZV4", "Zusatzversicherung ZV4"},
};

// The captions of a member's work-hours dialog.
constexpr Title kWorkHourTitles[] = {
    {"DATUM", "Datum"},
    {"STUNDEN", "geleistete Stunden"},
    {"BEMERKUNG", "Bemerkung"},
};

// The captions of the meter dialog (plot and main meters, water and electricity alike).
constexpr Title kMeterTitles[] = {
    {"ZNUMMER", "Zählernummer"},
    {"ASTAND", "Anfangsstand"},
    {"GUTHABEN", "Guthaben"},
    {"AKTIV", "Zähler aktiv"},
    {"INFO", "Info"},
    {"MULTIPLIKATOR", "Multiplikator"},
    {"HERSTELLER", "Hersteller"},
    {"TYPENBEZ", "Typenbez."},
    {"EICHJAHR", "Eichjahr"},
    {"GUELTIG_BIS", "gültig bis"},
    {"ANGELEGT", "Angelegt am"},
};

// The captions of the reading dialog (every meter's readings).
constexpr Title kReadingTitles[] = {
    {"ZNUMMER", "Zählernummer"},
    {"DATUM", "Ablesedatum"},
    {"ENDSTAND", "Zählerstand neu"},
    {"ANFSTAND", "Zählerstand alt"},
    {"BEM", "Bemerkung"},
    // Computed from the two readings; the dialog does not show it.
    {"VERBRAUCH", "Verbrauch"},
};

// The captions of the federation's form-set dialog.
constexpr Title kFederationFormSetTitles[] = {
    {"ID_VB", "ID_VB (interne ID)"},
    {"FORMULAR", "Formular-Name"},
    {"TYP", "Formulartyp"},
    {"FORMFILE", "Druckvorlage"},
    {"ABSENDER", "Absender (Briefkopf)"},
    {"TITEL", "Titelzeile (Betreff)"},
    {"UZEICHEN", "Unser Zeichen"},
    {"KOPFTEXT", "Rechnungs-Kopftext"},
    {"FUSSTEXT", "Rechnungs-Fußtext"},
    {"ZZTEXT", "Rechnungs-Zahlzieltext"},
    {"LSTEXT", "Lastschrifttext"},
    {"ZZTAGE", "Zahlungsziel in Tagen"},
    {"ZZIELDATUM", "Zahlungsziel Datum"},
    {"LOGO", "Logo (BMP-Format)"},
};

// The captions of a club's form-set dialog.
constexpr Title kClubFormSetTitles[] = {
    {"ID_VE", "ID_VE (interne ID)"},
    {"FORMULAR", "Formular-Name"},
    {"TYP", "Formulartyp"},
    {"FORMFILE", "Druckvorlage"},
    {"ABSENDER", "Absender"},
    {"ABSZEILE", "Absender (Sichtfenster)"},
    {"TITEL", "Titelzeile (Betreff)"},
    {"UZEICHEN", "Unser Zeichen"},
    {"KOPFTEXT", "Kopftext"},
    {"FUSSTEXT", "Fußtext"},
    {"ZZTEXT", "Zahlungsziel"},
    {"LSTEXT", "Lastschrifttext"},
    {"ZZTAGE", "Zahlungsziel in Tagen"},
    {"ZZIELDATUM", "Zahlungsziel Datum"},
    {"LOGO", "Logo (BMP-Format)"},
};

// The captions of the attachment dialog.
constexpr Title kAttachmentTitles[] = {
    {"TITEL", "Titel"},
    {"DATUM", "Datum"},
    {"TEXT", "Text"},
    // Not in the dialog: the owner's kind and the document's file type.
    {"BEZUG", "Bezug"},
    {"EXT", "Dateityp"},
};

// The captions of the tenant dialog; the tenant's own columns come titled from the member
// form.
constexpr Title kLeaseTitles[] = {
    {"BEGINN", "Beginn"},
    {"ENDE", "Ende"},
};

// The captions of the invoice position dialog (member and club invoices alike).
constexpr Title kInvoicePositionTitles[] = {
    {"POS", "Pos."},
    {"TEXT", "Text"},
    {"ZUSATZ", "Zusatz"},
    {"ANHANG", "Anhang"},
    {"DA", "Anhang drucken"},
    {"KONTO", "Konto"},
    {"ME", "ME"},
    {"NKST", "Nachkommastellen"},
    {"BMENGE", "Bezugs-Menge"},
    {"EBETRAG", "Einzelbetrag"},
    {"GBETRAG", "Gesamtbetrag"},
    {"BEZAHLT", "Bezahlt"},
};

// A land parcel's lease periods, edited in their grid: the lease values as the parcel form
// names them.
constexpr Title kParcelLeaseTitles[] = {
    {"BEGINN", "Beginn"},
    {"ENDE", "Ende"},
    {"FLAECHE", "Gesamtfläche"},
    {"EPACHT", "Pachtzins €/m²"},
    {"BEMERKUNG", "Bemerkung"},
};

// A cost type's price history, edited in its grid.
constexpr Title kCostRateTitles[] = {
    {"BEZUG", "Bezug"},
    {"VON", "gültig ab"},
    {"EPREIS", "Einzelpreis"},
};

// A member's children, awards and functions, edited in their grids: the running number and the
// row's fields; a birth date as the member form names the member's.
constexpr Title kMemberChildTitles[] = {
    {"LFD", "Nr."},
    {"NAME", "Name"},
    {"GDATUM", "Geboren am"},
};

// Used only by T_MITGL_AUSZEICHN. LFD is captioned "Nr." here as in the children and function
// lists, so the running number reads the same in all three member grids.
constexpr Title kMemberAwardTitles[] = {
    {"LFD", "Nr."},
    {"AUSZEICHNUNG", "Auszeichnung"},
    {"DATUM", "Datum"},
};

// As the club board dialog names a function's fields.
constexpr Title kMemberFunctionTitles[] = {
    {"LFD", "Nr."},
    {"FUNKTION", "Funktion"},
    {"AKTIV", "aktiv"},
    {"VON", "von"},
};

// A member's newspaper copies per month of a year.
constexpr Title kMemberNewspaperTitles[] = {
    {"JAHR", "Jahr"},
    {"M1", "Jan"},
    {"M2", "Feb"},
    {"M3", "Mär"},
    {"M4", "Apr"},
    {"M5", "Mai"},
    {"M6", "Jun"},
    {"M7", "Jul"},
    {"M8", "Aug"},
    {"M9", "Sep"},
    {"M10", "Okt"},
    {"M11", "Nov"},
    {"M12", "Dez"},
};

// The billing basis a club reports to the federation per year.
constexpr Title kClubBasisTitles[] = {
    {"VNR", "Vereinsnr."},
    {"VEREIN", "Verein"},
    {"ID_VE", "ID_VE (Verein)"},
    {"JAHR", "Jahr"},
    {"ANZAKTIV", "Anz. aktive Mitgl."},
    {"VB_BEITRAG_AKTIV", "Beitrag aktive Mitgl."},
    {"AKTIV_GESAMT", "Gesamt aktive Mitgl."},
    {"ANZPASSIV", "Anz. passive Mitgl."},
    {"VB_BEITRAG_PASSIV", "Beitrag passive Mitgl."},
    {"PASSIV_GESAMT", "Gesamt passive Mitgl."},
    {"ANZEHRE", "Anz. Ehrenmitgl."},
    {"VB_BEITRAG_EHRE", "Beitrag Ehrenmitgl."},
    {"EHRE_GESAMT", "Gesamt Ehrenmitgl."},
    {"ANZ_MG_UNFALL", "Anz. Unfallvers. Mitgl."},
    {"PREIS_MG_UNFALL", "Preis Unfallvers. Mitgl."},
    {"UNFALL_MG_GESAMT", "Gesamt Unfallvers. Mitgl."},
    {"ANZ_VE_KOLLUNFALL", "Anz. Kollektiv-Unfallvers."},
    {"PREIS_VE_KOLLUNFALL", "Preis Kollektiv-Unfallvers."},
    {"ANZ_MG_HAFTPFLICHT", "Anz. Haftpflicht Mitgl."},
    {"PREIS_MG_HAFTPFLICHT", "Preis Haftpflicht Mitgl."},
    {"HAFTPFLICHT_MG_GESAMT", "Gesamt Haftpflicht Mitgl."},
    {"ANZ_VE_HAFTPFLICHT", "Anz. Haftpflicht Verein"},
    {"PREIS_VE_HAFTPFLICHT", "Preis Haftpflicht Verein"},
    {"ANZ_VE_RECHTSSCHUTZ", "Anz. Rechtsschutz Verein"},
    {"PREIS_VE_RECHTSSCHUTZ", "Preis Rechtsschutz Verein"},
    {"PREIS_PARZ_RECHTSSCHUTZ", "Preis Rechtsschutz je Parzelle"},
    {"ANZ_LAUBENVERS", "Anz. Laubenvers."},
    {"BEITRAG_GRUND_LV", "Beitrag Grundvers. Laube"},
    {"GES_GRUND_LV", "Gesamt Grundvers. Laube"},
    {"ANZ_HV_GEB_LV", "Anz. Höherversicherung Gebäude"},
    {"BEITRAG_HV_GEB_LV", "Beitrag Höherversicherung Gebäude"},
    {"GES_HV_GEB_LV", "Gesamt Höherversicherung Gebäude"},
    {"ANZ_HV_INVENTAR_LV", "Anz. Höherversicherung Inhalt"},
    {"BEITRAG_HV_INVENTAR_LV", "Beitrag Höherversicherung Inhalt"},
    {"GES_HV_INVENTAR_LV", "Gesamt Höherversicherung Inhalt"},
    {"ANZ_GLAS_LV", "Anz. Glasbruchvers."},
    {"BEITRAG_GLAS_LV", "Beitrag Glasbruchvers."},
    {"GES_GLAS_LV", "Gesamt Glasbruchvers."},
    {"ANZ_GEWHAUS_LV", "Anz. Gewächshausvers."},
    {"BEITRAG_GEWHAUS_LV", "Beitrag Gewächshausvers."},
    {"GES_GEWHAUS_LV", "Gesamt Gewächshausvers."},
    {"GSA_GESAMT", "Grundsteuer A gesamt"},
    {"GSB_GESAMT", "Grundsteuer B gesamt"},
    {"ANZ_ZEITUNGEN", "Anz. Zeitungen"},
    {"PREIS_ZEITUNG", "Preis Zeitung"},
    {"ZEITUNG_GESAMT", "Gesamt Zeitungen"},
    {"OP_VORJAHR", "Offene Posten Vorjahr"},
};

// The place catalog.
constexpr Title kPlaceTitles[] = {
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"LAND", "Bundesland"},
};

// The catalog tables of the catalog editor ("Stammdaten").
constexpr Title kSalutationTitles[] = {
    {"ANREDE", "Anrede"},
    {"BANREDE", "Briefanrede"},
};

// Used only by T_BANKEN. A T_BANKEN column not listed here gets an empty caption from
// ColumnTitleOf(table, field), and the FieldDef overload then tries its other routes.
constexpr Title kBankTitles[] = {
    {"BLZ", "BLZ"},
    {"BANK", "Bank"},
    {"KURZBEZ", "Kurzbezeichnung"},
    {"BIC", "BIC"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"PAN", "PAN"},
};

// Shared by T_WFUNKTIONEN and T_SOFUNKTIONEN in kTables, so both catalogs show the same two
// captions.
constexpr Title kFunctionCatalogTitles[] = {
    {"FUNKTION", "Funktion"},
    {"AUF_STAMMBLATT", "auf dem Stammblatt"},
};

// The award catalog T_AUSZEICHNUNG. It has a single column, captioned as the member award list
// names the same field.
constexpr Title kAwardCatalogTitles[] = {
    {"AUSZEICHNUNG", "Auszeichnung"},
};

// Shared by T_GEMARKUNG and T_GEMARKUNG_SATZ. One list carries the columns of both tables, and a
// field that only one of them has is simply never asked for by the other.
constexpr Title kDistrictTitles[] = {
    {"GEMARKUNG", "Gemarkung"},
    {"JAHR", "Jahr"},
    {"BODENWERT", "Bodenwert"},
    {"HEBESATZ_A", "Hebesatz A"},
    {"HEBESATZ_B", "Hebesatz B"},
    {"KORREKTURFAKTOR_A", "Korrekturfaktor A"},
    {"KORREKTURFAKTOR_B", "Korrekturfaktor B"},
};

// The one-column class catalog T_KLASS_FLURST.
constexpr Title kParcelClassTitles[] = {
    {"KLASSE", "Klasse"},
};

// Used by T_STCODE. BEGINN is captioned "gültig ab" here, unlike the lease lists, where the same
// field name reads "Beginn": captions are per table, not per field name.
constexpr Title kTaxCodeTitles[] = {
    {"STCODE", "Steuercode"},
    {"PROZENT", "Prozent"},
    {"BEGINN", "gültig ab"},
};

// Used by T_UMLAGE_GRUPPE. UGRUPPE gets the same caption as in the member list, while the club
// list captions its UGRUPPE differently.
constexpr Title kMemberGroupTitles[] = {
    {"UGRUPPE", "Mitgliedergruppe"},
    {"BESCHREIBUNG", "Beschreibung"},
};

// Used by T_ZAEHLER_KLASSE. The column "ID" is captioned as it stands.
constexpr Title kMeterClassTitles[] = {
    {"ID", "ID"},
    {"EICHFRIST", "Eichfrist (Jahre)"},
    {"TYP", "Typ (W/E)"},
    {"KLASSE", "Klasse"},
};

// Used by T_STATUS, the catalog behind the member list's STATUS column.
constexpr Title kMemberStatusTitles[] = {
    {"STATUS", "Status"},
    {"BESCHREIBUNG", "Beschreibung"},
};

// The data packages: the captions of their header and position dialogs.
constexpr Title kPackageTitles[] = {
    {"ID", "interne ID"},
    {"NAME", "Name"},
    {"BESCHREIBUNG", "Beschreibung"},
    {"FILTER_PARAMS", "Filter"},
    {"MAILINGLIST", "Liste Mail-Empfänger"},
};

// Used by T_XML_PK_POS. Its "ID" is captioned as the package it belongs to, while the header list
// captions the same field name as the package's own ID.
constexpr Title kPackagePositionTitles[] = {
    {"ID", "Paket (interne ID)"},
    {"POS", "Position"},
    {"TYP", "Herkunfts-Datenbank"},
    {"TABELLE", "Tabelle"},
    {"BESCHREIBUNG", "Beschreibung"},
    {"SELECT_CMD", "Select-Kommando"},
    {"FILTER_PARAMS", "Filter-Parameter"},
    {"DEAKTIVIERT", "Position deaktiviert"},
    {"LEER_VOR_IMP", "Vor Import leeren"},
};

// The change journals of members and plots.
constexpr Title kJournalTitles[] = {
    {"ART", "Art"},
    {"TEXT", "Änderung"},
    {"DATUM", "Datum"},
};

// The chart of accounts of a business year and its templates.
constexpr Title kAccountTitles[] = {
    {"KONTO", "Konto"},
    {"JAHR", "Jahr"},
    {"TEXT", "Bezeichnung"},
    {"ART", "Art"},
    {"SALDO", "Saldo"},
    {"ANFSTAND", "Anfangsstand"},
    {"STCODE", "Steuercode"},
    {"KOGRUPPE", "Bereich"},
    {"NEG", "Negative Werte"},
    {"AUTOMATISCH", "Automatisch"},
    {"ABGESCHLOSSEN", "Abgeschlossen"},
};

// The account groups (classes) and their templates.
constexpr Title kAccountGroupTitles[] = {
    {"GRUPPE", "Gruppe"},
    {"JAHR", "Jahr"},
    {"ART", "Bereich"},
};

// The booking journal and the booking batch: the captions of their booking dialogs.
constexpr Title kBookingTitles[] = {
    {"ID_BUCH", "Buchungs-ID"},
    {"ID_STAPEL", "Stapel-ID"},
    {"ID_MD", "Mandant"},
    {"LFD", "Lfd."},
    {"BELEG", "Beleg"},
    {"DATUM", "Datum"},
    {"JAHR", "Jahr"},
    {"KONTO", "Konto"},
    {"GELDKONTO", "G-Konto"},
    {"TYP", "Typ"},
    {"BETRAG", "Betrag"},
    {"BRUTTO", "Brutto"},
    {"TEXT", "Text"},
    {"STCODE", "Steuercode"},
    {"BEM", "Bemerkung"},
    {"ID_HBUCH", "Anlage"},
    {"ID_RE", "Rechnung"},
    {"BA", "BA"},
    {"ART", "Art"},
    {"SALDO", "Saldo"},
    {"MONAT", "Monat"},
};

// Used by T_ANLAGEN. SALDO is captioned "Buchwert" here but "Saldo" in the account and booking
// lists, since each table has its own caption list.
constexpr Title kAssetTitles[] = {
    {"ID_ANL", "ID"},
    {"JAHR", "Jahr"},
    {"ANLNR", "Anlagennr."},
    {"INVENTARNR", "Inventarnr."},
    {"TEXT", "Bezeichnung"},
    {"BELEG", "Beleg"},
    {"DATUM", "Buchungsdatum"},
    {"TYP", "Typ"},
    {"BETRAG", "Betrag"},
    {"STCODE", "Steuercode"},
    {"KONTO", "Konto"},
    {"GELDKONTO", "Geldkonto"},
    {"SALDO", "Buchwert"},
    {"AWERT", "Anschaffungswert"},
    {"ADATUM", "Anschaffungsdatum"},
    {"ABSCHREIBART", "AfA-Art"},
    {"NUTZDAUER", "Nutzungsdauer"},
    {"PROZENT", "Prozentsatz"},
    {"EWERT", "Erinnerungswert"},
    {"DNACHZ", "Übergang linear"},
    {"RESTDAUER", "Restdauer"},
    {"ANJAHR", "Erstbuchung Jahr"},
    {"ID_BUCH", "AfA-Buchung"},
    {"BEREICH", "Bereich"},
    {"AART", "Anlagenart"},
    {"HJREGEL", "Halbjahresregel"},
};

// The tables of intermediate results (crosstabs, previews): the member's and the invoice's
// fields they carry.
constexpr Title kIntermediateTitles[] = {
    {"ID_VE", "ID_VE (Verein)"},
    {"VNR", "VNR"},
    {"VEREIN", "Verein"},
    {"ID_MG", "ID_MG (Mitglied)"},
    {"MNR", "MNR"},
    {"GARTEN", "Garten"},
    {"FLAECHE", "Fläche"},
    {"ID_RE", "ID_RE (Rechnung)"},
    {"RENR", "Rechnungsnummer"},
    {"ANREDE", "Anrede"},
    {"NAME", "Name"},
    {"VORNAME", "Vorname"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "Ort"},
    {"MAHN1GEB", "Mahngebühr 1"},
    {"MAHN2GEB", "Mahngebühr 2"},
};

// Links one table name to one caption list as a half-open range.
struct TableTitles {
    // Compared case-insensitively as Latin-1, like the field names.
    const char* table;
    // Set from std::begin of a caption array, so the range always covers that whole array.
    const Title* begin;
    // One past the last entry, from std::end; the inner loop in ColumnTitleOf stops here.
    const Title* end;
};

// Each table name appears once in this list. A table with no entry gets no caption from the name
// lookup, even if kTableTitles names it (T_JAHRABSCHLUSS, for example). "TEMP" covers the
// intermediate result tables.
constexpr TableTitles kTables[] = {
    {"T_MITGL", std::begin(kMemberTitles), std::end(kMemberTitles)},
    {"T_VEREINE", std::begin(kClubTitles), std::end(kClubTitles)},
    {"T_PARZ", std::begin(kPlotTitles), std::end(kPlotTitles)},
    {"T_VERPACHT", std::begin(kLessorTitles), std::end(kLessorTitles)},
    {"T_FLURST", std::begin(kLandParcelTitles), std::end(kLandParcelTitles)},
    {"T_KOST_ART", std::begin(kCostTypeTitles), std::end(kCostTypeTitles)},
    {"T_KA_GRUPPEN", std::begin(kCostTypeGroupTitles), std::end(kCostTypeGroupTitles)},
    {"T_VERBAND", std::begin(kFederationTitles), std::end(kFederationTitles)},
    {"T_VE_REKOPF", std::begin(kInvoiceTitles), std::end(kInvoiceTitles)},
    {"T_UEBWLIST", std::begin(kTransferTitles), std::end(kTransferTitles)},
    {"T_VB_REKOPF", std::begin(kInvoiceTitles), std::end(kInvoiceTitles)},
    {"T_FR_REPORTS", std::begin(kReportTitles), std::end(kReportTitles)},
    {"T_VE_VORSTAND", std::begin(kClubBoardTitles), std::end(kClubBoardTitles)},
    {"T_MG_SOLL", std::begin(kChargeTitles), std::end(kChargeTitles)},
    {"T_VE_SOLL", std::begin(kChargeTitles), std::end(kChargeTitles)},
    {"T_KA_VB", std::begin(kChargeTitles), std::end(kChargeTitles)},
    {"T_VE_ABR_BASIS", std::begin(kClubBasisTitles), std::end(kClubBasisTitles)},
    {"T_KONTEN", std::begin(kAccountTitles), std::end(kAccountTitles)},
    {"T_VB_KONTEN", std::begin(kAccountTitles), std::end(kAccountTitles)},
    {"T_VE_KONTEN", std::begin(kAccountTitles), std::end(kAccountTitles)},
    {"T_KONTENGR", std::begin(kAccountGroupTitles), std::end(kAccountGroupTitles)},
    {"T_VB_KONTENGR", std::begin(kAccountGroupTitles), std::end(kAccountGroupTitles)},
    {"T_VE_KONTENGR", std::begin(kAccountGroupTitles), std::end(kAccountGroupTitles)},
    {"T_SQL_STATEMENTS", std::begin(kSqlStatementTitles), std::end(kSqlStatementTitles)},
    {"T_VB_VORSTAND", std::begin(kFederationPersonTitles), std::end(kFederationPersonTitles)},
    {"T_VB_GSTELLE", std::begin(kFederationPersonTitles), std::end(kFederationPersonTitles)},
    {"T_LAUBENVER", std::begin(kInsuranceTitles), std::end(kInsuranceTitles)},
    {"T_LAUBENVER_VB", std::begin(kInsuranceTitles), std::end(kInsuranceTitles)},
    {"T_LAUBENVER_POS", std::begin(kInsuranceConditionTitles), std::end(kInsuranceConditionTitles)},
    {"T_LAUBENVER_POS_VB", std::begin(kInsuranceConditionTitles), std::end(kInsuranceConditionTitles)},
    {"T_LAUBENVER_PRSTAFFEL", std::begin(kInsuranceGradingTitles), std::end(kInsuranceGradingTitles)},
    {"T_PARZ_LAUBENVERS", std::begin(kPlotInsuranceTitles), std::end(kPlotInsuranceTitles)},
    {"T_MITGL_ARBL", std::begin(kWorkHourTitles), std::end(kWorkHourTitles)},
    {"T_PARZ_WZ", std::begin(kMeterTitles), std::end(kMeterTitles)},
    {"T_PARZ_EZ", std::begin(kMeterTitles), std::end(kMeterTitles)},
    {"T_HAUPT_WZ", std::begin(kMeterTitles), std::end(kMeterTitles)},
    {"T_HAUPT_EZ", std::begin(kMeterTitles), std::end(kMeterTitles)},
    {"T_PARZ_WZ_ABL", std::begin(kReadingTitles), std::end(kReadingTitles)},
    {"T_PARZ_EZ_ABL", std::begin(kReadingTitles), std::end(kReadingTitles)},
    {"T_HAUPT_WZ_ABL", std::begin(kReadingTitles), std::end(kReadingTitles)},
    {"T_HAUPT_EZ_ABL", std::begin(kReadingTitles), std::end(kReadingTitles)},
    {"T_VB_REFORM", std::begin(kFederationFormSetTitles), std::end(kFederationFormSetTitles)},
    {"T_VE_REFORM", std::begin(kClubFormSetTitles), std::end(kClubFormSetTitles)},
    {"T_OBJECTS", std::begin(kAttachmentTitles), std::end(kAttachmentTitles)},
    {"T_PARZ_PACHT", std::begin(kLeaseTitles), std::end(kLeaseTitles)},
    {"T_VE_REPOS", std::begin(kInvoicePositionTitles), std::end(kInvoicePositionTitles)},
    {"T_VB_REPOS", std::begin(kInvoicePositionTitles), std::end(kInvoicePositionTitles)},
    {"T_FLURST_PACHT", std::begin(kParcelLeaseTitles), std::end(kParcelLeaseTitles)},
    {"T_KOST_ART_SAETZE", std::begin(kCostRateTitles), std::end(kCostRateTitles)},
    {"T_MITGL_KINDER", std::begin(kMemberChildTitles), std::end(kMemberChildTitles)},
    {"T_MITGL_AUSZEICHN", std::begin(kMemberAwardTitles), std::end(kMemberAwardTitles)},
    {"T_MITGL_FUNKTION", std::begin(kMemberFunctionTitles), std::end(kMemberFunctionTitles)},
    {"T_MITGL_ZEITUNG", std::begin(kMemberNewspaperTitles), std::end(kMemberNewspaperTitles)},
    {"T_ORTE", std::begin(kPlaceTitles), std::end(kPlaceTitles)},
    {"T_ANREDEN", std::begin(kSalutationTitles), std::end(kSalutationTitles)},
    {"T_XML_PK_KOPF", std::begin(kPackageTitles), std::end(kPackageTitles)},
    {"T_XML_PK_POS", std::begin(kPackagePositionTitles), std::end(kPackagePositionTitles)},
    {"T_BANKEN", std::begin(kBankTitles), std::end(kBankTitles)},
    {"T_WFUNKTIONEN", std::begin(kFunctionCatalogTitles), std::end(kFunctionCatalogTitles)},
    {"T_SOFUNKTIONEN", std::begin(kFunctionCatalogTitles), std::end(kFunctionCatalogTitles)},
    {"T_AUSZEICHNUNG", std::begin(kAwardCatalogTitles), std::end(kAwardCatalogTitles)},
    {"T_GEMARKUNG", std::begin(kDistrictTitles), std::end(kDistrictTitles)},
    {"T_GEMARKUNG_SATZ", std::begin(kDistrictTitles), std::end(kDistrictTitles)},
    {"T_KLASS_FLURST", std::begin(kParcelClassTitles), std::end(kParcelClassTitles)},
    {"T_STCODE", std::begin(kTaxCodeTitles), std::end(kTaxCodeTitles)},
    {"T_UMLAGE_GRUPPE", std::begin(kMemberGroupTitles), std::end(kMemberGroupTitles)},
    {"T_ZAEHLER_KLASSE", std::begin(kMeterClassTitles), std::end(kMeterClassTitles)},
    {"T_STATUS", std::begin(kMemberStatusTitles), std::end(kMemberStatusTitles)},
    {"T_MITGL_JOUR", std::begin(kJournalTitles), std::end(kJournalTitles)},
    {"T_PARZ_JOUR", std::begin(kJournalTitles), std::end(kJournalTitles)},
    {"T_BUCHUNG", std::begin(kBookingTitles), std::end(kBookingTitles)},
    {"T_ANLAGEN", std::begin(kAssetTitles), std::end(kAssetTitles)},
    {"T_BUCHSTAPEL", std::begin(kBookingTitles), std::end(kBookingTitles)},
    {"TEMP", std::begin(kIntermediateTitles), std::end(kIntermediateTitles)},
};

// What a user calls the rows of each table (the catalog editor's page names for catalogs).
constexpr Title kTableTitles[] = {
    {"T_ABRVORG_VB", "Abrechnungsvorgaben des Verbands"},
    {"T_ABRVORG_VE", "Abrechnungsvorgaben der Vereine"},
    {"T_ANLAGEN", "Anlagen"},
    {"T_ANREDEN", "Anreden"},
    {"T_AUSZEICHNUNG", "Auszeichnungen"},
    {"T_BANKEN", "Banken"},
    {"T_BELEGNR", "Belegnummernkreise"},
    {"T_BUCHSTAPEL", "Buchungsstapel"},
    {"T_BUCHUNG", "Buchungen"},
    {"T_EALSTDEF", "Einnahmen-Ausgaben-Listen"},
    {"T_EALSTKTO", "Konten der Einnahmen-Ausgaben-Listen"},
    {"T_FLURST", "Flurstücke"},
    {"T_FLURST_PACHT", "Pachtzahlungen der Flurstücke"},
    {"T_GEMARKUNG", "Gemarkungen"},
    {"T_GEMARKUNG_SATZ", "Grundsteuersätze der Gemarkungen"},
    {"T_HAUPT_EZ", "Elektro-Hauptzähler"},
    {"T_HAUPT_EZ_ABL", "Ablesungen der Elektro-Hauptzähler"},
    {"T_HAUPT_WZ", "Wasser-Hauptzähler"},
    {"T_HAUPT_WZ_ABL", "Ablesungen der Wasser-Hauptzähler"},
    {"T_JAHRABSCHLUSS", "Jahresabschlüsse"},
    {"T_KA_GRUPPEN", "Kostenartgruppen"},
    {"T_KA_VB", "Preisvorgaben des Verbands"},
    {"T_KLASS_FLURST", "Flurstücksklassen"},
    {"T_KONTEN", "Konten"},
    {"T_KONTENGR", "Kontengruppen"},
    {"T_KOST_ART", "Kostenarten"},
    {"T_KOST_ART_SAETZE", "Kostensätze"},
    {"T_KT_TXTHIST", "gespeicherte Buchungstexte"},
    {"T_LAUBENVER", "Laubenversicherungen der Vereine"},
    {"T_LAUBENVER_POS", "Bedingungen der Laubenversicherung (Vereine)"},
    {"T_LAUBENVER_POS_VB", "Bedingungen der Laubenversicherung (Verband)"},
    {"T_LAUBENVER_PRSTAFFEL", "Beitragsstaffel der Laubenversicherung"},
    {"T_LAUBENVER_VB", "Laubenversicherungen des Verbands"},
    {"T_MG_SOLL", "Sollstellungen der Mitglieder"},
    {"T_MITGL", "Mitglieder"},
    {"T_MITGL_ARBL", "Arbeitsstunden"},
    {"T_MITGL_AUSZEICHN", "Auszeichnungen der Mitglieder"},
    {"T_MITGL_FUNKTION", "Funktionen der Mitglieder"},
    {"T_MITGL_JOUR", "Änderungsjournal der Mitglieder"},
    {"T_MITGL_KINDER", "Familienangehörige"},
    {"T_MITGL_ZEITUNG", "Zeitungen der Mitglieder"},
    {"T_OBJECTS", "Dateianhänge"},
    {"T_ORTE", "Orte"},
    {"T_PARZ", "Parzellen"},
    {"T_PARZ_EZ", "Stromzähler der Parzellen"},
    {"T_PARZ_EZ_ABL", "Stromablesungen"},
    {"T_PARZ_JOUR", "Änderungsjournal der Parzellen"},
    {"T_PARZ_LAUBENVERS", "Laubenversicherungen der Parzellen"},
    {"T_PARZ_PACHT", "Pachtdaten der Parzellen"},
    {"T_PARZ_WZ", "Wasserzähler der Parzellen"},
    {"T_PARZ_WZ_ABL", "Wasserablesungen"},
    {"T_SOFUNKTIONEN", "Sonderfunktionen"},
    {"T_STATUS", "Mitglieder-Status"},
    {"T_STCODE", "Steuersätze"},
    {"T_UEBWLIST", "Überweisungsliste"},
    {"T_UMLAGE_GRUPPE", "Mitglieder-Gruppen"},
    {"T_VB_EAL_K", "Einnahmen-Ausgaben-Listen des Verbands"},
    {"T_VB_EAL_POS", "Positionen der Einnahmen-Ausgaben-Listen des Verbands"},
    {"T_VB_GSTELLE", "Geschäftsstelle des Verbands"},
    {"T_VB_KONTEN", "Kontenrahmen des Verbands"},
    {"T_VB_KONTENGR", "Kontengruppen des Verbands"},
    {"T_VB_REFORM", "Rechnungsformulare des Verbands"},
    {"T_VB_REKOPF", "Rechnungen des Verbands"},
    {"T_VB_REPOS", "Rechnungspositionen des Verbands"},
    {"T_VB_VORSTAND", "Vorstand des Verbands"},
    {"T_VERBAND", "Verband"},
    {"T_VEREINE", "Vereine"},
    {"T_VERPACHT", "Verpächter"},
    {"T_VE_ABR_BASIS", "Abrechnungsgrundlagen der Vereine"},
    {"T_VE_EAL_K", "Einnahmen-Ausgaben-Listen der Vereine"},
    {"T_VE_EAL_POS", "Positionen der Einnahmen-Ausgaben-Listen der Vereine"},
    {"T_VE_KONTEN", "Kontenrahmen der Vereine"},
    {"T_VE_KONTENGR", "Kontengruppen der Vereine"},
    {"T_VE_REFORM", "Rechnungsformulare der Vereine"},
    {"T_VE_REKOPF", "Rechnungen der Vereine"},
    {"T_VE_REPOS", "Rechnungspositionen der Vereine"},
    {"T_VE_SOLL", "Sollstellungen und Vorgaben der Vereine"},
    {"T_VE_VORSTAND", "Vorstand der Vereine"},
    {"T_WFUNKTIONEN", "Wahlfunktionen"},
    {"T_XML_PK_KOPF", "Datenpakete"},
    {"T_XML_PK_POS", "Positionen der Datenpakete"},
    {"T_ZAEHLER_KLASSE", "Zähler-Eichklassen"},
};

} // namespace

// Finds the caption of `field` in the list of `table`, comparing both names case-insensitively,
// and returns an empty string when either name is unknown. Example: ("t_parz", "flaeche") matches
// the T_PARZ entry and then FLAECHE in kPlotTitles, giving "Fläche der Parzelle". The same field
// under "T_FLURST" gives "Gesamtfläche".
QString ColumnTitleOf(const QString& table, const QString& field)
{
    for (const TableTitles& t : kTables) {
        // Entries for other tables are skipped. When the table matches but the field is missing,
        // the outer loop goes on through the remaining entries and then ends with an empty result.
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) != 0)
            continue;
        // A plain walk over the range; the first entry with a matching name wins.
        for (const Title* title = t.begin; title != t.end; ++title)
            if (field.compare(QLatin1String(title->field), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(title->title);
    }
    // An empty QString means "no caption"; callers test isEmpty() to choose a fallback.
    return {};
}

// Tries three routes in order and keeps the first non-empty one: the field in `table`, the field
// in its origin table, and a generated caption for crosstab columns. Example: a query column
// "VEREIN" with an empty `table` and origin T_MITGL.VEREIN skips the first route and gets "Verein"
// from the second.
QString ColumnTitleOf(const QString& table, const FieldDef& field)
{
    // Empty until one of the routes below finds a caption; returned as is when none does.
    QString title;
    // With an empty table no kTables entry can match, so the scan is skipped.
    if (!table.isEmpty())
        title = ColumnTitleOf(table, field.name);
    // The origin route applies only when the column kept its origin name. A column selected as
    // T_VEREINE.NAME under the name "VEREIN" would otherwise get "Verein (Kurzbez.)", the caption
    // of a different T_VEREINE column.
    if (title.isEmpty() && !field.originTable.isEmpty()
        && field.originColumn.compare(field.name, Qt::CaseInsensitive) == 0)
        title = ColumnTitleOf(field.originTable, field.name);
    // The crosstabs' columns: one per cost type ("KA_1000") or account ("KO_4010").
    if (title.isEmpty() && field.name.size() >= 3 && field.name.at(2) == u'_') {
        // The size check above makes at(2) valid, and everything after the underscore is the key.
        // "KA_1000" gives key "1000" and the caption "Kostenart 1000", while a bare "KA_" gives an
        // empty key and "ohne Kostenart".
        const QString key = field.name.mid(3);
        // Other names with an underscore at index 2 match neither prefix and stay without a
        // caption. "ID_MG" under an unknown table is an example; "KO_4010" gives "Konto 4010".
        if (field.name.startsWith(QLatin1String("KA_")))
            title = key.isEmpty() ? QStringLiteral("ohne Kostenart") : QStringLiteral("Kostenart ") + key;
        else if (field.name.startsWith(QLatin1String("KO_")))
            title = key.isEmpty() ? QStringLiteral("ohne Konto") : QStringLiteral("Konto ") + key;
    }
    // May be empty; the caller then uses a caption of its own, such as the field name.
    return title;
}

// Returns the display name of a table's rows, or the trimmed table name itself when kTableTitles
// has no entry. The result is therefore empty only for a blank name. Example: " t_orte " gives
// "Orte", and "T_FOO" gives "T_FOO".
QString TableTitleOf(const QString& table)
{
    // Trimmed once, so the compare ignores surrounding spaces and the fallback returns the name
    // without them.
    const QString name = table.trimmed();
    // A linear scan; the list being in alphabetical order is not used by the lookup.
    for (const Title& t : kTableTitles)
        if (name.compare(QLatin1String(t.field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.title);
    // An unknown table shows under its own name instead of an empty caption.
    return name;
}

} // namespace qel
