// The fix for old main databases: the lessors' processing fee goes onto the domain D_FLOAT
// through ALTER TABLE, only where table, column and domain exist; values stay.

#include "StructureTestSupport.h"

#include "foundation/sql/SqlHelpers.h"
#include "shell/structure/LegacyFixes.h"

using namespace qel;
using namespace qel::structure;
using namespace qel::structtest;

namespace {

// Prepended to every case that needs the target domain. The NoDomain case leaves it out.
const QString Domain = QStringLiteral("CREATE DOMAIN D_FLOAT AS DOUBLE PRECISION;\n");

// `name` becomes the test's suffix. `ddl` builds the scratch database, and `expected` is the
// outcome the fix must report.
struct FixCase {
    const char* name;
    QString ddl;
    LegacyFixOutcome expected;
};

class LessorFeeFixTest : public ::testing::TestWithParam<FixCase> {};

TEST_P(LessorFeeFixTest, ChangesTheColumnOnlyWhereItApplies)
{
    ScratchDatabase database(GetParam().ddl);
    const LegacyFixResult result = FixLessorFeeColumnType(database.db());
    EXPECT_EQ(result.outcome, GetParam().expected) << qPrintable(result.message);
    // Every outcome, including NotNeeded and Failed, must come with a message.
    EXPECT_FALSE(result.message.isEmpty());
}

// The lambda turns each case's `name` into its test name, for example
// Cases/LessorFeeFixTest.ChangesTheColumnOnlyWhereItApplies/NumericFee. A text-typed fee must end
// as Failed, not NotNeeded.
INSTANTIATE_TEST_SUITE_P(Cases, LessorFeeFixTest, ::testing::Values(
    FixCase{"NumericFee", Domain + "CREATE TABLE T_VERPACHT (ID_VP INTEGER, BGEBUEHR NUMERIC(9,2));", LegacyFixOutcome::Applied},
    FixCase{"AlreadyOnDomain", Domain + "CREATE TABLE T_VERPACHT (ID_VP INTEGER, BGEBUEHR D_FLOAT);", LegacyFixOutcome::NotNeeded},
    FixCase{"NoTable", Domain, LegacyFixOutcome::NotNeeded},
    FixCase{"NoColumn", Domain + "CREATE TABLE T_VERPACHT (ID_VP INTEGER);", LegacyFixOutcome::NotNeeded},
    FixCase{"NoDomain", "CREATE TABLE T_VERPACHT (ID_VP INTEGER, BGEBUEHR NUMERIC(9,2));", LegacyFixOutcome::NotNeeded},
    FixCase{"TextFee", Domain + "CREATE TABLE T_VERPACHT (ID_VP INTEGER, BGEBUEHR VARCHAR(10));", LegacyFixOutcome::Failed}),
    [](const ::testing::TestParamInfo<FixCase>& info) { return std::string(info.param.name); });

TEST(LessorFeeFix, KeepsTheFeesAndRunsOnce)
{
    // One fee with a value and one NULL fee check that both kinds of value survive.
    ScratchDatabase database(Domain + "CREATE TABLE T_VERPACHT (ID_VP INTEGER, BGEBUEHR NUMERIC(9,2));\n"
                                      "INSERT INTO T_VERPACHT VALUES (1, 2.5);\n"
                                      "INSERT INTO T_VERPACHT VALUES (2, NULL);\n");

    EXPECT_EQ(FixLessorFeeColumnType(database.db()).outcome, LegacyFixOutcome::Applied);

    // RDB$FIELD_SOURCE names the domain the column takes its type from. It is trimmed because
    // system table names are space-padded.
    EXPECT_EQ(GetIBSQLResult(database.db(), "S", "select trim(RDB$FIELD_SOURCE) as S from RDB$RELATION_FIELDS "
                                                 "where RDB$RELATION_NAME = 'T_VERPACHT' and RDB$FIELD_NAME = 'BGEBUEHR'").toString(),
              "D_FLOAT");
    EXPECT_DOUBLE_EQ(GetIBSQLResult(database.db(), "BGEBUEHR", "select BGEBUEHR from T_VERPACHT where ID_VP = 1").toDouble(), 2.5);
    // The NULL fee still comes back empty and is not turned into zero.
    EXPECT_TRUE(GetIBSQLResult(database.db(), "BGEBUEHR", "select BGEBUEHR from T_VERPACHT where ID_VP = 2").isEmpty());
    // A second run finds the column already on D_FLOAT and does nothing, as in the AlreadyOnDomain
    // case.
    EXPECT_EQ(FixLessorFeeColumnType(database.db()).outcome, LegacyFixOutcome::NotNeeded);
}

} // namespace
