// The address search of serial letters on a seeded database: every criterion alone and
// combined, the plots of a member in one row, duplicates, delegates, appending, invoice sums
// and names that hold quotes and wildcards.

#include "SerialLetterTestSupport.h"
#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/serial/AddressSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qel {
namespace {

class SerialLetterSearch : public test::DatabaseTest {
protected:
    void SetUp() override { test::seedSerialLetterData(db()); }

    int search(const AddressSearch& s, int year = 2024) { return SearchAddresses(db(), m_temp, s, year); }

    RecordData list() { return m_temp.readQuery(QStringLiteral("select * from TRECH")); }

    // The ID_MG of the list's rows, sorted.
    std::vector<qint64> keys()
    {
        std::vector<qint64> ids;
        for (const VarArray& row : m_temp.readQuery(QStringLiteral("select ID_MG from TRECH")).rows)
            ids.push_back(row[0].toInt64());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Value valueOf(qint64 idMg, const QString& column)
    {
        return m_temp.GetAbsSQLResult(column, QStringLiteral("select * from TRECH where ID_MG = ?"), {idMg});
    }

    TADBs m_temp;
};

struct SearchCase {
    const char* what;
    std::function<void(AddressSearch&)> set;
    std::vector<qint64> expected;
};

TEST_F(SerialLetterSearch, EachCriterionAloneAndCombinedFindsExactlyThePeopleAskedFor)
{
    using M = AddressMode;
    const SearchCase cases[] = {
        {"members, no criterion", [](AddressSearch&) {}, {10, 11, 12, 13, 14, 20, 21}},
        {"name with umlaut, any case", [](AddressSearch& s) { s.name = QStringLiteral("mü"); }, {10, 20}},
        {"name with a quote", [](AddressSearch& s) { s.name = QStringLiteral("O'Brien"); }, {11}},
        {"name with a percent sign", [](AddressSearch& s) { s.name = QStringLiteral("100%"); }, {12}},
        {"name with an underscore", [](AddressSearch& s) { s.name = QStringLiteral("1_0"); }, {}},
        {"first name", [](AddressSearch& s) { s.firstName = QStringLiteral("SEA"); }, {11}},
        {"member number in both clubs", [](AddressSearch& s) { s.memberNumber = QStringLiteral("2"); }, {11, 21}},
        {"postcode prefix", [](AddressSearch& s) { s.postCode = QStringLiteral("041"); }, {10, 11, 12, 13}},
        {"place prefix", [](AddressSearch& s) { s.place = QStringLiteral("mark"); }, {14}},
        {"function, active or not", [](AddressSearch& s) { s.function = QStringLiteral("Kassierer"); }, {11, 13, 14}},
        {"function, active only",
         [](AddressSearch& s) {
             s.function = QStringLiteral("Kassierer");
             s.activeFunctionOnly = true;
         },
         {11}},
        {"board function", [](AddressSearch& s) { s.function = QStringLiteral("Schriftführer"); }, {20}},
        {"status", [](AddressSearch& s) { s.status = QStringLiteral("P"); }, {14, 20, 21}},
        {"area regardless of case", [](AddressSearch& s) { s.area = QStringLiteral("SÜD "); }, {10}},
        {"electricity meter valid until", [](AddressSearch& s) { s.electricityMeterYear = QStringLiteral("2030"); }, {20}},
        {"water meter valid until", [](AddressSearch& s) { s.waterMeterYear = QStringLiteral("2.028"); }, {20}},
        {"direct debit", [](AddressSearch& s) { s.directDebitOnly = true; }, {10, 11, 14}},
        {"one club",
         [](AddressSearch& s) {
             s.clubRange = true;
             s.clubFrom = QStringLiteral("00202");
             s.clubTo = QStringLiteral("00202");
         },
         {20, 21}},
        {"clubs up to a number",
         [](AddressSearch& s) {
             s.clubRange = true;
             s.clubTo = QStringLiteral("00101");
         },
         {10, 11, 12, 13, 14}},
        {"combined: active direct debit payers in Leipzig",
         [](AddressSearch& s) {
             s.status = QStringLiteral("A");
             s.directDebitOnly = true;
             s.place = QStringLiteral("Leip");
         },
         {10, 11}},
        {"combined: number and club",
         [](AddressSearch& s) {
             s.memberNumber = QStringLiteral("2");
             s.clubRange = true;
             s.clubFrom = QStringLiteral("00101");
             s.clubTo = QStringLiteral("00101");
         },
         {11}},
        {"lessors", [](AddressSearch& s) { s.mode = M::Lessors; }, {1, 2}},
        {"lessor by name",
         [](AddressSearch& s) {
             s.mode = M::Lessors;
             s.name = QStringLiteral("kir");
         },
         {2}},
        {"lessors of a club's parcels",
         [](AddressSearch& s) {
             s.mode = M::Lessors;
             s.clubRange = true;
             s.clubFrom = QStringLiteral("00101");
             s.clubTo = QStringLiteral("00101");
         },
         {1}},
        {"contact persons", [](AddressSearch& s) { s.mode = M::Contacts; }, {10, 10}},
        {"contact persons once",
         [](AddressSearch& s) {
             s.mode = M::Contacts;
             s.removeDuplicates = true;
         },
         {10}},
    };
    for (const SearchCase& c : cases) {
        AddressSearch s;
        c.set(s);
        EXPECT_EQ(search(s), int(c.expected.size())) << c.what;
        EXPECT_EQ(keys(), c.expected) << c.what;
    }
}

// A member's plots stand by their numbers, then their texts.
TEST_F(SerialLetterSearch, AMembersPlotsStandByTheirNumbers)
{
    const char* plot = "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN) values (?, 1, 11, ?)";
    test::exec(db(), plot, {103, QStringLiteral("10")});
    test::exec(db(), plot, {104, QStringLiteral("2a")});
    test::exec(db(), plot, {105, QStringLiteral("2")});
    AddressSearch s;
    s.name = QStringLiteral("O'Brien");
    ASSERT_EQ(search(s), 1);
    EXPECT_EQ(valueOf(11, QStringLiteral("GARTEN")).toString(), QStringLiteral("2, 2a, 10, 14"));
}

TEST_F(SerialLetterSearch, AMembersPlotsStandInOneRowAndTheListHasItsColumnsInOrder)
{
    AddressSearch s;
    s.name = QStringLiteral("Müller");
    ASSERT_EQ(search(s), 1);
    EXPECT_EQ(valueOf(10, QStringLiteral("GARTEN")).toString(), QStringLiteral("12, 13, a"));
    EXPECT_EQ(valueOf(10, QStringLiteral("VNR")).toString(), QStringLiteral("00101"));
    EXPECT_EQ(valueOf(10, QStringLiteral("ANREDE")).toString(), QStringLiteral("Herr"));
    EXPECT_EQ(valueOf(10, QStringLiteral("VF1")).toString(), QStringLiteral("Vereinsfeld Süd"));
    EXPECT_EQ(valueOf(10, QStringLiteral("MF1")).toString(), QStringLiteral("Mitgliedsfeld 10"));
    EXPECT_EQ(valueOf(10, QStringLiteral("GLAEUBIGER_ID")).toString(), QStringLiteral("DE11ZZZ00000000101"));
    EXPECT_EQ(valueOf(10, QStringLiteral("SEL")).toInt64(), 0);

    QStringList names;
    for (const FieldDef& f : list().fields)
        names << f.name;
    EXPECT_EQ(names.join(u','),
              QStringLiteral("VNR,BANREDE,ANREDE,MNR,NAME,VORNAME,STRASSE,PLZ,ORT,EMAIL,ID_MG,ID_VE,DELEGIERTE,"
                             "ZAHLUNGSMODUS,ZAHLART,BEREICH,GARTEN,ATT,ID_VE_1,VF1,VF2,VF3,VF4,MF1,MF2,MF3,MF4,BIC,"
                             "IBAN,GLAEUBIGER_ID,SEL"));
    // The meters of one plot do not name it twice.
    s.waterMeterYear = QStringLiteral("2027");
    ASSERT_EQ(search(s), 1);
    EXPECT_EQ(valueOf(10, QStringLiteral("GARTEN")).toString(), QStringLiteral("13, a"));
}

TEST_F(SerialLetterSearch, DelegatesArePerStartedHundredOfActiveMembers)
{
    test::exec(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (3, '00303', 'Großverein')");
    test::exec(db(), "execute block as declare i integer = 0; begin while (i < 250) do begin "
                     "insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, STATUS) values (1000 + :i, 3, 1000 + :i, 'Aktiv', 'A'); "
                     "i = i + 1; end end");
    AddressSearch s;
    ASSERT_EQ(search(s), 257);
    EXPECT_EQ(valueOf(1000, QStringLiteral("DELEGIERTE")).toMoney(), Money::fromInt(6));
    EXPECT_EQ(valueOf(10, QStringLiteral("DELEGIERTE")).toMoney(), Money::fromInt(2)); // four active
    EXPECT_EQ(valueOf(20, QStringLiteral("DELEGIERTE")).toMoney(), Money());            // none active
    // No quota for the year: none.
    ASSERT_EQ(search(s, 2023), 257);
    EXPECT_EQ(valueOf(1000, QStringLiteral("DELEGIERTE")).toMoney(), Money());
    EXPECT_EQ(StartedHundreds(0), 0);
    EXPECT_EQ(StartedHundreds(1), 1);
    EXPECT_EQ(StartedHundreds(100), 1);
    EXPECT_EQ(StartedHundreds(101), 2);
}

TEST_F(SerialLetterSearch, AppendingALessorSearchToAMemberSearchUnitesBoth)
{
    AddressSearch members;
    members.name = QStringLiteral("mü");
    members.includeInvoiceSums = true;
    ASSERT_EQ(search(members), 2);
    AddressSearch lessors;
    lessors.mode = AddressMode::Lessors;
    lessors.appendToPrevious = true;
    ASSERT_EQ(search(lessors), 4);
    QStringList names;
    for (const VarArray& row : m_temp.readQuery(QStringLiteral("select NAME from TRECH")).rows)
        names << row[0].toString();
    EXPECT_EQ(names, QStringList({QStringLiteral("Müller"), QStringLiteral("Mühlberg"), QStringLiteral("Stadt Leipzig"),
                                  QStringLiteral("Kirche Dresden")}));
    // The members keep their sums; a lessor's key is no member's, so lessors get none.
    EXPECT_EQ(valueOf(10, QStringLiteral("RESUMME")).toMoney(), Money::fromUnits(1000100));
    EXPECT_EQ(m_temp.GetAbsSQLResult(QStringLiteral("RESUMME"), QStringLiteral("select RESUMME from TRECH where NAME = ?"),
                                     {QStringLiteral("Kirche Dresden")}).toMoney(),
              Money());
    EXPECT_TRUE(m_temp.GetAbsSQLResult(QStringLiteral("MF1"), QStringLiteral("select MF1 from TRECH where NAME = ?"),
                                       {QStringLiteral("Stadt Leipzig")}).isEmpty());
    // The same search appended again adds nothing twice.
    ASSERT_EQ(search(lessors), 4);
    // Without appending the list is the new search alone.
    lessors.appendToPrevious = false;
    ASSERT_EQ(search(lessors), 2);
}

TEST_F(SerialLetterSearch, InvoiceSumsCountOpenInvoicesAndHalveTheDebitOfHalfYearlyPayers)
{
    AddressSearch s;
    s.includeInvoiceSums = true;
    s.clubRange = true;
    s.clubTo = QStringLiteral("00101");
    ASSERT_EQ(search(s), 5);
    EXPECT_EQ(valueOf(10, QStringLiteral("RESUMME")).toMoney(), Money::fromUnits(1000100)); // the paid one not
    EXPECT_EQ(valueOf(10, QStringLiteral("LASTSCHRIFT")).toMoney(), Money::fromCents(5001)); // 50.005 to the cent
    EXPECT_EQ(valueOf(10, QStringLiteral("OSUMME")).toMoney(), Money::fromUnits(1000100));
    EXPECT_EQ(valueOf(11, QStringLiteral("RESUMME")).toMoney(), Money::fromInt(40));
    EXPECT_EQ(valueOf(11, QStringLiteral("LASTSCHRIFT")).toMoney(), Money::fromInt(40));
    EXPECT_EQ(valueOf(11, QStringLiteral("OSUMME")).toMoney(), Money::fromInt(15));
    EXPECT_EQ(valueOf(12, QStringLiteral("RESUMME")).type(), Value::Type::Money);
    EXPECT_EQ(valueOf(12, QStringLiteral("RESUMME")).toMoney(), Money());
    const RecordData rows = list();
    ASSERT_GE(rows.fields.size(), 4u);
    EXPECT_EQ(rows.fields[rows.fields.size() - 4].name, QStringLiteral("RESUMME"));
    EXPECT_EQ(rows.fields.back().name, QStringLiteral("SEL"));

    s.mode = AddressMode::Contacts;
    s.clubRange = false;
    ASSERT_EQ(search(s), 2);
    EXPECT_EQ(m_temp.GetAbsSQLResult(QStringLiteral("RESUMME"), QStringLiteral("select RESUMME from TRECH where ID_VE = 1"))
                  .toMoney(),
              Money::fromInt(500));
    EXPECT_EQ(m_temp.GetAbsSQLResult(QStringLiteral("OSUMME"), QStringLiteral("select OSUMME from TRECH where ID_VE = 1"))
                  .toMoney(),
              Money::fromInt(250));
}

TEST_F(SerialLetterSearch, NumbersThatAreNoNumbersAreRefusedAndLeaveNoList)
{
    AddressSearch s;
    ASSERT_GT(search(s), 0);
    s.memberNumber = QStringLiteral("12a");
    try {
        search(s);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bitte geben Sie bei \"MNR:\" eine ganze Zahl ein."));
    }
    EXPECT_FALSE(m_temp.tableExists(QStringLiteral("TRECH")));
}

TEST(SerialLetterPieces, PlotsAndPrefixes)
{
    using Plots = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(JoinedPlots(Plots{{"12", ""}, {"13", "a"}}), QStringLiteral("12, 13, a"));
    EXPECT_EQ(JoinedPlots(Plots{{"7  ", " "}}), QStringLiteral("7"));
    EXPECT_EQ(JoinedPlots(Plots{{"", ""}}), QString());
    EXPECT_TRUE(MatchesPrefix(QStringLiteral("Müller"), QStringLiteral("MÜ")));
    EXPECT_TRUE(MatchesPrefix(QStringLiteral("Öz"), QString()));
    EXPECT_FALSE(MatchesPrefix(QStringLiteral("1000"), QStringLiteral("10%")));
    EXPECT_EQ(AddressModeLetter(AddressMode::Members), QStringLiteral("M"));
    EXPECT_EQ(AddressModeLetter(AddressMode::Lessors), QStringLiteral("V"));
    EXPECT_EQ(AddressModeLetter(AddressMode::Contacts), QStringLiteral("A"));
}

} // namespace
} // namespace qel
