#pragma once

#include "foundation/db/Statement.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qel {

class TStorage;

// One catalog of the catalog window: its tab, table, column-layout key and list report.
struct CatalogPage {
    QString caption;
    QString table;
    QString module;
    QString listReport;
    // A catalog whose rows have a drawn key: the key column and the procedure that draws it
    // (selectable, column ID). Empty for catalogs keyed by their values.
    QString keyField{};
    QString keyProcedure{};
};

// The catalogs in tab order: "Orte", "Anreden", "Banken", ..., "Mitglieder-Status".
const std::vector<CatalogPage>& catalogPages();
// The page of a tab caption; nullptr when there is none.
const CatalogPage* catalogPage(const QString& caption);

// The federal states whose places the program lists (settings QEL/LAND, LAND1, LAND2);
// empty for all places (LAND empty, "Alle", or not registered).
QStringList placeStates(const TStorage& settings);

struct CatalogSelect {
    QString sql;
    db::Params params;
};

// "select * from " + the catalog's table. On "Orte" without "Alle" (`allPlaces` false) only
// the places of the states of the settings (no settings: all places).
CatalogSelect catalogSelect(const CatalogPage& page, const TStorage* settings, bool allPlaces);

} // namespace qel
