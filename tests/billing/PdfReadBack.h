#pragma once

// Reading a letter back as its recipient gets it: the text of a PDF file (pdftotext), its page
// count (pdfinfo) and the payment QR codes on its rendered pages (pdftoppm, zbarimg).

#include "../reports/ReportTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

namespace qel::test {

inline bool havePdfTools()
{
    for (const char* tool : {"pdftotext", "pdftoppm", "pdfinfo", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

// The text as a reader sees it: the font's ligatures ("ﬀ" in "Oﬀene") as their letters.
inline QString pdfText(const QString& file)
{
    QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i].unicode() >= 0xFB00 && text[i].unicode() <= 0xFB06)
            text.replace(i, 1, QString(text[i]).normalized(QString::NormalizationForm_KC));
    return text;
}

inline int pdfPages(const QString& file)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {file}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The raw bytes of every QR code on the pages of a PDF (rendered at 200 dpi into `folder`).
inline QList<QByteArray> qrCodesIn(const QString& file, const QString& folder)
{
    const QString prefix = QDir(folder).filePath(QStringLiteral("seite"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), file, prefix});
    QList<QByteArray> codes;
    for (const QString& png : QDir(folder).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name)) {
        int exitCode = 0;
        const QByteArray out = runTool(QStringLiteral("zbarimg"),
                                       {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"),
                                        QDir(folder).filePath(png)},
                                       &exitCode);
        if (exitCode == 0 && !out.isEmpty())
            codes << (out.endsWith('\n') && !out.endsWith("\n\n") ? out.chopped(1) : out);
        QFile::remove(QDir(folder).filePath(png));
    }
    return codes;
}

// The amount element of a payment code ("57.85" of "EUR57.85"); empty when there is none.
inline QString codeAmount(const QByteArray& code)
{
    const QList<QByteArray> elements = code.split('\n');
    if (elements.size() < 8 || !elements[7].startsWith("EUR"))
        return {};
    return QString::fromLatin1(elements[7].mid(3));
}

} // namespace qel::test
