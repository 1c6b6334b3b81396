#include "exchange/sheetimport/SheetImport.h"

#include "exchange/sheetimport/ImportArguments.h"
#include "exchange/sheetimport/ImportValues.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "payments/transfers/SepaCheck.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace qel::exchange {

namespace {

// One row of the file, its cells found by column name.
class ImportRowView {
public:
    ImportRowView(const QHash<QString, int>& columns, const SheetRow& row) : m_columns(columns), m_row(row) {}

    bool has(const QString& column) const { return m_columns.contains(column); }
    QString text(const QString& column) const
    {
        const int index = m_columns.value(column, -1);
        return index < 0 ? QString() : cellText(m_row.cell(index));
    }
    // How a number in the column is read: a number cell of a spreadsheet by its decimal point.
    NumberColumn number(const QString& column, const QHash<QString, NumberColumn>& numbers) const
    {
        NumberColumn reading = numbers.value(column);
        const int index = m_columns.value(column, -1);
        reading.stored = index >= 0 && m_row.cell(index).kind == SheetCell::Kind::Number;
        return reading;
    }
    int line() const { return m_row.line; }

private:
    const QHash<QString, int>& m_columns;
    const SheetRow& m_row;
};

QHash<QString, int> importColumnIndex(const SheetData& data)
{
    QHash<QString, int> columns;
    for (int i = 0; i < data.header.size(); ++i) {
        if (!columns.contains(data.header[i].toUpper()))
            columns.insert(data.header[i].toUpper(), i);
    }
    return columns;
}

// A cell that cannot be read: row, column and why.
struct CellFailure {
    int line;
    QString column;
    QString why;
    QString text() const { return QStringLiteral("Zeile %1, Spalte %2: %3").arg(line).arg(column, why); }
};

// How each number column of a file is read, by column name: the decimals of the procedure's
// argument it goes to and whether the column's points group digits.
using NumberColumns = QHash<QString, NumberColumn>;

Value argumentValue(const ImportArgument& argument, const ImportRowView& row, const NumberColumns& numbers)
{
    const QString column = QString::fromLatin1(argument.column);
    if (argument.rule == ArgumentRule::GroupList && !row.has(column))
        return Value();
    const QString text = row.text(column);
    QString why;
    std::optional<Value> value;
    switch (argument.rule) {
    case ArgumentRule::Key: value = importKey(text, &why); break;
    case ArgumentRule::Number: value = importNumber(text, &why, row.number(column, numbers)); break;
    case ArgumentRule::Date: value = importDate(text, &why); break;
    case ArgumentRule::BirthDate: value = importBirthDate(text, &why); break;
    case ArgumentRule::SinceDate: value = importSinceDate(text, &why); break;
    case ArgumentRule::Text: value = importText(text); break;
    case ArgumentRule::TextTrimmed: value = importText(text, true); break;
    case ArgumentRule::TextOrNull: value = text.isEmpty() ? Value() : importText(text); break;
    case ArgumentRule::TextOrA: value = importText(text, false, QStringLiteral("A")); break;
    case ArgumentRule::TextOrN: value = importText(text, false, QStringLiteral("N")); break;
    case ArgumentRule::PostalCode: value = importPostalCode(text); break;
    case ArgumentRule::GroupList: value = importGroupList(text); break;
    }
    if (!value)
        throw CellFailure{row.line(), column, why};
    return *value;
}

db::Params rowArguments(ImportKind kind, const ImportRowView& row, const NumberColumns& numbers)
{
    db::Params params;
    for (const ImportArgument& argument : importArguments(kind))
        params.push_back(argumentValue(argument, row, numbers));
    return params;
}

// The file's column of each argument of a kind's procedure, after `leading` arguments of no column.
QStringList argumentColumns(ImportKind kind, size_t leading = 0)
{
    QStringList columns(static_cast<qsizetype>(leading));
    for (const ImportArgument& argument : importArguments(kind))
        columns.append(QString::fromLatin1(argument.column));
    return columns;
}

// Why a procedure refused a row; a value too long for its field named by the file's column.
QString executionFailure(const std::exception& failure, const QStringList& columns)
{
    if (const auto* tooLong = dynamic_cast<const ValueTooLong*>(&failure)) {
        const qsizetype at = tooLong->parameter();
        if (at < columns.size() && !columns[at].isEmpty())
            return tooLong->forField(columns[at]);
    }
    return userMessage(failure);
}

// The same as the memo's line tells it: shortened (failureReason).
QString executionReason(const std::exception& failure, const QStringList& columns)
{
    if (const auto* tooLong = dynamic_cast<const ValueTooLong*>(&failure)) {
        const qsizetype at = tooLong->parameter();
        if (at < columns.size() && !columns[at].isEmpty())
            return tooLong->forField(columns[at]);
    }
    return failureReason(failure);
}

QString callText(const QString& procedure, int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("execute procedure %1(%2)").arg(procedure, marks.join(QStringLiteral(", ")));
}

// How many characters of each argument of an import procedure the memo shows whole, from the
// procedure's declaration: a text its declared length; a long text (a blob) the 2,048 characters
// the review table gives such columns; a number or a date 100. A longer value is shown
// shortened (memoValue), so that a huge cell never fills the memo and the protocol file.
// Also the decimals an exact number argument holds (-1 for any other).
class ArgumentLimits {
public:
    ArgumentLimits(db::Transaction& transaction, const QString& procedure)
    {
        db::Statement select(transaction, QStringLiteral(
            "select F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_SCALE from RDB$PROCEDURE_PARAMETERS P "
            "join RDB$FIELDS F on F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
            "where P.RDB$PROCEDURE_NAME = ? and P.RDB$PARAMETER_TYPE = 0 and P.RDB$PACKAGE_NAME is null "
            "order by P.RDB$PARAMETER_NUMBER"));
        db::ResultSet rows = select.open({procedure});
        while (rows.next()) {
            constexpr int Char = 14, Varchar = 37, Blob = 261;
            constexpr int SmallInt = 7, Integer = 8, BigInt = 16, Int128 = 26;
            const int type = rows.value(0).toInt();
            if ((type == Char || type == Varchar) && !rows.value(1).isEmpty())
                m_limits.push_back(qsizetype(rows.value(1).toInt64()));
            else
                m_limits.push_back(type == Blob ? LongTextShown : MemoValuePrefix);
            const bool exact = type == SmallInt || type == Integer || type == BigInt || type == Int128;
            m_decimals.push_back(exact ? -rows.value(2).toInt() : -1);
        }
    }
    qsizetype count() const { return qsizetype(m_limits.size()); }
    qsizetype limit(qsizetype parameter) const
    {
        return parameter >= 0 && parameter < count() ? m_limits[size_t(parameter)] : MemoValuePrefix;
    }
    int decimals(qsizetype parameter) const
    {
        return parameter >= 0 && parameter < count() ? m_decimals[size_t(parameter)] : -1;
    }

private:
    static constexpr qsizetype LongTextShown = 2048;
    std::vector<qsizetype> m_limits;
    std::vector<int> m_decimals;
};

// How the file's number columns that go to a kind's procedure are read: the decimals of their
// arguments, and whether their points group digits (all the column's values decide).
NumberColumns numberColumns(ImportKind kind, const SheetData& data, const ArgumentLimits& limits)
{
    const QHash<QString, int> columns = importColumnIndex(data);
    const std::vector<ImportArgument>& arguments = importArguments(kind);
    const qsizetype leading = std::max<qsizetype>(0, limits.count() - qsizetype(arguments.size()));
    NumberColumns numbers;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].rule != ArgumentRule::Number)
            continue;
        const QString column = QString::fromLatin1(arguments[i].column);
        NumberColumn number;
        number.decimals = limits.decimals(leading + qsizetype(i));
        const int index = columns.value(column, -1);
        if (index >= 0) {
            // The texts decide; a spreadsheet's number cells have a decimal point.
            QStringList texts;
            for (const SheetRow& row : data.rows) {
                if (row.cell(index).kind == SheetCell::Kind::Text)
                    texts.append(row.cell(index).text);
            }
            number.grouped = groupedNumberColumn(texts, number.decimals);
        }
        numbers.insert(column, number);
    }
    return numbers;
}

// The memo's line for a row: its number and the columns it sends that hold a value, each whole
// up to its field's length; a longer one by its beginning and its length as the file holds it.
QString rowDescription(ImportKind kind, const ImportRowView& row, const ArgumentLimits& limits)
{
    const std::vector<ImportArgument>& arguments = importArguments(kind);
    // The procedure's first arguments (the members' club) come from no column.
    const qsizetype leading = std::max<qsizetype>(0, limits.count() - qsizetype(arguments.size()));
    QStringList parts;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const QString column = QString::fromLatin1(arguments[i].column);
        const QString text = row.text(column);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype limit = limits.limit(leading + qsizetype(i));
        const QString shown = memoValue(trimmed, limit);
        parts.append(column + QLatin1Char('=') + (shown == trimmed ? trimmed : memoValue(text, limit)));
    }
    return QStringLiteral("Zeile %1: %2").arg(row.line()).arg(parts.join(QStringLiteral("; ")));
}

void addMemoLine(const ImportProgress& progress, const QString& line)
{
    if (progress.memo)
        progress.memo(line);
}

void stepDone(const ImportProgress& progress, int done, int total)
{
    if (progress.step)
        progress.step(done, total);
}

// A savepoint per row: a failing row is undone alone, the run's transaction goes on.
class RowSavepoint {
public:
    explicit RowSavepoint(db::Transaction& transaction)
        : m_set(transaction, QStringLiteral("savepoint XLS_ROW")),
          m_undo(transaction, QStringLiteral("rollback to savepoint XLS_ROW"))
    {
    }
    void begin() { m_set.execute(); }
    void undo() { m_undo.execute(); }

private:
    db::Statement m_set;
    db::Statement m_undo;
};

QString keyLabel(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Clubs: return QStringLiteral("ID_VE");
    case ImportKind::Parcels: return QStringLiteral("ID_FL");
    case ImportKind::Members: return QStringLiteral("ID_MG");
    case ImportKind::WorkHours: return QStringLiteral("ID_MG");
    default: return QStringLiteral("ID_PZ");
    }
}

// Clubs, land parcels and members: a row that fails is listed, handed to `notStored` when
// given, and the run goes on.
ImportResult importRowsSkippingFailures(db::Transaction& transaction, ImportKind kind, const SheetData& data,
                                        const db::Params& leading, const ImportProgress& progress,
                                        const std::function<void(const ImportRowView&)>& notStored = {})
{
    const QHash<QString, int> columns = importColumnIndex(data);
    const int count = int(importArguments(kind).size() + leading.size());
    db::Statement call(transaction, callText(importProcedure(kind), count));
    const ArgumentLimits limits(transaction, importProcedure(kind));
    const NumberColumns numbers = numberColumns(kind, data, limits);
    const QStringList callColumns = argumentColumns(kind, leading.size());
    RowSavepoint savepoint(transaction);
    const QString key = keyLabel(kind);
    ImportResult result;
    int done = 0;
    for (const SheetRow& sheetRow : data.rows) {
        const ImportRowView row(columns, sheetRow);
        const QString keyText = memoValue(row.text(key).trimmed());
        // A new member has no key yet: its row names it.
        const bool newMember = kind == ImportKind::Members && keyText.isEmpty();
        db::Params params = leading;
        try {
            const db::Params own = rowArguments(kind, row, numbers);
            params.insert(params.end(), own.begin(), own.end());
        } catch (const CellFailure& failure) {
            addMemoLine(progress, newMember ? QStringLiteral("Konvertierungsfehler bei Zeile %1 (neues Mitglied): Spalte %2: %3")
                                                  .arg(failure.line).arg(failure.column, failure.why)
                                            : QStringLiteral("Konvertierungsfehler bei %1 %2 (%3)").arg(key, keyText, failure.text()));
            ++result.failed;
            if (notStored)
                notStored(row);
            stepDone(progress, ++done, int(data.rows.size()));
            continue;
        }
        addMemoLine(progress, rowDescription(kind, row, limits));
        savepoint.begin();
        try {
            call.execute(params);
            ++result.sent;
        } catch (const std::exception& failure) {
            savepoint.undo();
            const QString reason = executionReason(failure, callColumns);
            addMemoLine(progress, newMember ? QStringLiteral("Ausführungsfehler bei Zeile %1 (neues Mitglied): %2").arg(row.line()).arg(reason)
                                            : QStringLiteral("Ausführungsfehler bei %1 %2 (Zeile %3): %4")
                                                  .arg(key, keyText).arg(row.line()).arg(reason));
            ++result.failed;
            if (notStored)
                notStored(row);
        }
        stepDone(progress, ++done, int(data.rows.size()));
    }
    return result;
}

// A value of the club number as the first row carries it: all "'" gone when it begins with one.
QString clubNumberOf(const ImportRowView& row)
{
    QString number = row.text(QStringLiteral("VNR"));
    while (number.endsWith(QLatin1Char(' ')))
        number.chop(1);
    if (number.startsWith(QLatin1Char('\'')))
        number.remove(QLatin1Char('\''));
    return number;
}

const QString kNoImport = QStringLiteral("Keine Übernahme möglich!");

[[noreturn]] void stopAt(const ImportRowView& row, const QString& message)
{
    throw Error(QStringLiteral("Zeile %1: %2").arg(row.line()).arg(message));
}

[[noreturn]] void stopAtCell(const ImportRowView& row, const QString& column, const QString& message)
{
    throw Error(QStringLiteral("Zeile %1, Spalte %2: %3").arg(row.line()).arg(column, message));
}

// A whole number of a carried key column (ID_PZ, ID_MG); the run stops on anything else.
std::optional<qint64> carriedKey(const ImportRowView& row, const QString& column)
{
    QString why;
    const std::optional<Value> value = importKey(row.text(column), &why);
    if (!value)
        stopAtCell(row, column, why);
    if (value->isEmpty())
        return std::nullopt;
    return value->toInt64();
}

QString meterNumberOf(const ImportRowView& row)
{
    const QString number = importMeterNumber(row.text(QStringLiteral("ZNUMMER")));
    if (number.isEmpty())
        stopAt(row, QStringLiteral("Zeile ohne zuordenbare ZNUMMER, keine Übernahme möglich!"));
    return number;
}

// A date cell the run needs: NULL when empty, else a date or the run stops.
Value requiredDate(const ImportRowView& row, const QString& column)
{
    const QString text = row.text(column);
    const std::optional<Value> date = importDate(text, nullptr);
    if (!date)
        stopAtCell(row, column, memoValue(text.trimmed()) + QStringLiteral(" ist kein gültiges Datum!\n") + kNoImport);
    return *date;
}

// A number cell the run needs: 0 when empty, else a number or the run stops with `what`; one
// its field cannot take as written (more decimals, unclear points) stops it with the reason.
QString requiredNumber(const ImportRowView& row, const QString& column, const QString& what, const NumberColumns& numbers)
{
    const QString text = row.text(column);
    if (!importNumber(text, nullptr))
        stopAtCell(row, column, memoValue(text.trimmed()) + what + QLatin1Char('\n') + kNoImport);
    QString why;
    const std::optional<Value> number = importNumber(text, &why, row.number(column, numbers));
    if (!number)
        stopAtCell(row, column, why + QLatin1Char('\n') + kNoImport);
    return number->toString();
}

bool isAboveZero(const QString& decimal)
{
    const std::optional<Money> value = Money::parse(decimal);
    return value && *value > Money();
}

// Plots: every row names its plot and its club; a failure ends the run.
ImportResult importPlots(db::Transaction& transaction, const SheetData& data, const ImportProgress& progress)
{
    const QHash<QString, int> columns = importColumnIndex(data);
    if (!data.rows.empty()) {
        const ImportRowView first(columns, data.rows.front());
        const bool hasNumber = first.has(QStringLiteral("VNR")) && !first.text(QStringLiteral("VNR")).trimmed().isEmpty();
        if (hasNumber && clubNumberOf(first).trimmed().isEmpty())
            throw Error(QStringLiteral("Erste Zeile ohne VNR, keine Zuordnung möglich!"));
        if (!hasNumber) {
            const std::optional<QString> club = decimalText(first.text(QStringLiteral("ID_VE")));
            if (!club || !isAboveZero(*club))
                throw Error(QStringLiteral("Erste Zeile ohne ID_VE, keine Zuordnung möglich!"));
        }
    }
    db::Statement call(transaction, callText(importProcedure(ImportKind::Plots), int(importArguments(ImportKind::Plots).size())));
    const ArgumentLimits limits(transaction, importProcedure(ImportKind::Plots));
    const NumberColumns numbers = numberColumns(ImportKind::Plots, data, limits);
    // Always one row: NULL when no member of the club has the number.
    db::Statement memberByNumber(transaction, QStringLiteral("select (select first 1 ID_MG from T_MITGL where ID_VE = ? and MNR = ?) "
                                                             "from RDB$DATABASE"));
    ImportResult result;
    int done = 0;
    for (const SheetRow& sheetRow : data.rows) {
        const ImportRowView row(columns, sheetRow);
        if (row.text(QStringLiteral("ID_PZ")).trimmed().isEmpty())
            stopAt(row, QStringLiteral("Zeile ohne zuordenbare ID_PZ, keine Übernahme möglich!"));
        db::Params params;
        try {
            params = rowArguments(ImportKind::Plots, row, numbers);
        } catch (const CellFailure& failure) {
            throw Error(failure.text());
        }
        const QString member = row.text(QStringLiteral("ID_MG")).trimmed();
        const QString number = row.text(QStringLiteral("MNR")).trimmed();
        if (member.isEmpty() && !number.isEmpty()) {
            QString why;
            const std::optional<Value> mnr = importKey(number, &why);
            if (!mnr)
                stopAtCell(row, QStringLiteral("MNR"), why);
            const VarArray found = memberByNumber.execute({params[1], *mnr});
            // A number of no member is a mistake in the file: taken as "no tenant" it would end
            // the plot's lease.
            if (found.empty() || found[0].isEmpty())
                stopAtCell(row, QStringLiteral("MNR"),
                           QStringLiteral("kein Mitglied mit der MNR %1 im Verein!\nKeine Übernahme möglich!").arg(memoValue(number)));
            params[3] = found[0];
        }
        addMemoLine(progress, rowDescription(ImportKind::Plots, row, limits));
        try {
            call.execute(params);
        } catch (const std::exception& failure) {
            const QStringList callColumns = argumentColumns(ImportKind::Plots);
            addMemoLine(progress, QStringLiteral("Ausführungsfehler bei ID_PZ %1 (Zeile %2): %3")
                                      .arg(memoValue(row.text(QStringLiteral("ID_PZ")).trimmed()))
                                      .arg(row.line())
                                      .arg(executionReason(failure, callColumns)));
            stopAt(row, executionFailure(failure, callColumns));
        }
        ++result.sent;
        stepDone(progress, ++done, int(data.rows.size()));
    }
    return result;
}

ImportResult importMeters(db::Transaction& transaction, ImportKind kind, const SheetData& data, const ImportProgress& progress)
{
    const QHash<QString, int> columns = importColumnIndex(data);
    db::Statement call(transaction, callText(importProcedure(kind), 11));
    const ArgumentLimits limits(transaction, importProcedure(kind));
    const NumberColumns numbers = numberColumns(kind, data, limits);
    // The meter number is the procedures' second argument.
    const qsizetype meterShown = limits.limit(1);
    ImportResult result;
    std::optional<qint64> plot;
    int done = 0;
    for (const SheetRow& sheetRow : data.rows) {
        const ImportRowView row(columns, sheetRow);
        if (const std::optional<qint64> own = carriedKey(row, QStringLiteral("ID_PZ")))
            plot = own;
        if (!plot)
            stopAt(row, QStringLiteral("Zeile ohne zuordenbare ID_PZ, keine Übernahme möglich!"));
        const QString meter = meterNumberOf(row);
        const Value date = requiredDate(row, QStringLiteral("DATUM"));
        const QString start = requiredNumber(row, QStringLiteral("ANFSTAND"), QStringLiteral(" ist kein gültiger Zählerstand!"), numbers);
        const QString credit = requiredNumber(row, QStringLiteral("GUTHABEN"), QStringLiteral(" ist kein gültiges Guthaben!"), numbers);
        const bool off = row.text(QStringLiteral("AKTIV")) == QLatin1String("N");
        const db::Params params{Value(*plot), Value(meter), Value(off ? QStringLiteral("N") : QStringLiteral("J")), date,
                                Value(start), Value(credit), importText(row.text(QStringLiteral("INFO"))),
                                importYear(row.text(QStringLiteral("EICHJAHR"))),
                                importText(row.text(QStringLiteral("HERSTELLER"))),
                                importText(row.text(QStringLiteral("TYPENBEZ"))),
                                importYear(row.text(QStringLiteral("GUELTIG_BIS")))};
        addMemoLine(progress, QStringLiteral("Zeile %1: ID_PZ=%2; ZNUMMER=%3; DATUM=%4; ANFSTAND=%5; GUTHABEN=%6")
                          .arg(row.line()).arg(*plot).arg(memoValue(meter, meterShown), date.toString(), memoValue(start),
                               memoValue(credit)));
        try {
            call.execute(params);
        } catch (const std::exception& failure) {
            addMemoLine(progress, QStringLiteral("Ausführungsfehler bei ID_PZ %1 (Zeile %2): %3")
                                      .arg(*plot).arg(row.line()).arg(executionReason(failure, argumentColumns(kind))));
            stopAt(row, executionFailure(failure, argumentColumns(kind)));
        }
        ++result.sent;
        stepDone(progress, ++done, int(data.rows.size()));
    }
    return result;
}

ImportResult importReadings(db::Transaction& transaction, ImportKind kind, const SheetData& data, const ImportProgress& progress)
{
    const QHash<QString, int> columns = importColumnIndex(data);
    db::Statement call(transaction, callText(importProcedure(kind), 6));
    const ArgumentLimits limits(transaction, importProcedure(kind));
    const NumberColumns numbers = numberColumns(kind, data, limits);
    const qsizetype meterShown = limits.limit(1);
    ImportResult result;
    std::optional<qint64> plot;
    int done = 0;
    for (const SheetRow& sheetRow : data.rows) {
        const ImportRowView row(columns, sheetRow);
        stepDone(progress, done++, int(data.rows.size()));
        if (const std::optional<qint64> own = carriedKey(row, QStringLiteral("ID_PZ")))
            plot = own;
        if (!plot)
            stopAt(row, QStringLiteral("Zeile ohne zuordenbare ID_PZ, keine Übernahme möglich!"));
        const QString meter = meterNumberOf(row);
        const QString meterText = memoValue(meter, meterShown);
        const Value date = requiredDate(row, QStringLiteral("NEU_DATUM"));
        const QString before = requiredNumber(row, QStringLiteral("ALT_STAND"), QStringLiteral(" ist kein gültiger Zählerstand!"), numbers);
        const QString reading = requiredNumber(row, QStringLiteral("NEU_STAND"), QStringLiteral(" ist kein gültiger Zählerstand!"), numbers);
        if (!isAboveZero(reading) || date.isEmpty()) {
            if (Money::parse(before) != Money::parse(reading))
                addMemoLine(progress, QStringLiteral("Ablesung f. Zähler %1, neuer Zählerstand < alter Zählerstand od. Datum-neu leer.").arg(meterText));
            else
                addMemoLine(progress, QStringLiteral("Keine Zählerstandsänderung %1").arg(meterText));
            ++result.notSent;
            continue;
        }
        const db::Params params{Value(*plot), Value(meter), date, Value(before), Value(reading),
                                importText(row.text(QStringLiteral("BEM")))};
        addMemoLine(progress, QStringLiteral("Zeile %1: ID_PZ=%2; ZNUMMER=%3; NEU_DATUM=%4; NEU_STAND=%5")
                          .arg(row.line()).arg(*plot).arg(meterText, date.toString(), memoValue(reading)));
        VarArray outcome;
        try {
            outcome = call.execute(params);
        } catch (const std::exception& failure) {
            addMemoLine(progress, QStringLiteral("Ausführungsfehler bei ID_PZ %1 (Zeile %2): %3")
                                      .arg(*plot).arg(row.line()).arg(executionReason(failure, argumentColumns(kind))));
            stopAt(row, executionFailure(failure, argumentColumns(kind)));
        }
        const int code = outcome.empty() ? 0 : outcome[0].toInt();
        if (code == 0) {
            ++result.sent;
        } else if (code == 1) {
            ++result.notSent;
            addMemoLine(progress, QStringLiteral("Ablesung f. Zähler %1 vom %2 ist schon vorhanden.").arg(meterText, date.toString()));
        } else {
            ++result.failed;
            addMemoLine(progress, code == 2
                              ? QStringLiteral("Ablesung f. Zähler %1 vom %2 nicht übernommen: es gibt eine Ablesung an "
                                               "oder nach diesem Tag.").arg(meterText, date.toString())
                              : QStringLiteral("Ablesung f. Zähler %1 vom %2 nicht übernommen: der neue Stand %3 liegt "
                                               "unter dem letzten Stand.").arg(meterText, date.toString(), memoValue(reading)));
        }
    }
    stepDone(progress, done, int(data.rows.size()));
    return result;
}

ImportResult importWorkHours(db::Transaction& transaction, const SheetData& data, const ImportProgress& progress)
{
    const QHash<QString, int> columns = importColumnIndex(data);
    db::Statement call(transaction, callText(importProcedure(ImportKind::WorkHours), 4));
    const NumberColumns numbers =
        numberColumns(ImportKind::WorkHours, data, ArgumentLimits(transaction, importProcedure(ImportKind::WorkHours)));
    // The procedure leaves out a row the member already has (same day, hours and remark).
    db::Statement entries(transaction, QStringLiteral("select count(*) from T_MITGL_ARBL where ID_MG = ?"));
    ImportResult result;
    std::optional<qint64> member;
    int done = 0;
    for (const SheetRow& sheetRow : data.rows) {
        const ImportRowView row(columns, sheetRow);
        stepDone(progress, done++, int(data.rows.size()));
        if (const std::optional<qint64> own = carriedKey(row, QStringLiteral("ID_MG")))
            member = own;
        if (!member)
            stopAt(row, QStringLiteral("Zeile ohne zuordenbare ID_MG, keine Übernahme möglich!"));
        const Value date = requiredDate(row, QStringLiteral("DATUM"));
        const QString hours = requiredNumber(row, QStringLiteral("STUNDEN"), QStringLiteral(" ist keine gültige Stundenangabe!"), numbers);
        if (!isAboveZero(hours) || date.isEmpty()) {
            addMemoLine(progress, QStringLiteral("Bei MNR=%1 0 Stunden, keine Übernahme")
                                      .arg(memoValue(row.text(QStringLiteral("MNR")).trimmed())));
            ++result.notSent;
            continue;
        }
        const db::Params params{Value(*member), date, Value(hours), importText(row.text(QStringLiteral("BEMERKUNG")))};
        addMemoLine(progress, QStringLiteral("Zeile %1: ID_MG=%2; DATUM=%3; STUNDEN=%4")
                          .arg(row.line()).arg(*member).arg(date.toString(), hours));
        qint64 before = 0;
        try {
            before = entries.execute({Value(*member)})[0].toInt64();
            call.execute(params);
        } catch (const std::exception& failure) {
            addMemoLine(progress, QStringLiteral("Ausführungsfehler bei ID_MG %1 (Zeile %2): %3")
                                      .arg(*member).arg(row.line())
                                      .arg(executionReason(failure, argumentColumns(ImportKind::WorkHours))));
            stopAt(row, executionFailure(failure, argumentColumns(ImportKind::WorkHours)));
        }
        if (entries.execute({Value(*member)})[0].toInt64() > before) {
            ++result.sent;
        } else {
            ++result.notSent;
            addMemoLine(progress, QStringLiteral("Arbeitsstunden f. ID_MG %1 vom %2 (%3 Std.) sind schon vorhanden.")
                              .arg(*member).arg(date.toString(), QString(hours).replace(QLatin1Char('.'), QLatin1Char(','))));
        }
    }
    stepDone(progress, done, int(data.rows.size()));
    return result;
}

// The member an import row names, found as the import procedure finds it: by key within the
// club, else by the first member of the club with its number (its few matches sorted, as the
// procedure sorts them, not the whole key index walked).
class MemberOfRow {
public:
    MemberOfRow(db::Transaction& transaction, int club)
        : m_club(club),
          m_select(transaction, QStringLiteral(
                       "select coalesce((select ID_MG from T_MITGL where ID_MG = ? and ID_VE = ?), "
                       "(select first 1 ID_MG from T_MITGL where ID_VE = ? and MNR = ? order by ID_MG + 0)) from RDB$DATABASE"))
    {
    }
    std::optional<qint64> find(const ImportRowView& row)
    {
        const auto key = [&](const QString& column) {
            QString why;
            return importKey(row.text(column), &why).value_or(Value());
        };
        const VarArray found =
            m_select.execute({key(QStringLiteral("ID_MG")), Value(m_club), Value(m_club), key(QStringLiteral("MNR"))});
        if (found.empty() || found[0].isEmpty())
            return std::nullopt;
        return found[0].toInt64();
    }

private:
    int m_club;
    db::Statement m_select;
};

// The plots of the club's archived members are freed as the lease book frees a plot (this
// layer cannot reach it): the lease ends today and so does the garden-house insurance.
void freePlotsOfArchivedMembers(db::Transaction& transaction, int club)
{
    const QString archivedTenants =
        QStringLiteral("ID_VE = ? and ID_MG in (select ID_MG from T_MITGL where ID_VE = ? and ARCHIVSATZ = 'J')");
    const db::Params clubTwice{Value(club), Value(club)};
    db::Statement(transaction, QStringLiteral("update T_PARZ_LAUBENVERS set AKTIVIERT = 'N' "
                                              "where ID_PZ in (select ID_PZ from T_PARZ where ")
                                   + archivedTenants + QLatin1Char(')'))
        .execute(clubTwice);
    db::Statement(transaction, QStringLiteral("update T_PARZ_PACHT set ENDE = CURRENT_DATE where ENDE is null "
                                              "and ID_PZ in (select ID_PZ from T_PARZ where ")
                                   + archivedTenants + QLatin1Char(')'))
        .execute(clubTwice);
    db::Statement(transaction, QStringLiteral("update T_PARZ set ID_MG = 0, LPACHTWECHSEL = CURRENT_DATE where ") + archivedTenants)
        .execute(clubTwice);
}

// Imported mandate references are kept as the file has them; those a bank file would refuse
// are listed in the memo.
void listUnfitMandates(db::Transaction& transaction, MandateHolder holder, int club, const ImportProgress& progress)
{
    const QStringList lines = holder == MandateHolder::Member
                                ? UnfitMandateReferences(transaction, holder, QStringLiteral(" where ID_VE = ?"), {Value(club)})
                                : UnfitMandateReferences(transaction, holder);
    for (const QString& line : lines)
        addMemoLine(progress, QStringLiteral("Mandatsreferenz: ") + line);
}

// After the members' rows: the partners' details brought up to date.
ImportResult finishMembers(db::Transaction& transaction, const ImportResult& result, int club, const ImportProgress& progress)
{
    listUnfitMandates(transaction, MandateHolder::Member, club, progress);
    RowSavepoint savepoint(transaction);
    savepoint.begin();
    try {
        db::Statement(transaction, QStringLiteral("execute procedure P_AKTUAL_PID_DATEN")).execute();
    } catch (const std::exception& failure) {
        savepoint.undo();
        addMemoLine(progress, QStringLiteral("Aktualisierung Partnerdaten fehlgeschlagen (%1)").arg(failureReason(failure)));
    }
    return result;
}

} // namespace

QString failureReason(const std::exception& failure)
{
    if (dynamic_cast<const Abort*>(&failure))
        return {};
    QString reason;
    if (const auto* database = dynamic_cast<const DbError*>(&failure))
        reason = database->message();
    else
        reason = userMessage(failure);
    // Firebird's own text stays in the message box.
    const qsizetype detail = reason.indexOf(QStringLiteral("\nFirebird: "));
    if (detail > 0)
        reason.truncate(detail);
    return reason.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

void checkImportColumns(ImportKind kind, const SheetData& data)
{
    const QHash<QString, int> columns = importColumnIndex(data);
    for (const QString& column : requiredImportColumns(kind)) {
        if (!columns.contains(column))
            throw Error(QStringLiteral("Spalte %1 fehlt in der Datei").arg(column));
    }
}

int findMemberClub(db::Transaction& transaction, const SheetData& data)
{
    if (data.rows.empty())
        throw Error(QStringLiteral("Die Datei enthält keine Zeilen."));
    const QHash<QString, int> columns = importColumnIndex(data);
    const ImportRowView first(columns, data.rows.front());
    if (first.has(QStringLiteral("VNR")) && !first.text(QStringLiteral("VNR")).trimmed().isEmpty()) {
        const QString number = clubNumberOf(first);
        if (number.trimmed().isEmpty())
            throw Error(QStringLiteral("Erste Zeile ohne VNR, keine Zuordnung möglich!"));
        db::Statement lookup(transaction, QStringLiteral("select ID_VE from P_GET_ID_VE(?)"));
        const VarArray found = lookup.execute({Value(number)});
        const int club = found.empty() ? 0 : found[0].toInt();
        if (club <= 0)
            throw Error(QStringLiteral("Verein mit VNR ") + memoValue(number) + QStringLiteral(" nicht gefunden"));
        return club;
    }
    QString why;
    const std::optional<Value> club = importKey(first.text(QStringLiteral("ID_VE")), &why);
    if (!club)
        stopAtCell(first, QStringLiteral("ID_VE"), why);
    if (club->toInt() <= 0)
        throw Error(QStringLiteral("Erste Zeile ohne ID_VE, keine Zuordnung möglich!"));
    return club->toInt();
}

QString importClubName(db::Transaction& transaction, int club)
{
    db::Statement name(transaction, QStringLiteral("select VEREIN from T_VEREINE where ID_VE = ?"));
    const VarArray found = name.execute({Value(club)});
    return found.empty() ? QString() : found[0].toString();
}

ImportResult importMembers(db::Transaction& transaction, const SheetData& data, int club, bool archiveMissing,
                           const ImportProgress& progress)
{
    checkImportColumns(ImportKind::Members, data);
    const db::Params leading{Value(club)};
    if (!archiveMissing || club <= 0)
        return finishMembers(transaction, importRowsSkippingFailures(transaction, ImportKind::Members, data, leading, progress),
                             club, progress);

    // A member whose row is in the file but could not be stored is not missing: it keeps its
    // archive flag and its plot.
    QHash<qint64, Value> flagBefore;
    {
        db::Statement flags(transaction, QStringLiteral("select ID_MG, ARCHIVSATZ from T_MITGL where ID_VE = ?"));
        db::ResultSet found = flags.open(leading);
        while (found.next())
            flagBefore.insert(found.value(0).toInt64(), found.value(1));
    }
    MemberOfRow memberOfRow(transaction, club);
    QSet<qint64> notStored;
    const auto rowNotStored = [&](const ImportRowView& row) {
        if (const std::optional<qint64> member = memberOfRow.find(row); member && flagBefore.contains(*member))
            notStored.insert(*member);
    };
    db::Statement(transaction, QStringLiteral("update T_MITGL set ARCHIVSATZ = 'J' where ID_VE = ?")).execute(leading);
    const ImportResult result =
        importRowsSkippingFailures(transaction, ImportKind::Members, data, leading, progress, rowNotStored);
    // Kept out of the freeing, unless another row of the file stored the member after all.
    db::Statement keepOut(transaction, QStringLiteral("update T_MITGL set ARCHIVSATZ = 'N' where ID_MG = ? and ARCHIVSATZ = 'J' "
                                                      "returning ID_MG"));
    QList<qint64> keptOut;
    for (const qint64 member : notStored) {
        const VarArray updated = keepOut.execute({member});
        if (!updated.empty() && !updated[0].isEmpty())
            keptOut << member;
    }
    freePlotsOfArchivedMembers(transaction, club);
    db::Statement restore(transaction, QStringLiteral("update T_MITGL set ARCHIVSATZ = ? where ID_MG = ?"));
    for (const qint64 member : keptOut)
        restore.execute({flagBefore.value(member), member});
    return finishMembers(transaction, result, club, progress);
}

ImportResult importSheetRows(db::Transaction& transaction, ImportKind kind, const SheetData& data,
                             const ImportProgress& progress)
{
    checkImportColumns(kind, data);
    switch (kind) {
    case ImportKind::Clubs: {
        const ImportResult result = importRowsSkippingFailures(transaction, kind, data, {}, progress);
        listUnfitMandates(transaction, MandateHolder::Club, 0, progress);
        return result;
    }
    case ImportKind::Parcels:
        return importRowsSkippingFailures(transaction, kind, data, {}, progress);
    case ImportKind::Members:
        return importMembers(transaction, data, findMemberClub(transaction, data), false, progress);
    case ImportKind::Plots:
        return importPlots(transaction, data, progress);
    case ImportKind::WaterMeters:
    case ImportKind::PowerMeters:
        return importMeters(transaction, kind, data, progress);
    case ImportKind::WaterReadings:
    case ImportKind::PowerReadings:
        return importReadings(transaction, kind, data, progress);
    case ImportKind::WorkHours:
        return importWorkHours(transaction, data, progress);
    }
    return {};
}

} // namespace qel::exchange
