// The transfer list's own rules: which form edits a row, the checks of the row forms, the
// parties the pickers offer, the own account, the release of an export date and the debit
// flag of new rows.

#include "TestDatabase.h"

#include "payments/bank/Bic.h"
#include "payments/transfers/TransferList.h"
#include "payments/transfers/TransferParties.h"
#include "payments/transfers/TransferRowChecks.h"
#include "payments/transfers/TransferRows.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Money.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Each case pairs a string with whether CheckBIC must accept it. Only eight or eleven characters
// pass. Lowercase letters, a blank, and a digit where a letter is expected all fail, as do seven,
// ten and twelve characters and the empty string.
TEST(CheckBIC, TakesEightOrElevenCharactersOfTheBicsForm)
{
    struct Case {
        const char* bic;
        bool valid;
    };
    const Case cases[] = {
        {"COBADEFF", true},     {"COBADEFFXXX", true}, {"BYLADEM1001", true}, {"INGBNL2A", true},
        {"COBADEF", false},     {"COBADEFFXX", false}, {"COBADEFFXXXX", false}, {"cobadeffxxx", false},
        {"COBA DEFFXXX", false}, {"COBADE1FXXX", false},  // the place's first character is no 1
        {"COBADEFOXXX", false}, // O as the place's second character marks a test BIC
        {"12BADEFFXXX", false}, {"", false},
    };
    // Streaming the string makes a failed expectation name its case.
    for (const Case& c : cases)
        EXPECT_EQ(CheckBIC(QString::fromLatin1(c.bic)), c.valid) << c.bic;
}

// The SEPA flag chooses between the SEPA and the older forms, and the row kind chooses debit or
// transfer. Only "L" gives a debit form; "G" and the empty kind both give a transfer form.
TEST(TransferForms, SepaAndKindChooseTheForm)
{
    EXPECT_EQ(TransferFormFor(true, "L"), TransferForm::SepaDebit);
    EXPECT_EQ(TransferFormFor(true, "G"), TransferForm::SepaTransfer);
    EXPECT_EQ(TransferFormFor(true, ""), TransferForm::SepaTransfer);
    EXPECT_EQ(TransferFormFor(false, "L"), TransferForm::Debit);
    EXPECT_EQ(TransferFormFor(false, "G"), TransferForm::Transfer);
    // NewRowKind turns the list's German captions into the one-letter kind that a new row gets.
    EXPECT_EQ(NewRowKind("Lastschriften"), "L");
    EXPECT_EQ(NewRowKind("Gutschriften"), "G");
}

// Each check returns an empty string when the value is acceptable and a message otherwise. A null
// value, zero, an amount below a cent and a negative amount are refused. One cent is the smallest
// amount that passes.
TEST(TransferRowChecks, AmountIbanAndBic)
{
    EXPECT_FALSE(TransferAmountProblem(Value()).isEmpty());
    EXPECT_FALSE(TransferAmountProblem(Value(Money())).isEmpty());
    // The case is labelled as less than a cent, so fromUnits counts in a unit finer than a cent,
    // and 99 of them still fall short.
    EXPECT_FALSE(TransferAmountProblem(Value(Money::fromUnits(99))).isEmpty()) << "less than a cent";
    EXPECT_FALSE(TransferAmountProblem(Value(Money::fromCents(-500))).isEmpty());
    EXPECT_TRUE(TransferAmountProblem(Value(Money::fromCents(1))).isEmpty());

    // An empty IBAN yields no problem here. The next cases show that blanks and lowercase letters
    // are accepted as well, and that letters after the country code are allowed.
    EXPECT_TRUE(TransferIbanProblem("IBAN", "").isEmpty());
    EXPECT_TRUE(TransferIbanProblem("IBAN", "DE89 3704 0044 0532 0130 00").isEmpty());
    EXPECT_TRUE(TransferIbanProblem("IBAN", "NL91ABNA0417164300").isEmpty()) << "a Dutch IBAN has letters after the country";
    EXPECT_TRUE(TransferIbanProblem("IBAN", "nl91 abna 0417 1643 00").isEmpty());
    // The first argument is the field's caption, and it prefixes the message followed by a colon
    // and a blank. This IBAN differs from the one accepted above only in its check digits.
    const QString bad = TransferIbanProblem("IBAN des Zahlungspflichtigen", "DE88370400440532013000");
    EXPECT_TRUE(bad.startsWith("IBAN des Zahlungspflichtigen: ")) << bad.toStdString();
    EXPECT_FALSE(TransferIbanProblem("IBAN", "DE8937040044053201300").isEmpty()) << "one digit short";

    EXPECT_TRUE(TransferBicProblem("BIC", "").isEmpty());
    // The BIC check accepts lowercase letters; the case's label says the row stores them in
    // capitals.
    EXPECT_TRUE(TransferBicProblem("BIC", "cobadeffxxx").isEmpty()) << "typed in small letters, stored in capitals";
    EXPECT_TRUE(TransferBicProblem("BIC", "COBADEFFXXX").isEmpty());
    // Nine characters fit neither of the two allowed lengths.
    EXPECT_FALSE(TransferBicProblem("BIC", "COBADEFFX").isEmpty());
}

// The fixture runs SQL on the test database and reads single values back. It also builds rows of
// the transfer list and invoice headers with just the columns that the release of an export date
// looks at.
class TransferListData : public test::DatabaseTest {
protected:
    void sql(const QString& statement, const db::Params& params = {}) { ExecuteIBSQL(db(), statement, params); }
    Value value(const QString& statement, const db::Params& params = {})
    {
        // The value is read from the column named V, so every query passed here must alias its
        // result as V.
        return GetIBSQLResult(db(), QStringLiteral("V"), statement, params);
    }
    // A transfer-list row exported on `exported` (null: open), from invoice `idRe` of `level`.
    void row(int id, const char* typ, const QDate& exported, const Value& idRe = {}, const char* level = "M")
    {
        // Recipient and amount are fixed. An invalid date is stored as NULL, which is what marks a
        // row as still open.
        sql(QStringLiteral("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, BETRAG, LS_DATUM, ID_RE, EBENE) "
                           "values (?, ?, 'KGV', 10, ?, ?, ?)"),
            {id, QString::fromLatin1(typ), exported.isValid() ? Value(exported) : Value(), idRe, QString::fromLatin1(level)});
    }
    // Status 'O' and ZA 'L' are fixed; the caller sets the instalment mode, the total, the open
    // sum and the debit state and date. Money::parse is dereferenced, so both amount strings must
    // parse.
    void invoice(const char* table, int idRe, const char* zm, const char* summe, const char* osumme, const Value& lsStatus,
                 const QDate& lsDatum)
    {
        // The table name cannot be a bound parameter, so it is spliced into the statement; the
        // values themselves are bound.
        sql(QStringLiteral("insert into %1 (ID_RE, RENR, STATUS, ZA, ZM, SUMME, OSUMME, LS_STATUS, LS_DATUM) "
                           "values (?, ?, 'O', 'L', ?, ?, ?, ?, ?)").arg(QString::fromLatin1(table)),
            {idRe, QStringLiteral("R-%1").arg(idRe), QString::fromLatin1(zm), *Money::parse(QString::fromLatin1(summe)),
             *Money::parse(QString::fromLatin1(osumme)), lsStatus, lsDatum.isValid() ? Value(lsDatum) : Value()});
    }
    // Returns the debit status and date as "status/date", writing NULL for an empty value, for
    // example "H/NULL" or "L/2024-06-03".
    QString invoiceState(const char* table, int idRe)
    {
        const Value status = value(QStringLiteral("select LS_STATUS as V from %1 where ID_RE = ?").arg(QString::fromLatin1(table)), {idRe});
        const Value date = value(QStringLiteral("select LS_DATUM as V from %1 where ID_RE = ?").arg(QString::fromLatin1(table)), {idRe});
        return (status.isEmpty() ? QStringLiteral("NULL") : status.toString()) + u'/'
               + (date.isEmpty() ? QStringLiteral("NULL") : date.toDate().toString(Qt::ISODate));
    }
};

// Seven rows and five invoices are set up so that a release of `sent` must tell them apart. Rows
// 1, 2, 3, 5 and 6 carry `sent`. Row 4 has another date and row 7 is open.
TEST_F(TransferListData, ReleasingADateOpensItsRowsAndPutsTheInvoicesBack)
{
    const QDate sent(2024, 5, 2), other(2024, 6, 3);
    invoice("T_VE_REKOPF", 1, "J", "100", "100", "L", sent);  // yearly: state back to NULL
    invoice("T_VE_REKOPF", 2, "H", "120", "60", "L", sent);   // first half booked: back to H
    invoice("T_VB_REKOPF", 3, "J", "80", "80", "L", sent);    // the federation's invoice to a club
    invoice("T_VE_REKOPF", 4, "J", "50", "50", "L", other);   // sent with another date: stays
    invoice("T_VE_REKOPF", 5, "J", "70", "0", "B", sent);     // booked in full: stays
    // Each row's invoice key equals its own id, so row n points at invoice n. Row 3 is on level V
    // and so reaches the invoice in T_VB_REKOPF.
    row(1, "L", sent, 1);
    row(2, "L", sent, 2);
    row(3, "L", sent, 3, "V");
    row(4, "L", other, 4);
    row(5, "L", sent, 5);
    row(6, "G", sent);          // a transfer typed by hand
    row(7, "L", QDate());       // still open

    // A date that no row was exported on counts zero rows and zero invoices, and the message says
    // that nothing changed.
    const TransferRelease none = UnitOfWork::run(db(), [&](db::Transaction& t) { return ReleaseExportDate(t, QDate(2024, 1, 1)); });
    EXPECT_EQ(none.rows, 0);
    EXPECT_EQ(none.invoices, 0);
    EXPECT_EQ(ReleaseMessage(none, QDate(2024, 1, 1)),
              "Mit dem Datum 01.01.2024 wurde keine Zeile exportiert; nichts wurde geändert.");
    // Only row 7 is open before the real release.
    EXPECT_EQ(value("select count(*) as V from T_UEBWLIST where LS_DATUM is null").toInt(), 1);

    // Five rows are reopened: 1, 2, 3, 5 and 6. Three invoices are reset: 1, 2 and 3. Invoice 5
    // keeps its state even though its row is reopened.
    const TransferRelease release = UnitOfWork::run(db(), [&](db::Transaction& t) { return ReleaseExportDate(t, sent); });
    EXPECT_EQ(release.rows, 5);
    EXPECT_EQ(release.invoices, 3);
    // Six rows are open: the five released ones plus row 7, which was open all along.
    EXPECT_EQ(value("select count(*) as V from T_UEBWLIST where LS_DATUM is null").toInt(), 6);
    EXPECT_EQ(value("select LS_DATUM as V from T_UEBWLIST where ID_UEBW = 4").toDate(), other);
    EXPECT_EQ(invoiceState("T_VE_REKOPF", 1), "NULL/NULL");
    EXPECT_EQ(invoiceState("T_VE_REKOPF", 2), "H/NULL");
    EXPECT_EQ(invoiceState("T_VB_REKOPF", 3), "NULL/NULL");
    EXPECT_EQ(invoiceState("T_VE_REKOPF", 4), "L/2024-06-03");
    EXPECT_EQ(invoiceState("T_VE_REKOPF", 5), "B/2024-05-02");
    // The message counts rows and invoices separately, writes the date as dd.MM.yyyy, and puts the
    // invoice sentence on a second line.
    EXPECT_EQ(ReleaseMessage(release, sent), "5 Zeile(n) mit dem Datum 02.05.2024 sind wieder offen.\n"
                                             "Bei 3 Rechnung(en) wurde der Lastschriftstatus zurückgesetzt.");
}

// New rows get LS 'J' when they are debits and 'N' when they are transfers. This holds for the
// SEPA path and for the account-number path alike.
TEST_F(TransferListData, NewDebitRowsMayGoToDtaus)
{
    SepaTransfer t;
    t.sEmpf = "KGV Sonnenschein";
    t.sTyp = "L";
    t.sIBAN_E = "DE02120300000000202051";
    t.sBIC_E = "BYLADEM1001";
    t.sVZweck = "Rechn. 1";
    t.sZahlPfl = "Müller Jörg";
    t.sIBAN_Z = "DE89370400440532013000";
    t.sBIC_Z = "COBADEFFXXX";
    t.sZahlart = "L";
    t.SEPA_DATUM = QDate(2020, 1, 1);
    t.fBetrag = Money::fromCents(1000);
    // An empty result means the row was written.
    EXPECT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Club), QString());
    t.sTyp = "G";
    EXPECT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Club), QString());
    // CreateUeberW needs a transaction, so it runs inside UnitOfWork::run. The query below sees
    // its row, so the work is kept.
    UnitOfWork::run(db(), [&](db::Transaction& tr) {
        AccountTransfer a;
        a.sEmpf = "Verpächter";
        a.sTyp = "L";
        a.sEKonto = "123";
        a.sEBLZ = "37040044";
        a.fBetrag = Money::fromCents(500);
        CreateUeberW(tr, a);
    });
    // Joining TYP and LS per row in key order gives one string, "LJ,GN,LJ", for the three rows.
    EXPECT_EQ(value("select list(TYP || LS, ',') as V from (select TYP, LS from T_UEBWLIST order by ID_UEBW)").toString(),
              "LJ,GN,LJ");
}

// Club 7 has three members: one without an archive mark, one marked 'N' and one marked 'J'. A
// fourth member belongs to club 8. Only the two unarchived members of club 7 may be offered.
TEST_F(TransferListData, PickersOfferPartiesAndReadTheirData)
{
    // The club's IBAN is stored with blanks and its BIC in lowercase, so that ReadParty's
    // normalising is visible below.
    sql("insert into T_VEREINE (ID_VE, VEREIN, VNR, IBAN, BIC, BANK, SEPA_DATUM, MANDATS_REF) values "
        "(7, 'KGV Süd', '0007', 'DE02 1203 0000 0000 2020 51', 'byladem1001', 'DKB', '2021-03-04', null)");
    sql("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, IBAN, BIC, BANK, SEPA_DATUM, MANDATS_REF, ARCHIVSATZ) values "
        "(1, 7, 17, 'Müller', 'Jörg', 'DE89370400440532013000', 'COBADEFFXXX', 'Commerzbank', '2022-01-02', null, null)");
    sql("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, MANDATS_REF, ARCHIVSATZ) values "
        "(2, 7, 18, 'Ahrens', 'Eva', 'M-18', 'N')");
    sql("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, ARCHIVSATZ) values (3, 7, 19, 'Alt', 'Otto', 'J')");
    sql("insert into T_VEREINE (ID_VE, VEREIN) values (8, 'KGV Nord')");
    sql("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME) values (4, 8, 20, 'Fremd', 'Frieda')");
    sql("insert into T_VERPACHT (ID_VP, VPNR, NAME, VORNAME, IBAN, BIC, BANK) values "
        "(5, 'VP-5', 'Stadt', 'Leipzig', 'DE02120300000000202051', 'BYLADEM1001', 'DKB')");

    const auto choices = UnitOfWork::read(db(), [&](db::Transaction& t) { return PartyChoices(t, PartyKind::Member, 7); });
    // The choices come in name order, and each text is "name, first name (member number)". The
    // member stored first therefore comes second, with key 1.
    ASSERT_EQ(choices.size(), 2u) << "archived members and other clubs' members are not offered";
    EXPECT_EQ(choices[0].text, "Ahrens, Eva (18)");
    EXPECT_EQ(choices[1].key, 1);
    // For clubs the text is "club (club number)". In name order the club stored second comes
    // first, so index 1 is club 7. The club argument is 0 here.
    EXPECT_EQ(UnitOfWork::read(db(), [&](db::Transaction& t) { return PartyChoices(t, PartyKind::Club, 0); }).at(1).text,
              "KGV Süd (0007)");
    // A lessor's text joins name and first name with a comma and a blank, and carries no number.
    EXPECT_EQ(UnitOfWork::read(db(), [&](db::Transaction& t) { return PartyChoices(t, PartyKind::Lessor, 0); }).at(0).text,
              "Stadt, Leipzig");

    // ReadParty returns an empty result for an unknown key, so each use is tested before it is
    // dereferenced.
    const auto read = [&](PartyKind kind, qint64 key) {
        return UnitOfWork::read(db(), [&](db::Transaction& t) { return ReadParty(t, kind, key); });
    };
    const auto member = read(PartyKind::Member, 1);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->name, "Müller, Jörg");
    EXPECT_EQ(member->mandate, "17") << "without a mandate reference the member number stands in";
    // A member has no payee mandate, whereas the lessor below carries the lessor number as both
    // mandate and payee mandate.
    EXPECT_EQ(member->payeeMandate, "");
    EXPECT_EQ(member->sepaDate, QDate(2022, 1, 2));
    EXPECT_EQ(read(PartyKind::Member, 2)->mandate, "M-18");
    const auto lessor = read(PartyKind::Lessor, 5);
    // Unlike the member's name and the lessor's picker text, this name joins the two parts with a
    // comma and no blank.
    EXPECT_EQ(lessor->name, "Stadt,Leipzig");
    EXPECT_EQ(lessor->mandate, "VP-5");
    EXPECT_EQ(lessor->payeeMandate, "VP-5");
    EXPECT_FALSE(lessor->sepaDate.isValid());
    const auto club = read(PartyKind::Club, 7);
    EXPECT_EQ(club->name, "KGV Süd");
    // The club's IBAN comes back without blanks and its BIC in capitals, although both were stored
    // otherwise.
    EXPECT_EQ(club->iban, "DE02120300000000202051");
    EXPECT_EQ(club->bic, "BYLADEM1001");
    EXPECT_EQ(club->mandate, "0007");
    // An unknown key yields an empty result.
    EXPECT_FALSE(read(PartyKind::Member, 99));

    // For a club the own account is that club's row. For the federation it is the T_VERBAND row,
    // with IBAN1 and BIC1 as its account.
    const auto own = [&](bool federation, int idVe) {
        return UnitOfWork::read(db(), [&](db::Transaction& t) { return ReadOwnAccount(t, federation, idVe); });
    };
    EXPECT_EQ(own(false, 7)->name, "KGV Süd");
    EXPECT_FALSE(own(false, 99));
    // With no T_VERBAND row there is no federation account. A row is then inserted, and it is read
    // back from then on.
    sql("delete from T_VERBAND");
    EXPECT_FALSE(own(true, 0));
    sql("insert into T_VERBAND (ID_VB, VERBAND, IBAN1, BIC1, BANK1) values (1, 'Stadtverband', 'DE89370400440532013000', "
        "'COBADEFFXXX', 'Commerzbank')");
    EXPECT_EQ(own(true, 0)->name, "Stadtverband");
    EXPECT_EQ(own(true, 0)->iban, "DE89370400440532013000");
    // The caption names whose account is used, the federation's or the club's.
    EXPECT_EQ(OwnAccountCaption(true), "Verband");
    EXPECT_EQ(OwnAccountCaption(false), "Verein");
}

} // namespace
} // namespace qel
