/*
 * Translates between field definitions and SQL column type texts for the temporary database, and
 * prepares names for SQL text. declaredType writes the type a column is created with, and
 * fieldFromDeclaredType reads a declared type back into a FieldDef. Money therefore round-trips as
 * NUMERIC with a scale of 1 to 4. checkedTableName and quotedName guard names placed into SQL, and
 * makeNamesUnique renames duplicate field names.
 */
#include "foundation/tempdb/TempTypes.h"

#include "foundation/core/Error.h"

#include <QRegularExpression>
#include <QSet>

namespace qel::tempdb {

namespace {

struct Arguments {
    int first = -1;
    int second = -1;
};

// Reads the first parenthesised number pair, and a missing number stays -1: "NUMERIC(18, 4)" gives
// 18 and 4, "VARCHAR(40)" gives 40 and -1.
Arguments arguments(const QString& declared)
{
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    Arguments args;
    const auto match = re.match(declared);
    if (match.hasMatch()) {
        args.first = match.captured(1).toInt();
        if (match.lastCapturedIndex() >= 2 && !match.captured(2).isEmpty())
            args.second = match.captured(2).toInt();
    }
    return args;
}

FieldDef field(const QString& name, Value::Type type, int size = 0, int precision = 0, int scale = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.precision = precision;
    f.scale = scale;
    return f;
}

} // namespace

QString declaredType(const FieldDef& f)
{
    switch (f.type) {
    case Value::Type::Bool: return QStringLiteral("BOOLEAN");
    case Value::Type::Int: return QStringLiteral("INTEGER");
    case Value::Type::Money: {
        // Scale is kept to 1..4 and precision must exceed it, else 18: scale 2 with precision 0
        // gives NUMERIC(18,2), and scale 6 with precision 10 gives NUMERIC(10,4).
        const int scale = f.scale > 0 && f.scale <= 4 ? f.scale : 4;
        const int precision = f.precision > scale ? f.precision : 18;
        return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(scale);
    }
    case Value::Type::Double: return QStringLiteral("DOUBLE PRECISION");
    case Value::Type::Date: return QStringLiteral("DATE");
    case Value::Type::Time: return QStringLiteral("TIME");
    case Value::Type::DateTime: return QStringLiteral("TIMESTAMP");
    case Value::Type::Bytes: return QStringLiteral("BLOB");
    case Value::Type::Empty:
    case Value::Type::Text:
        return f.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(f.size) : QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

std::optional<FieldDef> fieldFromDeclaredType(const QString& name, const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    const Arguments args = arguments(t);
    // Checked before NUMERIC, and always Money(18,4) whatever its arguments.
    if (t.startsWith(QLatin1String("MONEY")))
        return field(name, Value::Type::Money, 0, 18, 4);
    if (t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL"))) {
        // A bare NUMERIC becomes Double. NUMERIC(10) and NUMERIC(10,0) become Int, NUMERIC(18,2)
        // becomes Money and NUMERIC(18,6) becomes Double.
        const int scale = args.second < 0 ? 0 : args.second;
        const int precision = args.first < 0 ? 0 : args.first;
        if (args.first < 0)
            return field(name, Value::Type::Double);
        if (scale == 0)
            return field(name, Value::Type::Int, 0, precision, 0);
        if (scale <= 4)
            return field(name, Value::Type::Money, 0, precision, scale);
        return field(name, Value::Type::Double, 0, precision, scale);
    }
    // TIMESTAMP is tested before the TIME prefix, which would otherwise take it, and DATE must
    // match exactly.
    if (t.startsWith(QLatin1String("TIMESTAMP")) || t.startsWith(QLatin1String("DATETIME")))
        return field(name, Value::Type::DateTime);
    if (t == QLatin1String("DATE"))
        return field(name, Value::Type::Date);
    if (t.startsWith(QLatin1String("TIME")))
        return field(name, Value::Type::Time);
    if (t.startsWith(QLatin1String("BOOL")))
        return field(name, Value::Type::Bool);
    if (t.contains(QLatin1String("INT")))
        return field(name, Value::Type::Int);
    // Text is tested before BLOB, so "BLOB SUB_TYPE 1" reads as Text with no size.
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"))
        || t.contains(QLatin1String("SUB_TYPE 1")))
        return field(name, Value::Type::Text, args.first > 0 ? args.first : 0);
    if (t.contains(QLatin1String("BLOB")))
        return field(name, Value::Type::Bytes);
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return field(name, Value::Type::Double);
    // An unrecognised type gives no field, leaving the choice of type to the caller.
    return std::nullopt;
}

QString checkedTableName(const QString& table)
{
    // The whole name must match, so a leading digit, a blank or a quote, as in "2X" or "A B",
    // throws.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(table).hasMatch())
        throw Error(QStringLiteral("Ungültiger Tabellenname: %1").arg(table));
    return table;
}

QString quotedName(const QString& name)
{
    // Embedded double quotes are doubled, so a"b becomes "a""b" and stays one identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

void makeNamesUnique(FieldDefs& fields)
{
    // taken holds every name up front, so a generated name never collides with a later field's own
    // name, ignoring case. For A, a, A_1 the result is A, a_2, A_1.
    QSet<QString> taken;
    for (const FieldDef& f : fields)
        taken.insert(f.name.toUpper());
    QSet<QString> seen;
    for (FieldDef& f : fields) {
        const QString upper = f.name.toUpper();
        if (!seen.contains(upper)) {
            seen.insert(upper);
            continue;
        }
        for (int n = 1;; ++n) {
            const QString candidate = f.name + QLatin1Char('_') + QString::number(n);
            if (!taken.contains(candidate.toUpper())) {
                f.name = candidate;
                taken.insert(candidate.toUpper());
                seen.insert(candidate.toUpper());
                break;
            }
        }
    }
}

} // namespace qel::tempdb
