// Rows of the transfer list: the SEPA character set, the checks before a row is written, what
// a written row holds, the check before a SEPA export, and the older account-number rows.

#include "TestDatabase.h"

#include "payments/transfers/SepaCheck.h"
#include "payments/transfers/SepaText.h"
#include "payments/transfers/TransferRows.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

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
    for (const Case& c : cases)
        EXPECT_EQ(ReplUml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// A lease transfer as the lessor run makes it, complete on both sides.
SepaTransfer completeTransfer()
{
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
    t.fBetrag = *Money::parse(QStringLiteral("123,45"));
    t.SEPA_DATUM = QDate(2024, 3, 1);
    return t;
}

class TransferRows : public test::DatabaseTest {
protected:
    int rowCount() { return GetIBSQLResult(db(), "N", "select count(*) as N from T_UEBWLIST").toInt(); }
    Value column(const char* name)
    {
        return GetIBSQLResult(db(), QString::fromLatin1(name),
                              QStringLiteral("select first 1 * from T_UEBWLIST order by ID_UEBW desc"));
    }
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

TEST_F(TransferRows, ACompleteRowIsWrittenReducedAndCut)
{
    SepaTransfer t = completeTransfer();
    t.sEmpf = QStringLiteral("Müller & Söhne \"Gartenbau\" Verpachtungsgesellschaft mbH");
    t.sVZweck = QString(60, u'x');
    t.sIBAN_E = QStringLiteral("de89 3704 0044 0532 0130 00");
    t.sEKonto = QStringLiteral("532 013 000");
    t.fBetrag = *Money::parse(QStringLiteral("10,005"));
    t.ID_RE = 0;
    ASSERT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Club), QString());
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(column("EMPF").toString(), QStringLiteral("Mueller  Soehne Gartenbau Verpachtungsge"));
    EXPECT_EQ(column("VZWECK").toString(), QString(40, u'x'));
    EXPECT_EQ(column("IBAN_E").toString(), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(column("KONTO_E").toString(), QStringLiteral("532013000"));
    EXPECT_EQ(column("BETRAG").toMoney(), *Money::parse(QStringLiteral("10,01"))) << "whole cents";
    EXPECT_EQ(column("TYP").toString(), QStringLiteral("G"));
    EXPECT_EQ(column("EBENE").toString(), QStringLiteral("M"));
    EXPECT_TRUE(column("ID_RE").isEmpty());
    EXPECT_EQ(column("SEPA_DATUM").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(column("DATUM").toDate(), QDate::currentDate());
    EXPECT_TRUE(column("LS_DATUM").isEmpty()) << "a new row is open";
    EXPECT_EQ(column("REFNR").toString(), QStringLiteral("Mueller"));
    EXPECT_EQ(column("MANDANT_ID").toString(), QStringLiteral("VP-7"));

    t = completeTransfer();
    t.ID_RE = 4711;
    ASSERT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Federation), QString());
    EXPECT_EQ(column("ID_RE").toInt64(), 4711);
    EXPECT_EQ(column("EBENE").toString(), QStringLiteral("V"));
}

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
    int written = 0;
    for (const Case& c : cases) {
        SepaTransfer t = completeTransfer();
        c.change(t);
        EXPECT_EQ(CreateSEPAUeberW(db(), t, TransferLevel::Club), QString::fromUtf8(c.message)) << c.name;
        if (QString::fromUtf8(c.message).isEmpty())
            ++written;
        EXPECT_EQ(rowCount(), written) << c.name << ": a refused row writes nothing";
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << "the caller shows the result";
}

TEST_F(TransferRows, ARowTheDatabaseRefusesIsReportedAndTheTransactionGoesOn)
{
    db::Transaction transaction(db());
    SepaTransfer t = completeTransfer();
    t.sCurr = QStringLiteral("EURO");  // longer than the column
    t.sVZweck = QStringLiteral("Pacht März");
    EXPECT_EQ(CreateSEPAUeberW(transaction, t, TransferLevel::Club),
              QStringLiteral("Überweisung: Pacht Maerz konnte nicht angelegt werden"));
    EXPECT_EQ(CreateSEPAUeberW(transaction, completeTransfer(), TransferLevel::Club), QString());
    transaction.commit();
    EXPECT_EQ(rowCount(), 1);
}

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

    t.sTyp = QStringLiteral("LG");  // the column holds one letter
    db::Transaction transaction(db());
    try {
        CreateUeberW(transaction, t);
        FAIL() << "refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Überweisung kann nicht angelegt werden"));
    }
}

TEST_F(TransferRows, KeysOfHandMadeRowsAreFresh)
{
    db::Transaction transaction(db());
    const qint64 first = NextTransferId(transaction);
    EXPECT_GT(NextTransferId(transaction), first);
}

// --- The check before a SEPA export ---------------------------------------------------------------

std::unique_ptr<RecordSet> oneRow(db::Database& database, const db::Params& values)
{
    ExecuteIBSQL(database, "delete from T_UEBWLIST");
    ExecuteIBSQL(database,
                 "insert into T_UEBWLIST (ID_UEBW, TYP, BETRAG, VZWECK, ZAHLPFL, IBAN_Z, MANDANT_ID, CURR, SEPA_DATUM, BIC_Z) "
                 "values (1, 'L', ?, ?, ?, ?, ?, ?, ?, ?)",
                 values);
    return CreateIBClientDataSet(database, "select * from T_UEBWLIST");
}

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
    auto set = oneRow(db(), {Money(), "Pacht", "KGV", "DE02", "", "EUR", Value(), "BIC"});
    EXPECT_FALSE(CheckSEPAData(set.get(), "L", m_prompter));
    EXPECT_EQ(m_prompter.lastMessage(),
              (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Error,
                                         "Für SEPA-Erzeugung fehlen folgende Angaben:\nBetrag,\nMandanten-ID,\n"
                                         "SEPA-Datum\nErgänzen Sie die fehlenden Angaben bitte, bevor Sie die "
                                         "SEPA-Datei erzeugen"}));
    m_prompter.clear();
    set = oneRow(db(), {Money::fromCents(1), "Pacht", "KGV", "DE02", "M", "EUR", Value(), ""});
    EXPECT_TRUE(CheckSEPAData(set.get(), "G", m_prompter));
    set->close();
    EXPECT_FALSE(CheckSEPAData(set.get(), "G", m_prompter));
    EXPECT_FALSE(CheckSEPAData(nullptr, "G", m_prompter));
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << "a closed set fails without a message";
}

} // namespace
} // namespace qel
