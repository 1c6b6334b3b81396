#include "foundation/catalogs/BankFile.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/util/StringUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <vector>

namespace qel {

namespace {

constexpr int MainEntryLength = 150;  // a main entry reaches at least to the end of its BIC
constexpr int RecordLength = 168;     // every line of the file, main entry or branch, up to the successor's bank code

// Characters `from` to `to` (1-based, inclusive).
QString columns(const QString& line, int from, int to)
{
    return line.mid(from - 1, to - from + 1);
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The Bundesbank has published the file in Latin-1; a file in UTF-8 (saved again by an
// editor) must keep its umlauts and, with them, its column positions.
QString bankFileText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

Error lineError(int lineNumber, const QString& what)
{
    return Error(QStringLiteral("Fehler bei: Zeile %1: %2\nDie Bankdaten wurden nicht geändert.").arg(lineNumber).arg(what));
}

} // namespace

std::optional<BankFileRecord> parseBankFileLine(const QString& text, int lineNumber)
{
    QString line = text;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (line.trimmed().isEmpty())
        return std::nullopt;

    // Every other line is a record of the file: its bank code, then "1" for the bank's main
    // entry or "2" for a further branch. Anything else is not this file, or a damaged one.
    static const QRegularExpression bankCode(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression postalCode(QStringLiteral("^[0-9]{5}$"));
    if (!bankCode.match(line.left(8)).hasMatch())
        throw lineError(lineNumber, QStringLiteral("Die Zeile ist kein Satz der Bankleitzahlendatei: sie beginnt nicht "
                                                   "mit einer achtstelligen Bankleitzahl (\"%1\").")
                                        .arg(line.left(8)));
    const QChar flag = line.size() > 8 ? line.at(8) : QChar();
    if (flag != QLatin1Char('1') && flag != QLatin1Char('2'))
        throw lineError(lineNumber, QStringLiteral("Die Zeile ist kein Satz der Bankleitzahlendatei: in Spalte 9 steht "
                                                   "\"%1\" statt 1 (Bank) oder 2 (Filiale).")
                                        .arg(flag.isNull() ? QString() : QString(flag)));
    if (flag == QLatin1Char('2'))
        return std::nullopt;

    if (line.size() < MainEntryLength)
        throw lineError(lineNumber, QStringLiteral("Die Zeile ist zu kurz (%1 statt mindestens %2 Zeichen).")
                                        .arg(line.size())
                                        .arg(MainEntryLength));
    BankFileRecord record;
    record.line = lineNumber;
    record.BLZ = columns(line, 1, 8);
    record.name = TrimBlanks(columns(line, 10, 66));
    record.PLZ = columns(line, 68, 72);
    record.ORT = TrimBlanks(columns(line, 73, 107));
    record.KURZBEZ = TrimBlanks(columns(line, 108, 134));
    const QString pan = TrimBlanks(columns(line, 135, 139));
    record.PAN = pan.isEmpty() ? Value() : Value(pan);
    record.BIC = columns(line, 140, 150);
    if (!bankCode.match(record.BLZ).hasMatch())
        throw lineError(lineNumber, QStringLiteral("Ungültige Bankleitzahl \"%1\".").arg(record.BLZ));
    if (!postalCode.match(record.PLZ).hasMatch())
        throw lineError(lineNumber, QStringLiteral("Ungültige Postleitzahl \"%1\".").arg(record.PLZ));
    // Bank, country, place and branch; blank where the bank has no BIC.
    static const QRegularExpression bic(QStringLiteral("^([A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3}|   )| {11})$"));
    if (!bic.match(record.BIC).hasMatch())
        throw lineError(lineNumber, QStringLiteral("Ungültige BIC \"%1\".").arg(record.BIC));
    return record;
}

QString bankWriteStatementText(const BankFileRecord& r)
{
    return QStringLiteral("execute procedure P_WRITE_BANK(%1,%2,%3,%4,%5,%6,%7)")
        .arg(quoted(r.BIC), quoted(r.BLZ), quoted(r.name), quoted(r.KURZBEZ), quoted(r.PLZ), quoted(r.ORT),
             r.PAN.isEmpty() ? QStringLiteral("NULL") : r.PAN.toString());
}

QString FewBanksQuestion(int banks)
{
    return QStringLiteral("Die Datei enthält nur %1 Banken; die Bankleitzahlendatei der Bundesbank führt mehrere "
                          "tausend.\nTrotzdem alle Bankdaten durch diese %1 ersetzen?").arg(banks);
}

BankImportResult ImportBankFile(db::Database& database, const QString& path, const BankImportProgress& progress,
                                const std::function<bool(int banks)>& confirmFewBanks)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.\nDie Bankdaten wurden nicht geändert.")
                        .arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.\nDie Bankdaten wurden nicht geändert.")
                        .arg(path));
    // Lines end in CR LF as the Bundesbank writes them, or in LF or CR alone after another
    // program saved the file: a file whose breaks went unseen would read as one long line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = bankFileText(bytes).split(lineBreak);

    // The whole file is read before anything changes: a file without a single bank (empty,
    // cut off, another file altogether) must not empty the bank table.
    qsizetype lineCount = lines.size();
    if (lineCount > 0 && lines.last().isEmpty())
        --lineCount;  // the file's final line break
    std::vector<std::optional<BankFileRecord>> records;
    records.reserve(size_t(lineCount));
    int banks = 0;
    for (qsizetype i = 0; i < lineCount; ++i) {
        records.push_back(parseBankFileLine(lines[i], int(i) + 1));
        if (!lines[i].trimmed().isEmpty() && lines[i].size() != RecordLength)
            throw lineError(int(i) + 1, QStringLiteral("Die Zeile ist %1 Zeichen lang; jeder Satz der "
                                                       "Bankleitzahlendatei hat %2 Zeichen.")
                                            .arg(lines[i].size())
                                            .arg(RecordLength));
        banks += records.back() ? 1 : 0;
    }
    if (banks == 0)
        throw Error(QStringLiteral("Fehler bei: Die Datei %1 enthält keine einzige Bank der Bankleitzahlendatei "
                                   "(Kennzeichen 1 in Spalte 9).\nDie Bankdaten wurden nicht geändert.").arg(path));
    if (banks < FullBankFileBanks && confirmFewBanks && !confirmFewBanks(banks))
        throw Abort();

    BankImportResult result;
    db::Transaction transaction(database);
    db::Statement(transaction, QStringLiteral("delete from T_BANKEN")).execute();
    db::Statement write(transaction, QStringLiteral("execute procedure P_WRITE_BANK(?, ?, ?, ?, ?, ?, ?)"));
    for (qsizetype i = 0; i < lineCount; ++i) {
        const int lineNumber = int(i) + 1;
        if (progress)
            progress(lineNumber, lines[i]);
        ++result.lines;
        const std::optional<BankFileRecord>& record = records[size_t(i)];
        if (!record)
            continue;
        try {
            write.execute({record->BIC, record->BLZ, record->name, record->KURZBEZ, record->PLZ, record->ORT,
                           record->PAN});
        } catch (const Error& e) {
            throw lineError(lineNumber, bankWriteStatementText(*record) + QLatin1Char('\n') + e.message());
        }
        ++result.banks;
    }
    transaction.commit();
    return result;
}

int ResetBanksFromTemplate(db::Database& database, const db::ConnectParams& templateDatabase)
{
    const QString columnsList = QStringLiteral("BLZ, BANK, KURZBEZ, BIC, PLZ, ORT, PAN");
    std::vector<VarArray> rows;
    {
        db::Database source;
        source.attach(templateDatabase);
        db::Transaction read(source, db::Transaction::Mode::ReadOnly);
        db::Statement select(read, QStringLiteral("select %1 from T_BANKEN").arg(columnsList));
        db::ResultSet result = select.open();
        while (result.next())
            rows.push_back(result.row());
        read.commit();
    }
    db::Transaction transaction(database);
    db::Statement(transaction, QStringLiteral("delete from T_BANKEN")).execute();
    db::Statement insert(transaction,
                         QStringLiteral("insert into T_BANKEN (%1) values (?, ?, ?, ?, ?, ?, ?)").arg(columnsList));
    for (const VarArray& row : rows)
        insert.execute(row);
    transaction.commit();
    return int(rows.size());
}

} // namespace qel
