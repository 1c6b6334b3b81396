#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QChar>
#include <QString>

namespace qel {

class RecordSet;
class TADBs;

// The address file of the word processor's mail merge: a title line with the column names of
// the address list, then one line per row. Columns are separated by one separator each (empty
// values included); a value holding the separator, a double quote or a line break stands in
// double quotes with inner quotes doubled, so every line has as many columns as the title.
// Amounts have two decimals with a comma, DELEGIERTE its shortest form.
QString AddressFileText(const RecordData& list, QChar separator);

// "Stellen Sie bitte erst eine Adressenliste zusammen!" without a list, "Adressliste leer!"
// for an empty one (qel::Error).
void CheckAddressList(TADBs& temp);

// Writes the address list (TRECH) into the file, replacing it, in UTF-8, readable by its owner
// only (it holds addresses); an empty list gives the title line alone. Refuses without a list
// as CheckAddressList does, and with "Name für Adress-Datei leer!" without a file name; other
// failures name the file (qel::Error).
void WriteAddressFile(TADBs& temp, const QString& fileName, QChar separator);

// "Nur markierte exportieren?" answered yes: the list keeps the marked rows of the grid's set
// (in the list's order) with SEL 1; the others leave it.
void KeepMarkedAddresses(TADBs& temp, const RecordSet& shown);

} // namespace qel
