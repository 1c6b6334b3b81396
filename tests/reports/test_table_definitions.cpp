// The definitions that print the rows of a window's grid (the catalogs, the club list, the
// club's plots): each loads, finds its fields in the grid's rows and shows them.

#include "ListTestSupport.h"

#include "foundation/dataset/ClientDataSet.h"
#include "reports/ListPrint.h"

using namespace qel;
using namespace qel::test;

namespace {

class TableDefinitions : public ListPrintTest {
protected:
    QString print(const QString& sql, const QString& report)
    {
        std::unique_ptr<RecordSet> set = CreateIBClientDataSet(db(), sql, {}, QString());
        const size_t before = shown.size();
        EXPECT_TRUE(PrintRowsWithReport(module(), *set, report, prompter())) << report.toStdString();
        if (shown.size() != before + 1)
            return {};
        QString text;
        for (int page = 0; page < shown.back().pageCount(); ++page)
            text += shown.back().pageText(page) + u'\n';
        return text;
    }
};

struct TableCase {
    const char* sql;
    const char* report;
    const char* title;
    const char* row;
};

} // namespace

TEST_F(TableDefinitions, EachDefinitionShowsItsTitleAndTheGridsRows)
{
    exec(QStringLiteral("insert into T_ANREDEN (ANREDE, BANREDE) values ('Frau Dr.', 'Sehr geehrte Frau Dr.')"));
    exec(QStringLiteral("insert into T_AUSZEICHNUNG (AUSZEICHNUNG) values ('Ehrennadel Gold')"));
    exec(QStringLiteral("insert into T_GEMARKUNG (GEMARKUNG) values ('Lindenau')"));
    exec(QStringLiteral("insert into T_KLASS_FLURST (KLASSE) values ('K3')"));
    exec(QStringLiteral("insert into T_STCODE (STCODE, PROZENT, BEGINN) values ('U19', 19, '2020-01-01')"));
    exec(QStringLiteral("insert into T_UMLAGE_GRUPPE (UGRUPPE, BESCHREIBUNG) values ('WASSER', 'Wasserumlage')"));
    const TableCase cases[] = {
        {"select * from T_ORTE where PLZ = '04109'", "Stamm_Orte", "Orte", "Leipzig"},
        {"select * from T_ANREDEN where ANREDE = 'Frau Dr.'", "Stamm_Anreden", "Anreden", "Sehr geehrte Frau Dr."},
        {"select first 3 * from T_BANKEN", "Stamm_Banken", "Banken", "3 Banken"},
        {"select * from T_WFUNKTIONEN", "Stamm_Wahlfunktionen", "Wahlfunktionen", "Kassiererin"},
        {"select * from T_SOFUNKTIONEN", "Stamm_Sofunktionen", "Sonderfunktionen", "Fachberater"},
        {"select * from T_AUSZEICHNUNG", "Stamm_Auszeichnungen", "Auszeichnungen", "Ehrennadel Gold"},
        {"select * from T_GEMARKUNG", "Stamm_Gemarkungen", "Gemarkungen", "Lindenau"},
        {"select * from T_KLASS_FLURST", "Stamm_FlurstKlassen", "Flurstücksklassen", "K3"},
        {"select * from T_STCODE", "STAMM_STCODE", "Steuersätze", "01.01.2020"},
        {"select * from T_UMLAGE_GRUPPE", "STAMM_UMLAGEGRUPPEN", "Mitglieder-Gruppen", "Wasserumlage"},
        {"select * from T_ZAEHLER_KLASSE", "STAMM_ZKLASSEN", "Zähler-Eichklassen", "Kaltwasserzähler"},
        {"select * from T_STATUS", "STAMM_MGSTATUS", "Mitglieder-Status", "Status"},
        {"select V.* from T_VEREINE V", "VEREINE_SCHMAL", "Vereinsliste", "KGV Elbe"},
        {"select V.* from T_VEREINE V", "VEREINE_BREIT", "Vereinsliste", "Kleingärtnerverein Ruhe e.V."},
        {"select P.*,M.NAME,M.VORNAME,M.MNR from T_PARZ P left join T_MITGL M on M.ID_MG=P.ID_MG where P.ID_VE=1",
         "PARZELLEN_LISTE_1VE", "Parzellenliste", "Anders, Anna"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.report);
        const QString text = print(QString::fromLatin1(c.sql), QString::fromLatin1(c.report));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.title))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.row))) << text.toStdString();
    }
    EXPECT_TRUE(prompter().messages().isEmpty());
    EXPECT_FALSE(m_context.tempTables().ATAB().isOpen()) << "the print closes its table";
}
