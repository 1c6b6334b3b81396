#include "reports/Crosstabs.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace qel {

namespace {

const QString kTemp = QStringLiteral("TEMP");

FieldDef field(const QString& name, Value::Type type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    if (type == Value::Type::Money) {
        f.precision = 18;
        f.scale = 2;
        f.displayFormat = QStringLiteral(",0.00");
    }
    return f;
}

int fieldIndex(const RecordData& data, const QString& name)
{
    for (size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Value valueOf(const RecordData& data, const VarArray& row, const QString& name)
{
    const int i = fieldIndex(data, name);
    return i < 0 ? Value() : row[size_t(i)];
}

QString textOf(const RecordData& data, const VarArray& row, const QString& name)
{
    return valueOf(data, row, name).toString().trimmed();
}

void report(const CrosstabProgress& progress, qint64 position, qint64 total)
{
    if (progress && total > 0)
        progress(int(position * 100 / total));
}

// Reads a select completely; a select naming a missing field fails with the database's message.
RecordData readAll(db::Transaction& transaction, const QString& sql, const db::Params& params = {})
{
    return readQuery(transaction, sql, params);
}

// The columns of the amounts: prefix + key, in the order the column select gives them.
QStringList amountColumns(const RecordData& keys, const QString& keyField, const QString& prefix)
{
    QStringList names;
    const int k = fieldIndex(keys, keyField);
    if (k < 0)
        throw Error(QStringLiteral("Die Spaltenabfrage liefert kein Feld %1.").arg(keyField));
    for (const VarArray& row : keys.rows) {
        const QString name = prefix + row[size_t(k)].toString().trimmed();
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

int columnIndexOf(const FieldDefs& fields, const QString& name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

QStringList BuildCrosstab(db::Transaction& transaction, TADBs& temp, bool federation, const CrosstabQueries& queries,
                          const CrosstabProgress& progress)
{
    const bool invoices = queries.type == QLatin1String("R");
    const QString prefix = queries.keyField.compare(QLatin1String("ID_KA"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("KA_")
                               : QStringLiteral("KO_");
    const QString rowKey = federation ? QStringLiteral("ID_VE") : QStringLiteral("ID_MG");

    FieldDefs fields{field(QStringLiteral("ID_VE"), Value::Type::Int), field(QStringLiteral("VNR"), Value::Type::Text, 20)};
    if (federation) {
        fields.push_back(field(QStringLiteral("VEREIN"), Value::Type::Text, 35));
    } else {
        fields.push_back(field(QStringLiteral("MNR"), Value::Type::Text, 10));
        fields.push_back(field(QStringLiteral("GARTEN"), Value::Type::Text, 15));
        fields.push_back(field(QStringLiteral("ID_MG"), Value::Type::Int));
    }
    fields.push_back(field(QStringLiteral("NAME"), Value::Type::Text, 40));
    if (invoices)
        fields.push_back(field(QStringLiteral("RENR"), Value::Type::Text, 40));
    const int firstAmount = int(fields.size());
    for (const QString& name : amountColumns(readAll(transaction, queries.columns, queries.params), queries.keyField, prefix))
        fields.push_back(field(name, Value::Type::Money));

    // The rows with their amounts at 0; a row is found by its key (and invoice number and name).
    const RecordData rows = readAll(transaction, queries.rows, queries.params);
    auto nameOf = [federation](const RecordData& data, const VarArray& row) {
        QString name = textOf(data, row, QStringLiteral("NAME"));
        if (!federation)
            name += QStringLiteral(", ") + textOf(data, row, QStringLiteral("VORNAME"));
        return name;
    };
    auto identity = [&](const RecordData& data, const VarArray& row) {
        QString id = valueOf(data, row, rowKey).toString();
        if (invoices)
            id += QChar(0x1F) + textOf(data, row, QStringLiteral("RENR")) + QChar(0x1F) + nameOf(data, row);
        return id;
    };
    std::vector<VarArray> table;
    QHash<QString, size_t> rowOf;
    for (const VarArray& source : rows.rows) {
        VarArray row(fields.size());
        auto set = [&](const QString& name, const Value& value) {
            row[size_t(columnIndexOf(fields, name))] = value;
        };
        set(QStringLiteral("ID_VE"), valueOf(rows, source, QStringLiteral("ID_VE")));
        if (federation) {
            set(QStringLiteral("VEREIN"), textOf(rows, source, QStringLiteral("VEREIN")));
        } else {
            set(QStringLiteral("ID_MG"), valueOf(rows, source, QStringLiteral("ID_MG")));
            set(QStringLiteral("GARTEN"), textOf(rows, source, QStringLiteral("GARTEN")));
            set(QStringLiteral("MNR"), textOf(rows, source, QStringLiteral("MNR")));
        }
        set(QStringLiteral("NAME"), nameOf(rows, source));
        set(QStringLiteral("VNR"), textOf(rows, source, QStringLiteral("VNR")));
        if (invoices)
            set(QStringLiteral("RENR"), textOf(rows, source, QStringLiteral("RENR")));
        for (size_t i = size_t(firstAmount); i < fields.size(); ++i)
            row[i] = Money();
        const QString id = identity(rows, source);
        if (!rowOf.contains(id))
            rowOf.insert(id, table.size());
        table.push_back(std::move(row));
    }

    // The amounts: each data row sets its column of its table row.
    const RecordData data = readAll(transaction, queries.data, queries.params);
    QStringList problems;
    const qint64 total = qint64(data.rows.size());
    qint64 done = 0;
    for (const VarArray& source : data.rows) {
        report(progress, ++done, total);
        const auto found = rowOf.constFind(identity(data, source));
        if (found == rowOf.constEnd()) {
            const QString message = QStringLiteral("Fehler bei %1: %2").arg(rowKey, valueOf(data, source, rowKey).toString());
            if (!problems.contains(message))
                problems << message;
            continue;
        }
        const QString column = prefix + textOf(data, source, queries.keyField);
        const int c = columnIndexOf(fields, column);
        if (c < firstAmount) {
            const QString message = QStringLiteral("Fehler bei Spalte: %1").arg(column);
            if (!problems.contains(message))
                problems << message;
            continue;
        }
        table[*found][size_t(c)] = valueOf(data, source, QStringLiteral("BETRAG")).toMoney();
    }
    temp.createTable(kTemp, fields);
    temp.insertRows(kTemp, table);
    return problems;
}

QStringList ParseStatusList(const QString& statuses)
{
    static const QRegularExpression item(QStringLiteral("^\\s*'([A-Za-z])'\\s*$"));
    QStringList letters;
    for (const QString& part : statuses.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            throw Error(QStringLiteral("Ungültige Statusliste: %1").arg(statuses));
        letters << m.captured(1).toUpper();
    }
    return letters;
}

QStringList BuildInvoiceCrosstab(db::Transaction& transaction, TADBs& temp, int idVe,
                                 const QStringList& statuses, const QString& dateField, const QDate& from,
                                 const QDate& to, const CrosstabProgress& progress)
{
    static const QStringList dateFields{QStringLiteral("DRUCKDATUM"), QStringLiteral("ZAHLZIEL"), QStringLiteral("DATUM")};
    const QString date = dateField.trimmed().toUpper();
    if (!dateFields.contains(date))
        throw Error(QStringLiteral("Unbekanntes Datumsfeld der Rechnungen: %1").arg(dateField));
    if (statuses.isEmpty())
        throw Error(QStringLiteral("Keine Rechnungsstatus gewählt."));
    report(progress, 0, 100);

    // The invoices (the column name comes from the list above, the values are bound).
    QStringList marks;
    db::Params params{idVe};
    for (const QString& status : statuses) {
        marks << QStringLiteral("?");
        params.push_back(status);
    }
    QString period;
    if (from.isValid()) {
        period += QStringLiteral(" and K.%1 >= ?").arg(date);
        params.push_back(from);
    }
    if (to.isValid()) {
        period += QStringLiteral(" and K.%1 <= ?").arg(date);
        params.push_back(to);
    }
    const RecordData invoices = readAll(
        transaction,
        QStringLiteral("select distinct K.ID_MG, K.ID_RE, M.ANREDE, K.NAME, K.VORNAME, M.MNR, M.STRASSE, M.PLZ, M.ORT, "
                       "K.RENR, K.MAHN1GEB, K.MAHN2GEB, M.ID_VE, V.VNR from T_VE_REKOPF K "
                       "left join T_MITGL M on K.ID_MG = M.ID_MG left join T_VEREINE V on V.ID_VE = K.ID_ABS "
                       "where K.ID_ABS = ? and K.STATUS in (%1)%2 "
                       "order by K.ID_MG, K.NAME, K.VORNAME, K.RENR")
            .arg(marks.join(QStringLiteral(", ")), period),
        params);
    QSet<qint64> invoiceKeys;
    for (const VarArray& row : invoices.rows)
        invoiceKeys.insert(valueOf(invoices, row, QStringLiteral("ID_RE")).toInt64());

    // Their positions with the cost type of the charge they came from.
    const RecordData allPositions = readAll(
        transaction,
        QStringLiteral("select P.ID_RE, P.POS, S.ID_KA, P.GBETRAG from T_VE_REKOPF K "
                       "join T_VE_REPOS P on P.ID_RE = K.ID_RE left join T_MG_SOLL S on S.ID_SOLL = P.ID_SOLL "
                       "where K.ID_ABS = ? order by P.ID_RE, P.POS"),
        {idVe});
    std::vector<VarArray> positions;
    for (const VarArray& row : allPositions.rows)
        if (invoiceKeys.contains(valueOf(allPositions, row, QStringLiteral("ID_RE")).toInt64()))
            positions.push_back(row);
    report(progress, 5, 100);

    FieldDefs fields{field(QStringLiteral("ID_VE"), Value::Type::Int),     field(QStringLiteral("VNR"), Value::Type::Text, 20),
                     field(QStringLiteral("GARTEN"), Value::Type::Text, 50), field(QStringLiteral("FLAECHE"), Value::Type::Double),
                     field(QStringLiteral("ID_MG"), Value::Type::Int),     field(QStringLiteral("MNR"), Value::Type::Text, 10),
                     field(QStringLiteral("RENR"), Value::Type::Text, 40), field(QStringLiteral("ID_RE"), Value::Type::Int),
                     field(QStringLiteral("ANREDE"), Value::Type::Text, 40), field(QStringLiteral("NAME"), Value::Type::Text, 40),
                     field(QStringLiteral("VORNAME"), Value::Type::Text, 40), field(QStringLiteral("STRASSE"), Value::Type::Text, 40),
                     field(QStringLiteral("PLZ"), Value::Type::Text, 10),  field(QStringLiteral("ORT"), Value::Type::Text, 40),
                     field(QStringLiteral("MAHN1GEB"), Value::Type::Money), field(QStringLiteral("MAHN2GEB"), Value::Type::Money)};
    const int firstAmount = int(fields.size());
    std::set<QString> costTypes;
    for (const VarArray& row : positions)
        costTypes.insert(valueOf(allPositions, row, QStringLiteral("ID_KA")).toString());
    // Numeric keys in numeric order, a position without a cost type in the column "KA_".
    std::vector<QString> keys(costTypes.begin(), costTypes.end());
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& key : keys)
        fields.push_back(field(QStringLiteral("KA_") + key, Value::Type::Money));
    report(progress, 10, 100);

    // One row per invoice, with the member's plots.
    std::vector<VarArray> table;
    QHash<qint64, size_t> rowOfInvoice;
    db::Statement plots(transaction, QStringLiteral("select GARTEN, ATT, FLAECHE from T_PARZ where ID_MG = ? order by ")
                                         + PlotNumberOrder(QStringLiteral("GARTEN")) + QStringLiteral(", ATT"));
    for (const VarArray& source : invoices.rows) {
        VarArray row(fields.size());
        auto set = [&](const QString& name, const Value& value) { row[size_t(columnIndexOf(fields, name))] = value; };
        set(QStringLiteral("ID_VE"), valueOf(invoices, source, QStringLiteral("ID_VE")));
        set(QStringLiteral("VNR"), textOf(invoices, source, QStringLiteral("VNR")));
        for (size_t i = size_t(firstAmount); i < fields.size(); ++i)
            row[i] = Money();
        QStringList gardens;
        double area = 0;
        const Value member = valueOf(invoices, source, QStringLiteral("ID_MG"));
        if (!member.isEmpty()) {
            db::ResultSet found = plots.open({member});
            while (found.next()) {
                QString garden = found.value(0).toString().trimmed();
                const QString suffix = found.value(1).toString().trimmed();
                if (!suffix.isEmpty())
                    garden += QLatin1Char('/') + suffix;
                gardens << garden;
                area += found.value(2).toDouble();
            }
        }
        set(QStringLiteral("GARTEN"), gardens.join(QStringLiteral("; ")));
        set(QStringLiteral("FLAECHE"), area);
        for (const char* name : {"ID_MG", "ID_RE", "MNR", "RENR", "ANREDE", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT"}) {
            const QString n = QString::fromLatin1(name);
            const Value v = valueOf(invoices, source, n);
            set(n, v.type() == Value::Type::Text ? Value(v.toString().trimmed()) : v);
        }
        set(QStringLiteral("MAHN1GEB"), valueOf(invoices, source, QStringLiteral("MAHN1GEB")).toMoney());
        set(QStringLiteral("MAHN2GEB"), valueOf(invoices, source, QStringLiteral("MAHN2GEB")).toMoney());
        const qint64 invoice = valueOf(invoices, source, QStringLiteral("ID_RE")).toInt64();
        if (!rowOfInvoice.contains(invoice))
            rowOfInvoice.insert(invoice, table.size());
        table.push_back(std::move(row));
    }
    report(progress, 15, 100);

    // The positions' amounts, summed per cost type.
    QStringList problems;
    qint64 done = 0;
    for (const VarArray& source : positions) {
        report(progress, ++done, qint64(positions.size()));
        const qint64 invoice = valueOf(allPositions, source, QStringLiteral("ID_RE")).toInt64();
        const auto found = rowOfInvoice.constFind(invoice);
        if (found == rowOfInvoice.constEnd()) {
            const QString message = QStringLiteral("Fehler bei ID_RE: %1").arg(invoice);
            if (!problems.contains(message))
                problems << message;
            continue;
        }
        const int c = columnIndexOf(fields, QStringLiteral("KA_") + valueOf(allPositions, source, QStringLiteral("ID_KA")).toString());
        Value& cell = table[*found][size_t(c)];
        cell = cell.toMoney() + valueOf(allPositions, source, QStringLiteral("GBETRAG")).toMoney();
    }
    temp.createTable(kTemp, fields);
    temp.insertRows(kTemp, table);
    return problems;
}

namespace {

// The hourglass, the progress bar, the messages; TEMP is shown when `showAlways` or built.
void runCrosstab(AppContext& context, bool showAlways, const std::function<QStringList(db::Transaction&, const CrosstabProgress&)>& build)
{
    bool built = false;
    {
        WaitCursor wait;
        context.setPercent(0, 100);
        try {
            const QStringList problems = UnitOfWork::read(context.mainDatabase(), [&](db::Transaction& t) {
                return build(t, [&context](int percent) { context.setPercent(percent, 100); });
            });
            built = true;
            context.setPercent(0, 0);
            if (!problems.isEmpty())
                context.prompter().error(problems.join(QLatin1Char('\n')));
        } catch (const Abort&) {
            context.setPercent(0, 0);
        } catch (const std::exception& e) {
            context.setPercent(0, 0);
            context.prompter().error(userMessage(e));
        }
    }
    if ((built || showAlways) && context.tempTables().tableExists(kTemp))
        context.showTempTable(kTemp, QStringLiteral("Kreuztabelle"));
}

} // namespace

void GetKreuztab(AppContext& context, const QString& sql_cols, const QString& sql_rows, const QString& sql_data,
                 const QString& spalte, const QString& typ)
{
    GetKreuztab(context, CrosstabQueries{sql_cols, sql_rows, sql_data, spalte, typ, {}});
}

void GetKreuztab(AppContext& context, const CrosstabQueries& queries)
{
    GetKreuztab(context, queries, context.state().vVerband);
}

void GetKreuztab(AppContext& context, const CrosstabQueries& queries, bool clubRows)
{
    const bool federation = clubRows;
    runCrosstab(context, false, [&](db::Transaction& t, const CrosstabProgress& progress) {
        return BuildCrosstab(t, context.tempTables(), federation, queries, progress);
    });
}

void GetKreuztab_RE(AppContext& context, const QString& status, const QString& datname, const QDate& dvon,
                    const QDate& dbis)
{
    const int idVe = context.state().pID_VE;
    runCrosstab(context, true, [&](db::Transaction& t, const CrosstabProgress& progress) {
        return BuildInvoiceCrosstab(t, context.tempTables(), idVe, ParseStatusList(status), datname, dvon, dbis,
                                    progress);
    });
}

void BuildPivot(const RecordSet& source, const QString& rowKeyField, const QString& columnKeyField, RecordSet& target,
                const QString& valueField)
{
    const int rowKey = source.fieldIndex(rowKeyField);
    const int columnKey = source.fieldIndex(columnKeyField);
    const int value = source.fieldIndex(valueField);
    if (rowKey < 0 || columnKey < 0 || value < 0)
        throw Error(QStringLiteral("Die Kreuztabelle braucht die Felder %1, %2 und %3.").arg(rowKeyField, columnKeyField, valueField));
    // Amounts stay amounts: a whole-number column would drop the cents.
    const Value::Type valueType = source.field(value).type == Value::Type::Money || source.field(value).type == Value::Type::Double
                                      ? Value::Type::Money
                                      : Value::Type::Int;

    FieldDefs fields;
    if (target.fieldCount() > 0)
        fields.push_back(target.field(0));
    FieldDef key = source.field(rowKey);
    key.readOnly = false;
    key.required = false;
    fields.push_back(key);
    const RecordData rows = source.data();
    std::set<QString> names;
    for (const VarArray& row : rows.rows) {
        const QString k = row[size_t(columnKey)].toString().trimmed();
        names.insert(QStringLiteral("V") + (k.isEmpty() ? QStringLiteral("(None)") : k));
    }
    for (const QString& name : names)
        fields.push_back(field(name, valueType));
    fields.push_back(field(QStringLiteral("Total"), valueType));

    const int keyAt = int(fields.size() - names.size() - 2);
    auto add = [valueType](const Value& sum, const Value& v) -> Value {
        if (v.isEmpty())
            return sum;
        if (sum.isEmpty())
            return valueType == Value::Type::Money ? Value(v.toMoney()) : Value(v.toInt64());
        return valueType == Value::Type::Money ? Value(sum.toMoney() + v.toMoney()) : Value(sum.toInt64() + v.toInt64());
    };
    RecordData pivot;
    pivot.fields = fields;
    std::map<QString, size_t> rowOf;
    for (const VarArray& row : rows.rows) {
        const QString k = row[size_t(rowKey)].toString();
        auto found = rowOf.find(k);
        if (found == rowOf.end()) {
            VarArray fresh(fields.size());
            fresh[size_t(keyAt)] = row[size_t(rowKey)];
            pivot.rows.push_back(std::move(fresh));
            found = rowOf.emplace(k, pivot.rows.size() - 1).first;
        }
        VarArray& out = pivot.rows[found->second];
        const QString c = row[size_t(columnKey)].toString().trimmed();
        const int column = columnIndexOf(fields, QStringLiteral("V") + (c.isEmpty() ? QStringLiteral("(None)") : c));
        out[size_t(column)] = add(out[size_t(column)], row[size_t(value)]);
        out.back() = add(out.back(), row[size_t(value)]);
    }
    if (target.isOpen())
        target.close();
    target.open(std::move(pivot));
}

void RunChargesCrosstable(AppContext& context)
{
    const QString sql = QStringLiteral("select ID_MG, KONTO, GBETRAG from T_MG_SOLL where RENR is null or RENR = '' order by ID_MG, KONTO");
    try {
        WaitCursor wait;
        RecordSet source;
        source.open(UnitOfWork::read(context.mainDatabase(), [&](db::Transaction& t) { return readQuery(t, sql); }));
        RecordSet target;
        target.setFields({field(QStringLiteral("ZEILE"), Value::Type::Int)});
        BuildPivot(source, QStringLiteral("ID_MG"), QStringLiteral("KONTO"), target, QStringLiteral("GBETRAG"));
    } catch (const std::exception& e) {
        context.prompter().error(userMessage(e));
        return;
    }
    context.showTable(context.mainDatabase(), QStringLiteral("T_MG_SOLL"), sql);
}

} // namespace qel
