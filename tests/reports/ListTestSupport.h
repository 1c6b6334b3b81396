/*
 * Gives every list print test a TestAppContext on the test database with its scripted prompter in
 * scope, report, install and home paths in the fixture's temporary folders, server mode, the
 * business year Year, no current club and the new-page setting off. A TQELR is built on the
 * context's temp tables, settings and state, and its show handler collects each prepared report in
 * shown; seed then fills the database. A test prints through module(), then uses writePdf to
 * export the last collected report and pdfText to read it back, or rows to query the temporary
 * database. Members are initialized in declaration order, so the folders exist before the context
 * and the prompter scope takes the context's prompter.
 */
#pragma once

// The seeded database of the list tests: three clubs, members of every status with archived
// and NULL-archived rows, plots with suffixes, land parcels, lessors, board entries,
// functions, awards, charges, newspapers and work hours. The report module runs in server
// mode, so every print loads the definition the template database ships.

#include "ReportTestSupport.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Money.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel::test {

class ListPrintTest : public DatabaseTest {
protected:
    // Drives the business year and the year columns of newspapers, hours and charges; one member
    // is born in this year.
    static constexpr int Year = 2025;

    // The order of this list matters less than the declaration order below: m_reports, m_install
    // and m_home are made first, then m_context, then m_prompterScope.
    ListPrintTest() : m_context(db()), m_prompterScope(m_context.scriptedPrompter())
    {
        AppState& state = m_context.state();
        state.paths.F_ReportPath = m_reports.path() + u'/';
        state.paths.InstallDir = m_install.path() + u'/';
        state.paths.HomeDir = m_home.path() + u'/';
        state.conn.embedmode = false;
        state.gjahr = Year;
        state.pID_VE = -1;
        m_context.setSetting(QStringLiteral("NEWPAGEV"), false);
        m_module = std::make_unique<TQELR>(db(), m_context.tempTables(), m_context.settings(), m_context.state());
        // Prepared reports are stored, not displayed; writePdf always reads the latest one.
        m_module->setShowHandler([this](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
        // A failing insert fails the test with its SQL, but seed goes on, because the ASSERT in
        // exec returns only from exec.
        seed();
    }

    void exec(const QString& sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql.toStdString(); }

    // Every member gets the same address and phone; archived may be "N", NULL or "J", KREISVORSTND
    // is "J" only for member 101, and ZBNR3 is "Z" followed by the id.
    void member(int id, int club, const Value& mnr, const char* name, const char* first, const char* status,
                const Value& archived, const Value& born = {}, const Value& exempt = QStringLiteral("N"))
    {
        exec(QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STRASSE, PLZ, ORT, TEL_P, STATUS, ARCHIVSATZ, "
                            "GEBDATUM, ARBBEFREIT, KREISVORSTND, ZBNR3) values (?, ?, ?, ?, ?, 'Gartenweg 1', '04109', 'Leipzig', "
                            "'0341 1', ?, ?, ?, ?, ?, ?)"),
             {id, club, mnr, QString::fromUtf8(name), QString::fromUtf8(first), QString::fromLatin1(status), archived, born, exempt,
              id == 101 ? Value(QStringLiteral("J")) : Value(), QStringLiteral("Z%1").arg(id)});
    }

    // LFLAECHE is always 20; area is parsed as Money and dereferenced, so it must be a number
    // text, and a parcel of 0 or less is stored as NULL.
    void plot(int id, int club, const Value& idMg, const char* garden, const Value& suffix, const char* area, const char* grounds,
              int parcel)
    {
        exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, FLAECHE, LFLAECHE, BEREICH, ID_FL) "
                            "values (?, ?, ?, ?, ?, ?, 20, ?, ?)"),
             {id, club, idMg, QString::fromLatin1(garden), suffix, *Money::parse(QString::fromLatin1(area)),
              QString::fromUtf8(grounds), parcel > 0 ? Value(parcel) : Value()});
    }

    void seed()
    {
        // Club 1 has a NULL KL and both tax dates, club 2 the class "V" and more vacant plots than
        // plots, and club 3 leaves KL, the dates and ZBNR2 empty.
        exec(QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, STRASSE, PLZ, ORT, TEL1, KL, PARZELLEN, LEERSTEHEND, "
                            "GARTENHEIME, FLAECHE_GES, FLAECHE_KG, LA_STEUER_GEM, LA_KG_GEM, ZBNR2) values "
                            "(1, '00011', 'KGV Am Wald', 'Kleingärtnerverein Am Wald e.V.', 'Waldweg 2', '04109', 'Leipzig', "
                            "'0341 11', null, 120, 5, 1, 50000.5, 40000, '2024-03-01', '2023-05-01', 'W1')"));
        exec(QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, STRASSE, PLZ, ORT, KL, PARZELLEN, LEERSTEHEND, "
                            "GARTENHEIME, FLAECHE_GES, FLAECHE_KG, LA_STEUER_GEM, LA_KG_GEM, ZBNR2) values "
                            "(2, '00012', 'KGV Elbe', 'Kleingärtnerverein Elbe e.V.', 'Ufer 1', '01108', 'Dresden', 'V', "
                            "900, 1000, 2, 30000, 28000.25, '2022-01-01', '2025-01-01', 'E2')"));
        exec(QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, STRASSE, PLZ, ORT, PARZELLEN, LEERSTEHEND, GARTENHEIME, "
                            "FLAECHE_GES, FLAECHE_KG) values (3, '00013', 'KGV Ruhe', 'Kleingärtnerverein Ruhe e.V.', 'Stille 3', "
                            "'04229', 'Leipzig', 10, 0, 0, 1000, 900)"));
        exec(QStringLiteral("insert into T_VERBAND (ID_VB, VERBAND, NAME, STRASSE, PLZ, ORT) values (1, 'Stadtverband Leipzig', "
                            "'Stadtverband Leipzig der Kleingärtner e.V.', 'Hauptstraße 1', '04109', 'Leipzig')"));
        // none binds SQL NULL; n is the "N" used as "not archived".
        const Value none;
        const QString n = QStringLiteral("N");
        // The members cover the statuses A, P, E and G; 102 has a NULL archive flag and is exempt,
        // 105 is archived, 106 has no birth date, 107 no member number, and 202 is born in Year.
        member(101, 1, 1, "Anders", "Anna", "A", n, QDate(1975, 6, 15));
        member(102, 1, 2, "Berger", "Bernd", "A", none, QDate(1976, 2, 1), QStringLiteral("J"));
        member(103, 1, 3, "Conrad", "Clara", "P", n, QDate(1960, 1, 1));
        member(104, 1, 4, "Dietrich", "Dora", "E", n, QDate(1950, 12, 24));
        member(105, 1, 5, "Ebert", "Emil", "A", QStringLiteral("J"), QDate(1980, 1, 1));
        member(106, 1, 6, "Fischer", "Frieda", "G", n);
        member(107, 1, none, "Graf", "Gustav", "A", n, QDate(1990, 3, 3));
        member(201, 2, 1, "Hahn", "Hugo", "A", n, QDate(1950, 1, 20));
        member(202, 2, 2, "Ilse", "Ida", "A", n, QDate(Year, 5, 5));
        member(301, 3, 1, "Jung", "Jan", "A", n, QDate(1970, 7, 7));

        exec(QStringLiteral("insert into T_VERPACHT (ID_VP, VPNR, NAME, VORNAME, STRASSE, PLZ, ORT) values "
                            "(1, '7', 'Stadt Leipzig', null, 'Markt 1', '04109', 'Leipzig')"));
        // The second lessor holds no parcel.
        exec(QStringLiteral("insert into T_VERPACHT (ID_VP, VPNR, NAME, VORNAME) values (2, '8', 'Ohne Flurstück', 'Otto')"));
        // All three parcels belong to club 1 and lessor 1; parcel 1 alone has a part letter and
        // two leases, the later one open-ended.
        exec(QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, ID_VP, GEMARKUNG, FLURSTUECK, TEILSTUECK, FLAECHE, EPACHT) values "
                            "(1, 1, 1, 'Lindenau', '12/3', 'a', 5000, 0.25)"));
        exec(QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, ID_VP, GEMARKUNG, FLURSTUECK, FLAECHE, EPACHT) values "
                            "(3, 1, 1, 'Lindenau', '14', 2000, 1)"));
        exec(QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, ID_VP, GEMARKUNG, FLURSTUECK, FLAECHE, EPACHT) values "
                            "(4, 1, 1, 'Gohlis', '2', 100, 0.0078)"));
        exec(QStringLiteral("insert into T_FLURST_PACHT (ID_FL, BEGINN, ENDE) values (1, '2010-01-01', '2019-12-31')"));
        exec(QStringLiteral("insert into T_FLURST_PACHT (ID_FL, BEGINN, ENDE) values (1, '2020-01-01', null)"));

        // Plot 1003 has an empty suffix and an empty area text, where others have NULL; plot 1005
        // has no member, plot 2001 no parcel.
        plot(1001, 1, 101, "7", QStringLiteral("b"), "300", "Nord", 1);
        plot(1002, 1, 101, "12", none, "250", "Süd", 1);
        plot(1003, 1, 102, "A1", QString(), "1234.56", "", 3);
        plot(1004, 1, 102, "5", QStringLiteral("c"), "1", "Nord", 4);
        plot(1005, 1, none, "20", none, "400", "Ost", 1);
        plot(2001, 2, 201, "1", none, "350", "Elbufer", 0);

        // Boards: position 1 twice (the later start wins), the treasurer only by function text,
        // the auditor never; club 2 has a second chair only, club 3 an inactive chair only.
        const char* board = "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, VON, AKTIV, BEM) values (?, ?, ?, ?, ?, ?, ?)";
        // The later start of the two position-1 entries is the active one.
        exec(QString::fromLatin1(board), {1, 101, QStringLiteral("1. Vorsitzender"), QStringLiteral("1"), QDate(2015, 1, 1),
                                          QStringLiteral("N"), QStringLiteral("bis 2020")});
        exec(QString::fromLatin1(board), {1, 104, QStringLiteral("1. Vorsitzende"), QStringLiteral("1"), QDate(2021, 1, 1),
                                          QStringLiteral("J"), QStringLiteral("gewählt 2021")});
        exec(QString::fromLatin1(board), {1, 102, QStringLiteral("Kassenprüfer"), none, QDate(2022, 1, 1), QStringLiteral("J"), none});
        exec(QString::fromLatin1(board), {1, 103, QStringLiteral("Kassiererin"), none, QDate(2019, 1, 1), QStringLiteral("J"), none});
        exec(QString::fromLatin1(board), {2, 201, QStringLiteral("2. Vorsitzender"), QStringLiteral("2"), QDate(2018, 1, 1),
                                          QStringLiteral("J"), none});
        exec(QString::fromLatin1(board), {3, 301, QStringLiteral("1. Vorsitzender"), QStringLiteral("1"), QDate(2012, 1, 1),
                                          QStringLiteral("N"), none});
        // The one association board entry is held by member 101.
        exec(QStringLiteral("insert into T_VB_VORSTAND (ID_VB, ID_MG, FUNKTION, VPOS, VON, AKTIV) values "
                            "(1, 101, 'Beisitzer', '4', '2023-01-01', 'J')"));
        // Of these functions only the auditor is kept off the record sheet.
        exec(QStringLiteral("insert into T_WFUNKTIONEN (FUNKTION, AUF_STAMMBLATT) values ('1. Vorsitzende', 'J')"));
        exec(QStringLiteral("insert into T_WFUNKTIONEN (FUNKTION, AUF_STAMMBLATT) values ('Kassiererin', 'J')"));
        exec(QStringLiteral("insert into T_WFUNKTIONEN (FUNKTION, AUF_STAMMBLATT) values ('Kassenprüfer', 'N')"));
        // The update changes a row only if the template database already holds "Fachberater".
        exec(QStringLiteral("update T_SOFUNKTIONEN set AUF_STAMMBLATT = 'J' where FUNKTION = 'Fachberater'"));
        exec(QStringLiteral("insert into T_SOFUNKTIONEN (FUNKTION, AUF_STAMMBLATT) values ('1. Vorsitzende', 'J')"));
        const char* function = "insert into T_MITGL_FUNKTION (ID_MG, LFD, FUNKTION, AKTIV, VON) values (?, ?, ?, ?, ?)";
        exec(QString::fromLatin1(function), {101, 1, QStringLiteral("Fachberater"), QStringLiteral("J"), QDate(2016, 1, 1)});
        // A function with NULL active flag and NULL start.
        exec(QString::fromLatin1(function), {102, 1, QStringLiteral("Wasserwart"), none, none});
        exec(QString::fromLatin1(function), {103, 1, QStringLiteral("Fachberater"), QStringLiteral("N"), none});
        // The same function as on the board, with equal columns: once in the function table.
        exec(QString::fromLatin1(function), {104, 1, QStringLiteral("1. Vorsitzende"), QStringLiteral("J"), QDate(2021, 1, 1)});

        // Member 101 has two awards, 201 one.
        const char* award = "insert into T_MITGL_AUSZEICHN (ID_MG, LFD, AUSZEICHNUNG, DATUM) values (?, ?, ?, ?)";
        exec(QString::fromLatin1(award), {101, 1, QStringLiteral("Ehrennadel Bronze"), QDate(2010, 5, 1)});
        exec(QString::fromLatin1(award), {101, 2, QStringLiteral("Ehrennadel Silber"), QDate(2020, 5, 1)});
        exec(QString::fromLatin1(award), {201, 1, QStringLiteral("Ehrennadel Gold"), QDate(2015, 1, 1)});

        // Monthly newspaper counts for Year: twelve a month for 101, one for five months for 102,
        // two a month for 201.
        exec(QStringLiteral("insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12) values "
                            "(101, ?, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12)"), {Year});
        exec(QStringLiteral("insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12) values "
                            "(102, ?, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0)"), {Year});
        exec(QStringLiteral("insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12) values "
                            "(201, ?, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2)"), {Year});

        // Club 1 requires 10 hours in Year; member 107 also has 9 hours in the year before.
        exec(QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, SOLL_PFLICHTSTUNDEN) values (1, ?, 10)"), {Year});
        const char* hours = "insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (?, ?, 1, ?)";
        exec(QString::fromLatin1(hours), {101, QDate(Year, 4, 12), *Money::parse(u"12")});
        exec(QString::fromLatin1(hours), {102, QDate(Year, 4, 12), *Money::parse(u"3")});
        exec(QString::fromLatin1(hours), {107, QDate(Year, 5, 10), *Money::parse(u"4")});
        exec(QString::fromLatin1(hours), {107, QDate(Year - 1, 5, 10), *Money::parse(u"9")});

        // Member 101 has charges in many cost types; 107 has a charge in Year and a credited
        // surplus of the year before.
        charge(101, 8000, "50");
        charge(101, 8400, "20");
        charge(101, 1010, "25");
        charge(101, 1000, "10.5");
        charge(101, 2500, "3");
        charge(101, 2510, "4");
        charge(101, 6300, "30");
        charge(101, 6400, "7.5");
        charge(101, 9999, "100"); // a cost type the list does not show
        charge(102, 1010, "25");
        charge(102, 7000, "12.34");
        charge(107, 6300, "15", Year, "1");
        charge(107, 6400, "-15", Year - 1, "-1", QStringLiteral("G")); // surplus of the year before, credited
    }

    // Ids run from 5001 upward through m_charge; the one amount fills both EBETRAG and GBETRAG,
    // and an empty code is stored as NULL.
    void charge(int idMg, int ka, const char* amount, int year = Year, const char* quantity = "1", const QString& code = {})
    {
        exec(QStringLiteral("insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG, ZNUMMER) "
                            "values (?, ?, ?, ?, 'Kosten', ?, ?, ?, ?)"),
             {++m_charge, idMg, year, ka, *Money::parse(QString::fromLatin1(quantity)), *Money::parse(QString::fromLatin1(amount)),
              *Money::parse(QString::fromLatin1(amount)), code.isEmpty() ? Value() : Value(code)});
    }

    // The rows of a select on the temporary database, one text per row, cells joined by "|".
    QStringList rows(const QString& sql)
    {
        // Reads the temporary database of the context, not the test database.
        const RecordData data = m_context.tempTables().readQuery(sql);
        QStringList out;
        for (const VarArray& row : data.rows) {
            QStringList cells;
            for (const Value& v : row)
                cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }

    // The last preview as PDF (kept in QEL_REPORT_SAMPLES when that is set).
    QString writePdf(const QString& name)
    {
        // Without QEL_REPORT_SAMPLES the file goes to the home folder and is removed with the
        // fixture.
        const QString folder = qEnvironmentVariable("QEL_REPORT_SAMPLES", m_home.path());
        const QString file = QDir(folder).filePath(name + QStringLiteral(".pdf"));
        // Reads shown.back(), so at least one report must have been shown.
        module().frxReport().preparedPages() = shown.back();
        module().ExportPDF(file);
        return file;
    }

    QString pdfText(const QString& file)
    {
        // Rows stay on their lines; ligatures ("ff", "fl") are read as their letters.
        return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}))
            .normalized(QString::NormalizationForm_KC)
            .simplified();
    }

    TQELR& module() { return *m_module; }
    ScriptedPrompter& prompter() { return m_context.scriptedPrompter(); }
    AppState& state() { return m_context.state(); }

    // Declared before m_context, so they exist when the constructor points the paths at them.
    QTemporaryDir m_reports, m_install, m_home;
    TestAppContext m_context;
    ScopedPrompter m_prompterScope;
    std::unique_ptr<TQELR> m_module;
    std::vector<reports::PreparedReport> shown;
    // First charge id is 5001.
    int m_charge = 5000;
};

} // namespace qel::test
