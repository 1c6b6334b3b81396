/*
 * Turns Firebird system-table type codes into SQL type text and decides whether two columns,
 * constraints, indices, views, procedures or triggers of the structure model match. Source
 * comparisons go through normalizedSource, so layout and keyword case outside quotes never count
 * as a change, while quoted text must match exactly. classifyTypeChange builds on DataType::sameAs
 * and rates a column's type change as same, widening, narrowing or incompatible. The Schema
 * lookups return pointers into the model's containers, or null when the name is absent.
 */
#include "shell/structure/SchemaModel.h"

#include <QRegularExpression>

#include <algorithm>

namespace qel::structure {

namespace {

// RDB$FIELD_TYPE codes of Firebird 3.
constexpr int TypeSmallint = 7;
constexpr int TypeInteger = 8;
constexpr int TypeFloat = 10;
constexpr int TypeDFloat = 11;
constexpr int TypeDate = 12;
constexpr int TypeTime = 13;
constexpr int TypeChar = 14;
constexpr int TypeBigint = 16;
constexpr int TypeBoolean = 23;
constexpr int TypeDouble = 27;
constexpr int TypeTimestamp = 35;
constexpr int TypeVarchar = 37;
constexpr int TypeCstring = 40;
constexpr int TypeBlob = 261;

// Digits a NUMERIC without stored precision holds (old databases leave it 0).
int storageDigits(int fieldType)
{
    switch (fieldType) {
    case TypeSmallint: return 4;
    case TypeInteger: return 9;
    default: return 18;
    }
}

// Subtype 1 or 2, or a negative scale, marks an integer storage type as NUMERIC or DECIMAL rather
// than a plain integer.
bool isScaled(const DataType& t)
{
    return t.subType == 1 || t.subType == 2 || t.scale < 0;
}

int effectivePrecision(const DataType& t)
{
    return t.precision > 0 ? t.precision : storageDigits(t.fieldType);
}

// Prefers the character count and falls back to length when charLength is 0 or less.
int characters(const DataType& t)
{
    return t.charLength > 0 ? t.charLength : t.length;
}

bool sameNames(const QStringList& a, const QStringList& b)
{
    return a == b;
}

} // namespace

bool DataType::isText() const
{
    return fieldType == TypeChar || fieldType == TypeVarchar || fieldType == TypeCstring;
}

bool DataType::isBlob() const
{
    return fieldType == TypeBlob;
}

bool DataType::isExactNumeric() const
{
    return fieldType == TypeSmallint || fieldType == TypeInteger || fieldType == TypeBigint;
}

bool DataType::isApproximate() const
{
    return fieldType == TypeFloat || fieldType == TypeDouble || fieldType == TypeDFloat;
}

// A character set equal to the database default, compared case-insensitively, or an empty one is
// left out of the text. Example: INTEGER storage, subType 1, scale -2, precision 0 gives
// "NUMERIC(9,2)"; subType 2 would give DECIMAL. An unknown code becomes an SQL comment naming the
// code.
QString DataType::sql(const QString& defaultCharset) const
{
    auto withCharset = [&](const QString& base) {
        if (charset.isEmpty() || charset.compare(defaultCharset, Qt::CaseInsensitive) == 0)
            return base;
        return base + QStringLiteral(" CHARACTER SET ") + charset;
    };
    switch (fieldType) {
    case TypeSmallint:
    case TypeInteger:
    case TypeBigint:
        if (isScaled(*this))
            return QStringLiteral("%1(%2,%3)")
                .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                .arg(effectivePrecision(*this))
                .arg(-scale);
        return fieldType == TypeSmallint ? QStringLiteral("SMALLINT")
             : fieldType == TypeInteger  ? QStringLiteral("INTEGER")
                                         : QStringLiteral("BIGINT");
    case TypeFloat: return QStringLiteral("FLOAT");
    case TypeDFloat:
    case TypeDouble: return QStringLiteral("DOUBLE PRECISION");
    case TypeDate: return QStringLiteral("DATE");
    case TypeTime: return QStringLiteral("TIME");
    case TypeTimestamp: return QStringLiteral("TIMESTAMP");
    case TypeBoolean: return QStringLiteral("BOOLEAN");
    case TypeChar: return withCharset(QStringLiteral("CHAR(%1)").arg(characters(*this)));
    case TypeVarchar: return withCharset(QStringLiteral("VARCHAR(%1)").arg(characters(*this)));
    case TypeCstring: return withCharset(QStringLiteral("CSTRING(%1)").arg(characters(*this)));
    case TypeBlob: {
        QString text = QStringLiteral("BLOB SUB_TYPE ");
        text += subType == 1 ? QStringLiteral("TEXT") : subType == 0 ? QStringLiteral("BINARY") : QString::number(subType);
        // A segment size of 0 or 80 is not written.
        if (segmentLength > 0 && segmentLength != 80)
            text += QStringLiteral(" SEGMENT SIZE %1").arg(segmentLength);
        return subType == 1 ? withCharset(text) : text;
    }
    default: return QStringLiteral("/* Typ %1 */").arg(fieldType);
    }
}

// Scaled exact numerics compare declared meaning, not storage. For example, NUMERIC(9,2) stored as
// INTEGER equals NUMERIC(9,2) stored as BIGINT when both carry precision 9. Unscaled ones must
// share a storage type. DOUBLE and D_FLOAT count as equal, but FLOAT matches only FLOAT. Segment
// size is ignored for blobs, and a blob's charset only counts for subtype 1.
bool DataType::sameAs(const DataType& other) const
{
    if (isExactNumeric() && other.isExactNumeric()) {
        if (isScaled(*this) != isScaled(other))
            return false;
        if (!isScaled(*this))
            return fieldType == other.fieldType;
        return effectivePrecision(*this) == effectivePrecision(other) && scale == other.scale
            && (subType == 2) == (other.subType == 2);
    }
    if (fieldType != other.fieldType) {
        // DOUBLE PRECISION of old dialect-1 databases.
        return isApproximate() && other.isApproximate() && fieldType != TypeFloat && other.fieldType != TypeFloat;
    }
    if (isText())
        return characters(*this) == characters(other)
            && charset.compare(other.charset, Qt::CaseInsensitive) == 0;
    if (isBlob())
        return subType == other.subType
            && (subType != 1 || charset.compare(other.charset, Qt::CaseInsensitive) == 0);
    return true;
}

int DataType::digits() const
{
    return effectivePrecision(*this);
}

// Text changes keep the charset. A VARCHAR may only stay VARCHAR, while CHAR may become either.
// Example: CHAR(10) to VARCHAR(10) is Widen because the length does not shrink. VARCHAR(20) to
// VARCHAR(10) is Narrow.
TypeChange classifyTypeChange(const DataType& from, const DataType& to)
{
    if (from.sameAs(to))
        return TypeChange::Same;
    if (from.isText() && to.isText()) {
        if (from.charset.compare(to.charset, Qt::CaseInsensitive) != 0)
            return TypeChange::Incompatible;
        // VARCHAR to CHAR would pad every value with blanks.
        if (from.fieldType == TypeVarchar && to.fieldType != TypeVarchar)
            return TypeChange::Incompatible;
        return characters(to) >= characters(from) ? TypeChange::Widen : TypeChange::Narrow;
    }
    if (from.isExactNumeric() && to.isExactNumeric()) {
        // Ranks storage as 0 for SMALLINT, 1 for INTEGER and 2 for BIGINT. A widening must not
        // lower the rank and must keep at least as many decimals and integer digits.
        const int storageRank[] = {from.fieldType == TypeSmallint ? 0 : from.fieldType == TypeInteger ? 1 : 2,
                                   to.fieldType == TypeSmallint ? 0 : to.fieldType == TypeInteger ? 1 : 2};
        const bool fits = storageRank[1] >= storageRank[0] && to.decimals() >= from.decimals()
                       && to.digits() - to.decimals() >= from.digits() - from.decimals();
        return fits ? TypeChange::Widen : TypeChange::Narrow;
    }
    const bool toDouble = to.isApproximate() && to.fieldType != TypeFloat;
    // Exact to approximate widens only to a double type and only from at most 15 digits. For
    // example, INTEGER without stored precision counts as 9 digits, so INTEGER to DOUBLE PRECISION
    // widens.
    if (from.isExactNumeric() && to.isApproximate())
        return toDouble && from.digits() <= 15 ? TypeChange::Widen : TypeChange::Narrow;
    if (from.isApproximate() && to.isApproximate())
        return toDouble ? TypeChange::Widen : TypeChange::Narrow;
    if (from.isApproximate() && to.isExactNumeric())
        return TypeChange::Narrow;
    return TypeChange::Incompatible;
}

// The column's own DEFAULT wins whenever its source text is non-blank, even when that default is
// NULL and yields an empty string. The domain's default applies only otherwise.
QString Column::effectiveDefault() const
{
    const QString own = defaultValue(defaultSource);
    if (!defaultSource.trimmed().isEmpty())
        return own;
    return defaultValue(domainDefault);
}

// Names starting with INTEG_ or RDB$ count as generated.
bool Constraint::hasGeneratedName() const
{
    return name.startsWith(QLatin1String("INTEG_")) || name.startsWith(QLatin1String("RDB$"));
}

bool Constraint::hasGeneratedIndexName() const
{
    return indexName.startsWith(QLatin1String("RDB$"));
}

// Constraint names are not compared, and column lists must match in order. Checks compare only
// their normalized source.
bool Constraint::sameDefinition(const Constraint& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case ConstraintKind::PrimaryKey:
    case ConstraintKind::Unique:
        return sameNames(columns, other.columns) && descending == other.descending;
    case ConstraintKind::ForeignKey:
        return sameNames(columns, other.columns) && refTable == other.refTable
            && sameNames(refColumns, other.refColumns) && updateRule == other.updateRule
            && deleteRule == other.deleteRule && descending == other.descending;
    case ConstraintKind::Check:
        return normalizedSource(checkSource) == normalizedSource(other.checkSource);
    }
    return false;
}

bool Index::sameDefinition(const Index& other) const
{
    return columns == other.columns && unique == other.unique && descending == other.descending
        && normalizedSource(expressionSource) == normalizedSource(other.expressionSource);
}

// These lookups scan linearly, return the first exact, case-sensitive match and give null when
// there is none.
const Column* Table::column(const QString& wanted) const
{
    for (const Column& c : columns)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

const Constraint* Table::primaryKey() const
{
    for (const Constraint& c : constraints)
        if (c.kind == ConstraintKind::PrimaryKey)
            return &c;
    return nullptr;
}

const Constraint* Table::constraint(const QString& wanted) const
{
    for (const Constraint& c : constraints)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

const Index* Table::index(const QString& wanted) const
{
    for (const Index& i : indices)
        if (i.name == wanted)
            return &i;
    return nullptr;
}

bool View::sameDefinition(const View& other) const
{
    return columns == other.columns && normalizedSource(source) == normalizedSource(other.source);
}

bool Procedure::sameBody(const Procedure& other) const
{
    return normalizedSource(source) == normalizedSource(other.source);
}

bool Trigger::sameDefinition(const Trigger& other) const
{
    return table == other.table && type == other.type && position == other.position && active == other.active
        && normalizedSource(source) == normalizedSource(other.source);
}

namespace {

// Returns a pointer into the map's stored value, or null when the name is absent.
template <typename Map>
const typename Map::mapped_type* find(const Map& map, const QString& name)
{
    const auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

bool isRelationType(int type)
{
    return type == ObjectType::Relation || type == ObjectType::View;
}

} // namespace

const Table* Schema::table(const QString& name) const { return find(tables, name); }
const View* Schema::view(const QString& name) const { return find(views, name); }
const Procedure* Schema::procedure(const QString& name) const { return find(procedures, name); }
const Domain* Schema::domain(const QString& name) const { return find(domains, name); }

// Keeps dependencies on the given name whose target is a procedure when isProcedure is set, and
// otherwise a table or view. Only dependents that exist in this schema as a view, procedure or
// trigger are kept, each dependent and type at most once, in the order first met.
std::vector<Dependency> Schema::dependentsOf(const QString& name, bool isProcedure) const
{
    std::vector<Dependency> result;
    for (const Dependency& d : dependencies) {
        if (d.dependedOn != name)
            continue;
        if (isProcedure ? d.dependedOnType != ObjectType::Procedure : !isRelationType(d.dependedOnType))
            continue;
        const bool known = (d.dependentType == ObjectType::View && views.count(d.dependent))
                        || (d.dependentType == ObjectType::Procedure && procedures.count(d.dependent))
                        || (d.dependentType == ObjectType::Trigger && triggers.count(d.dependent));
        const bool seen = std::any_of(result.begin(), result.end(), [&](const Dependency& r) {
            return r.dependent == d.dependent && r.dependentType == d.dependentType;
        });
        if (known && !seen)
            result.push_back(d);
    }
    return result;
}

// Collects every object the view depends on, of any type, once each and in the order first met.
QStringList Schema::viewDependencies(const QString& viewName) const
{
    QStringList result;
    for (const Dependency& d : dependencies)
        if (d.dependent == viewName && d.dependentType == ObjectType::View && !result.contains(d.dependedOn))
            result << d.dependedOn;
    return result;
}

// Outside quotes, whitespace runs collapse to one space, leading and trailing whitespace is
// dropped and letters are uppercased. Quoted text is copied verbatim. A doubled quote closes and
// reopens the quote, so it survives unchanged. Example: "  select  a\n from 'x  y'" becomes
// "SELECT A FROM 'x  y'".
QString normalizedSource(const QString& source)
{
    QString out;
    out.reserve(source.size());
    QChar quote;
    bool pendingSpace = false;
    for (const QChar c : source) {
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c.isSpace()) {
            pendingSpace = true;
            continue;
        }
        // The space is emitted only before the next non-space character, which is why trailing
        // whitespace never reaches the output.
        if (pendingSpace && !out.isEmpty())
            out += QLatin1Char(' ');
        pendingSpace = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        out += c.toUpper();
    }
    return out;
}

// Strips one leading DEFAULT keyword or "=" and surrounding blanks. Example: "DEFAULT 'N'" gives
// "'N'", while "default null" gives an empty string, the same as having no default.
QString defaultValue(const QString& defaultSource)
{
    static const QRegularExpression keyword(QStringLiteral("^\\s*(DEFAULT\\b|=)\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString value = defaultSource;
    value.remove(keyword);
    value = value.trimmed();
    if (value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    return value;
}

} // namespace qel::structure
