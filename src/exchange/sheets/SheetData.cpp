#include "exchange/sheets/SheetData.h"

#include <QLocale>

namespace qel::exchange {

QString cellText(const SheetCell& cell)
{
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        return {};
    case SheetCell::Kind::Text:
        return cell.text;
    case SheetCell::Kind::Number:
        // 'f' with the shortest precision: no exponent, no binary noise (12.34, not 12.33999…).
        return QString::number(cell.number, 'f', QLocale::FloatingPointShortest);
    case SheetCell::Kind::Date:
        if (cell.date.time() == QTime(0, 0))
            return cell.date.date().toString(QStringLiteral("dd.MM.yyyy"));
        return cell.date.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case SheetCell::Kind::Boolean:
        return cell.boolean ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
    }
    return {};
}

QString columnTypeName(const SheetData& data, int column)
{
    SheetCell::Kind seen = SheetCell::Kind::Empty;
    for (const SheetRow& row : data.rows) {
        if (column >= int(row.cells.size()))
            continue;
        const SheetCell::Kind kind = row.cells[size_t(column)].kind;
        if (kind == SheetCell::Kind::Empty)
            continue;
        if (seen == SheetCell::Kind::Empty)
            seen = kind;
        else if (seen != kind)
            return QStringLiteral("WideString");
    }
    switch (seen) {
    case SheetCell::Kind::Number: return QStringLiteral("Float");
    case SheetCell::Kind::Date: return QStringLiteral("DateTime");
    case SheetCell::Kind::Boolean: return QStringLiteral("Boolean");
    default: return QStringLiteral("WideString");
    }
}

QString sheetCellProblem(int row, int column, const QString& why)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return QStringLiteral("Zeile %1, Spalte %2: %3").arg(row).arg(letters, why);
}

} // namespace qel::exchange
