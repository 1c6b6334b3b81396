/*
 * Keeps a fixed list that pairs each table whose keys are drawn from a sequence with its key
 * column and that sequence, per database. After an import has written rows with their own keys,
 * the matching sequence is moved up through SetSequenceToHighestKey. The caller names a database
 * and a table as the package spells it, and the lookup matches the table case-insensitively within
 * that database only. A table that is not listed, or is listed under another database, causes no
 * call. Several tables share one sequence, such as the five bookkeeping tables drawn from
 * G_ID_EAL.
 */
#include "exchange/packages/PackageKeys.h"

#include "foundation/sql/KeySequence.h"

namespace qel {

namespace {

// One row of the list: the database the table lives in, the table, its key column and the sequence
// that draws that column's values, all given as literals of the program.
struct KeySequence {
    PackageDatabase database;
    const char* table;
    const char* key;
    const char* sequence;
};

// The tables whose keys a sequence draws, by database.
constexpr KeySequence KeySequences[] = {
    {PackageDatabase::Main, "T_VERBAND", "ID_VB", "G_ID_VB"},
    {PackageDatabase::Main, "T_VEREINE", "ID_VE", "G_ID_VE"},
    {PackageDatabase::Main, "T_MITGL", "ID_MG", "G_ID_MG"},
    {PackageDatabase::Main, "T_PARZ", "ID_PZ", "G_ID_PARZ"},
    {PackageDatabase::Main, "T_FLURST", "ID_FL", "G_ID_FLST"},
    {PackageDatabase::Main, "T_VERPACHT", "ID_VP", "G_ID_VP"},
    {PackageDatabase::Main, "T_MG_SOLL", "ID_SOLL", "G_ID_MG_SOLL"},
    {PackageDatabase::Main, "T_VE_SOLL", "ID_SOLL", "G_ID_SOLL_VE"},
    {PackageDatabase::Main, "T_VB_REKOPF", "ID_RE", "G_ID_RE_VB"},
    {PackageDatabase::Main, "T_VE_REKOPF", "ID_RE", "G_ID_RE_VE"},
    {PackageDatabase::Main, "T_PARZ_LAUBENVERS", "ID_LV", "G_ID_LV"},
    {PackageDatabase::Main, "T_PARZ_WZ_ABL", "ID_ABL", "G_ID_WZAB"},
    {PackageDatabase::Main, "T_HAUPT_WZ_ABL", "ID_ABL", "G_ID_HWZAB"},
    {PackageDatabase::Main, "T_PARZ_EZ_ABL", "ID_ABL", "G_ID_EZAB"},
    {PackageDatabase::Main, "T_HAUPT_EZ_ABL", "ID_ABL", "G_ID_HEZAB"},
    {PackageDatabase::Main, "T_LAUBENVER", "ID_VER", "G_ID_LVERSICHERUNG"},
    {PackageDatabase::Main, "T_LAUBENVER_VB", "ID_VER", "G_ID_LVERSICHERUNG_VB"},
    {PackageDatabase::Main, "T_SQL_STATEMENTS", "ID", "G_ID_SQL"},
    {PackageDatabase::Main, "T_FR_REPORTS", "ID_REP", "G_ID_REP"},
    {PackageDatabase::Main, "T_XML_PK_KOPF", "ID", "G_ID_XML"},
    {PackageDatabase::Main, "T_MITGL_JOUR", "ID_JOUR", "G_ID_MITGL_JOUR"},
    {PackageDatabase::Main, "T_PARZ_JOUR", "ID_JOUR", "G_ID_PARZ_JOUR"},
    {PackageDatabase::Main, "T_PARZ_PACHT", "ID_PACHT", "G_ID_PARZ_PACHT"},
    {PackageDatabase::Main, "T_ZAEHLER_KLASSE", "ID", "G_ID_ZAEHLER_KLASSE"},
    {PackageDatabase::Main, "T_LAUBENVER_PRSTAFFEL", "ID_STAFFEL", "G_ID_LV_PRSTAFFEL"},
    {PackageDatabase::Main, "T_VB_ZAHLEING", "ID_ZE", "G_ID_ZAHLEING"},
    {PackageDatabase::Main, "T_VE_REPOS_TEMPLATE", "ID_TPL", "G_ID_REPOS_TPL"},
    {PackageDatabase::Main, "T_VB_REPOS_TEMPLATE", "ID_TPL", "G_ID_REPOS_TPL"},
    {PackageDatabase::Main, "T_UEBWLIST", "ID_UEBW", "G_ID_UEBW"},
    {PackageDatabase::Bookkeeping, "T_BUCHUNG", "ID_BUCH", "G_ID_BUCH"},
    {PackageDatabase::Bookkeeping, "T_BUCHSTAPEL", "ID_STAPEL", "G_ID_STAPEL"},
    {PackageDatabase::Bookkeeping, "T_EALSTKTO", "ID", "G_ID_EAL"},
    {PackageDatabase::Bookkeeping, "T_VB_EAL_K", "ID", "G_ID_EAL"},
    {PackageDatabase::Bookkeeping, "T_VE_EAL_K", "ID", "G_ID_EAL"},
    {PackageDatabase::Bookkeeping, "T_VB_EAL_POS", "ID", "G_ID_EAL"},
    {PackageDatabase::Bookkeeping, "T_VE_EAL_POS", "ID", "G_ID_EAL"},
    {PackageDatabase::Bookkeeping, "T_KT_TXTHIST", "ID", "G_ID_TXTHIST"},
    {PackageDatabase::Bookkeeping, "T_ANLAGEN", "ID_ANL", "G_ID_ANL"},
    {PackageDatabase::Objects, "T_OBJECTS", "ID_B", "G_ID_B"},
};

} // namespace

void SetKeySequencePastRows(db::Transaction& transaction, PackageDatabase database, const QString& table)
{
    // Every entry is checked, but each table appears only once per database, so at most one
    // sequence moves per call; for example "t_parz" under Main moves G_ID_PARZ past the highest
    // ID_PZ.
    for (const KeySequence& k : KeySequences) {
        // The database must match as well: a table spelled like one listed under another database
        // does not pick up that entry.
        if (k.database == database && table.compare(QLatin1String(k.table), Qt::CaseInsensitive) == 0)
            SetSequenceToHighestKey(transaction, QLatin1String(k.sequence), QLatin1String(k.table), QLatin1String(k.key));
    }
}

} // namespace qel
