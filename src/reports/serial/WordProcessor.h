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

// Starts the word processor as a program of its own, with the template as its one argument
// (none when no template was chosen); never through a shell. Throws qel::Error: "Kein
// Textprozessor definiert (s.Einstellungen->Sonstiges)" without a program, "Der
// Textprozessor <program> konnte nicht gestartet werden." when it does not start.
void StartWordProcessor(const QString& program, const std::optional<QString>& templateFile);

} // namespace qel
