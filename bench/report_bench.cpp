// A 100-page list (5,000 rows) laid out by the report engine and written as PDF. The floor
// is the same texts drawn straight onto a PDF printer with QPainter, in the same run; the
// target is below 2 s for layout and PDF together.

#include "foundation/dataset/FieldDef.h"
#include "reports/Report.h"
#include "reports/ReportRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

using namespace qel;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordData data;
    for (const char* name : {"MNR", "NAME", "VORNAME", "ORT", "BETRAG"}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        data.fields.push_back(f);
    }
    for (int i = 1; i <= 5000; ++i)
        data.rows.push_back({qint64(i), QStringLiteral("Müller-Lüdenscheidt %1").arg(i), QStringLiteral("Hans-Jürgen"),
                             QStringLiteral("Großenhain"), Money::fromUnits(123456 + i)});
    const QString xml = QStringLiteral(R"(<report><page top="10" bottom="10"/>
        <band type="pageheader" name="Kopf" height="10"><text width="150" height="6" bold="true">Mitgliederliste</text>
          <text left="150" width="40" height="6" align="right">Seite [Page] von [TotalPages]</text></band>
        <table name="Liste" dataset="frxTab" row-height="5" header-height="6">
          <column title="MNR" field="MNR" width="15" align="right"/>
          <column title="Name" field="NAME" width="60"/>
          <column title="Vorname" field="VORNAME" width="40"/>
          <column title="Ort" field="ORT" width="40"/>
          <column title="Betrag" field="BETRAG" width="35" align="right" format=",0.00" sum="true"/>
        </table></report>)");
    QTemporaryDir dir;

    QElapsedTimer timer;
    timer.start();
    reports::Report report;
    report.loadFromText(xml, QStringLiteral("BENCH"));
    report.setDataset(QStringLiteral("frxTab"), &data);
    report.prepareReport();
    const qint64 layoutMs = timer.elapsed();
    reports::writePdf(report.preparedPages(), dir.filePath(QStringLiteral("bench.pdf")));
    const qint64 totalMs = timer.elapsed();
    const int pages = report.preparedPages().pageCount();
    int items = 0;
    for (const auto& page : report.preparedPages().pages)
        items += int(page.items.size());

    // Floor: the same number of texts on the same number of pages, drawn directly.
    timer.restart();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("floor.pdf")));
        printer.setResolution(1200);
        QPainter painter(&printer);
        painter.setFont(reports::reportFont(reports::FontDef{QStringLiteral("DejaVu Sans"), 10, 0, 0, 0}));
        const int perPage = items / std::max(1, pages);
        int row = 0;
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                printer.newPage();
            for (int i = 0; i < perPage; ++i, ++row)
                painter.drawText(QRectF((i % 5) * 2000.0, (i / 5) * 240.0, 1900, 240), Qt::AlignLeft | Qt::AlignTop,
                                 QStringLiteral("Müller-Lüdenscheidt %1").arg(row));
        }
    }
    const qint64 floorMs = timer.elapsed();
    std::printf("report_bench: %d rows, %d pages, %d items\n", int(data.rows.size()), pages, items);
    std::printf("  layout %lld ms, layout + PDF %lld ms (target < 2000 ms)\n", layoutMs, totalMs);
    std::printf("  floor (direct QPainter PDF) %lld ms, ratio %.2f\n", floorMs, floorMs > 0 ? double(totalMs) / double(floorMs) : 0.0);
    return totalMs < 2000 ? 0 : 1;
}
