/*
 * Holds, for each import kind, the ordered column-and-rule list whose entries become a row
 * procedure's arguments, the name of that procedure, and the columns a file must carry. Each list
 * is a function-local static, built once on the first call and returned by reference, so a caller
 * may keep the reference for the rest of the program. Water and power meters share one list, and
 * so do water and power readings; within each pair only importProcedure tells the two kinds apart.
 * requiredImportColumns is derived from the same lists, so marking an entry optional both removes
 * it from the required columns and lets its cell be missing.
 */
#include "exchange/sheetimport/ImportArguments.h"

namespace qel::exchange {

// Entries are positional: the n-th entry feeds the n-th argument after any leading ones the
// procedure takes, so inserting, removing or reordering an entry shifts every later argument. The
// rule decides how the cell text is read; for example, a Key column turns an empty cell into NULL
// while a Number column turns it into 0.
const std::vector<ImportArgument>& importArguments(ImportKind kind)
{
    // No entry here is optional, so a clubs file must carry every one of these columns. PLZ uses
    // PostalCode, so a cell reading 1234 is passed as 01234, while RPLZ is plain Text and keeps
    // what was typed.
    static const std::vector<ImportArgument> clubs = {
        {"ID_VE", ArgumentRule::Key},
        {"VNR", ArgumentRule::TextOrNull},
        {"VEREIN", ArgumentRule::Text},
        {"NAME", ArgumentRule::Text},
        {"ZUSATZ", ArgumentRule::Text},
        {"STRASSE", ArgumentRule::Text},
        {"PLZ", ArgumentRule::PostalCode},
        {"ORT", ArgumentRule::TextTrimmed},
        {"TEL1", ArgumentRule::Text},
        {"TEL2", ArgumentRule::Text},
        {"FAX", ArgumentRule::Text},
        {"EMAIL", ArgumentRule::Text},
        {"INET", ArgumentRule::Text},
        {"BANK", ArgumentRule::Text},
        {"BLZ", ArgumentRule::Text},
        {"BIC", ArgumentRule::Text},
        {"KTO", ArgumentRule::Text},
        {"IBAN", ArgumentRule::Text},
        {"GARTENHEIME", ArgumentRule::Number},
        {"PLAETZE", ArgumentRule::Number},
        {"GEGRUENDET", ArgumentRule::Date},
        {"STANDORT", ArgumentRule::Text},
        {"FLAECHE_OEFF", ArgumentRule::Number},
        {"FLAECHE_KG", ArgumentRule::Number},
        {"FLAECHE_GES", ArgumentRule::Number},
        {"FLAECHE_A", ArgumentRule::Number},
        {"FLAECHE_B", ArgumentRule::Number},
        {"FLAECHE_C", ArgumentRule::Number},
        {"FLAECHE_S", ArgumentRule::Number},
        {"PARZELLEN", ArgumentRule::Number},
        {"LEERSTEHEND", ArgumentRule::Number},
        {"VIRTUELL", ArgumentRule::Number},
        {"FLAECHE_LEER", ArgumentRule::Number},
        {"FLAECHE_BELEGT", ArgumentRule::Number},
        {"VREGISTER", ArgumentRule::Text},
        {"REGNR", ArgumentRule::Text},
        {"REGDATUM", ArgumentRule::Date},
        {"RVN_ZEILE1", ArgumentRule::Text},
        {"RANREDE", ArgumentRule::Text},
        {"RNAME", ArgumentRule::Text},
        {"RZUSATZ", ArgumentRule::Text},
        {"RVORNAME", ArgumentRule::Text},
        {"RSTRASSE", ArgumentRule::Text},
        {"RPLZ", ArgumentRule::Text},
        {"RORT", ArgumentRule::Text},
        {"REMAIL", ArgumentRule::Text},
        {"RID_MG", ArgumentRule::Number},
        {"STEUERNR", ArgumentRule::Text},
        {"FINANZAMT", ArgumentRule::Text},
        {"FSTRASSE", ArgumentRule::Text},
        {"FPLZ", ArgumentRule::Text},
        {"FORT", ArgumentRule::Text},
        {"STPFLICHT", ArgumentRule::Text},
        {"TEXT", ArgumentRule::Text},
        {"F1", ArgumentRule::Text},
        {"F2", ArgumentRule::Text},
        {"F3", ArgumentRule::Text},
        {"F4", ArgumentRule::Text},
        {"F5", ArgumentRule::Text},
        {"F6", ArgumentRule::Text},
        {"ANLNR", ArgumentRule::Number},
        {"KARTNR", ArgumentRule::Text},
        {"ID_MG1", ArgumentRule::Number},
        {"ZBNR2", ArgumentRule::Text},
        {"RECHTSSCHUTZVERS", ArgumentRule::Number},
        {"VHAFTPFLICHTVERS", ArgumentRule::Number},
        {"KOLLUNFALLVERS", ArgumentRule::Number},
        {"REFORMULAR", ArgumentRule::Text},
        {"MAHNFORMULAR", ArgumentRule::Text},
        {"ZAHLART", ArgumentRule::Text},
        {"MITFIBU", ArgumentRule::Text},
        {"LA_STEUER_GEM", ArgumentRule::Date},
        {"LA_KG_GEM", ArgumentRule::Date},
        {"WAHLPERIODE", ArgumentRule::Number},
        {"N_WAHLTERMIN", ArgumentRule::Date},
        {"ZAHLUNGSMODUS", ArgumentRule::Text},
        {"GEWERBLICHGENUTZT", ArgumentRule::Text},
        {"SEPA_DATUM", ArgumentRule::Date},
        {"GLAEUBIGER_ID", ArgumentRule::Text},
        {"MANDATS_REF", ArgumentRule::Text},
        {"UGRUPPE", ArgumentRule::Text},
        {"KL", ArgumentRule::Text},
        {"PREFIX_RE", ArgumentRule::Text},
        {"TX_STEUER_GEM", ArgumentRule::Text},
        {"TX_KG_GEM", ArgumentRule::Text},
    };
    // Every parcel column is required. The three leading id columns use Key, so an empty cell
    // reaches the procedure as NULL rather than 0.
    static const std::vector<ImportArgument> parcels = {
        {"ID_FL", ArgumentRule::Key},
        {"ID_VP", ArgumentRule::Key},
        {"ID_VE", ArgumentRule::Key},
        {"FLURSTUECK", ArgumentRule::Text},
        {"TEILSTUECK", ArgumentRule::Text},
        {"ZUSATZ", ArgumentRule::Text},
        {"GEMARKUNG", ArgumentRule::Text},
        {"GRUNDBUCHNR", ArgumentRule::TextTrimmed},
        {"FLAECHE", ArgumentRule::Number},
        {"ZAHLTERMIN1", ArgumentRule::Text},
        {"ZAHLTERMIN2", ArgumentRule::Text},
        {"PACHTDATUM", ArgumentRule::Date},
        {"KLASSE", ArgumentRule::Text},
        {"VZWECK", ArgumentRule::Text},
        {"GSBPFLICHTIG", ArgumentRule::Text},
        {"PKN", ArgumentRule::Text},
        {"BEMERKUNG", ArgumentRule::Text},
        {"EPACHT", ArgumentRule::Number},
    };
    // The club key the procedure takes first is not in this list, so the first entry here is the
    // procedure's second argument. UGRUPPE is the only optional entry, which makes it the one
    // members column a file may omit. SEIT, GEBDATUM and P_GEBDATUM use their own date rules
    // rather than Date.
    static const std::vector<ImportArgument> members = {
        {"ID_MG", ArgumentRule::Key},
        {"ID_PZ", ArgumentRule::Key},
        {"MNR", ArgumentRule::Key},
        {"NAME", ArgumentRule::Text},
        {"VORNAME", ArgumentRule::Text},
        {"ANREDE", ArgumentRule::Text},
        {"STRASSE", ArgumentRule::Text},
        {"PLZ", ArgumentRule::PostalCode},
        {"ORT", ArgumentRule::TextTrimmed},
        {"GARTEN_NEU", ArgumentRule::Key},
        {"ATT_NEU", ArgumentRule::Text},
        {"SEIT", ArgumentRule::SinceDate},
        {"GEBDATUM", ArgumentRule::BirthDate},
        {"EINTRITT", ArgumentRule::Date},
        {"TEL_P", ArgumentRule::Text},
        {"TEL_D", ArgumentRule::Text},
        {"TEL_FUNK", ArgumentRule::Text},
        {"FAX", ArgumentRule::Text},
        {"EMAIL", ArgumentRule::Text},
        {"BERUF", ArgumentRule::Text},
        {"BANK", ArgumentRule::Text},
        {"BLZ", ArgumentRule::Text},
        {"KTO", ArgumentRule::Text},
        {"ZAHLART", ArgumentRule::Text},
        {"STATUS", ArgumentRule::TextOrA},
        {"ARCHIVSATZ", ArgumentRule::TextOrN},
        {"VERHEIRATET", ArgumentRule::Text},
        {"P_ANREDE", ArgumentRule::Text},
        {"P_NAME", ArgumentRule::Text},
        {"P_VORNAME", ArgumentRule::Text},
        {"P_GEBDATUM", ArgumentRule::BirthDate},
        {"H_DATUM", ArgumentRule::Date},
        {"P_HANDY", ArgumentRule::Text},
        {"HAFTPFLICHTV", ArgumentRule::Text},
        {"UNFALLV", ArgumentRule::Text},
        {"RECHTSSCHUTZV", ArgumentRule::Text},
        {"ZBNR3", ArgumentRule::Text},
        {"ZBEFREIT", ArgumentRule::Text},
        {"ZEITUNG", ArgumentRule::Number},
        {"KREISVORSTND", ArgumentRule::Text},
        {"SOZIALLAGE", ArgumentRule::Text},
        {"AUFNANTRAG", ArgumentRule::Date},
        {"PACHTVERTRAG", ArgumentRule::Date},
        {"UGRUPPE", ArgumentRule::GroupList, true},
        {"BIC", ArgumentRule::TextTrimmed},
        {"IBAN", ArgumentRule::TextTrimmed},
        {"AUSTRITT", ArgumentRule::Date},
        {"AUSTRITTSGRUND", ArgumentRule::Text},
        {"MANDATS_REF", ArgumentRule::Text},
        {"BBEFREIT", ArgumentRule::TextOrN},
        {"KTO_INHABER", ArgumentRule::TextTrimmed},
        {"P_EMAIL", ArgumentRule::TextTrimmed},
        {"P_MITPACHT", ArgumentRule::TextOrN},
        {"PID_MG", ArgumentRule::Key},
        {"F1", ArgumentRule::TextTrimmed},
        {"F2", ArgumentRule::TextTrimmed},
        {"F3", ArgumentRule::TextTrimmed},
        {"F4", ArgumentRule::TextTrimmed},
        {"ARBBEFREIT", ArgumentRule::TextOrN},
        {"ARBBEFR_TEXT", ArgumentRule::Text},
    };
    // Only ID_PZ is a Key here; the other id columns are Number, so a blank cell gives 0 instead
    // of NULL. ELT and WASSER are TextOrNull, so a blank cell there gives NULL where a Text column
    // would pass the empty text.
    static const std::vector<ImportArgument> plots = {
        {"ID_PZ", ArgumentRule::Key},
        {"ID_VE", ArgumentRule::Number},
        {"ID_FL", ArgumentRule::Number},
        {"ID_MG", ArgumentRule::Number},
        {"ID_VP", ArgumentRule::Number},
        {"GARTEN", ArgumentRule::Number},
        {"ATT", ArgumentRule::Text},
        {"KL", ArgumentRule::Text},
        {"BEREICH", ArgumentRule::Text},
        {"FLAECHE", ArgumentRule::Number},
        {"LAGE", ArgumentRule::Text},
        {"BEMERKUNG", ArgumentRule::Text},
        {"ELT", ArgumentRule::TextOrNull},
        {"WASSER", ArgumentRule::TextOrNull},
        {"LFLAECHE", ArgumentRule::Number},
        {"GSA", ArgumentRule::Number},
        {"GSB", ArgumentRule::Number},
        {"POS_ZABL_W", ArgumentRule::Number},
        {"POS_ZABL_E", ArgumentRule::Number},
        {"F1", ArgumentRule::Text},
        {"F2", ArgumentRule::Text},
        {"F3", ArgumentRule::Text},
        {"F4", ArgumentRule::Text},
    };
    // Shared by water and power meters. ID_PZ, INFO, HERSTELLER, TYPENBEZ and GUELTIG_BIS may be
    // missing from the file; ZNUMMER, AKTIV, DATUM, ANFSTAND, GUTHABEN and EICHJAHR are required.
    static const std::vector<ImportArgument> meters = {
        {"ID_PZ", ArgumentRule::Key, true},   {"ZNUMMER", ArgumentRule::Text},
        {"AKTIV", ArgumentRule::Text},        {"DATUM", ArgumentRule::Date},
        {"ANFSTAND", ArgumentRule::Number},   {"GUTHABEN", ArgumentRule::Number},
        {"INFO", ArgumentRule::Text, true},   {"EICHJAHR", ArgumentRule::Key},
        {"HERSTELLER", ArgumentRule::Text, true}, {"TYPENBEZ", ArgumentRule::Text, true},
        {"GUELTIG_BIS", ArgumentRule::Key, true}};
    // Shared by water and power readings; only ID_PZ and BEM are optional.
    static const std::vector<ImportArgument> readings = {
        {"ID_PZ", ArgumentRule::Key, true},   {"ZNUMMER", ArgumentRule::Text},
        {"NEU_DATUM", ArgumentRule::Date},    {"ALT_STAND", ArgumentRule::Number},
        {"NEU_STAND", ArgumentRule::Number},  {"BEM", ArgumentRule::Text, true}};
    // Only ID_MG is optional, so a work-hours file needs DATUM, STUNDEN and BEMERKUNG.
    static const std::vector<ImportArgument> workHours = {
        {"ID_MG", ArgumentRule::Key, true},   {"DATUM", ArgumentRule::Date},
        {"STUNDEN", ArgumentRule::Number},    {"BEMERKUNG", ArgumentRule::Text}};
    // Each enumerator has a case here. The return after the switch is reached only for a value
    // outside the enumeration, and it then hands back the clubs list.
    switch (kind) {
    case ImportKind::Clubs: return clubs;
    case ImportKind::Parcels: return parcels;
    case ImportKind::Members: return members;
    case ImportKind::Plots: return plots;
    case ImportKind::WaterMeters:
    case ImportKind::PowerMeters: return meters;
    case ImportKind::WaterReadings:
    case ImportKind::PowerReadings: return readings;
    case ImportKind::WorkHours: return workHours;
    }
    return clubs;
}

// Returns the stored procedure that receives a kind's rows. For a value outside the enumeration
// the switch matches nothing and the result is an empty QString.
QString importProcedure(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Clubs: return QStringLiteral("P_XLS_IMP_VEREINE");
    case ImportKind::Parcels: return QStringLiteral("P_XLS_IMP_FLURST");
    case ImportKind::Members: return QStringLiteral("P_XLS_IMP_MITGL");
    case ImportKind::Plots: return QStringLiteral("P_XLS_IMP_PARZ");
    case ImportKind::WaterMeters: return QStringLiteral("P_XLS_IMP_WASSERZAEHLER");
    case ImportKind::PowerMeters: return QStringLiteral("P_XLS_IMP_STROMZAEHLER");
    case ImportKind::WaterReadings: return QStringLiteral("P_XLS_IMP_WASSERABL");
    case ImportKind::PowerReadings: return QStringLiteral("P_XLS_IMP_STROMABL");
    case ImportKind::WorkHours: return QStringLiteral("P_XLS_IMP_PFLICHTSTD");
    }
    return {};
}

// Walks the kind's list in order and keeps each non-optional column, so the result follows the
// procedure's argument order. For members it is every column but UGRUPPE; for work hours it is
// DATUM, STUNDEN and BEMERKUNG.
QStringList requiredImportColumns(ImportKind kind)
{
    QStringList columns;
    for (const ImportArgument& argument : importArguments(kind)) {
        // The column names are plain ASCII literals, so fromLatin1 converts them unchanged.
        if (!argument.optional)
            columns.append(QString::fromLatin1(argument.column));
    }
    return columns;
}

} // namespace qel::exchange
