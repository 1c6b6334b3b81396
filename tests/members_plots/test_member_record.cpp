// The member form's rules on the member row, over a view of the row (no form, no prompter), and
// the member table's field constants.

#include "MembersTestSupport.h"

#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/dataset/RowView.h"
#include "foundation/sql/SqlHelpers.h"
#include "members_plots/MemberFields.h"
#include "members_plots/MemberMessages.h"
#include "members_plots/MemberRecord.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using namespace MemberFields;

// Fixture for the rule tests. Each test opens one RecordSet over T_MITGL and hands a RowView of it
// to the rule functions. The rules therefore read and write the same row the form would edit, and
// the test can check the result through member.value().
class MemberRecordRules : public test::MembersTest {
protected:
    // The member row as the member form edits it, opened from the table.
    void openMember(const test::MemberSeed& seed)
    {
        // insertMember writes the seed row and returns its ID_MG. The select below binds that id,
        // so the set is opened on the seeded member.
        const qint64 id = insertMember(seed);
        // Each call installs a new provider. This is what lets the case loop further down close
        // the set and reopen it on a freshly seeded row.
        member.setProvider(std::make_unique<SqlProvider>(db(), "select * from T_MITGL where ID_MG = ?",
                                                         db::Params{id}, "T_MITGL"));
        // The rules need a current row. open() must therefore come before any RowView is built on
        // the set.
        member.open();
    }
    RecordSet member;
};

TEST_F(MemberRecordRules, EveryFieldConstantIsAColumnOfTheMemberTable)
{
    // The condition 1 = 0 matches no row, so open() yields the column list without data. Only
    // fields() is needed here.
    member.setProvider(std::make_unique<SqlProvider>(db(), "select * from T_MITGL where 1 = 0", db::Params{}, "T_MITGL"));
    member.open();
    QStringList columns;
    // With "select *" the fields come in the table's column order. All must therefore list the
    // constants in that same order.
    for (const FieldDef& field : member.fields())
        columns << field.name;
    // Comparing whole QStringLists catches a constant missing from All, an extra one, a misspelt
    // one and a wrong order alike.
    EXPECT_EQ(All, columns);
}

TEST_F(MemberRecordRules, ClearingThePartnerLinkKeepsOnlyTheFamilyName)
{
    // The seed is married and carries a full set of partner data. Every field the rule should
    // clear therefore starts non-empty, and a leftover value would show.
    openMember({1, "Zander", "Berta", 1,
                {{"ANREDE", "Frau"}, {"VERHEIRATET", "J"}, {"P_NAME", "Amsel"}, {"P_VORNAME", "Kurt"},
                 {"P_HANDY", "0171"}, {"P_EMAIL", "k@example.org"}, {"P_GEBDATUM", QDate(1960, 1, 2)},
                 {"H_DATUM", QDate(1985, 5, 6)}}});

    // The rule writes through the view into the record set and does not post it.
    ClearPartnerLink(RowView(member));

    // The Edit state shows that the rule changed values on the row rather than leaving it
    // untouched.
    EXPECT_EQ(member.state(), RecordSet::State::Edit);
    // P_NAME ends as the member's own NAME, "Zander", not as the partner's seeded "Amsel".
    EXPECT_EQ(member.value(P_NAME).toString(), "Zander");
    // The seed's salutation is Frau and P_ANREDE ends as Herr, so the partner salutation is
    // derived from the member's own ANREDE.
    EXPECT_EQ(member.value(P_ANREDE).toString(), "Herr");
    // PID_MG is checked although the seed set none, so the link column is covered by the same
    // empty check as the copied data.
    for (const QString& field : {PID_MG, P_VORNAME, P_HANDY, P_EMAIL, P_GEBDATUM, H_DATUM})
        EXPECT_TRUE(member.value(field).isEmpty()) << field.toStdString();
}

TEST_F(MemberRecordRules, LinkingAPartnerTakesItsDataAndASingleMemberKeepsNone)
{
    openMember({1, "Zander", "Berta", 1, {{"ANREDE", "Frau"}}});
    // The partner data are passed as one aggregate. Only the id 7, the name and the birth date are
    // checked below, against the values given here.
    LinkPartner(RowView(member), {7, Value("Amsel"), Value("Kurt"), Value("0171"), Value("Herr"), Value(),
                                  Value(QDate(1960, 1, 2))});
    EXPECT_EQ(member.value(PID_MG).toInt64(), 7);
    EXPECT_EQ(member.value(P_NAME).toString(), "Amsel");
    EXPECT_EQ(member.value(P_GEBDATUM).toDate(), QDate(1960, 1, 2));

    // Not married: the partner's data go on closing (the link itself stays).
    ClearPartnerWhenSingle(RowView(member));
    // The seed sets no VERHEIRATET, so the row counts as single. PID_MG is not in this list and
    // keeps its 7.
    for (const QString& field : {P_NAME, P_VORNAME, P_GEBDATUM, H_DATUM, P_ANREDE})
        EXPECT_TRUE(member.value(field).isEmpty()) << field.toStdString();
}

TEST_F(MemberRecordRules, DirectDebitWithoutIbanTurnsIntoTransferAndNamesTheReason)
{
    // One table row: the seeded payment kind and IBAN, whether CheckDirectDebitIban returns a
    // message, and the kind expected afterwards.
    struct Case {
        const char* zahlart;
        const char* iban;
        bool refused;
        const char* zahlartAfter;
    };
    // Only direct debit with an empty IBAN is refused, and only that case changes the kind, to
    // "Ü". A filled IBAN or another kind passes unchanged.
    const Case cases[] = {
        {"Lastschrift", "", true, "Ü"},
        {"Lastschrift", "DE02120300000000202051", false, "Lastschrift"},
        {"Überweisung", "", false, "Überweisung"},
        {"Bar", "", false, "Bar"},
    };
    for (const Case& c : cases) {
        // The set is closed before openMember installs a new provider and reopens it, so no case
        // sees the row of the one before.
        member.close();
        openMember({1, "Zander", "Berta", 1, {{"ZAHLART", c.zahlart}, {"IBAN", c.iban}}});
        // The rule reports a refusal as a returned message instead of showing it; an empty
        // optional means accepted.
        const std::optional<QString> message = CheckDirectDebitIban(RowView(member));
        EXPECT_EQ(message.has_value(), c.refused) << c.zahlart << " " << c.iban;
        if (message) {
            EXPECT_EQ(*message, MemberMessages::DirectDebitNeedsIban);
        }
        // zahlartAfter is a UTF-8 literal, so it is converted with fromUtf8 to compare the "Ü"
        // correctly against the stored QString.
        EXPECT_EQ(member.value(ZAHLART).toString(), QString::fromUtf8(c.zahlartAfter)) << c.zahlart;
        // The fixture's scripted prompter stays empty in every case. Showing the returned message
        // is left to the caller.
        EXPECT_TRUE(prompter.messages().isEmpty()) << "a rule shows nothing itself";
    }
}

} // namespace
} // namespace qel
