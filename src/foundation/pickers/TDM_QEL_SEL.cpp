/*
 * Builds one select per picker and hands it, with the field list and bound values, to the owned
 * Chooser through pick(), the only place m_selection is filled. PickRows and PickRowsPreset differ
 * only in whether several rows may be marked and some are marked in advance. Each picker reads
 * what it needs from m_selection and then empties it, so selection() holds rows only after a
 * direct PickRows or PickRowsPreset call. Pickers that return a key give 0 on cancel; the others
 * return Chosen or Cancelled and write their results into reference parameters.
 */
#include "foundation/pickers/TDM_QEL_SEL.h"

#include "foundation/config/AppState.h"

namespace qel {

namespace {

// Every picker shares one stored column layout.
const QString Modul = QStringLiteral("QEL");

// Empty parts are dropped, so "A;;B;" gives the two fields A and B, and a trailing ";" adds no
// field.
QStringList fieldsOf(const QString& feldList)
{
    return feldList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A column past the end of the row yields an empty string instead of an index error, so callers
// may read any column number.
QString text(const VarArray& row, size_t column)
{
    return column < row.size() ? row[column].toString() : QString();
}

} // namespace

// The database and the state are held by reference and must outlive this instance; the chooser is
// owned.
TDM_QEL_SEL::TDM_QEL_SEL(db::Database& database, const AppState& state, std::unique_ptr<Chooser> chooser)
    : m_database(database), m_state(state), m_chooser(std::move(chooser))
{
}

TDM_QEL_SEL::~TDM_QEL_SEL() = default;

int TDM_QEL_SEL::pick(PickRequest request)
{
    // Cleared first so that a cancelled or throwing choice leaves no rows of an earlier pick
    // behind.
    m_selection.clear();
    PickedRows rows;
    // The current user keys the stored column layout and window position; an exception from the
    // select passes through with the selection still empty.
    if (!m_chooser->choose(m_database, m_state.CurrentUser, request, rows))
        return Cancelled;
    // Every row carries one value per requested field, whatever the chooser delivered.
    for (VarArray& row : rows)
        row.resize(size_t(request.fieldList.size()));
    m_selection = std::move(rows);
    return Chosen;
}

int TDM_QEL_SEL::PickRows(const QString& modul, const QString& formKey, const QString& sql, const QString& feldList,
                          const db::Params& params)
{
    PickRequest request;
    request.moduleName = modul;
    request.formKey = formKey;
    request.sql = sql;
    request.params = params;
    request.fieldList = fieldsOf(feldList);
    return pick(std::move(request));
}

int TDM_QEL_SEL::PickRowsPreset(const QString& modul, const QString& formKey, const QString& sql,
                                const QString& feldList, const QString& idFeld, const QString& preSelection,
                                const db::Params& params)
{
    PickRequest request;
    request.moduleName = modul;
    request.formKey = formKey;
    request.sql = sql;
    request.params = params;
    request.fieldList = fieldsOf(feldList);
    // Only this path sets multiselect; the dialog chooser copies the id field and the
    // pre-selection only when it is set.
    request.multiselect = true;
    request.idField = idFeld;
    request.preSelection = preSelection;
    return pick(std::move(request));
}

QString TDM_QEL_SEL::firstValue(int column) const
{
    // Returns the column of the first marked row as text, or empty when nothing was chosen or the
    // column lies past the row.
    return m_selection.empty() ? QString() : text(m_selection.front(), size_t(column));
}

qint64 TDM_QEL_SEL::pickKey(const QString& formKey, const QString& sql, const QString& feldList,
                            const db::Params& params)
{
    qint64 key = 0;
    // The key is the first field of the first marked row, so feldList must name the key column
    // first.
    if (PickRows(Modul, formKey, sql, feldList, params) == Chosen && !m_selection.empty())
        key = m_selection.front().front().toInt64();
    // Cleared so the picked rows never stay visible through selection(); a cancelled choice
    // returns the initial 0.
    m_selection.clear();
    return key;
}

qint64 TDM_QEL_SEL::Get_RE_ID_MG(int idMg)
{
    // The member id is bound to the ? marker and not formatted into the text.
    return pickKey(QStringLiteral("SFRM_RECHNUNG_MG"),
                   QStringLiteral("select ID_RE,RENR,DATUM from T_VE_REKOPF where ID_MG=? "
                                  "and STATUS in ('E', 'O', 'B')"),
                   QStringLiteral("ID_RE;RENR;DATUM"), {idMg});
}

qint64 TDM_QEL_SEL::Get_RE_ID_VE(int idVe)
{
    return pickKey(QStringLiteral("SFRM_RECHNUNG_VE"),
                   QStringLiteral("select ID_RE,RENR,DATUM from T_VB_REKOPF where ID_VE=? "
                                  "and STATUS in ('E', 'O', 'B')"),
                   QStringLiteral("ID_RE;RENR;DATUM"), {idVe});
}

qint64 TDM_QEL_SEL::Get_FREIPARZ(int idVe)
{
    // A plot counts as free when its ID_MG is NULL or 0.
    return pickKey(QStringLiteral("SFRM_FREIPARZ_VE"),
                   QStringLiteral("select ID_PZ,GARTEN,ATT,BEREICH from T_PARZ where (ID_VE=?) and "
                                  "((ID_MG is NULL) or (ID_MG=0)) "),
                   QStringLiteral("ID_PZ;GARTEN;ATT;BEREICH"), {idVe});
}

int TDM_QEL_SEL::pickFormular(const QString& mode, int idClient, const QString& typCondition, const QString& formKey,
                              QString& formular)
{
    // The table name comes from this switch only.
    const bool club = mode == QLatin1String("VE");
    // The spaces around %1 keep the inserted condition apart from the table name and the "and";
    // typCondition must begin with "where" for the result to be a valid select.
    const QString sql = club ? QStringLiteral("select FORMULAR, TITEL, FORMFILE from T_VE_REFORM  %1  and ID_VE=?")
                             : QStringLiteral("select FORMULAR, TITEL, FORMFILE from T_VB_REFORM  %1  and ID_VB=?");
    // For "VE" the club id is bound to ID_VE; for any other mode the value 1 is bound to ID_VB and
    // idClient is not used. For example, mode "VB" with idClient 7 selects the forms with ID_VB=1.
    const int result = PickRows(Modul, formKey, sql.arg(typCondition), QStringLiteral("FORMULAR;TITEL;FORMFILE"),
                                {club ? idClient : 1});
    if (result == Chosen)
        formular = firstValue(0);
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::Get_RE_FORMULAR(const QString& mode, int idClient, QString& formular)
{
    return pickFormular(mode, idClient, QStringLiteral("where TYP='R'"), QStringLiteral("SFRM_REFORM"), formular);
}

int TDM_QEL_SEL::Get_MA_FORMULAR(const QString& mode, int idClient, QString& formular)
{
    // Matches every TYP whose first character is M.
    return pickFormular(mode, idClient, QStringLiteral("where  substring(TYP from 1 for 1)= 'M'"),
                        QStringLiteral("SFRM_MAFORM"), formular);
}

int TDM_QEL_SEL::GET_REREC_VE(ReRecVE& out)
{
    const int result = PickRows(
        Modul, QStringLiteral("SFRM_REREC_VE"),
        QStringLiteral("select ID_VE,VNR,NAME,STRASSE,PLZ,ORT,RANREDE,RNAME,RSTRASSE,RPLZ,RORT,ZAHLART,ZAHLUNGSMODUS "
                       "from t_VEREINE"),
        QStringLiteral("ID_VE;VNR;NAME;STRASSE;PLZ;ORT;RANREDE;RNAME;RSTRASSE;RPLZ;RORT;ZAHLART;ZAHLUNGSMODUS"));
    if (result == Chosen && !m_selection.empty()) {
        const VarArray& row = m_selection.front();
        out.ID_VE = row[0].toInt64();
        // texts[i] takes column i+1 because column 0 is ID_VE, so this array must follow the
        // select's column order: texts[0] (VNR) reads column 1 and texts[11] (ZAHLUNGSMODUS) reads
        // column 12.
        QString* texts[] = {&out.VNR,   &out.NAME,     &out.STRASSE, &out.PLZ, &out.ORT,     &out.RANREDE,
                            &out.RNAME, &out.RSTRASSE, &out.RPLZ,    &out.RORT, &out.ZAHLART, &out.ZAHLUNGSMODUS};
        for (size_t i = 0; i < std::size(texts); ++i)
            *texts[i] = text(row, i + 1);
    }
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::GET_REREC_MG(int idVe, ReRecMG& out)
{
    const int result = PickRows(
        Modul, QStringLiteral("SFRM_REREC_MG"),
        QStringLiteral("select ID_MG,ANREDE,NAME,VORNAME,STRASSE,PLZ,ORT,ZAHLART,ZAHLUNGSMODUS from T_MITGL where ID_VE=?"),
        QStringLiteral("ID_MG;ANREDE;NAME;VORNAME;STRASSE;PLZ;ORT;ZAHLART;ZAHLUNGSMODUS"), {idVe});
    if (result == Chosen && !m_selection.empty()) {
        const VarArray& row = m_selection.front();
        out.ID_MG = row[0].toInt64();
        // Uses the same mapping as GET_REREC_VE: texts[i] takes column i+1, from ANREDE in column
        // 1 to ZAHLUNGSMODUS in column 8.
        QString* texts[] = {&out.ANREDE, &out.NAME, &out.VORNAME, &out.STRASSE,
                            &out.PLZ,    &out.ORT,  &out.ZAHLART, &out.ZAHLUNGSMODUS};
        for (size_t i = 0; i < std::size(texts); ++i)
            *texts[i] = text(row, i + 1);
    }
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::GET_KAGRUPPE(QString& name, const QString& bezug)
{
    const int result = PickRows(Modul, QStringLiteral("SFRM_KA_GRUPPE"),
                                QStringLiteral("select NAME from T_KA_GRUPPEN where BEZUG=?"), QStringLiteral("NAME"),
                                {bezug});
    // Unlike GET_FUNKTION, name is not cleared beforehand, so it keeps its value on cancel.
    if (result == Chosen)
        name = firstValue(0);
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::GET_FUNKTION(QString& funktion)
{
    // Cleared first so the caller sees an empty function after a cancel.
    funktion.clear();
    const int result = PickRows(Modul, QStringLiteral("SFRM_FUNKTIONEN"),
                                QStringLiteral("select FUNKTION from T_WFUNKTIONEN union distinct "
                                               "select FUNKTION from T_SOFUNKTIONEN order by 1"),
                                QStringLiteral("FUNKTION"));
    if (result == Chosen)
        funktion = firstValue(0);
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::GET_AUSZEICHNUNG(QString& auszeichnung)
{
    auszeichnung.clear();
    const int result = PickRows(Modul, QStringLiteral("SFRM_ASZ"), QStringLiteral("select AUSZEICHNUNG from T_AUSZEICHNUNG "),
                                QStringLiteral("AUSZEICHNUNG"));
    if (result == Chosen)
        auszeichnung = firstValue(0);
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::pickList(const QString& formKey, const QString& sql, const QString& feldList, const QString& idFeld,
                          const QString& preSelection, QString& liste)
{
    const int result = PickRowsPreset(Modul, formKey, sql, feldList, idFeld, preSelection);
    // liste is written on every outcome: on cancel values stays empty and liste becomes "", while
    // chosen rows "A" and "B" give "A,B".
    QStringList values;
    if (result == Chosen)
        for (const VarArray& row : m_selection)
            values << text(row, 0);
    liste = values.join(QLatin1Char(','));
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::GET_KLASSEN(QString& liste)
{
    // With no pre-selection, nothing is marked when the chooser opens.
    return pickList(QStringLiteral("SFRM_FLKLASSE"), QStringLiteral("select KLASSE from T_KLASS_FLURST order by KLASSE"),
                    QStringLiteral("KLASSE"), QStringLiteral("KLASSE"), QString(), liste);
}

int TDM_QEL_SEL::GET_MGSTATUS(QString& liste)
{
    return pickList(QStringLiteral("SFRM_MG_STATUS"),
                    QStringLiteral("select STATUS, BESCHREIBUNG from T_STATUS order by STATUS"), QStringLiteral("STATUS"),
                    QStringLiteral("STATUS"), QString(), liste);
}

int TDM_QEL_SEL::Get_UmlageGruppe(QString& gruppen, QString& beschreibungen)
{
    beschreibungen.clear();
    // The current gruppen string serves as the pre-selection, so it must be in the stored form
    // with a comma after each group.
    const int result = PickRowsPreset(Modul, QStringLiteral("SFRM_UGRUPPE"),
                                      QStringLiteral("select ugruppe,beschreibung from T_UMLAGE_GRUPPE "),
                                      QStringLiteral("UGRUPPE;BESCHREIBUNG"), QStringLiteral("UGRUPPE"), gruppen);
    // Groups and descriptions come from the same rows in the same order, so the i-th description
    // belongs to the i-th group; rows (U1, Garten) and (U2, Wege) give "U1,U2" and "Garten,Wege".
    if (result == Chosen) {
        QStringList groups, descriptions;
        for (const VarArray& row : m_selection) {
            groups << text(row, 0);
            descriptions << text(row, 1);
        }
        gruppen = groups.join(QLatin1Char(','));
        beschreibungen = descriptions.join(QLatin1Char(','));
    }
    m_selection.clear();
    return result;
}

int TDM_QEL_SEL::GET_KA(QString& liste, const QString& bezug)
{
    const int result = PickRowsPreset(Modul, QStringLiteral("SFRM_KA"),
                                      QStringLiteral("select ID_KA,TEXT from T_KOST_ART where STATUS='A' and BEZUG=?"),
                                      QStringLiteral("ID_KA;TEXT"), QStringLiteral("ID_KA"), liste, {bezug});
    if (result == Chosen) {
        QStringList keys;
        for (const VarArray& row : m_selection)
            keys << QString::number(row.front().toInt64());
        liste = keys.join(QLatin1Char(','));
    }
    m_selection.clear();
    return result;
}

} // namespace qel
