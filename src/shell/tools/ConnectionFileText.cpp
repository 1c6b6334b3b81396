/*
 * Hides the values of PASSWORD= lines for display and puts the stored values back before saving.
 * Lines are split on "\n" alone, so a "\r" at the end is kept and restored on every rewritten
 * line. Masked lines are paired with the original's PASSWORD lines by their order of appearance.
 */
#include "shell/tools/ConnectionFileText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace qel {

namespace {

const QRegularExpression& passwordLine()
{
    // Group 1 holds the key with its blanks and "=", and group 2 holds the value; a line starting
    // with a comment sign does not match.
    static const QRegularExpression re(QStringLiteral("^(\\s*PASSWORD\\s*=)(.*)$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

QStringList linesOf(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

bool IsConnectionFile(const QString& fileName)
{
    return QFileInfo(fileName).fileName().compare(QLatin1String("QEL_DB.INI"), Qt::CaseInsensitive) == 0;
}

QString MaskConnectionPasswords(const QString& text)
{
    QStringList lines = linesOf(text);
    for (QString& line : lines) {
        const auto m = passwordLine().match(line);
        if (m.hasMatch()) {
            const bool cr = line.endsWith(QLatin1Char('\r'));
            line = m.captured(1) + PasswordMask + (cr ? QStringLiteral("\r") : QString());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString UnmaskConnectionPasswords(const QString& edited, const QString& original)
{
    QStringList originals;
    for (const QString& line : linesOf(original)) {
        const auto m = passwordLine().match(line);
        if (m.hasMatch())
            originals << m.captured(2).remove(QLatin1Char('\r'));
    }
    QStringList lines = linesOf(edited);
    // Counts every matching line in the edited text, including ones the user changed, so the nth
    // PASSWORD line always pairs with the nth original.
    int index = 0;
    for (QString& line : lines) {
        const auto m = passwordLine().match(line);
        if (!m.hasMatch())
            continue;
        const QString value = m.captured(2).remove(QLatin1Char('\r'));
        // Blanks around the mask are tolerated; a masked line with no original left keeps the
        // mask.
        if (value.trimmed() == PasswordMask && index < originals.size()) {
            const bool cr = line.endsWith(QLatin1Char('\r'));
            line = m.captured(1) + originals.at(index) + (cr ? QStringLiteral("\r") : QString());
        }
        ++index;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qel
