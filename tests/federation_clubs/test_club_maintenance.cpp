// The updates over all clubs, the SEPA date for the other clubs, the club charge setters and
// the small rules of the hand-over.

#include "ClubTestSupport.h"

#include "federation_clubs/ClubHandOver.h"
#include "federation_clubs/ClubMaintenance.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"

namespace qel {
namespace {

class ClubMaintenanceTest : public test::DatabaseTest {
protected:
    ClubMaintenanceTest()
    {
        data.club(5, "Eins", "V-005");
        data.club(6, "Zwei", "V-006");
    }
    // Runs `work` in one transaction and commits it only once `work` has returned normally, so the
    // tests read back what the maintenance function wrote.
    void inTransaction(const std::function<void(db::Transaction&)>& work)
    {
        db::Transaction transaction(db());
        work(transaction);
        transaction.commit();
    }
    // Members are initialized before the constructor body runs, so `data` is ready when the
    // constructor adds clubs 5 and 6 with the club numbers V-005 and V-006.
    test::ClubData data{db()};
};

TEST_F(ClubMaintenanceTest, MandateReferencesBecomeTheClubNumbers)
{
    // Every club first gets 'ALT', so the expected values show that the references were
    // overwritten and not only filled in where empty.
    ExecuteIBSQL(db(), "update T_VEREINE set MANDATS_REF = 'ALT'");
    inTransaction(SetMandateReferencesFromVnr);
    EXPECT_EQ(data.clubValue(5, "MANDATS_REF").toString(), QStringLiteral("V-005"));
    EXPECT_EQ(data.clubValue(6, "MANDATS_REF").toString(), QStringLiteral("V-006"));
}

TEST_F(ClubMaintenanceTest, ConsolidationStoresEveryIbanWithoutBlanks)
{
    // Written around the program, as an import might have left it.
    ExecuteIBSQL(db(), "alter trigger T_VEREINE_BIU inactive");
    // The IBAN is stored in lower case with blanks. ConsolidateClubs must turn it into
    // "DE02120300000000202051", and club 6, which has no IBAN, must stay empty.
    ExecuteIBSQL(db(), "update T_VEREINE set IBAN = 'de02 1203 0000 0000 2020 51' where ID_VE = 5");
    ExecuteIBSQL(db(), "alter trigger T_VEREINE_BIU active");
    inTransaction(ConsolidateClubs);
    EXPECT_EQ(data.clubValue(5, "IBAN").toString(), QStringLiteral("DE02120300000000202051"));
    EXPECT_TRUE(data.clubValue(6, "IBAN").isEmpty());
}

TEST_F(ClubMaintenanceTest, InvoiceRecipientsComeFromTheActiveFirstChair)
{
    // Member 50 has a full address and member 51 only a name. Both are entered as first chair
    // (VPOS '1'), but only member 50 is AKTIV 'J', so RID_MG 50 shows that the inactive entry is
    // passed over.
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, EMAIL) "
                       "values (50, 5, 'Frau', 'Beet', 'Rosa', 'Gartenweg 1', '10115', 'Berlin', 'rosa@example.org')");
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, NAME) values (51, 5, 'Ehemalig')");
    ExecuteIBSQL(db(), "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) "
                       "values (5, 50, '1. Vorsitzender', '1', 'J')");
    ExecuteIBSQL(db(), "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, AKTIV) "
                       "values (5, 51, '1. Vorsitzender', '1', 'N')");
    // Club 6 gets a recipient but no board members, so the run has nothing to take for it.
    ExecuteIBSQL(db(), "update T_VEREINE set RNAME = 'Bisher' where ID_VE = 6");

    inTransaction(CompleteInvoiceRecipients);

    EXPECT_EQ(data.clubValue(5, "RID_MG").toInt(), 50);
    EXPECT_EQ(data.clubValue(5, "RANREDE").toString(), QStringLiteral("Frau"));
    EXPECT_EQ(data.clubValue(5, "RNAME").toString(), QStringLiteral("Beet"));
    EXPECT_EQ(data.clubValue(5, "RVORNAME").toString(), QStringLiteral("Rosa"));
    EXPECT_EQ(data.clubValue(5, "RORT").toString(), QStringLiteral("Berlin"));
    EXPECT_EQ(data.clubValue(5, "REMAIL").toString(), QStringLiteral("rosa@example.org"));
    EXPECT_EQ(data.clubValue(6, "RNAME").toString(), QStringLiteral("Bisher")); // no board: kept
}

TEST_F(ClubMaintenanceTest, InvoiceRecipientsWithoutABoardChangeNothing)
{
    // With no board rows at all, club 5's recipient name stays empty.
    inTransaction(CompleteInvoiceRecipients);
    EXPECT_TRUE(data.clubValue(5, "RNAME").isEmpty());
}

TEST_F(ClubMaintenanceTest, TheSepaDateGoesToEveryOtherClub)
{
    // A third club makes the date reach more than one other club, while club 5, the one passed in,
    // keeps an empty SEPA_DATUM.
    data.club(7, "Drei");
    inTransaction([](db::Transaction& t) { SetSepaDateOfOtherClubs(t, 5, QDate(2024, 3, 1)); });
    EXPECT_TRUE(data.clubValue(5, "SEPA_DATUM").isEmpty());
    EXPECT_EQ(data.clubValue(6, "SEPA_DATUM").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(data.clubValue(7, "SEPA_DATUM").toDate(), QDate(2024, 3, 1));
}

TEST_F(ClubMaintenanceTest, ChargeSettersPassTheirValuesInOrder)
{
    // Stands in for the charge procedures: records what it was given.
    ExecuteIBSQL(db(), "create table T_TEST_CALLS (VE integer, JAHR integer, DATUM date, KA integer, "
                       "DETAIL varchar(40), WERT numeric(18,4), KZ char(1))");
    // Both procedures get the same parameters and insert them unchanged into T_TEST_CALLS, so each
    // call leaves one row in the order of its arguments.
    for (const char* name : {"P_SET_VE_SOLL_EBETRAG", "P_SET_VE_SOLL_BMENGE"})
        ExecuteIBSQL(db(), QStringLiteral("create or alter procedure %1 (VE integer, JAHR integer, DATUM date, "
                                          "KA integer, DETAIL varchar(40), WERT numeric(18,4), KZ char(1)) as "
                                          "begin insert into T_TEST_CALLS values (:VE, :JAHR, :DATUM, :KA, :DETAIL, "
                                          ":WERT, :KZ); end")
                               .arg(QString::fromLatin1(name)));
    // The arguments are club 5, cost type 4711 and year 2024, but the SQL lists 5,2024,date,4711.
    // The amount parsed from "12,5" goes out as 12.5, the date as '01.03.2024', the quote in Flur
    // 'A' is doubled, and 'N' comes last.
    const ClubChargeCall price = ClubChargePriceCall(5, 4711, 2024, "Flur 'A'", QDate(2024, 3, 1), *Money::parse(u"12,5"));
    EXPECT_EQ(price.shownSql,
              QStringLiteral("execute procedure P_SET_VE_SOLL_EBETRAG(5,2024,'01.03.2024',4711,'Flur ''A''',12.5,'N')"));
    RunClubChargeCall(db(), price);
    // An empty detail is sent as '' and the quantity as 3.25.
    const ClubChargeCall quantity = ClubChargeQuantityCall(5, 4711, 2024, "", QDate(2024, 3, 1), 3.25);
    EXPECT_EQ(quantity.shownSql, QStringLiteral("execute procedure P_SET_VE_SOLL_BMENGE(5,2024,'01.03.2024',4711,'',3.25,'N')"));
    RunClubChargeCall(db(), quantity);

    VarArray row;
    // DETAIL <> '' selects only the price call's row, since the quantity call sent an empty
    // detail. That row holds Flur 'A' with its single quotes again.
    ASSERT_TRUE(GetIBSQLResults(db(), "VE,JAHR,DATUM,KA,DETAIL,WERT,KZ",
                                "select * from T_TEST_CALLS where DETAIL <> ''", row));
    EXPECT_EQ(row, (VarArray{5, 2024, QDate(2024, 3, 1), 4711, "Flur 'A'", *Money::parse(u"12,5"), "N"}));
    EXPECT_EQ(data.count("T_TEST_CALLS where WERT = 3.25"), 1);
}

TEST_F(ClubMaintenanceTest, OpenedClubIsRememberedPerUser)
{
    // A user with no stored parameter yields nullopt, and so does a stored value "kein" that is no
    // club number.
    EXPECT_EQ(LastOpenedClub(db(), "GÄRTNERIN"), std::nullopt);
    WriteUsrParam(db(), "GÄRTNERIN", kLastClubParam, "kein");
    EXPECT_EQ(LastOpenedClub(db(), "GÄRTNERIN"), std::nullopt);

    AppState state;
    state.CurrentUser = "GÄRTNERIN";
    TVEREIN current(state);
    current.setDatabase(&db());
    // Opening club 6 sets both the program state and the club object and stores 6 for this user
    // only, as the nullopt for GAST shows.
    OpenedClubBecomesCurrent(state, current, db(), 6);
    EXPECT_EQ(state.pID_VE, 6);
    EXPECT_EQ(current.ID_VE(), 6);
    EXPECT_EQ(LastOpenedClub(db(), "GÄRTNERIN"), 6);
    EXPECT_EQ(LastOpenedClub(db(), "GAST"), std::nullopt);

    // A club not saved yet is current for the program; the club object takes it once saved.
    OpenedClubBecomesCurrent(state, current, db(), 99);
    // Club 99 does not exist. The state and the stored parameter still take 99, and the club
    // object is not checked.
    EXPECT_EQ(state.pID_VE, 99);
    EXPECT_EQ(LastOpenedClub(db(), "GÄRTNERIN"), 99);
}

TEST_F(ClubMaintenanceTest, OpeningAClubConnectsBookkeepingOnlyInTheClubEdition)
{
    // Each case gives the federation edition flag, the per-club bookkeeping flag, the club's
    // MIT_FIBU value and the expected result. The federation edition never connects. Without
    // per-club bookkeeping the club always connects, and with it only on 'J' or 'j'.
    const struct {
        bool federation, perClub;
        const char* mitFibu;
        bool connects;
    } cases[] = {
        {true, false, "J", false}, {true, true, "J", false},  {false, false, "N", true},
        {false, false, "", true},  {false, true, "J", true},  {false, true, "N", false},
        {false, true, "j", true},  {false, true, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpeningConnectsBookkeeping(c.federation, c.perClub, c.mitFibu), c.connects)
            << c.federation << c.perClub << c.mitFibu;
    // NewClubMitFibu gives "N" for true and "J" for false.
    EXPECT_EQ(NewClubMitFibu(true), QStringLiteral("N"));
    EXPECT_EQ(NewClubMitFibu(false), QStringLiteral("J"));
}

} // namespace
} // namespace qel
