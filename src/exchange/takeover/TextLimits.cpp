/*
 * Finds how many characters each text parameter of a write statement may hold, from the database's
 * RDB$ system tables. textLimitsOf knows two forms. For "execute procedure" it maps each input
 * parameter, through takeoverTextTargets, to a column of the table that procedure writes. For
 * "insert into ... values" it maps each "?" to its named column. Limits come out one per
 * parameter, in statement order. textLength and leftText count and cut by code points, so a
 * surrogate pair is never split.
 */
#include "exchange/takeover/TextLimits.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace qel::exchange {

namespace {

// Text, varchar and text blob fields of the catalogue (RDB$FIELD_TYPE 14, 37, 261 sub type 1).
struct CatalogueText {
    bool text = false;
    int length = 0; // characters; 0 for a blob
};

CatalogueText catalogueText(const VarArray& row)
{
    // Row layout as both catalogue selects give it: name, field type, character length, sub type.
    const int type = row[1].toInt();
    if (type == 14 || type == 37)
        return {true, row[2].toInt()};
    // A text blob counts as text with length 0, meaning no length of its own.
    if (type == 261 && row[3].toInt() == 1)
        return {true, 0};
    return {};
}

QHash<QString, CatalogueText> columnsOf(db::Transaction& transaction, const QString& table)
{
    db::Statement select(transaction, QStringLiteral(
        "select trim(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_SUB_TYPE "
        "from RDB$RELATION_FIELDS R join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
        "where R.RDB$RELATION_NAME = ?"));
    db::ResultSet rows = select.open({table.toUpper()});
    QHash<QString, CatalogueText> columns;
    while (rows.next())
        columns.insert(rows.value(0).toString(), catalogueText(rows.row()));
    // No catalogue rows means no such table, which is an error rather than a table without limits.
    if (columns.isEmpty())
        throw Error(QStringLiteral("Die Tabelle %1 gibt es in der Datenbank nicht.").arg(table));
    return columns;
}

TextLimit limitFor(const QHash<QString, CatalogueText>& columns, const QString& column, int argumentLength)
{
    const auto found = columns.constFind(column);
    // An unknown or non-text column gives a default TextLimit.
    if (found == columns.constEnd() || !found->text)
        return {};
    int length = found->length;
    // The tighter of the two lengths wins. Column 60 with argument 80 gives 60; a blob column (0)
    // with argument 40 gives 40; argument 0 keeps the column's length.
    if (argumentLength > 0 && (length == 0 || argumentLength < length))
        length = argumentLength;
    return {column, length};
}

std::vector<TextLimit> procedureLimits(db::Transaction& transaction, const QString& procedure)
{
    const std::vector<TextTarget>& targets = takeoverTextTargets();
    const auto target = std::find_if(targets.begin(), targets.end(), [&](const TextTarget& t) {
        return t.procedure.compare(procedure, Qt::CaseInsensitive) == 0;
    });
    if (target == targets.end())
        throw Error(QStringLiteral("Für die Prozedur %1 ist nicht bekannt, wohin sie ihre Texte schreibt.").arg(procedure));
    const QHash<QString, CatalogueText> columns = columnsOf(transaction, target->table);
    // Only input parameters (type 0), in parameter order, so each limit lines up with its place in
    // the call.
    db::Statement select(transaction, QStringLiteral(
        "select trim(P.RDB$PARAMETER_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_SUB_TYPE "
        "from RDB$PROCEDURE_PARAMETERS P join RDB$FIELDS F on F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
        "where P.RDB$PROCEDURE_NAME = ? and P.RDB$PARAMETER_TYPE = 0 order by P.RDB$PARAMETER_NUMBER"));
    db::ResultSet rows = select.open({procedure.toUpper()});
    std::vector<TextLimit> limits;
    while (rows.next()) {
        const QString argument = rows.value(0).toString();
        const CatalogueText declared = catalogueText(rows.row());
        // Non-text and not-stored parameters still push an empty entry, so later entries keep
        // their positions.
        if (!declared.text || target->notStored.contains(argument)) {
            limits.push_back({});
            continue;
        }
        QString column = argument;
        // If several pairs name the argument, the last one wins.
        for (const auto& [from, to] : target->renamed) {
            if (from == argument)
                column = to;
        }
        limits.push_back(limitFor(columns, column, declared.length));
    }
    return limits;
}

std::vector<TextLimit> insertLimits(db::Transaction& transaction, const QString& table, const QString& columnList,
                                    const QString& valueList)
{
    const QHash<QString, CatalogueText> columns = columnsOf(transaction, table);
    const QStringList names = columnList.split(QLatin1Char(','));
    const QStringList values = valueList.split(QLatin1Char(','));
    std::vector<TextLimit> limits;
    // Only "?" values give entries. "insert into T (A, B, C) values (?, 0, ?)" yields limits for A
    // and C, matching the two parameters; the loop stops at the shorter list.
    for (qsizetype i = 0; i < values.size() && i < names.size(); ++i) {
        if (values[i].trimmed() == QLatin1String("?"))
            limits.push_back(limitFor(columns, names[i].trimmed().toUpper(), 0));
    }
    return limits;
}

} // namespace

const std::vector<TextTarget>& takeoverTextTargets()
{
    const auto notStored = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* name : names)
            list << QString::fromLatin1(name);
        return list;
    };
    const auto as = [](const char* argument, const char* column) {
        return std::pair<QString, QString>{QString::fromLatin1(argument), QString::fromLatin1(column)};
    };
    // Built once on first call; procedure names are matched case-insensitively in procedureLimits.
    static const std::vector<TextTarget> targets = {
        {QStringLiteral("P_WRITE_ANREDE"), QStringLiteral("T_ANREDEN"), {}, {}},
        {QStringLiteral("P_WRITE_AUSZEICHNUNG"), QStringLiteral("T_AUSZEICHNUNG"), {}, {}},
        {QStringLiteral("P_WRITE_WFUNKTION"), QStringLiteral("T_WFUNKTIONEN"), {}, {}},
        {QStringLiteral("P_WRITE_SOFUNKTION"), QStringLiteral("T_SOFUNKTIONEN"), {}, {}},
        {QStringLiteral("P_WRITE_KLASS_FLURST"), QStringLiteral("T_KLASS_FLURST"), {}, {}},
        {QStringLiteral("P_WRITE_STANDORT"), QStringLiteral("T_GEMARKUNG"), {as("STANDORT", "GEMARKUNG")}, {}},
        {QStringLiteral("P_WRITE_VEREIN"), QStringLiteral("T_VEREINE"), {as("TEXT_", "TEXT")}, notStored({"VEREINSVERSION"})},
        {QStringLiteral("P_WRITE_VB_KA"), QStringLiteral("T_ABRVORG_VB"), {}, {}},
        {QStringLiteral("P_WRITE_VE_SOLL"), QStringLiteral("T_ABRVORG_VE"), {},
         notStored({"WAMODUS", "EAMODUS", "SSTMODE", "PACHTMODUS"})},
        {QStringLiteral("P_WRITE_VERPAECHTER"), QStringLiteral("T_VERPACHT"), {as("TEXT_", "TEXT")}, notStored({"VPNR"})},
        {QStringLiteral("P_WRITE_FLURST"), QStringLiteral("T_FLURST"), {}, notStored({"VPNR", "VNR"})},
        {QStringLiteral("P_WRITE_VB_VORSTAND"), QStringLiteral("T_VB_VORSTAND"), {}, notStored({"VNR"})},
        {QStringLiteral("P_WRITE_VE_VORSTAND"), QStringLiteral("T_VE_VORSTAND"), {}, notStored({"VNR"})},
        {QStringLiteral("P_WRITE_MITGL"), QStringLiteral("T_MITGL"), {},
         notStored({"VNR", "STATUS", "ARCHIV"})},
        {QStringLiteral("P_WRITE_MITGL_AUSZ"), QStringLiteral("T_MITGL_AUSZEICHN"), {}, notStored({"VNR"})},
        {QStringLiteral("P_WRITE_MITGL_KINDER"), QStringLiteral("T_MITGL_KINDER"), {}, notStored({"VNR"})},
        {QStringLiteral("P_WRITE_MITGL_FUNKTION"), QStringLiteral("T_MITGL_FUNKTION"), {}, notStored({"VNR"})},
        {QStringLiteral("P_WRITE_MITGL_VERSICHERUNG"), QStringLiteral("T_MITGL"), {}, notStored({"VERSICHERUNG"})},
        {QStringLiteral("P_WRITE_PARZ"), QStringLiteral("T_PARZ"), {}, notStored({"VNR", "FLURSTNR", "VPNR"})},
        {QStringLiteral("P_WRITE_PARZ_WZ"), QStringLiteral("T_PARZ_WZ"), {}, {}},
        {QStringLiteral("P_WRITE_PARZ_EZ"), QStringLiteral("T_PARZ_EZ"), {}, {}},
        {QStringLiteral("P_WRITE_WZ_ABL"), QStringLiteral("T_PARZ_WZ_ABL"), {}, notStored({"ABGERECHNET"})},
        {QStringLiteral("P_WRITE_EZ_ABL"), QStringLiteral("T_PARZ_EZ_ABL"), {}, notStored({"ABGERECHNET"})},
        {QStringLiteral("P_WRITE_PARZ_LVERSICHERUNG"), QStringLiteral("T_PARZ_LAUBENVERS"), {}, notStored({"GBRUCH"})},
        // The tax codes keep no text.
        {QStringLiteral("P_WRITE_STCODE"), QStringLiteral("T_STCODE"), {}, notStored({"TEXT"})},
        {QStringLiteral("P_F_WRITE_KONTO"), QStringLiteral("T_KONTEN"), {}, {}},
        {QStringLiteral("P_F_WRITE_BUCHUNG"), QStringLiteral("T_BUCHUNG"), {}, {}},
        {QStringLiteral("P_F_WRITE_ANLAGE"), QStringLiteral("T_ANLAGEN"), {}, {}},
        {QStringLiteral("P_WRITE_WUP_RE_KOPF_VB"), QStringLiteral("T_VB_REKOPF"), {}, notStored({"VNR", "STATUS"})},
        {QStringLiteral("P_WRITE_WUP_RE_KOPF_VE"), QStringLiteral("T_VE_REKOPF"), {}, notStored({"VNR", "STATUS"})},
        {QStringLiteral("P_WRITE_WUP_RE_POS_VB"), QStringLiteral("T_VB_REPOS"), {}, notStored({"RENR"})},
        {QStringLiteral("P_WRITE_WUP_RE_POS_VE"), QStringLiteral("T_VE_REPOS"), {}, notStored({"RENR"})},
    };
    return targets;
}

std::vector<TextLimit> textLimitsOf(db::Transaction& transaction, const QString& sql)
{
    static const QRegularExpression procedure(QStringLiteral("^\\s*execute\\s+procedure\\s+(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression insert(QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*values\\s*\\((.*)\\)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    // The procedure form is tried first; a statement matching neither form throws.
    if (const QRegularExpressionMatch m = procedure.match(sql); m.hasMatch())
        return procedureLimits(transaction, m.captured(1));
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch())
        return insertLimits(transaction, m.captured(1), m.captured(2), m.captured(3));
    throw Error(QStringLiteral("Für die Anweisung ist nicht bekannt, wohin sie ihre Texte schreibt: ") + sql);
}

qsizetype textLength(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate directly after a high one belongs to the same code point and is not
        // counted, so "a" followed by an emoji is three QChars but length 2.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

QString leftText(const QString& text, qsizetype length)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            continue;
        // Cuts before the (length+1)-th code point, so an emoji then "b" cut to 1 keeps the whole
        // emoji. Length 0 gives an empty text, and text no longer than length comes back whole.
        if (count == length)
            return text.left(i);
        ++count;
    }
    return text;
}

} // namespace qel::exchange
