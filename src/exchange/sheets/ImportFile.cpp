#include "exchange/sheets/ImportFile.h"

#include "exchange/sheets/DelimitedReader.h"
#include "exchange/sheets/XlsReader.h"
#include "exchange/sheets/XlsxReader.h"

#include <QFileInfo>

namespace qel::exchange {

QStringList importFormatCaptions()
{
    return {QStringLiteral("CSV-Datei (Standardformat, Excel nicht erforderlich)"),
            QStringLiteral("Excel-97 bis 2003"), QStringLiteral("Excel 2007 und später")};
}

QString importBaseName(const QString& path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

QStringList importSheetNames(ImportFormat format, const QString& path)
{
    switch (format) {
    case ImportFormat::Xls: return xlsSheetNames(path);
    case ImportFormat::Xlsx: return xlsxSheetNames(path);
    case ImportFormat::Delimited: break;
    }
    return {};
}

int preselectedSheet(const QStringList& sheets, const QString& baseName)
{
    int chosen = -1;
    for (int i = 0; i < sheets.size(); ++i) {
        if (!baseName.isEmpty() && sheets[i].startsWith(baseName, Qt::CaseInsensitive))
            chosen = i;
    }
    return chosen;
}

SheetData readImportFile(ImportFormat format, const QString& path, const QString& sheet, QChar separator)
{
    if (format == ImportFormat::Delimited)
        return readDelimitedFile(path, separator);
    SheetData data = format == ImportFormat::Xls ? readXlsSheet(path, sheet) : readXlsxSheet(path, sheet);
    for (SheetRow& row : data.rows) {
        for (SheetColumnCell& held : row.held()) {
            SheetCell& cell = held.cell;
            if (cell.kind == SheetCell::Kind::Text && cell.text.size() >= 2 && cell.text.startsWith(QLatin1Char('\''))
                && cell.text.endsWith(QLatin1Char('\'')))
                cell.text = cell.text.mid(1, cell.text.size() - 2);
        }
    }
    return data;
}

} // namespace qel::exchange
