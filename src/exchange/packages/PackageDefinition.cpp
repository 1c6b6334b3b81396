/*
 * Turns the texts of a stored package into values a select can use. Header parameters are parsed,
 * and resolveParameters fills in those whose value holds "%". substituteCommand then puts the
 * value of each position parameter line, in line order, into the matching "::" of the position's
 * command. databaseOfTyp and readPackagePositions supply a position's database and the positions
 * themselves from T_XML_PK_POS.
 */
#include "exchange/packages/PackageDefinition.h"

#include "exchange/packages/PackageSelect.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QRegularExpression>

namespace qel {

namespace {

QStringList parameterLines(const QString& text)
{
    // Blanks and tabs are removed everywhere, inside values as well: "NAME = a b" becomes
    // "NAME=ab". A CR LF pair leaves an empty piece, which is skipped.
    QString plain = text;
    plain.remove(u' ');
    plain.remove(u'\t');
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    return plain.split(breaks, Qt::SkipEmptyParts);
}

} // namespace

std::vector<PackageParameter> parseHeaderParameters(const QString& text)
{
    std::vector<PackageParameter> parameters;
    for (const QString& line : parameterLines(text)) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" is a name with an empty value; "A=B=C" gives name A and value B=C.
        parameters.push_back(eq < 0 ? PackageParameter{line, QString()}
                                    : PackageParameter{line.left(eq), line.mid(eq + 1)});
    }
    return parameters;
}

QStringList parsePositionParameters(const QString& text)
{
    return parameterLines(text);
}

std::vector<PackageParameter> resolveParameters(std::vector<PackageParameter> parameters, int currentClub,
                                                const std::function<std::optional<QString>(const QString&)>& ask)
{
    for (PackageParameter& p : parameters) {
        // The whole value is replaced, not just the "%": "ID_VE=%" with current club 12 becomes
        // "ID_VE=12".
        if (!p.value.contains(u'%'))
            continue;
        if (p.name == QStringLiteral("ID_VE")) {
            if (currentClub < 1)
                throw Error(QStringLiteral("Bitte vorher aktuellen Verein wählen!"));
            p.value = QString::number(currentClub);
            continue;
        }
        // An unset ask counts as no answer.
        const std::optional<QString> answer = ask ? ask(p.name) : std::nullopt;
        if (!answer || answer->isEmpty())
            throw Error(QStringLiteral("Selektiver Export kann ohne Wertangabe nicht ausgeführt werden, Abbruch!"));
        p.value = *answer;
    }
    return parameters;
}

QString positionName(const PackagePosition& position)
{
    return QStringLiteral("Position %1 (%2)").arg(position.pos).arg(position.table);
}

QString substituteCommand(const PackagePosition& position, const std::vector<PackageParameter>& parameters)
{
    const QStringList names = parsePositionParameters(position.filterParams);
    const std::vector<qsizetype> offsets = placeholderOffsets(position.selectCmd);
    if (qsizetype(offsets.size()) != names.size())
        throw Error(QStringLiteral("%1: das Select-Kommando hat %2 Platzhalter \"::\", aber %3 Parameter.")
                        .arg(positionName(position)).arg(offsets.size()).arg(names.size()));
    QString result;
    qsizetype from = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Names pair with placeholders by position, the first line with the first "::", and the
        // first header parameter of that name wins.
        const auto found = std::find_if(parameters.begin(), parameters.end(),
                                        [&](const PackageParameter& p) { return p.name == names[i]; });
        if (found == parameters.end())
            throw Error(QStringLiteral("%1: der Parameter %2 ist im Paketkopf nicht definiert.")
                            .arg(positionName(position), names[i]));
        // For "select * from T where ID_VE = ::" and ID_VE=12, the text up to "::" is copied and
        // placeholderLiteral("12") appended; `from` then skips the two characters of "::".
        result += position.selectCmd.mid(from, offsets[size_t(i)] - from) + placeholderLiteral(found->value);
        from = offsets[size_t(i)] + 2;
    }
    return result + position.selectCmd.mid(from);
}

PackageDatabase databaseOfTyp(const QString& typ)
{
    // Trimmed and upper-cased, so " f " names the bookkeeping database.
    const QString t = typ.trimmed().toUpper();
    if (t.isEmpty())
        return PackageDatabase::Main;
    if (t == QStringLiteral("F"))
        return PackageDatabase::Bookkeeping;
    if (t == QStringLiteral("O"))
        return PackageDatabase::Objects;
    throw Error(QStringLiteral("Unbekannte Herkunfts-Datenbank: ") + typ);
}

std::vector<PackagePosition> readPackagePositions(db::Transaction& transaction, int packageId)
{
    db::Statement select(transaction, QStringLiteral(
        "select POS, TYP, TABELLE, BESCHREIBUNG, SELECT_CMD, FILTER_PARAMS, DEAKTIVIERT "
        "from T_XML_PK_POS where ID = ? order by POS"));
    db::ResultSet rows = select.open({packageId});
    std::vector<PackagePosition> positions;
    while (rows.next()) {
        PackagePosition p;
        p.pos = rows.value(0).toInt();
        p.typ = rows.value(1).toString().trimmed();
        p.table = rows.value(2).toString().trimmed();
        p.description = rows.value(3).toString();
        p.selectCmd = rows.value(4).toString();
        p.filterParams = rows.value(5).toString();
        // Only "J" deactivates; any other value, null included, leaves the position active.
        p.deactivated = rows.value(6).toString().trimmed() == QStringLiteral("J");
        positions.push_back(std::move(p));
    }
    return positions;
}

} // namespace qel
