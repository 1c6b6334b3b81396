#include "Workbooks.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <vector>

namespace qel::test {

QByteArray zipEntry(const QString& file, const char* name)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray data;
    if (zip_file_t* entry = zip_fopen(archive, name, 0)) {
        char buffer[8192];
        zip_int64_t n;
        while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(n));
        zip_fclose(entry);
    }
    zip_close(archive);
    return data;
}

std::map<QString, QString> sheetCells(const QString& file, const QString& numberMark)
{
    QStringList shared;
    QXmlStreamReader strings(zipEntry(file, "xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    std::map<QString, QString> cells;
    QXmlStreamReader sheet(zipEntry(file, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : numberMark + v;
        }
    }
    return cells;
}

std::map<QString, SheetCell> sheetCellsAsWritten(const QString& file)
{
    std::map<int, QString> formatCodes{{14, QStringLiteral("mm-dd-yy")}};
    std::vector<int> styleFormats;
    QXmlStreamReader styles(zipEntry(file, "xl/styles.xml"));
    bool inCellStyles = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::StartElement && styles.name() == QLatin1String("numFmt"))
            formatCodes[styles.attributes().value("numFmtId").toInt()] = styles.attributes().value("formatCode").toString();
        else if (token == QXmlStreamReader::StartElement && styles.name() == QLatin1String("cellXfs"))
            inCellStyles = true;
        else if (token == QXmlStreamReader::EndElement && styles.name() == QLatin1String("cellXfs"))
            inCellStyles = false;
        else if (token == QXmlStreamReader::StartElement && inCellStyles && styles.name() == QLatin1String("xf"))
            styleFormats.push_back(styles.attributes().value("numFmtId").toInt());
    }
    std::map<QString, SheetCell> cells;
    QXmlStreamReader sheet(zipEntry(file, "xl/worksheets/sheet1.xml"));
    QString ref;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value("r").toString();
            SheetCell& cell = cells[ref];
            cell.type = sheet.attributes().value("t").toString();
            const int style = sheet.attributes().value("s").toInt();
            if (style >= 0 && size_t(style) < styleFormats.size())
                cell.format = formatCodes[styleFormats[size_t(style)]];
        } else if (sheet.name() == QLatin1String("v")) {
            cells[ref].value = sheet.readElementText();
        }
    }
    return cells;
}

} // namespace qel::test
