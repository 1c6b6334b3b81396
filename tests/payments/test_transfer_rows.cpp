// Rows of the transfer list: the SEPA character set, the checks before a row is written, what
// a written row holds, the check before a SEPA export, and the older account-number rows.

#include "TestDatabase.h"

#include "payments/transfers/SepaCheck.h"
#include "payments/transfers/SepaText.h"
#include "payments/transfers/TransferRows.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Umlauts become two letters and ß becomes ss. Other Latin letters lose their accents, and
// characters with no base letter are dropped, for instance &, ", *, ;, #, _, %, @, control
// characters, € and Greek letters. Letters, digits, blanks and ' : / ( ) + , . - ? stay.
TEST(ReplUml, ReducesTextsToTheSepaCharacterSet)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Müller & Söhne \"Gartenbau\"", "Mueller  Soehne Gartenbau"},  // both blanks around & stay
        {"Ärger Öl Übel", "AErger OEl UEbel"},
        {"Straße", "Strasse"},
        {"René´s Cafe`", "Renes Cafe"},                                // loose accents go, é is e
        {"O'Brien: Pacht 1/2 (Teil) +5,00.-?", "O'Brien: Pacht 1/2 (Teil) +5,00.-?"},
        {"Zeile1\nZeile2\tTab*;#_%@", "Zeile1Zeile2Tab"},
        {"", ""},
        {"€ 100", " 100"},
        // Latin letters keep their base letter; what has none is dropped.
        {"José Ñúñez-Żółć", "Jose Nunez-Zolc"},
        {"Łukasz Dvořák", "Lukasz Dvorak"},
        {"Øster Ærø, Œuvre, Þórður, Đorđe, Kırşehir", "Oster AEro, OEuvre, THordur, Dorde, Kirsehir"},
        {"Mu\u0308ller", "Mueller"},                                     // u + combining diaeresis is ü
        {"Ωμέγα 7", " 7"},
        {"Straße ẞ", "Strasse SS"},
    };
    // The input is read as UTF-8, so the decomposed and the single-character forms of a letter
    // both reach ReplUml.
    for (const Case& c : cases)
        EXPECT_EQ(ReplUml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// An empty string means the reference passes. A reference is not reduced: a character outside the
// SEPA set, such as Ü, é or &, refuses it. More than 35 characters, a leading or trailing blank, a
// leading or trailing slash, or a double slash also refuse it.
TEST(MandateReference, OnlyAReferenceTheBankFileCarriesUnchangedPasses)
{
    struct Case {
        const char* reference;
        const char* problem; // empty: it passes
    };
    const Case cases[] = {
        {"MREF 2022/7", ""},
        {"", ""},
        {"M-17:(a)+b,c.d'e?", ""},
        {"12345678901234567890123456789012345", ""},
        {"MÜLLER-2024-0000000000000000000001", "Die Mandatsreferenz „MÜLLER-2024-0000000000000000000001“ enthält das "
                                               "Zeichen „Ü“, das in SEPA-Dateien nicht erlaubt ist."},
        {"René-1", "enthält das Zeichen „é“"},
        {"M&S", "enthält das Zeichen „&“"},
        {"123456789012345678901234567890123456", "hat 36 Zeichen; erlaubt sind höchstens 35."},
        {" M-1", "beginnt oder endet mit einem Leerzeichen"},
        {"M-1 ", "beginnt oder endet mit einem Leerzeichen"},
        {"/M-1", "darf nicht mit / beginnen oder enden und kein // enthalten"},
        {"M-1/", "darf nicht mit / beginnen oder enden und kein // enthalten"},
        {"M//1", "darf nicht mit / beginnen oder enden und kein // enthalten"},
    };
    for (const Case& c : cases) {
        const QString problem = MandateReferenceProblem(QString::fromUtf8(c.reference));
        // An empty expected problem demands exactly an empty result. Otherwise only a part of the
        // message is matched.
        if (!*c.problem)
            EXPECT_EQ(problem, QString()) << c.reference;
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << c.reference << ": " << problem.toStdString();
    }
}

// A lease transfer as the lessor run makes it, complete on both sides.
SepaTransfer completeTransfer()
{
    // Both sides carry an IBAN and a BIC, but the payer has no old account number or bank code.
    // Each test changes only the fields it is about, so a refusal can be traced to that change.
    SepaTransfer t;
    t.sEmpf = QStringLiteral("Müller Anna");
    t.sTyp = QStringLiteral("G");
    t.sIBAN_E = QStringLiteral("DE89370400440532013000");
    t.sBIC_E = QStringLiteral("COBADEFFXXX");
    t.sEBank = QStringLiteral("Commerzbank");
    t.sRef = QStringLiteral("Müller");
    t.sVZweck = QStringLiteral("Pacht ");
    t.sZahlPfl = QStringLiteral("KGV Sonnenschein e.V.");
    t.sIBAN_Z = QStringLiteral("DE02120300000000202051");
    t.sBIC_Z = QStringLiteral("BYLADEM1001");
    t.sZahlart = QStringLiteral("Gutschrift");
    t.sMandant_ID = QStringLiteral("VP-7");
    // The amount uses a comma as decimal separator. Money::parse returns an optional value that is
    // dereferenced here.
    t.fBetrag = *Money::parse(QStringLiteral("123,45"));
    t.SEPA_DATUM = QDate(2024, 3, 1);
    return t;
}

class TransferRows : public test::DatabaseTest {
protected:
    // rowCount checks that a refused row writes nothing.
    int rowCount() { return GetIBSQLResult(db(), "N", "select count(*) as N from T_UEBWLIST").toInt(); }
    Value column(const char* name)
    {
        // Reads one column of the newest row, the one with the highest ID_UEBW, which is the row
        // written last.
        return GetIBSQLResult(db(), QString::fromLatin1(name),
                              QStringLiteral("select first 1 * from T_UEBWLIST order by ID_UEBW desc"));
    }
    // The scope is declared after the prompter, so it is built from an existing prompter. It
    // routes messages into m_prompter for the test's lifetime, and the tests inspect that
    // prompter.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

// The recipient is reduced and then cut to 40 characters. Turning ü into ue and dropping & and the
// quotes leaves two blanks, and the 40th character falls inside the last word. The 60-character
// purpose is cut to 40 as well.
TEST_F(TransferRows, ACompleteRowIsWrittenReducedAndCut)
{
    SepaTransfer t = completeTransfer();
    t.sEmpf = QStringLiteral("Müller & Söhne \"Gartenbau\" Verpachtungsgesellschaft mbH");
    t.sVZweck = QString(60, u'x');
    // The lowercase IBAN with blanks is stored compact and in capitals, and the blanks of the old
    // account number are removed.
    t.sIBAN_E = QStringLiteral("de89 3704 0044 0532 0130 00");
    t.sEKonto = QStringLiteral("532 013 000");
    // Amounts are stored in whole cents, so 10,005 becomes 10,01.
    t.fBetrag = *Money::parse(QStringLiteral("10,005"));
    // An invoice key of 0 is written as NULL.
    t.ID_RE = 0;
    ASSERT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Club), QString());
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(column("EMPF").toString(), QStringLiteral("Mueller  Soehne Gartenbau Verpachtungsge"));
    EXPECT_EQ(column("VZWECK").toString(), QString(40, u'x'));
    EXPECT_EQ(column("IBAN_E").toString(), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(column("KONTO_E").toString(), QStringLiteral("532013000"));
    EXPECT_EQ(column("BETRAG").toMoney(), *Money::parse(QStringLiteral("10,01"))) << "whole cents";
    EXPECT_EQ(column("TYP").toString(), QStringLiteral("G"));
    // Club level writes EBENE 'M' and federation level writes 'V', which is the level
    // ReleaseExportDate uses to pick the invoice table.
    EXPECT_EQ(column("EBENE").toString(), QStringLiteral("M"));
    EXPECT_TRUE(column("ID_RE").isEmpty());
    EXPECT_EQ(column("SEPA_DATUM").toDate(), QDate(2024, 3, 1));
    // DATUM is set to the day the row is written, and the mandate date is taken from the transfer.
    EXPECT_EQ(column("DATUM").toDate(), QDate::currentDate());
    EXPECT_TRUE(column("LS_DATUM").isEmpty()) << "a new row is open";
    EXPECT_EQ(column("REFNR").toString(), QStringLiteral("Mueller"));
    EXPECT_EQ(column("MANDANT_ID").toString(), QStringLiteral("VP-7"));

    t = completeTransfer();
    // A nonzero invoice key is stored as given.
    t.ID_RE = 4711;
    ASSERT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Federation), QString());
    EXPECT_EQ(column("ID_RE").toInt64(), 4711);
    EXPECT_EQ(column("EBENE").toString(), QStringLiteral("V"));
}

// A refusal lists each missing field on its own line and ends that list with " fehlt.". An invalid
// IBAN follows, then the payee and payer lines with reduced names. An empty expected message means
// the row is written.
TEST_F(TransferRows, IncompleteOrInvalidRowsAreRefusedWithWhatIsWrong)
{
    struct Case {
        const char* name;
        std::function<void(SepaTransfer&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"payer without old account data", [](SepaTransfer&) {}, ""},
        {"payee without IBAN",
         [](SepaTransfer& t) { t.sIBAN_E.clear(); },
         "Empfängerkonto\nEmpfänger-BLZ\nIBAN Empfänger\n fehlt.\nZahlungsempfänger: Mueller Anna\n"
         "Zahlungspflichtiger: KGV Sonnenschein e.V."},
        {"payer without BIC",
         [](SepaTransfer& t) { t.sBIC_Z = QStringLiteral("   "); },
         "Konto Zahlungspflichtiger\nBLZ Zahlungspflichtiger\nBIC Zahlungspflichtiger\n fehlt.\n"
         "Zahlungsempfänger: Mueller Anna\nZahlungspflichtiger: KGV Sonnenschein e.V."},
        {"payer without BIC, old data there",
         [](SepaTransfer& t) {
             t.sBIC_Z.clear();
             t.sKonto_Z = QStringLiteral("202051");
             t.sBLZ_Z = QStringLiteral("120 300 00");
         },
         "BIC Zahlungspflichtiger\n fehlt.\nZahlungsempfänger: Mueller Anna\nZahlungspflichtiger: KGV Sonnenschein e.V."},
        {"names reduced to nothing",
         [](SepaTransfer& t) {
             t.sEmpf = QStringLiteral("&*");
             t.sVZweck = QStringLiteral("  ");
         },
         "Empfänger\nVerwendungszweck\n fehlt.\nZahlungsempfänger: \nZahlungspflichtiger: KGV Sonnenschein e.V."},
        {"debit kind L without mandate date",
         [](SepaTransfer& t) {
             t.sTyp = QStringLiteral("L");
             t.sZahlart = QStringLiteral("l");
             t.SEPA_DATUM = QDate();
         },
         "\nSEPA-Datum fehlt.\nZahlungsempfänger: Mueller Anna\nZahlungspflichtiger: KGV Sonnenschein e.V."},
        {"debit kind Lastschrift without mandate date",
         [](SepaTransfer& t) {
             t.sTyp = QStringLiteral("L");
             t.sZahlart = QStringLiteral("Lastschrift");
             t.SEPA_DATUM = QDate();
         },
         ""},
        {"payee IBAN with a wrong check digit",
         [](SepaTransfer& t) { t.sIBAN_E = QStringLiteral("DE88370400440532013000"); },
         "IBAN Empfänger ungültig: DE88370400440532013000\nZahlungsempfänger: Mueller Anna\n"
         "Zahlungspflichtiger: KGV Sonnenschein e.V."},
        {"payer IBAN too short and payee name missing",
         [](SepaTransfer& t) {
             t.sIBAN_Z = QStringLiteral("DE0212030000");
             t.sEmpf.clear();
         },
         "Empfänger\n fehlt.\nIBAN Zahlungspflichtiger ungültig: DE0212030000\nZahlungsempfänger: \n"
         "Zahlungspflichtiger: KGV Sonnenschein e.V."},
    };
    // written counts the cases that pass, and the table may grow only by those.
    int written = 0;
    for (const Case& c : cases) {
        SepaTransfer t = completeTransfer();
        c.change(t);
        EXPECT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Club), QString::fromUtf8(c.message)) << c.name;
        if (QString::fromUtf8(c.message).isEmpty())
            ++written;
        EXPECT_EQ(rowCount(), written) << c.name << ": a refused row writes nothing";
    }
    // CreateSEPAUeberW only returns its text and shows nothing itself, so the prompter stays
    // empty.
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << "the caller shows the result";
}

// A debit as the invoice runs make it: the member's mandate reference and address.
SepaTransfer memberDebit(const QString& mandate)
{
    // Kind L with payment kind "Lastschrift" makes the mandate reference subject to
    // MandateReferenceProblem. The payer label names the member in a refusal.
    SepaTransfer t = completeTransfer();
    t.sTyp = QStringLiteral("L");
    t.sZahlart = QStringLiteral("Lastschrift");
    t.sEmpf = QStringLiteral("KGV Sonnenschein e.V.");
    t.sZahlPfl = QStringLiteral("Müller Jörg");
    t.sVZweck = QStringLiteral("Rechn. 240012301");
    t.sMandant_ID = mandate;
    t.sPayerLabel = QStringLiteral("Mitglied 17 Müller, Jörg");
    return t;
}

// "MÜLLER-2024-" has 12 characters, and with 22 zeros and one digit the reference is 35 long.
// Reduced, Ü becomes UE and the reference grows to 36. Cut back to 35, it would lose its last
// digit, making both references equal. So both are refused instead.
TEST_F(TransferRows, ADebitKeepsItsMandateReferenceOrIsRefusedNamingThePayer)
{
    // Two mandates that reducing and cutting would make one: neither becomes a row.
    for (const char* last : {"1", "2"}) {
        const QString mandate = QStringLiteral("MÜLLER-2024-") + QString(22, u'0') + QLatin1String(last);
        ASSERT_EQ(mandate.size(), 35);
        // The refusal carries MandateReferenceProblem's message and the payer label.
        const QString refused = CreateSEPAUeberW(db(), memberDebit(mandate), TransferLevel::Club);
        EXPECT_TRUE(refused.contains(QStringLiteral("Die Mandatsreferenz „%1“ enthält das Zeichen „Ü“").arg(mandate))) << refused;
        EXPECT_TRUE(refused.contains(QStringLiteral("Mitglied 17 Müller, Jörg"))) << refused;
        EXPECT_EQ(rowCount(), 0);
    }
    // With no payer label, the refusal falls back to a "Zahlungspflichtiger:" line with the
    // reduced payer name.
    SepaTransfer unnamed = memberDebit(QString(36, u'M'));
    unnamed.sPayerLabel.clear();
    const QString tooLong = CreateSEPAUeberW(db(), unnamed, TransferLevel::Club);
    EXPECT_TRUE(tooLong.contains(QStringLiteral("hat 36 Zeichen"))) << tooLong;
    EXPECT_TRUE(tooLong.contains(QStringLiteral("Zahlungspflichtiger: Mueller Joerg"))) << tooLong;
    EXPECT_EQ(rowCount(), 0);

    // Blanks and every other SEPA character stay as the mandate has them.
    ASSERT_EQ(CreateSEPAUeberW(db(), memberDebit(QStringLiteral("MREF 2022/7")), TransferLevel::Club), QString());
    EXPECT_EQ(column("MANDANT_ID").toString(), QStringLiteral("MREF 2022/7"));
    // A transfer's reference is no mandate: it is still reduced.
    SepaTransfer lease = completeTransfer();
    lease.sMandant_ID = QStringLiteral("VP-Ö1");
    ASSERT_EQ(CreateSEPAUeberW(db(), lease, TransferLevel::Club), QString());
    EXPECT_EQ(column("MANDANT_ID").toString(), QStringLiteral("VP-OE1"));
}

// The country is stored as its two-letter ISO code, whichever form it is entered in: D becomes DE,
// ch becomes CH and RSM becomes SM. An empty country stays empty. Street, postcode and town keep ß
// and ü, because the address is not reduced.
TEST_F(TransferRows, TheOtherPartysAddressIsWrittenWithItsIsoCountry)
{
    struct Case {
        const char* land;
        const char* stored;
    };
    const Case cases[] = {{"D", "DE"}, {"ch", "CH"}, {"RSM", "SM"}, {"", ""}};
    for (const Case& c : cases) {
        SepaTransfer t = memberDebit(QStringLiteral("17"));
        t.sStrasse = QStringLiteral("Bahnhofstraße 1");
        t.sPLZ = QStringLiteral("8001");
        t.sOrt = QStringLiteral("Zürich");
        t.sLand = QString::fromLatin1(c.land);
        ASSERT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Club), QString()) << c.land;
        EXPECT_EQ(column("STRASSE").toString(), QStringLiteral("Bahnhofstraße 1"));
        EXPECT_EQ(column("PLZ").toString(), QStringLiteral("8001"));
        EXPECT_EQ(column("ORT").toString(), QStringLiteral("Zürich"));
        EXPECT_EQ(column("LAND").toString(), QString::fromLatin1(c.stored)) << c.land;
    }
    // A row without an address leaves the columns empty.
    ASSERT_EQ(CreateSEPAUeberW(db(), completeTransfer(), TransferLevel::Club), QString());
    EXPECT_TRUE(column("ORT").isEmpty());
    EXPECT_TRUE(column("LAND").isEmpty());
}

TEST_F(TransferRows, MembersAndClubsWithReferencesABankFileRefusesAreListed)
{
    // Club 1 has a reference that passes; club 2 has none and a number containing Ö. Of club 1's
    // members, the first has Ü, the second a valid reference and the third Ö but is archived. The
    // member of club 2 has no reference at all.
    ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN, MANDATS_REF) values (1, '0815', 'KGV Eiche', 'EICHE 1')");
    ExecuteIBSQL(db(), "insert into T_VEREINE (ID_VE, VNR, VEREIN) values (2, 'Ö-7', 'KGV Öde')");
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, MANDATS_REF, ARCHIVSATZ) "
                       "values (1, 1, 17, 'Müller', 'Jörg', 'MÜLLER-1', 'N')");
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, MANDATS_REF, ARCHIVSATZ) "
                       "values (2, 1, 18, 'Schulze', 'Erika', 'SCHULZE 18', 'N')");
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, MANDATS_REF, ARCHIVSATZ) "
                       "values (3, 1, 19, 'Größe', 'Alt', 'GRÖSSE', 'J')");
    ExecuteIBSQL(db(), "insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, ARCHIVSATZ) values (4, 2, 20, 'Ohne', 'Ref', 'N')");
    // The where clause begins with a blank and is appended to the lister's query, with its
    // parameters bound.
    const auto listed = [&](MandateHolder holder, const QString& where = {}, const db::Params& params = {}) {
        return UnitOfWork::read(db(), [&](db::Transaction& t) { return UnfitMandateReferences(t, holder, where, params); });
    };
    // Only the first member is listed: the archived member with Ö is skipped, and the member
    // without a reference is not listed.
    const QStringList members = listed(MandateHolder::Member);
    ASSERT_EQ(members.size(), 1) << members.join(u'\n').toStdString();
    EXPECT_TRUE(members[0].startsWith(QStringLiteral("Mitglied 17 Müller, Jörg: Die Mandatsreferenz „MÜLLER-1“ enthält das "
                                                     "Zeichen „Ü“")))
        << members[0];
    EXPECT_TRUE(members[0].endsWith(QStringLiteral("Sie bleibt gespeichert; Lastschriften mit ihr werden abgewiesen.")));
    // Restricted to club 2, only the member without a reference is left, and nothing is listed.
    EXPECT_TRUE(listed(MandateHolder::Member, QStringLiteral(" where ID_VE = ?"), {2}).isEmpty());
    // A club without a reference of its own is debited under its number.
    const QStringList clubs = listed(MandateHolder::Club);
    ASSERT_EQ(clubs.size(), 1);
    EXPECT_TRUE(clubs[0].startsWith(QStringLiteral("Verein Ö-7 KGV Öde: Die Mandatsreferenz „Ö-7“"))) << clubs[0];
    // Nothing was changed.
    EXPECT_EQ(GetIBSQLResult(db(), "R", "select MANDATS_REF as R from T_MITGL where ID_MG = 1").toString(), QStringLiteral("MÜLLER-1"));
}

TEST_F(TransferRows, ARowTheDatabaseRefusesIsReportedAndTheTransactionGoesOn)
{
    // Here CreateSEPAUeberW is given an open transaction, not the database, so both rows go
    // through the same transaction.
    db::Transaction transaction(db());
    SepaTransfer t = completeTransfer();
    t.sCurr = QStringLiteral("EURO");  // longer than the column
    t.sVZweck = QStringLiteral("Pacht März");
    // The database refuses the four-letter currency. The message names the reduced purpose, with
    // März becoming Maerz, instead of throwing.
    EXPECT_EQ(CreateSEPAUeberW(transaction, t, TransferLevel::Club),
              QStringLiteral("Überweisung: Pacht Maerz konnte nicht angelegt werden"));
    // After the refusal, the same transaction still writes a row, and that row alone is committed.
    EXPECT_EQ(CreateSEPAUeberW(transaction, completeTransfer(), TransferLevel::Club), QString());
    transaction.commit();
    EXPECT_EQ(rowCount(), 1);
}

// The account-number path does not reduce to the SEPA set: ü and & stay, and double quotes become
// asterisks. Blanks are removed from the account number and bank code, and the purpose is cut to
// 40.
TEST_F(TransferRows, AccountNumberRowsKeepTheirCharactersAndAreCut)
{
    AccountTransfer t;
    t.sEmpf = QStringLiteral("Müller \"Garten\" & Co");
    t.sTyp = QStringLiteral("L");
    t.sEKonto = QStringLiteral("0532 0130 00");
    t.sEBLZ = QStringLiteral("370 400 44");
    t.sVZweck = QString(50, u'v');
    t.sZahlPfl = QStringLiteral("KGV");
    t.fBetrag = Money::fromCents(1234);
    {
        db::Transaction transaction(db());
        CreateUeberW(transaction, t);
        transaction.commit();
    }
    EXPECT_EQ(column("EMPF").toString(), QStringLiteral("Müller *Garten* & Co"));
    EXPECT_EQ(column("KONTO_E").toString(), QStringLiteral("0532013000"));
    EXPECT_EQ(column("BLZ_E").toString(), QStringLiteral("37040044"));
    EXPECT_EQ(column("VZWECK").toString(), QString(40, u'v'));
    EXPECT_EQ(column("BETRAG").toMoney(), Money::fromCents(1234));

    // Unlike CreateSEPAUeberW, a refused row here throws an Error with a fixed message instead of
    // returning text.
    t.sTyp = QStringLiteral("LG");  // the column holds one letter
    db::Transaction transaction(db());
    try {
        CreateUeberW(transaction, t);
        FAIL() << "refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Überweisung kann nicht angelegt werden"));
    }
}

// Two calls in one transaction yield increasing keys, so rows made by hand do not share an id.
TEST_F(TransferRows, KeysOfHandMadeRowsAreFresh)
{
    db::Transaction transaction(db());
    const qint64 first = NextTransferId(transaction);
    EXPECT_GT(NextTransferId(transaction), first);
}

// --- The check before a SEPA export ---------------------------------------------------------------

std::unique_ptr<RecordSet> oneRow(db::Database& database, const db::Params& values)
{
    // The table is emptied so that the data set holds exactly this row. The bound values follow
    // the column order after ID_UEBW and TYP, which are fixed as 1 and 'L'.
    ExecuteIBSQL(database, "delete from T_UEBWLIST");
    ExecuteIBSQL(database,
                 "insert into T_UEBWLIST (ID_UEBW, TYP, BETRAG, VZWECK, ZAHLPFL, IBAN_Z, MANDANT_ID, CURR, SEPA_DATUM, BIC_Z) "
                 "values (1, 'L', ?, ?, ?, ?, ?, ?, ?, ?)",
                 values);
    return CreateIBClientDataSet(database, "select * from T_UEBWLIST");
}

// MissingSepaData returns the captions of the empty fields in a fixed order. A debit also needs a
// mandate, a mandate date and the payer's BIC; a transfer does not. A negative amount is not
// reported, only zero, and a single blank counts as content.
TEST_F(TransferRows, TheExportCheckNamesWhatIsMissingPerKind)
{
    const Value amount = Money::fromCents(100);
    const Value date = QDate(2024, 1, 1);
    struct Case {
        const char* name;
        db::Params values;  // BETRAG, VZWECK, ZAHLPFL, IBAN_Z, MANDANT_ID, CURR, SEPA_DATUM, BIC_Z
        QStringList debit;
        QStringList transfer;
    };
    const Case cases[] = {
        {"complete", {amount, "Pacht", "KGV", "DE02", "M1", "EUR", date, "BIC"}, {}, {}},
        {"negative amount", {Money::fromCents(-5), "Pacht", "KGV", "DE02", "M1", "EUR", date, "BIC"}, {}, {}},
        {"amount zero",
         {Money(), "Pacht", "KGV", "DE02", "M1", "EUR", date, "BIC"},
         {"Betrag"},
         {"Betrag"}},
        {"transfer without mandate date and payer BIC",
         {amount, "Pacht", "KGV", "DE02", "M1", "EUR", Value(), Value()},
         {"SEPA-Datum", "BIC Zahlungspfl."},
         {}},
        {"no mandate: a debit needs one, a credit transfer does not",
         {amount, "Pacht", "KGV", "DE02", "", "EUR", date, "BIC"},
         {"Mandanten-ID"},
         {}},
        {"blanks are content",
         {amount, " ", " ", " ", " ", " ", date, " "},
         {},
         {}},
        {"all empty",
         {Money(), "", "", "", "", "", Value(), ""},
         {"Betrag", "Verwendungszweck", "Zahlungspflichtiger", "IBAN Zahlungspfl.", "Mandanten-ID", "Währung",
          "SEPA-Datum", "BIC Zahlungspfl."},
         {"Betrag", "Verwendungszweck", "Zahlungspflichtiger", "IBAN Zahlungspfl.", "Währung"}},
    };
    for (const Case& c : cases) {
        auto set = oneRow(db(), c.values);
        EXPECT_EQ(MissingSepaData(*set, "L"), c.debit) << c.name;
        EXPECT_EQ(MissingSepaData(*set, "G"), c.transfer) << c.name;
    }
}

TEST_F(TransferRows, TheExportCheckShowsItsListOrPasses)
{
    // Zero amount, an empty mandate and no mandate date are three problems for a debit.
    auto set = oneRow(db(), {Money(), "Pacht", "KGV", "DE02", "", "EUR", Value(), "BIC"});
    EXPECT_FALSE(CheckSEPAData(set.get(), "L", m_prompter));
    // The list is shown as an error. The captions are joined by ",\n", the last one has no comma,
    // and a closing sentence follows.
    EXPECT_EQ(m_prompter.lastMessage(),
              (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Error,
                                         "Für SEPA-Erzeugung fehlen folgende Angaben:\nBetrag,\nMandanten-ID,\n"
                                         "SEPA-Datum\nErgänzen Sie die fehlenden Angaben bitte, bevor Sie die "
                                         "SEPA-Datei erzeugen"}));
    // Clearing the prompter lets the check at the end cover only the calls after this point.
    m_prompter.clear();
    // A transfer needs no mandate date and no payer BIC, so this row passes.
    set = oneRow(db(), {Money::fromCents(1), "Pacht", "KGV", "DE02", "M", "EUR", Value(), ""});
    EXPECT_TRUE(CheckSEPAData(set.get(), "G", m_prompter));
    set->close();
    // A closed set and a null pointer both fail, and neither shows a message.
    EXPECT_FALSE(CheckSEPAData(set.get(), "G", m_prompter));
    EXPECT_FALSE(CheckSEPAData(nullptr, "G", m_prompter));
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << "a closed set fails without a message";
}

} // namespace
} // namespace qel
