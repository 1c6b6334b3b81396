#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qel::exchange {

// What a spreadsheet import brings in.
enum class ImportKind { Clubs, Parcels, Members, Plots, WaterMeters, PowerMeters, WaterReadings, PowerReadings, WorkHours };

// The caption of a kind in the window's kind list ("Mitglieder-Daten", ...).
QString importKindCaption(ImportKind kind);

// The kinds the window offers: mode "VB" (the federation form) clubs and land parcels; mode
// "VE" (the club form) members and plots, in the club edition also meters, readings and
// work hours. The first is preselected.
QList<ImportKind> importKindsFor(const QString& mode, bool federationEdition);

// The length of a text column of the review table for a delimited file.
int reviewColumnLength(ImportKind kind, const QString& column);

} // namespace qel::exchange
