// A plot's tenant (T_PARZ.ID_MG) is written in one place only, the lease book, which writes the
// lease history with it. This test reads the program's sources and schema and fails when any
// other statement writes the column, or another file names T_PARZ as a table to write rows of.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const QString kRoot = QStringLiteral(QEL_TESTS_SOURCE_DIR "/..");

// The places allowed to write T_PARZ.ID_MG, each with why.
const std::set<QString> kTenantWriters{
    // The lease book: every change of tenant with its lease rows and LPACHTWECHSEL.
    QStringLiteral("src/members_plots/PlotTenancy.cpp"),
    // Synthetic databases for the benches: plots are written with their lease rows.
    QStringLiteral("src/synth/GeneratePlots.cpp"),
    // The spreadsheet import (below the lease book's layer) ends and begins lease rows itself.
    QStringLiteral("schema/main/900_sheet_import.sql"),
    QStringLiteral("src/exchange/sheetimport/SheetImport.cpp"),
    // The predecessor takeover writes the plots with their tenants and builds the lease rows
    // anew from them in the same step's transaction.
    QStringLiteral("schema/main/915_takeover_members_plots.sql"),
};

// Files that name T_PARZ as a table by itself: the grid rows of plots go through the plot
// provider (which records changes of tenant); the others only read, delete or title it.
const std::set<QString> kPlotTableNamers{
    QStringLiteral("src/members_plots/PlotProvider.cpp"),     // the provider itself
    QStringLiteral("src/members_plots/ui/PlotGridSupport.cpp"), // opens grids with a PlotProvider
    QStringLiteral("src/federation_clubs/ClubDeletion.cpp"),  // deletes a club's plots
    QStringLiteral("src/federation_clubs/ClubSums.cpp"),      // area sums
    QStringLiteral("src/foundation/grid/ColumnTitles.cpp"),   // column captions
    QStringLiteral("src/exchange/ui/TfXLSImport.cpp"),        // titles the import's review grid
    QStringLiteral("src/exchange/takeover/PlotSteps.cpp"),    // the takeover's plots and their leases
    QStringLiteral("src/exchange/packages/PackageKeys.cpp"),  // moves the key sequence past imported plots
    QStringLiteral("src/exchange/packages/PackageClubs.cpp"), // reads the club a plot's rows belong to
    QStringLiteral("src/exchange/takeover/TextLimits.cpp"),   // reads the lengths of the plots' texts
};

// The SQL texts of a C++ source: string literals joined where the code concatenates them.
QStringList sqlTextsOfSource(const QString& source)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression glue(
        QStringLiteral(R"re(^(?:\s|\+|\(|\)|QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|u8|u)*$)re"));
    QStringList texts;
    qsizetype lastEnd = -1;
    for (auto it = literal.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool joined = lastEnd >= 0 && glue.match(source.mid(lastEnd, m.capturedStart() - lastEnd)).hasMatch();
        if (joined)
            texts.last() += m.captured(1);
        else
            texts << m.captured(1);
        lastEnd = m.capturedEnd();
    }
    return texts;
}

// Whether a statement text writes T_PARZ.ID_MG.
bool writesTenant(const QString& sql)
{
    const auto opts = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression update(
        QStringLiteral(R"re(\bupdate\s+T_PARZ(?:\s+(?!set\b)\w+)?\s+set\s+(.*?)(?:\bwhere\b|$))re"), opts);
    static const QRegularExpression assignsTenant(QStringLiteral(R"re((?:^|[\s,.])ID_MG\s*=)re"), opts);
    static const QRegularExpression insert(QStringLiteral(R"re(\binsert\s+into\s+T_PARZ\s*\(([^)]*)\))re"), opts);
    static const QRegularExpression tenantColumn(QStringLiteral(R"re(\bID_MG\b)re"), opts);
    static const QRegularExpression merge(
        QStringLiteral(R"re(\b(?:update\s+or\s+insert\s+into|merge\s+into)\s+T_PARZ\b)re"), opts);
    for (auto it = update.globalMatch(sql); it.hasNext();) {
        if (assignsTenant.match(it.next().captured(1)).hasMatch())
            return true;
    }
    for (auto it = insert.globalMatch(sql); it.hasNext();) {
        if (tenantColumn.match(it.next().captured(1)).hasMatch())
            return true;
    }
    return merge.match(sql).hasMatch();
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Relative path → the texts that write the tenant, over src/ (C++) and schema/ (SQL).
std::map<QString, QStringList> tenantWriters(std::set<QString>* plotTableNamers)
{
    std::map<QString, QStringList> writers;
    const QDir root(kRoot);
    for (const char* folder : {"src", "schema"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.sql")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            const QString text = readAll(path);
            const QStringList statements = path.endsWith(QLatin1String(".sql")) ? text.split(u';') : sqlTextsOfSource(text);
            for (const QString& statement : statements) {
                if (writesTenant(statement))
                    writers[relative] << statement.simplified();
                if (statement.trimmed().compare(QLatin1String("T_PARZ"), Qt::CaseInsensitive) == 0 && plotTableNamers)
                    plotTableNamers->insert(relative);
            }
        }
    }
    return writers;
}

TEST(TenantWriters, TheDetectorKnowsWritesFromReads)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"update T_PARZ set ID_MG = ? where ID_PZ = ?", true},
        {"UPDATE t_parz P SET P.GARTEN = ?, P.ID_MG=? WHERE P.ID_PZ = ?", true},
        {"update T_PARZ set ID_MG = null where ID_MG <= 0", true},
        {"insert into T_PARZ (ID_PZ, ID_VE, ID_MG) values (?, ?, ?)", true},
        {"update or insert into T_PARZ (ID_PZ, GARTEN) values (?, ?) matching (ID_PZ)", true},
        {"merge into T_PARZ P using X on P.ID_PZ = X.ID_PZ when matched then update set GARTEN = X.GARTEN", true},
        {"update T_PARZ set LPACHTWECHSEL = ? where ID_PZ = ?", false},
        {"update T_PARZ set ID_FL=?, ID_VP=? where (ID_VE=?) and ID_MG = ?", false},
        {"update T_PARZ_PACHT set ID_MG = ? where ID_PACHT = ?", false},
        {"insert into T_PARZ (ID_PZ, ID_VE, WASSER, ELT, KL) values (?, ?, ?, ?, 'P')", false},
        {"insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN) values (?, ?, ?, ?)", false},
        {"select P.ID_MG from T_PARZ P where P.ID_MG = ?", false},
    };
    for (const auto& [sql, writes] : cases)
        EXPECT_EQ(writesTenant(QString::fromLatin1(sql)), writes) << sql;

    // Literals the code concatenates are one statement; separate calls are not.
    EXPECT_EQ(sqlTextsOfSource(QStringLiteral("x(QStringLiteral(\"update T_PARZ \")\n  + QStringLiteral(\"set ID_MG = ?\"));")),
              QStringList{QStringLiteral("update T_PARZ set ID_MG = ?")});
    EXPECT_EQ(sqlTextsOfSource(QStringLiteral("a(\"update T_PARZ \"\n   \"set ID_MG = ?\");")),
              QStringList{QStringLiteral("update T_PARZ set ID_MG = ?")});
    EXPECT_EQ(sqlTextsOfSource(QStringLiteral("a(\"update T_PARZ\"); b(\"set ID_MG = ?\");")).size(), 2);
}

TEST(TenantWriters, OnlyTheLeaseBookWritesAPlotsTenant)
{
    std::set<QString> namers;
    const auto writers = tenantWriters(&namers);
    ASSERT_TRUE(writers.count(QStringLiteral("src/members_plots/PlotTenancy.cpp")))
        << "the lease book's own update was not found: the scan reads nothing";
    for (const auto& [file, statements] : writers) {
        EXPECT_TRUE(kTenantWriters.count(file))
            << file.toStdString() << " writes T_PARZ.ID_MG without the lease rows: "
            << statements.join(QStringLiteral(" | ")).toStdString()
            << "\nA change of tenant goes through LeaseBook (members_plots/PlotTenancy.h).";
    }
    for (const QString& file : namers) {
        EXPECT_TRUE(kPlotTableNamers.count(file))
            << file.toStdString()
            << " names T_PARZ as a table: plot rows are written through PlotProvider, which records changes of tenant.";
    }
}

} // namespace
