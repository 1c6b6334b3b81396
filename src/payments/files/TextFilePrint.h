#pragma once

#include <QString>

class QPrinter;

namespace qel {

// Prints a text file (the accompanying note) line by line in Arial 12 pt (fontconfig puts a
// metric-compatible font in its place), a new page when a page is full. The file is closed on
// every path. False when the file cannot be read or the printer not started.
bool PrintTextFile(const QString& fileName, QPrinter& printer);
// The same on the default printer.
bool PrintTextFile(const QString& fileName);

} // namespace qel
