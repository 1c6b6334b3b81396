#include "foundation/grid/GridCatalogs.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

struct Binding {
    const char* table;
    const char* field;
    const char* catalogTable;
    const char* catalogField;
    const char* keyField = "";
    const char* fixedValues = "";  // "W|E": these values only, no catalog table
};

// Every table and column name here is a constant of the program: the catalog select is built
// from these names only.
constexpr Binding kBindings[] = {
    {"T_MITGL", "ANREDE", "T_ANREDEN", "ANREDE"},
    {"T_MITGL", "P_ANREDE", "T_ANREDEN", "ANREDE"},
    {"T_MITGL", "STATUS", "T_STATUS", "STATUS"},
    {"T_VERPACHT", "ANREDE", "T_ANREDEN", "ANREDE"},
    {"T_MITGL_AUSZEICHN", "AUSZEICHNUNG", "T_AUSZEICHNUNG", "AUSZEICHNUNG"},
    {"T_MITGL_FUNKTION", "FUNKTION", "T_SOFUNKTIONEN", "FUNKTION"},
    {"T_VE_VORSTAND", "FUNKTION", "T_WFUNKTIONEN", "FUNKTION"},
    {"T_FLURST", "GEMARKUNG", "T_GEMARKUNG", "GEMARKUNG"},
    {"T_FLURST", "KLASSE", "T_KLASS_FLURST", "KLASSE"},
    {"T_GEMARKUNG_SATZ", "GEMARKUNG", "T_GEMARKUNG", "GEMARKUNG"},
    // The groups a cost type of one level may take are the groups of that level.
    {"T_KOST_ART", "GRUPPE", "T_KOST_ART", "GRUPPE", "BEZUG"},
    // A meter class is one of water or electricity.
    {"T_ZAEHLER_KLASSE", "TYP", "", "", "", "W|E"},
};

} // namespace

std::optional<CatalogColumn> CatalogOfColumn(const QString& table, const QString& field)
{
    for (const Binding& b : kBindings)
        if (table.compare(QLatin1String(b.table), Qt::CaseInsensitive) == 0
            && field.compare(QLatin1String(b.field), Qt::CaseInsensitive) == 0)
            return CatalogColumn{QString::fromLatin1(b.table), QString::fromLatin1(b.field),
                                 QString::fromLatin1(b.catalogTable), QString::fromLatin1(b.catalogField),
                                 QString::fromLatin1(b.keyField),
                                 QString::fromLatin1(b.fixedValues).split(u'|', Qt::SkipEmptyParts)};
    return std::nullopt;
}

QStringList ReadCatalogValues(db::Transaction& transaction, const CatalogColumn& column)
{
    // The names are taken from kBindings again, whatever the caller's struct holds.
    const std::optional<CatalogColumn> bound = CatalogOfColumn(column.table, column.field);
    if (!bound || !bound->keyField.isEmpty())
        return {};
    if (!bound->fixedValues.isEmpty())
        return bound->fixedValues;
    db::Statement select(transaction, QStringLiteral("select %1 from %2 where %1 is not null order by %1")
                                          .arg(bound->catalogField, bound->catalogTable));
    db::ResultSet rows = select.open();
    QStringList values;
    while (rows.next()) {
        const QString value = rows.value(0).toString().trimmed();
        if (!value.isEmpty() && !values.contains(value))
            values << value;
    }
    return values;
}

QHash<QString, QStringList> ReadKeyedCatalogValues(db::Transaction& transaction, const CatalogColumn& column)
{
    // The names are taken from kBindings again, whatever the caller's struct holds.
    const std::optional<CatalogColumn> bound = CatalogOfColumn(column.table, column.field);
    if (!bound || bound->keyField.isEmpty())
        return {};
    db::Statement select(transaction,
                         QStringLiteral("select distinct %3, %1 from %2 where %1 is not null order by %1")
                             .arg(bound->catalogField, bound->catalogTable, bound->keyField));
    db::ResultSet rows = select.open();
    QHash<QString, QStringList> values;
    while (rows.next()) {
        const QString value = rows.value(1).toString().trimmed();
        QStringList& list = values[rows.value(0).toString().trimmed()];
        if (!value.isEmpty() && !list.contains(value))
            list << value;
    }
    return values;
}

} // namespace qel
