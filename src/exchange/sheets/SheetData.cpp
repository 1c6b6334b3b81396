#include "exchange/sheets/SheetData.h"

#include <QLocale>

#include <algorithm>

namespace qel::exchange {

namespace {

// The first cell held at or after `column`.
template <typename Cells>
auto heldAtOrAfter(Cells& cells, int column)
{
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const SheetColumnCell& held, int wanted) { return held.column < wanted; });
}

} // namespace

const SheetCell& SheetRow::cell(int column) const
{
    static const SheetCell none;
    const auto at = heldAtOrAfter(m_cells, column);
    return at != m_cells.end() && at->column == column ? at->cell : none;
}

void SheetRow::set(int column, SheetCell cell)
{
    // Readers put the cells of a row from left to right: appending is the common case.
    if (m_cells.empty() || m_cells.back().column < column) {
        if (cell.kind != SheetCell::Kind::Empty)
            m_cells.push_back({column, std::move(cell)});
        return;
    }
    const auto at = heldAtOrAfter(m_cells, column);
    const bool there = at != m_cells.end() && at->column == column;
    if (cell.kind == SheetCell::Kind::Empty) {
        if (there)
            m_cells.erase(at);
    } else if (there) {
        at->cell = std::move(cell);
    } else {
        m_cells.insert(at, {column, std::move(cell)});
    }
}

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

QStringList rowTexts(const SheetRow& row, int columns)
{
    QStringList texts;
    texts.reserve(columns);
    for (int column = 0; column < columns; ++column)
        texts.append(cellText(row.cell(column)));
    return texts;
}

QString columnTypeName(const SheetData& data, int column)
{
    SheetCell::Kind seen = SheetCell::Kind::Empty;
    for (const SheetRow& row : data.rows) {
        const SheetCell::Kind kind = row.cell(column).kind;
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

QString noReadableSheet(const QString& path)
{
    return QStringLiteral("Die Datei %1 enthält kein lesbares Tabellenblatt; sie ist wohl beschädigt. Bitte die Datei im "
                          "Tabellenkalkulationsprogramm öffnen und neu speichern.")
        .arg(path);
}

QString sheetCellProblem(int row, int column, const QString& why)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return QStringLiteral("Zeile %1, Spalte %2: %3").arg(row).arg(letters, why);
}

} // namespace qel::exchange
