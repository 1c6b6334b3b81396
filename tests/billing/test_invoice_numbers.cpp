// Invoice numbers: prefix, year, recipient part and a counter that goes on by its value.

#include "BillingTestSupport.h"

#include "billing/InvoiceNumber.h"
#include "foundation/core/Error.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Storage.h"

#include <QTemporaryDir>

#include <optional>
#include <tuple>

namespace qel {
namespace {

// The stem is the trimmed prefix, the two-digit year and a five-digit recipient part. "123" is
// padded to "00123", "1234567" keeps its last five "34567", and an empty part gives "00000". So
// "A-", 2024 and "123" make "A-2400123".
TEST(InvoiceNumberParts, StemOfPrefixYearAndRecipient)
{
    const struct {
        const char* prefix;
        QDate date;
        const char* recipient;
        const char* stem;
    } cases[] = {
        {"A-", {2024, 3, 1}, "123", "A-2400123"},
        {" A- ", {2024, 3, 1}, "123", "A-2400123"}, // the prefix is trimmed
        {"", {2025, 1, 2}, "42", "2500042"},
        {"", {2024, 1, 2}, "1234567", "2434567"},   // a longer number keeps its last five
        {"", {2024, 1, 2}, "12345  ", "2412345"},   // trailing blanks of a member number go
        {"KG", {2009, 12, 31}, "", "KG0900000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceNumberStemText(QString::fromUtf8(c.prefix), c.date, QString::fromUtf8(c.recipient)),
                  QString::fromUtf8(c.stem))
            << c.prefix << c.recipient;
}

// The counter is the tail after the stem, read as a number. The next counter is the largest plus
// one, not the last plus one: tails 100, 99, 05 give 101. A tail that is empty or holds a
// non-digit throws.
TEST(InvoiceNumberParts, CounterGoesOnByItsValue)
{
    const QString stem = QStringLiteral("A-2400123");
    const struct {
        QStringList tails;
        std::optional<int> next; // nullopt: broken last number
    } cases[] = {
        {{}, 1},
        {{"01"}, 2},
        {{"01", "02", "03"}, 4},
        {{"99"}, 100},
        {{"99", "100"}, 101},
        {{"100", "99", "05"}, 101},
        {{"7"}, 8},
        {{"01", "0A"}, std::nullopt},
        {{"01", ""}, std::nullopt},
        {{"01", "02-K"}, std::nullopt},
    };
    for (const auto& c : cases) {
        QStringList numbers;
        // Each tail is appended to the stem, so the function sees full invoice numbers as they
        // would come from the table.
        for (const QString& tail : c.tails)
            numbers << stem + tail;
        if (c.next) {
            EXPECT_EQ(NextInvoiceCounter(stem, numbers), *c.next) << c.tails.join(u',').toStdString();
        } else {
            // A try block is used instead of EXPECT_THROW so that the error's message can be
            // checked as well.
            try {
                NextInvoiceCounter(stem, numbers);
                ADD_FAILURE() << "broken number taken: " << c.tails.join(u',').toStdString();
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Letzte Rechnungsnr. fehlerhaft!"));
            }
        }
    }
    // The counter is written with at least two digits: 1 becomes "01", while 100 stays three wide.
    EXPECT_EQ(InvoiceNumberText(stem, 1), QStringLiteral("A-240012301"));
    EXPECT_EQ(InvoiceNumberText(stem, 100), QStringLiteral("A-2400123100"));
}

// The official-number flag is read from a generic ini in a temporary directory. It is off before
// the item is registered and also while it is registered with false.
TEST(InvoiceNumberParts, NumberingFollowsTheSetting)
{
    QTemporaryDir dir;
    TStorage settings;
    settings.setGenericFile(dir.filePath(QStringLiteral("qelgeneric.ini")));
    EXPECT_FALSE(InvoiceNumberingFromSettings(settings).officialNumber); // not registered: off
    settings.CheckItem(QStringLiteral("QEL"), QStringLiteral("RENR_MIT_MANDNR"), StorageDataType::Boolean, false,
                       tStoragetyp::stGeneric);
    EXPECT_FALSE(InvoiceNumberingFromSettings(settings).officialNumber);
    settings.WriteItem(QStringLiteral("QEL"), QStringLiteral("RENR_MIT_MANDNR"), true);
    EXPECT_TRUE(InvoiceNumberingFromSettings(settings).officialNumber);
}

// Clubs 7 and 8 share the prefix "A-", so their numbers can collide. Club 42 has no prefix. Member
// 123 of club 7 has the member number 1234567, which official numbering shortens to its last five
// digits.
class InvoiceNumberTest : public test::DatabaseTest {
protected:
    InvoiceNumberTest()
    {
        data.club(7, QStringLiteral("A-"));
        data.club(8, QStringLiteral("A-"));
        data.club(42, {}, QStringLiteral("V-0042 "));
        data.member(123, 7, 1234567);
    }

    void existing(InvoiceLevel level, const QString& number, int sender)
    {
        // The header goes straight into the level's invoice table with a fresh ID_RE, without the
        // numbering, so any prior state can be set up. The recipient is member 123 or club 42.
        const InvoiceTables& tables = invoiceTables(level);
        ExecuteIBSQL(db(), QStringLiteral("insert into %1 (ID_RE, RENR, ID_ABS, %2) values (?, ?, ?, ?)")
                               .arg(tables.header, tables.recipientColumn),
                     {++m_idRe, number, sender, level == InvoiceLevel::Member ? 123 : 42});
    }

    // The next number, or the error's message.
    QString next(InvoiceLevel level, int recipient, const QDate& date, bool official)
    {
        db::Transaction t(db());
        try {
            // Runs in its own transaction. An Error is returned as its message, so the case table
            // compares numbers and errors as one string.
            return GetRENR(t, level, recipient, date, {official});
        } catch (const Error& e) {
            return e.message();
        }
    }

    test::BillingData data{db()};
    int m_idRe = 0;
};

TEST_F(InvoiceNumberTest, CaseTable)
{
    using L = InvoiceLevel;
    const struct {
        const char* name;
        L level;
        QStringList existingNumbers; // of the sender
        QStringList otherSender;     // numbers of another sender with the same prefix
        QDate date;
        bool official;
        const char* expected;
        int drawn = 0; // the highest counter ever drawn for the stem (deleted invoices' numbers)
    } cases[] = {
        {"first of the year", L::Member, {}, {}, {2024, 5, 1}, false, "A-240012301"},
        {"the next one", L::Member, {"A-240012301"}, {}, {2024, 5, 1}, false, "A-240012302"},
        {"after 99", L::Member, {"A-240012398", "A-240012399"}, {}, {2024, 5, 1}, false, "A-2400123100"},
        {"after 100", L::Member, {"A-240012399", "A-2400123100"}, {}, {2024, 5, 1}, false, "A-2400123101"},
        {"another year restarts", L::Member, {"A-240012301", "A-240012302"}, {}, {2025, 1, 3}, false, "A-250012301"},
        {"member number as recipient part", L::Member, {"A-240012301"}, {}, {2024, 5, 1}, true, "A-243456701"},
        {"broken last number", L::Member, {"A-240012301", "A-2400123X1"}, {}, {2024, 5, 1}, false,
         "Letzte Rechnungsnr. fehlerhaft!"},
        {"another sender counts apart", L::Member, {}, {"A-240012301", "A-240012302"}, {2024, 5, 1}, false,
         "A-240012301"},
        {"federation: no prefix", L::Club, {"240004201"}, {}, {2024, 5, 1}, false, "240004202"},
        {"federation: club number", L::Club, {}, {}, {2024, 5, 1}, true, "24-004201"},
        {"a deleted invoice's number is not given again", L::Member, {"A-240012301"}, {}, {2024, 5, 1}, false,
         "A-240012306", 5},
        {"a number present above the drawn one", L::Member, {"A-240012307"}, {}, {2024, 5, 1}, false,
         "A-240012308", 3},
        {"federation: drawn before", L::Club, {}, {}, {2024, 5, 1}, false, "240004212", 11},
    };
    for (const auto& c : cases) {
        // The fixture's rows persist across the loop, so each case first clears the invoice
        // headers of both levels and the drawn counters.
        ExecuteIBSQL(db(), QStringLiteral("delete from T_VE_REKOPF"));
        ExecuteIBSQL(db(), QStringLiteral("delete from T_VB_REKOPF"));
        ExecuteIBSQL(db(), QStringLiteral("delete from T_RENR_STAND"));
        // Counters of another sender, level or stem, which no case may count.
        for (const auto& [level, sender, stem] : {std::tuple{"VE", 8, "A-2400123"}, std::tuple{"VB", 7, "A-2400123"},
                                                   std::tuple{"VE", 7, "A-2400124"}, std::tuple{"VE", 1, "2400042"}})
            ExecuteIBSQL(db(), QStringLiteral("insert into T_RENR_STAND (EBENE, ID_ABS, STAMM, ZAEHLER) values (?, ?, ?, 90)"),
                         {QString::fromLatin1(level), sender, QString::fromLatin1(stem)});
        // Adds a drawn counter for the case's own level, sender and stem: "VE", club 7 and
        // "A-2400123" for members, or "VB", sender 1 and "2400042" for clubs. The next counter is
        // one above the larger of the drawn counter and the existing numbers: drawn 5 with 01
        // gives 06, and drawn 3 with 07 gives 08.
        if (c.drawn)
            ExecuteIBSQL(db(), QStringLiteral("insert into T_RENR_STAND (EBENE, ID_ABS, STAMM, ZAEHLER) values (?, ?, ?, ?)"),
                         c.level == L::Member ? db::Params{QStringLiteral("VE"), 7, QStringLiteral("A-2400123"), c.drawn}
                                              : db::Params{QStringLiteral("VB"), 1, QStringLiteral("2400042"), c.drawn});
        // Member invoices are sent by club 7 and club invoices by sender 1. The other sender's
        // numbers go under club 8 with the same prefix and must not move the counter.
        for (const QString& number : c.existingNumbers)
            existing(c.level, number, c.level == L::Member ? 7 : 1);
        for (const QString& number : c.otherSender)
            existing(c.level, number, 8);
        EXPECT_EQ(next(c.level, c.level == L::Member ? 123 : 42, c.date, c.official), QString::fromUtf8(c.expected))
            << c.name;
    }
}

// A number may exist once per sender. Club 8 may repeat club 7's number, but a second insert for
// the same sender throws, at both levels.
TEST_F(InvoiceNumberTest, NumbersAreUniquePerSender)
{
    existing(InvoiceLevel::Member, QStringLiteral("A-240012301"), 7);
    existing(InvoiceLevel::Member, QStringLiteral("A-240012301"), 8); // another club may have it
    EXPECT_THROW(existing(InvoiceLevel::Member, QStringLiteral("A-240012301"), 7), Error);
    existing(InvoiceLevel::Club, QStringLiteral("240004201"), 1);
    EXPECT_THROW(existing(InvoiceLevel::Club, QStringLiteral("240004201"), 1), Error);
}

// An unknown member ID gives an Error whose message names the ID; next returns it as text.
TEST_F(InvoiceNumberTest, UnknownRecipientIsAnError)
{
    EXPECT_EQ(next(InvoiceLevel::Member, 999, {2024, 1, 1}, false),
              QStringLiteral("Das Mitglied mit der ID_MG 999 gibt es nicht."));
}

} // namespace
} // namespace qel
