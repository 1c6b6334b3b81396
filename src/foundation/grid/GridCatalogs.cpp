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
};

} // namespace

std::optional<CatalogColumn> CatalogOfColumn(const QString& table, const QString& field)
{
    for (const Binding& b : kBindings)
        if (table.compare(QLatin1String(b.table), Qt::CaseInsensitive) == 0
            && field.compare(QLatin1String(b.field), Qt::CaseInsensitive) == 0)
            return CatalogColumn{QString::fromLatin1(b.table), QString::fromLatin1(b.field),
                                 QString::fromLatin1(b.catalogTable), QString::fromLatin1(b.catalogField)};
    return std::nullopt;
}

QStringList ReadCatalogValues(db::Transaction& transaction, const CatalogColumn& column)
{
    // The names are taken from kBindings again, whatever the caller's struct holds.
    const std::optional<CatalogColumn> bound = CatalogOfColumn(column.table, column.field);
    if (!bound)
        return {};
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

} // namespace qel
