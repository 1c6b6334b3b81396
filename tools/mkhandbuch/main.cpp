// Turns the manual, kept as Markdown text in the repository, into the PDF the program opens
// from "Handbuch": Qt's text document lays it out on A4 pages with page numbers and writes
// it through the same PDF writer as the program's exports.
//
//     qel_mkhandbuch <handbuch.md> <qel_handbuch.pdf>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qel_mkhandbuch <handbuch.md> <qel_handbuch.pdf>\n");
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString text = QString::fromUtf8(source.readAll());

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 20pt; } h2 { font-size: 14pt; }"));
    document.setMarkdown(text);

    // Written next to the target and moved over it when complete.
    QSaveFile target(args.at(2));
    if (!target.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    {
        QPdfWriter writer(&target);
        writer.setTitle(QStringLiteral("QEL – Handbuch"));
        writer.setCreator(QStringLiteral("QEL"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 18, 18),
                                         QPageLayout::Millimeter));
        document.print(&writer);
    }
    if (!target.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
