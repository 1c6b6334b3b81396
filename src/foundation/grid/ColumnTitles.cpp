#include "foundation/grid/ColumnTitles.h"

#include <iterator>

namespace qel {

namespace {

struct Title {
    const char* field;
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
};

// The captions of the club form.
constexpr Title kClubTitles[] = {
    {"VNR", "VNR"},
    {"VEREIN", "VEREIN (Kurzbez.)"},
    {"NAME", "Vereinsname"},
    {"ZUSATZ", "Zusatz"},
    {"STANDORT", "Standort"},
    {"STRASSE", "Straße"},
    {"PLZ", "PLZ"},
    {"ORT", "ORT"},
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
};

struct TableTitles {
    const char* table;
    const Title* begin;
    const Title* end;
};

constexpr TableTitles kTables[] = {
    {"T_MITGL", std::begin(kMemberTitles), std::end(kMemberTitles)},
    {"T_VEREINE", std::begin(kClubTitles), std::end(kClubTitles)},
};

} // namespace

QString ColumnTitleOf(const QString& table, const QString& field)
{
    for (const TableTitles& t : kTables) {
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) != 0)
            continue;
        for (const Title* title = t.begin; title != t.end; ++title)
            if (field.compare(QLatin1String(title->field), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(title->title);
    }
    return {};
}

} // namespace qel
