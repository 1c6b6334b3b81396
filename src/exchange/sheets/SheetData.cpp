#include "exchange/sheets/SheetData.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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
    case SheetCell::Kind::Number: {
        // The 15 digits a spreadsheet shows and computes with: no binary noise (12.34, not
        // 12.33999…; 0.3 for 0.1 + 0.2), and no exponent.
        const QString shown = QString::number(cell.number, 'g', 15);
        return shown.contains(QLatin1Char('e')) ? QString::number(cell.number, 'f', QLocale::FloatingPointShortest) : shown;
    }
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

bool isDateFormatCode(const QString& code)
{
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
    QString bare = code;
    bare.remove(noise);
    bare = bare.section(QLatin1Char(';'), 0, 0).toLower();
    for (QChar c : bare) {
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') || c == QLatin1Char('h')
            || c == QLatin1Char('s'))
            return true;
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

QDateTime serialToDateTime(double serial, bool base1904)
{
    // Base 1900 counts the day 29.02.1900 that never was: serials from 61 on start at 30.12.1899.
    const QDate base = base1904 ? QDate(1904, 1, 1) : (serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    const double whole = std::floor(serial);
    const qint64 seconds = qint64(std::llround((serial - whole) * 86400.0));
    // A wall-clock time of no zone: no gap of a clock change shifts it, and no zone is looked up.
    return QDateTime(base.addDays(qint64(whole)), QTime(0, 0), Qt::UTC).addSecs(seconds);
}

QString windows1252Text(QByteArrayView bytes)
{
    // Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unused codes stay as they are.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
        0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte));
    }
    return text;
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
