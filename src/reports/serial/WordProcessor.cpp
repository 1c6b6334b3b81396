#include "reports/serial/WordProcessor.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/util/StringUtils.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace qel {

WordProcessorSettings ReadWordProcessorSettings(const TStorage& vars, const AppState& state)
{
    WordProcessorSettings s;
    s.program = TrimBlanksRight(vars.readString(Settings::WORDPROC));
    s.templateType = TrimBlanksRight(vars.readString(Settings::SBVORLAGE));
    s.templateFolder = TrimBlanksRight(vars.readString(Settings::DOTDIR));
    if (s.templateFolder.isEmpty())
        s.templateFolder = state.paths.UserAppDataDir;
    if (!s.templateFolder.isEmpty() && !s.templateFolder.endsWith(QLatin1Char('/')))
        s.templateFolder += QLatin1Char('/');
    return s;
}

QString TemplatePattern(const QString& templateType)
{
    const qsizetype dot = templateType.indexOf(QLatin1Char('.'));
    const QString type = dot < 0 ? QString() : TrimBlanksRight(templateType.mid(dot));
    return QLatin1Char('*') + (type.isEmpty() ? QStringLiteral(".*") : type);
}

QString TemplateFilter(const QString& templateType)
{
    // Both spellings, so that a file system and a dialog that compare names by case find
    // brief.dot and BRIEF.DOT alike.
    const QString pattern = TemplatePattern(templateType);
    QStringList patterns{pattern.toUpper(), pattern.toLower()};
    patterns.removeDuplicates();
    return QStringLiteral("Serienbrief-Vorlagen (%1)").arg(patterns.join(u' '));
}

QString DefaultAddressFile(const QString& templateFolder)
{
    return templateFolder + QStringLiteral("MergeDat.txt");
}

QString EffectiveWordProcessor(const QString& program)
{
    const QString name = program.trimmed();
    if (name.compare(QStringLiteral("WINWORD"), Qt::CaseInsensitive) == 0
        && QStandardPaths::findExecutable(name).isEmpty())
        return QStringLiteral("xdg-open");
    return program;
}

void StartWordProcessor(const QString& program, const std::optional<QString>& templateFile,
                        const QString& addressFile)
{
    if (program.trimmed().isEmpty())
        throw Error(QStringLiteral("Kein Textprozessor definiert (s.Einstellungen->Sonstiges)"));
    const QString started = EffectiveWordProcessor(program);
    const QString document = templateFile && !templateFile->isEmpty() ? *templateFile : addressFile;
    QStringList arguments;
    if (!document.isEmpty())
        arguments << QDir::toNativeSeparators(document);
    if (!QProcess::startDetached(started, arguments))
        throw Error(QStringLiteral("Der Textprozessor %1 konnte nicht gestartet werden.").arg(started));
}

} // namespace qel
