#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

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
//
// The started program runs on when this program ends. It is watched for its first seconds
// (WordProcessorWatchSeconds) without blocking: when it ends with an error by then (xdg-open
// with no application for the file), `failed` gets the message for the user
// (WordProcessorFailure), as long as `receiver` lives.
void StartWordProcessor(const QString& program, const std::optional<QString>& templateFile,
                        const QString& addressFile, QObject* receiver = nullptr,
                        std::function<void(const QString&)> failed = {});

inline constexpr int WordProcessorWatchSeconds = 5;

// "Der Textprozessor <program> konnte die Vorlage nicht öffnen (Status 1)." with the paths of
// the template and the address file, so that the user can open them without it. `ending` is
// "Status 1" or "Signal 11".
QString WordProcessorFailure(const QString& program, const std::optional<QString>& templateFile,
                             const QString& addressFile, const QString& ending);

} // namespace qel
