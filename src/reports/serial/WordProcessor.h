#pragma once

#include <QString>

#include <optional>

namespace qel {

struct AppState;
class TStorage;

// The user's word processor for serial letters: the program (WORDPROC), the type of its
// letter templates (SBVORLAGE, ".DOT") and their folder (DOTDIR; empty: the user's folder of
// the program). Each without trailing blanks.
struct WordProcessorSettings {
    QString program;
    QString templateType;
    QString templateFolder;
};
WordProcessorSettings ReadWordProcessorSettings(const TStorage& vars, const AppState& state);

// The template chooser's pattern: "*" and the type from its first "." on (".*" without a
// type), and its filter "Serienbrief-Vorlagen (*.DOT *.dot)", which takes the type in either
// case.
QString TemplatePattern(const QString& templateType);
QString TemplateFilter(const QString& templateType);

// The address file proposed in the template folder: "MergeDat.txt".
QString DefaultAddressFile(const QString& templateFolder);

// The program the setting names, as it is started here: "WINWORD" (the default of earlier
// installations, in any case) that is no program on the path becomes "xdg-open", which opens
// a file with the program the desktop has for it; any other name stays as it is.
QString EffectiveWordProcessor(const QString& program);

// Starts the word processor as a program of its own, never through a shell: with the template
// as its one argument, or, when no template was chosen, with the address file, so that the
// merge data open at least. Throws qel::Error: "Kein Textprozessor definiert
// (s.Einstellungen->Sonstiges)" without a program, "Der Textprozessor <program> konnte nicht
// gestartet werden." when it does not start.
void StartWordProcessor(const QString& program, const std::optional<QString>& templateFile,
                        const QString& addressFile);

} // namespace qel
