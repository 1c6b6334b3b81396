#pragma once

class QCoreApplication;
class QTranslator;

namespace qel {

// Makes Qt speak German: the German locale (dd.MM.yyyy, "1.234,56", Monday first in the
// calendar) whatever the environment's LANG says, and Qt's own texts (context menus of the
// edits, file dialogs, standard buttons, the calendar) from Qt's German translation. Called
// once in main() before the first window. Returns the installed translator (owned by `app`),
// or nullptr when the translation is not installed, in which case Qt's own texts stay English.
QTranslator* installGermanLanguage(QCoreApplication& app);

} // namespace qel
