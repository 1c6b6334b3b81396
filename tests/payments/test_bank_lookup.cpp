/*
 * Tests the bank-code lookups and the IBAN calculation against a bank table that each test starts
 * with three known rows. The lookups are checked with blanks, NULL columns, unknown or odd codes
 * and duplicate rows, and the calculation with blank-laden input, missing fields and bad account
 * text. A scripted prompter is installed for every test, and the tests expect it to stay empty.
 * Results therefore come back only as return values or as a thrown Error.
 */
#include "TestDatabase.h"

#include "payments/bank/BankLookup.h"
#include "payments/bank/IbanCalculation.h"
#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"

using namespace qel;

namespace {

// SetUp gives every test the same three rows: one with every column set, one with a NULL BIC and
// one with a NULL KURZBEZ.
class BankLookup : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // Values follow the insert's column order BLZ, BANK, KURZBEZ, BIC; a default Value() binds
        // as NULL.
        const VarArray banks[] = {
            {QStringLiteral("37040044"), QStringLiteral("Commerzbank"), QStringLiteral("Commerzbank Köln"), QStringLiteral("COBADEFFXXX")},
            {QStringLiteral("10020030"), QStringLiteral("Berliner Bank"), QStringLiteral("Berliner Bank"), Value()},
            {QStringLiteral("50010517"), QStringLiteral("ING-DiBa"), Value(), QStringLiteral("INGDDEFFXXX")},
        };
        // The delete runs first so that no row left from other tests or from the base database can
        // answer a lookup.
        ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("delete from T_BANKEN"))); // a few banks of our own
        for (const VarArray& bank : banks)
            ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BANKEN (BLZ, BANK, KURZBEZ, BIC) values (?, ?, ?, ?)"), bank));
    }
    // m_scope takes m_prompter by reference, so it must be declared after it: members are built in
    // declaration order and destroyed in reverse.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

// The expected name comes from KURZBEZ, not BANK: the third row has BANK set but KURZBEZ NULL and
// expects an empty name. Unknown, empty, quoted and over-long codes give empty strings, not
// errors.
TEST_F(BankLookup, FindsNameAndBicOfTheBankCode)
{
    struct Case {
        const char* bankCode;
        const char* name;
        const char* bic;
    };
    const Case cases[] = {
        {"37040044", "Commerzbank Köln", "COBADEFFXXX"},
        {"370 400 44", "Commerzbank Köln", "COBADEFFXXX"}, // blanks are ignored
        {" 37040044 ", "Commerzbank Köln", "COBADEFFXXX"},
        {"10020030", "Berliner Bank", ""},                 // NULL BIC
        {"50010517", "", "INGDDEFFXXX"},                   // NULL name
        {"99999999", "", ""},                              // unknown
        {"", "", ""},
        {"3704'0044", "", ""},                             // a quote is just a character
        {"37040044' or '1'='1", "", ""},
        {"370400440", "", ""},                             // longer than any stored code
        {"3704004437040044370400443704004437040044", "", ""},
    };
    for (const Case& c : cases) {
        // Streaming the code names the failing case in the output.
        EXPECT_EQ(GetBanknameFromBLZ(db(), QString::fromUtf8(c.bankCode)), QString::fromUtf8(c.name)) << c.bankCode;
        EXPECT_EQ(GetBICFromBLZ(db(), QString::fromUtf8(c.bankCode)), QString::fromUtf8(c.bic)) << c.bankCode;
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// With two rows under one BLZ the lookup must return a single row's value; startsWith accepts the
// name of either row.
TEST_F(BankLookup, OneAnswerWhenSeveralRowsShareTheCode)
{
    ASSERT_TRUE(ExecuteIBSQL(db(), QStringLiteral("insert into T_BANKEN (BLZ, KURZBEZ, BIC) values (?, ?, ?)"),
                             {QStringLiteral("37040044"), QStringLiteral("Commerzbank Köln Filiale"), QStringLiteral("COBADEFFXXX")}));
    EXPECT_TRUE(GetBanknameFromBLZ(db(), QStringLiteral("37040044")).startsWith(QStringLiteral("Commerzbank Köln")));
    EXPECT_EQ(GetBICFromBLZ(db(), QStringLiteral("37040044")), QStringLiteral("COBADEFFXXX"));
}

// Blanks in any field are dropped, a lower-case BIC is accepted and an empty BIC is taken from the
// bank table. The account is zero-padded to ten digits, as in the last case: "6" gives 0000000006
// after the country code, check digits and bank code.
TEST_F(BankLookup, CalculatesTheIbanWithoutBlanks)
{
    struct Case {
        const char* bic;
        const char* bankCode;
        const char* account;
        const char* iban;
    };
    const Case cases[] = {
        {"COBADEFFXXX", "37040044", "532013000", "DE89370400440532013000"},
        {"", "37040044", "532013000", "DE89370400440532013000"},         // BIC from the bank table
        {"   ", "37040044  ", "532013000  ", "DE89370400440532013000"},  // trailing blanks
        {"cobadeff", "37040044", "532 013 000", "DE89370400440532013000"},
        {"", "50010517", "6", "DE59500105170000000006"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcIBANFromKtoBLZ(db(), QString::fromUtf8(c.bic), QString::fromUtf8(c.bankCode), QString::fromUtf8(c.account)),
                  QString::fromUtf8(c.iban))
            << c.bic << "/" << c.bankCode << "/" << c.account;
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// The message is "<field> unbekannt, Berechnung nicht möglich!" for the last missing field in the
// order BLZ, KONTO, BIC. Example: BIC set with BLZ and account empty names KONTO, but an empty BIC
// names BIC whatever else is missing. An empty BIC stays missing when the bank code is empty,
// unknown or has no BIC. Blank-only input counts as empty.
TEST_F(BankLookup, CalculationNamesTheLastMissingField)
{
    struct Case {
        const char* bic;
        const char* bankCode;
        const char* account;
        const char* missing;
    };
    const Case cases[] = {
        {"COBADEFF", "", "532013000", "BLZ"},
        {"COBADEFF", "37040044", "", "KONTO"},
        {"COBADEFF", "", "", "KONTO"},
        {"COBADEFF", "  ", "  ", "KONTO"},
        {"", "", "", "BIC"},             // no bank code, so no lookup
        {"", "", "532013000", "BIC"},
        {"", "99999999", "532013000", "BIC"}, // bank code unknown
        {"", "10020030", "532013000", "BIC"}, // bank without BIC
    };
    for (const Case& c : cases) {
        try {
            CalcIBANFromKtoBLZ(db(), QString::fromUtf8(c.bic), QString::fromUtf8(c.bankCode), QString::fromUtf8(c.account));
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << "no error for " << c.missing;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.missing) + QStringLiteral(" unbekannt, Berechnung nicht möglich!"));
        }
        // The error is only thrown; showing it is left to the caller.
        EXPECT_TRUE(m_prompter.messages().isEmpty()) << "the calculation shows nothing itself";
    }
}

// An account with hyphens is not a digit string; the conversion error reaches the caller as Error
// and nothing is shown.
TEST_F(BankLookup, CalculationPassesConversionErrorsOn)
{
    EXPECT_THROW(CalcIBANFromKtoBLZ(db(), QString(), QStringLiteral("37040044"), QStringLiteral("532-013-000")), Error);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

} // namespace
