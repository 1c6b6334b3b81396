// Measures the member sheet import: a CSV of 25,000 new members of one club imported through
// the import window ("Import-Daten öffnen", then "Import starten": the file read into the review
// table and grid, every row sent to the import procedure, every statement written to the memo),
// against its floor measured in the same run: the same file read and its rows inserted into
// T_MITGL through our Firebird layer with one prepared statement in one transaction. Each side
// runs on a fresh copy of the main template with the same club; they take turns (floor,
// import, import, floor) and the better run of each counts. Target: 3 times the floor. Without
// a target: the same file imported once more, every member found by its number and updated.
//
// Usage: sheet_import_bench [members]   (default 25000; QT_QPA_PLATFORM=offscreen without display)

#include "BenchSupport.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "exchange/sheetimport/ImportArguments.h"
#include "exchange/ui/TfXLSImport.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qel;

namespace {

const QString kClubNumber = QStringLiteral("0815");

// The columns of the file that hold a value; the import needs every other column of its kind
// too (left empty).
const QStringList kFilled = QStringLiteral("VNR,MNR,ANREDE,NAME,VORNAME,STRASSE,PLZ,ORT,GEBDATUM,EINTRITT,TEL_P,EMAIL,"
                                           "ZAHLART,STATUS,ARCHIVSATZ,UGRUPPE,BIC,IBAN,KTO_INHABER")
                                .split(QLatin1Char(','));

// The values of member `n` in the order of kFilled.
QStringList memberValues(int n)
{
    static const char* const names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
    static const char* const firstNames[] = {"Jörg", "Änne", "Günter", "Hildegard", "Björn", "Ursula", "Klaus", "Sören"};
    const QString name = QString::fromUtf8(names[n % 8]) + QStringLiteral("-%1").arg(n);
    const QString first = QString::fromUtf8(firstNames[(n / 8) % 8]);
    return {kClubNumber,
            QString::number(n),
            n % 2 ? QStringLiteral("Frau") : QStringLiteral("Herr"),
            name,
            first,
            QStringLiteral("Gartenstraße %1").arg(n % 200 + 1),
            QStringLiteral("%1").arg(1067 + n % 900, 5, 10, QLatin1Char('0')),
            QStringLiteral("Dresden"),
            QDate(1940 + n % 60, n % 12 + 1, n % 28 + 1).toString(QStringLiteral("dd.MM.yyyy")),
            QDate(1990 + n % 30, (n / 7) % 12 + 1, 1).toString(QStringLiteral("dd.MM.yyyy")),
            QStringLiteral("0351 %1").arg(400000 + n),
            QStringLiteral("mitglied%1@example.org").arg(n),
            QStringLiteral("Lastschrift"),
            QStringLiteral("A"),
            QStringLiteral("N"),
            QStringLiteral("GARTEN,"),
            QStringLiteral("BYLADEM1001"),
            QStringLiteral("DE02120300000000202051"),
            first + QLatin1Char(' ') + name};
}

// The header: the filled columns, then every other column the members' import reads.
QStringList fileHeader()
{
    QStringList header = kFilled;
    for (const exchange::ImportArgument& argument : exchange::importArguments(exchange::ImportKind::Members)) {
        const QString column = QString::fromLatin1(argument.column);
        if (!header.contains(column))
            header << column;
    }
    return header;
}

void writeFile(const QString& path, int members)
{
    const QStringList header = fileHeader();
    const QString emptyTail(header.size() - kFilled.size(), QLatin1Char(';'));
    QByteArray text = header.join(QLatin1Char(';')).toUtf8() + "\r\n";
    for (int n = 1; n <= members; ++n)
        text += (memberValues(n).join(QLatin1Char(';')) + emptyTail).toUtf8() + "\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("the file could not be written");
}

// A fresh copy of the main template with the club.
std::unique_ptr<test::TestDatabase> freshDatabase(int* club)
{
    auto database = std::make_unique<test::TestDatabase>();
    *club = GetIBSQLResult(database->db(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_VE")).toInt();
    ExecuteIBSQL(database->db(), QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN) values (?, ?, 'KGV Sonnenschein')"),
                 {*club, kClubNumber});
    return database;
}

int memberCount(db::Database& database, int club)
{
    return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_MITGL where ID_VE = ?"),
                          {club})
        .toInt();
}

// The floor: the file read and split into its fields, each row inserted by one prepared
// statement, all in one transaction.
double floorRun(const QString& path, int members)
{
    int club = 0;
    const std::unique_ptr<test::TestDatabase> database = freshDatabase(&club);
    const double ms = bench::timeMs([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the file could not be read");
        const QList<QByteArray> lines = file.readAll().split('\n');
        db::Transaction transaction(database->db());
        db::Statement insert(transaction, QStringLiteral(
            "insert into T_MITGL (ID_MG, ID_VE, MNR, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, GEBDATUM, EINTRITT, TEL_P, "
            "EMAIL, ZAHLART, STATUS, ARCHIVSATZ, UGRUPPE, BIC, IBAN, KTO_INHABER) "
            "values (next value for G_ID_MG, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QString dateFormat = QStringLiteral("dd.MM.yyyy");
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines[i]).trimmed();
            if (line.isEmpty())
                continue;
            const QStringList f = line.split(QLatin1Char(';'));
            insert.execute({club, f[1].toLongLong(), f[2], f[3], f[4], f[5], f[6], f[7],
                            QDate::fromString(f[8], dateFormat), QDate::fromString(f[9], dateFormat), f[10], f[11], f[12],
                            f[13], f[14], f[15], f[16], f[17], f[18]});
        }
        transaction.commit();
    });
    if (memberCount(database->db(), club) != members)
        throw std::runtime_error("the floor did not insert every member");
    return ms;
}

struct ImportTimes {
    double open = 0;      // "Import-Daten öffnen": file, review table, grid
    double import = 0;    // "Import starten"
    double reimport = 0;  // "Import starten" once more: every member found by number and updated
    double total() const { return open + import; }
};

// The import through its window, as a user runs it on the club form.
ImportTimes importRun(const QString& path, int members)
{
    int club = 0;
    const std::unique_ptr<test::TestDatabase> database = freshDatabase(&club);
    test::TestAppContext context(database->db());
    context.setCurrentClub(club);
    TfXLSImport window(context, QStringLiteral("VE"));
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    ImportTimes times;
    bool loaded = false;
    times.open = bench::timeMs([&] {
        window.setFile(path);
        loaded = window.loadReview();
    });
    if (!loaded)
        throw std::runtime_error("the file could not be opened for review");
    times.import = bench::timeMs([&] { window.startImport(); });
    const QString memo = window.memo()->toPlainText();
    const int imported = memberCount(database->db(), club);
    if (!context.scriptedPrompter().messages().isEmpty())
        throw std::runtime_error(qPrintable(QStringLiteral("the import showed: ") + context.scriptedPrompter().messages().front().text));
    if (imported != members || !memo.contains(QStringLiteral("%1 Zeilen übernommen, 0 nicht übernommen.").arg(members)))
        throw std::runtime_error(qPrintable(QStringLiteral("the import stored %1 of %2 members; memo ends: %3")
                                                .arg(imported).arg(members).arg(memo.right(500))));
    // One memo line per row sent, besides the run's own lines.
    if (window.memo()->blockCount() < members)
        throw std::runtime_error("the memo lacks lines of the rows sent");
    times.reimport = bench::timeMs([&] { window.startImport(); });
    if (memberCount(database->db(), club) != members)
        throw std::runtime_error("the second import did not find the members the first stored");
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25000;
    std::printf("sheet_import_bench: %d members of one club from a CSV (load average %s)\n", members,
                bench::loadAverage().constData());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mitglieder.csv"));
    double floorMs = 0;
    ImportTimes best;
    try {
        writeFile(path, members);
        std::printf("file: %lld bytes\n", static_cast<long long>(QFile(path).size()));
        floorMs = floorRun(path, members);
        best = importRun(path, members);
        const ImportTimes second = importRun(path, members);
        if (second.total() < best.total())
            best = second;
        floorMs = std::min(floorMs, floorRun(path, members));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sheet_import_bench: %s\n", e.what());
        return 2;
    }
    bench::report("  of it: open the file for review", best.open, floorMs, 0, 0);
    bench::report("  of it: the import run with its memo", best.import, floorMs, 0, 0);
    bench::report("member sheet import (open and import)", best.total(), floorMs, 3.0, 0);
    bench::report("the same file imported again (updates)", best.reimport, floorMs, 0, 0);
    std::printf("per row: import %.1f µs, floor %.1f µs\n", best.total() * 1e3 / members, floorMs * 1e3 / members);
    return bench::g_failed ? 1 : 0;
}
