// The takeover of tax codes, the bookkeeping of a year, the income and expense list
// definitions, the assets and the invoices, on real main and bookkeeping databases.

#include "BookkeepingFixtures.h"
#include "MemberPlotFixtures.h"
#include "TakeoverTest.h"

#include "exchange/takeover/SourceRow.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qel::exchange {
namespace {

// The fixture writes member, plot and tax-code source tables and a bookkeeping folder for 2012,
// and it connects a second bookkeeping database. It then runs the club and member steps, so later
// steps find club 42 and its members. The errors list is cleared afterwards, so each test sees
// only its own steps' messages.
class TakeoverBooksInvoices : public TakeoverTest {
protected:
    void SetUp() override
    {
        TakeoverTest::SetUp();
        test::WriteMemberPlotTables(m_folder.path());
        test::WriteTaxCodeTable(m_folder.path());
        m_settings.bookkeepingFolder = QDir(m_folder.path()).filePath(QStringLiteral("FIBU/2012"));
        m_settings.bookkeepingYear = 2012;
        m_settings.fromFederation = false;  // a club's data
        test::WriteBookkeepingFolder(m_settings.bookkeepingFolder);
        // The connection is handed out through a lambda that captures the fixture. Every call
        // yields the fixture's Fibu database and client 5.
        m_settings.bookkeeping = [this] { return BookkeepingConnection{&m_books.db(), m_client}; };
        // Every question is recorded, and the answer comes from m_deleteInvoices. Tests can
        // therefore check whether the question was asked and choose the answer.
        m_view.askYesNo = [this](const QString& question) {
            questions << question;
            return m_deleteInvoices;
        };
        addClubWithMember();
        // An ASSERT in SetUp stops the test before its body if the club and member steps don't
        // finish.
        ASSERT_EQ(run(QStringList{QStringLiteral("Vereine"), QStringLiteral("Mitglieder")}), TakeoverOutcome::Finished);
        errors.clear();
    }

    // Reads every row of a query on the bookkeeping database inside UnitOfWork::read. Whole rows
    // are returned in the order the query gives them.
    std::vector<VarArray> bookRows(const QString& sql, const db::Params& params = {})
    {
        return UnitOfWork::read(m_books.db(), [&](db::Transaction& t) {
            std::vector<VarArray> result;
            db::Statement statement(t, sql);
            db::ResultSet set = statement.open(params);
            while (set.next())
                result.push_back(set.row());
            return result;
        });
    }
    // Returns the first column of the first row, or a null Value when there are no rows. It is
    // meant for scalar queries such as count(*).
    Value book(const QString& sql, const db::Params& params = {})
    {
        const std::vector<VarArray> found = bookRows(sql, params);
        return found.empty() ? Value() : found.front().front();
    }
    // Runs one statement on the bookkeeping database inside UnitOfWork::run. The tests use it to
    // seed existing rows or a year closing.
    void bookExec(const QString& sql)
    {
        UnitOfWork::run(m_books.db(), [&](db::Transaction& t) { db::Statement(t, sql).execute(); });
    }
    // Dumps five bookkeeping tables in a fixed order. Values are joined with '|' and rows with
    // newlines, so two database states can be compared as one string. Each query has an ORDER BY,
    // so the dump does not depend on insertion order. T_BUCHUNG is dumped through an explicit
    // column list.
    QString bookContents()
    {
        QStringList dump;
        for (const char* sql : {"select * from T_KONTEN order by KONTO, JAHR", 
                                "select LFD, BELEG, DATUM, JAHR, KONTO, GELDKONTO, TYP, BETRAG, TEXT, STCODE, BEM from T_BUCHUNG "
                                "order by JAHR, LFD, BELEG",
                                "select * from T_ANLAGEN order by ID_ANL",
                                "select BEREICH, ART, POS, EBENE, TEXT from T_EALSTDEF order by BEREICH, ART, POS",
                                "select BEREICH, ART, POS, KONTO from T_EALSTKTO order by BEREICH, ART, POS, KONTO"}) {
            for (const VarArray& row : bookRows(QString::fromLatin1(sql))) {
                QStringList values;
                for (const Value& value : row)
                    values << value.toString();
                dump << values.join(QLatin1Char('|'));
            }
        }
        return dump.join(QLatin1Char('\n'));
    }
    // Counts lines, not occurrences: a line containing the text twice counts once.
    int errorsContaining(const QString& text) const
    {
        int found = 0;
        for (const QString& line : errors)
            found += line.contains(text) ? 1 : 0;
        return found;
    }
    void expectBalancesAddUp()
    {
        for (const VarArray& account : bookRows(QStringLiteral(
                 "select K.KONTO, K.SALDO, coalesce(K.ANFSTAND, 0) + U.UMSATZ from T_KONTEN K "
                 "cross join P_F_GET_UMSATZ_JAHR(K.KONTO, K.JAHR, null) U where K.JAHR = 2012")))
            EXPECT_EQ(account[1].toMoney(), account[2].toMoney()) << account[0].toString().toStdString();
    }

    // A separate database created from the Fibu template; this is what bookRows, book and bookExec
    // work on.
    test::TestDatabase m_books{test::Template::Fibu};
    int m_client = 5;
    bool m_deleteInvoices = false;
    QStringList questions;
};

TEST_F(TakeoverBooksInvoices, AccountsAndBookingsArriveWithBalancesThatAddUp)
{
    ASSERT_EQ(run(QStringList{QStringLiteral("Konten eines Jahres"), QStringLiteral("Buchungen")}), TakeoverOutcome::Finished);
    const std::vector<VarArray> accounts =
        bookRows(QStringLiteral("select KONTO, KOGRUPPE, TEXT, ART, NEG, ANFSTAND, STCODE from T_KONTEN where JAHR = 2012 order by KONTO"));
    // Rows are ordered by KONTO, so index 1 is account 4711 and index 0 carries the 500.00 opening
    // balance.
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[1][0], Value(QStringLiteral("4711")));
    EXPECT_EQ(accounts[1][1], Value(QStringLiteral("4")));
    EXPECT_EQ(accounts[1][2], Value(QStringLiteral("Beiträge")));
    EXPECT_EQ(accounts[1][6], Value(QStringLiteral("VU")));
    EXPECT_EQ(accounts[2][4], Value(QStringLiteral("J")));
    EXPECT_EQ(accounts[0][5].toMoney(), Money::fromCents(50000));

    // The booking on the account the year lacks is one line and no half booking.
    EXPECT_EQ(book(QStringLiteral("select count(*) from T_BUCHUNG where JAHR = 2012")).toInt(), 2);
    ASSERT_EQ(errorsContaining(QStringLiteral("9999")), 1) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(std::get<0>(counters), 3);
    EXPECT_EQ(std::get<1>(counters), 2);
    EXPECT_EQ(book(QStringLiteral("select BETRAG from T_BUCHUNG where BELEG = 'A-1'")).toMoney(), Money::fromCents(2010));
    // Worked: an opening balance of 50000 cents, plus 12050, minus the 2010 of booking A-1, gives
    // 60040 cents.
    EXPECT_EQ(book(QStringLiteral("select SALDO from T_KONTEN where KONTO = '1000' and JAHR = 2012")).toMoney(),
              Money::fromCents(50000 + 12050 - 2010));
    expectBalancesAddUp();
}

TEST_F(TakeoverBooksInvoices, ALockedYearIsRefusedAndNoBookingChanges)
{
    ASSERT_EQ(run(QStringList{QStringLiteral("Konten eines Jahres"), QStringLiteral("Buchungen")}), TakeoverOutcome::Finished);
    // Closing 2012 for client 5 after a first full run locks the year.
    bookExec(QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (5, 2012)"));
    const QString before = bookContents();
    errors.clear();
    ASSERT_EQ(run(QStringList{QStringLiteral("Konten eines Jahres"), QStringLiteral("Anlagen"), QStringLiteral("Buchungen")}),
              TakeoverOutcome::Finished);
    EXPECT_EQ(bookContents(), before);
    // Each of the three bookkeeping steps reports the locked year once, and bookContents shows
    // nothing was written.
    EXPECT_EQ(errorsContaining(QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich")), 3)
        << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TakeoverBooksInvoices, AFolderOfAnotherYearIsRefusedByEveryBookkeepingStepWhileTheTaxCodesRun)
{
    // The business year 2013 no longer matches the folder's bookkeeping year 2012.
    m_settings.businessYear = 2013;
    bookExec(QStringLiteral("insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (9, 'E', 1, '1', 'bisher')"));
    ASSERT_EQ(run(QStringList{QStringLiteral("Steuer-Codes (Umsatzsteuer)"), QStringLiteral("Konten eines Jahres"),
                              QStringLiteral("EAL-Definitionen"), QStringLiteral("Anlagen"), QStringLiteral("Rechnungen"),
                              QStringLiteral("Buchungen")}),
              TakeoverOutcome::Finished);
    // Six steps run, and five of them report the mismatch. The tax-code step is the one without an
    // error, and it still writes to the main database.
    EXPECT_EQ(errorsContaining(QStringLiteral("Geschäftsjahr passt nicht zu Buchhaltungsdaten!")), 5)
        << errors.join(QLatin1Char('\n')).toStdString();
    // The seeded list definition, the accounts, the assets and the invoices all stay untouched.
    // The delete question is never asked, because the invoice step stops first.
    EXPECT_EQ(book(QStringLiteral("select count(*) from T_KONTEN")).toInt(), 0);
    EXPECT_EQ(book(QStringLiteral("select TEXT from T_EALSTDEF")), Value(QStringLiteral("bisher")));
    EXPECT_EQ(book(QStringLiteral("select count(*) from T_ANLAGEN")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REKOPF")).toInt(), 0);
    EXPECT_TRUE(questions.isEmpty());
    // The tax codes: a code without date holds from the start.
    EXPECT_EQ(one(QStringLiteral("select PROZENT from T_STCODE where STCODE = 'VU' and BEGINN = '2007-01-01'")).toMoney(),
              Money::fromInt(19));
    // one() queries the main database, where the tax codes are stored.
    EXPECT_EQ(one(QStringLiteral("select PROZENT from T_STCODE where STCODE = 'VE'")).toMoney(), Money::fromInt(7));
}

TEST_F(TakeoverBooksInvoices, NoBookkeepingFolderIsNamed)
{
    m_settings.bookkeepingFolder.clear();
    ASSERT_EQ(run(QStringList{QStringLiteral("Anlagen")}), TakeoverOutcome::Finished);
    // With no folder named, the asset step reports exactly this single error.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Verzeichnis für Buchhaltungsdaten fehlt!")});
}

TEST_F(TakeoverBooksInvoices, AssetsArriveAndTheCurrentClubsCounterGoesOnAfterThem)
{
    // Sets every club's asset counter to 2 before the import.
    exec(QStringLiteral("update T_VEREINE set ANLNR = 2"));
    ASSERT_EQ(run(QStringList{QStringLiteral("Anlagen")}), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    const std::vector<VarArray> assets =
        bookRows(QStringLiteral("select ANLNR, JAHR, TEXT, BETRAG, NUTZDAUER, HJREGEL, KONTO from T_ANLAGEN order by ANLNR"));
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0][1].toInt(), 2012);
    EXPECT_EQ(assets[0][2], Value(QStringLiteral("Rasenmäher")));
    EXPECT_EQ(assets[0][3].toMoney(), Money::fromInt(1200));
    EXPECT_EQ(assets[0][5], Value(QStringLiteral("J")));
    // The highest imported asset number is 5, so the client's counter rises from 2 to 5. The other
    // clubs keep 2, and the federation's counter stays empty.
    EXPECT_EQ(assets[1][0].toInt(), 5);
    // Club 42 (key 5) is the client: its counter only.
    EXPECT_EQ(one(QStringLiteral("select ANLNR from T_VEREINE where ID_VE = 5")).toInt(), 5);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VEREINE where ANLNR = 2")).toInt(), 2);
    EXPECT_EQ(one(QStringLiteral("select coalesce(ANLNR, 0) from T_VERBAND")).toInt(), 0);
    // Run again: the same assets, and a counter above them stays.
    exec(QStringLiteral("update T_VEREINE set ANLNR = 9 where ID_VE = 5"));
    ASSERT_EQ(run(QStringList{QStringLiteral("Anlagen")}), TakeoverOutcome::Finished);
    EXPECT_EQ(book(QStringLiteral("select count(*) from T_ANLAGEN")).toInt(), 2);
    EXPECT_EQ(one(QStringLiteral("select ANLNR from T_VEREINE where ID_VE = 5")).toInt(), 9);
}

TEST_F(TakeoverBooksInvoices, InvoicesArriveBoundToTheirMembersWithTheirPositions)
{
    ASSERT_EQ(run(QStringList{QStringLiteral("Rechnungen")}), TakeoverOutcome::Finished);
    // The delete question is asked once, before the invoices are written.
    EXPECT_EQ(questions, QStringList{QStringLiteral("Vorhandene Rechnungen des gewählten Jahres vorher löschen?")});
    const std::vector<VarArray> invoices = rows(QStringLiteral(
        "select RENR, ID_MG, ID_ABS, NAME, VORNAME, SUMME, OSUMME, STATUS, ZAHLZIEL from T_VE_REKOPF order by RENR"));
    ASSERT_EQ(invoices.size(), 2u);
    EXPECT_EQ(invoices[0][1].toInt(), 70);
    EXPECT_EQ(invoices[0][2].toInt(), 5);
    EXPECT_EQ(invoices[0][3], Value(QStringLiteral("Müller")));
    EXPECT_EQ(invoices[0][4], Value(QStringLiteral("Hans Peter")));
    EXPECT_EQ(invoices[0][5].toMoney(), Money::fromCents(3550));
    EXPECT_EQ(invoices[0][6].toMoney(), Money::fromCents(1050));
    EXPECT_EQ(invoices[1][3], Value(QStringLiteral("O'Brien")));
    // A recipient name of one word leaves the first name empty.
    EXPECT_EQ(invoices[1][4], Value(QString()));
    // The invoice for member 9, who is not in club 42, is reported once and not imported.
    EXPECT_EQ(errorsContaining(QStringLiteral("Kein Mitglied 9 im Verein 42")), 1);
    const std::vector<VarArray> positions = rows(QStringLiteral(
        "select K.RENR, P.POS, P.TEXT, P.BMENGE, P.EBETRAG, P.GBETRAG, P.BEZAHLT from T_VE_REPOS P join T_VE_REKOPF K "
        "on K.ID_RE = P.ID_RE order by K.RENR, P.POS"));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[1][3].toMoney(), Money::fromCents(350));
    EXPECT_EQ(positions[1][5].toMoney(), Money::fromCents(1050));
    // Ordered by invoice number and position, the third position belongs to invoice 2012-0002.
    EXPECT_EQ(positions[2][0], Value(QStringLiteral("2012-0002")));
}

// Positions are found by their invoice's number, which a row that cannot be read has lost.
TEST_F(TakeoverBooksInvoices, APositionThatCannotBeReadIsNamed)
{
    // Written into the STAND date column of the second row, so that row can't be read as a date.
    const qint64 noCalendarsDay = -2000000000;
    // Replaces the fixture's VERPOS.DB with two positions, both for invoice 2012-0001.
    test::WriteParadoxTable(test::PxTablePath(m_settings.bookkeepingFolder, "VERPOS.DB"),
                            {test::pxAlpha("RENR", 20), test::pxField("POS", test::PxType::Short), test::pxAlpha("TEXT"),
                             test::pxField("ANZ", test::PxType::Number), test::pxField("EBETRAG", test::PxType::Currency),
                             test::pxField("STAND", test::PxType::Date)},
                            {{QStringLiteral("2012-0001"), 1, QStringLiteral("Mitgliedsbeitrag"), 1.0, Money::fromCents(2500), QDate(2012, 1, 2)},
                             {QStringLiteral("2012-0001"), 2, QStringLiteral("Wasser"), 3.5, Money::fromCents(300), noCalendarsDay}});
    ASSERT_EQ(run(QStringList{QStringLiteral("Rechnungen")}), TakeoverOutcome::Finished);

    // The unreadable row gives two errors: a conversion error from the procedure call, and a
    // message naming the record and field. Only position 1 reaches the invoice.
    EXPECT_EQ(errorsContaining(QStringLiteral("Konvertierungsfehler :execute procedure ")), 1) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errorsContaining(QStringLiteral("Satz 2, Feld STAND: ungültiges Datum")), 1);
    EXPECT_EQ(rows(QStringLiteral("select P.TEXT from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE = P.ID_RE where K.RENR = '2012-0001'")),
              std::vector<VarArray>{{Value(QStringLiteral("Mitgliedsbeitrag"))}});
}

TEST_F(TakeoverBooksInvoices, YesDeletesTheYearsInvoicesWithTheirPositionsNoKeepsThem)
{
    // ALT-1 falls in 2012 and has a position. ALT-2 falls in 2011. Invoice 902 already carries the
    // number 2012-0002 that the import brings.
    exec(QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, ZAHLZIEL, SUMME) values (900, 'ALT-1', 70, 5, '2012-06-30', 10)"));
    exec(QStringLiteral("insert into T_VE_REPOS (ID_RE, POS, TEXT) values (900, 1, 'alt')"));
    exec(QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, ZAHLZIEL, SUMME) values (901, 'ALT-2', 70, 5, '2011-06-30', 10)"));
    exec(QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, ZAHLZIEL, SUMME) values (902, '2012-0002', 70, 5, '2011-01-31', 10)"));

    // No: the invoices there are stay; the number 2012-0002 exists already and is a line.
    ASSERT_EQ(run(QStringList{QStringLiteral("Rechnungen")}), TakeoverOutcome::Finished);
    // With the answer "no", existing invoices stay. The clashing number is reported once, and the
    // import adds no positions to invoice 902.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REKOPF where RENR in ('ALT-1', 'ALT-2')")).toInt(), 2);
    EXPECT_EQ(errorsContaining(QStringLiteral("Die Rechnungsnummer 2012-0002 ist im Verein 42 bereits vergeben.")), 1)
        << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REPOS where ID_RE = 902")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REKOPF where RENR = '2012-0001'")).toInt(), 1);

    // Yes: the year's invoices and their positions go first (ALT-2 is of 2011 and stays).
    m_deleteInvoices = true;
    errors.clear();
    ASSERT_EQ(run(QStringList{QStringLiteral("Rechnungen")}), TakeoverOutcome::Finished);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REKOPF where RENR = 'ALT-1'")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REPOS where ID_RE = 900")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REKOPF where RENR = 'ALT-2'")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REKOPF where RENR = '2012-0001'")).toInt(), 1);
    // Invoice 2012-0001 arrives with both of its positions from the fixture.
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE = P.ID_RE where K.RENR = '2012-0001'")).toInt(), 2);
}

TEST_F(TakeoverBooksInvoices, FederationInvoicesGoToTheirClubs)
{
    // In federation mode, invoices go to the T_VB_ tables and are bound to the club (key 5)
    // instead of a member.
    m_settings.fromFederation = true;
    ASSERT_EQ(run(QStringList{QStringLiteral("Rechnungen")}), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(one(QStringLiteral("select ID_VE from T_VB_REKOPF where RENR = 'VB-1'")).toInt(), 5);
    EXPECT_EQ(one(QStringLiteral("select NAME || '/' || VORNAME from T_VB_REKOPF where RENR = 'VB-1'")), Value(QStringLiteral("KGV/Süd")));
    EXPECT_EQ(one(QStringLiteral("select count(*) from T_VB_REPOS")).toInt(), 2);
}

TEST_F(TakeoverBooksInvoices, ListDefinitionsReplaceThoseThereWereAndAnAreaThatIsNoNumberIsZero)
{
    // These rows in T_EALSTDEF, T_EALSTKTO and T_EALSTDEF1 exist before the import. The first two
    // tables are replaced, while T_EALSTDEF1 must stay untouched.
    bookExec(QStringLiteral("insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (9, 'E', 1, '1', 'bisher')"));
    bookExec(QStringLiteral("insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (9, 'E', 1, '0815')"));
    bookExec(QStringLiteral("insert into T_EALSTDEF1 (BEREICH, ART, POS, EBENE, TEXT) values (9, 'E', 1, '1', 'Variante')"));
    // entries and accounts format rows as '|'-joined strings, so whole tables compare as string
    // lists.
    const auto entries = [this] {
        QStringList found;
        for (const VarArray& row : bookRows(QStringLiteral("select BEREICH, ART, POS, EBENE, TEXT from T_EALSTDEF order by BEREICH, ART, POS")))
            found << QStringLiteral("%1|%2|%3|%4|%5").arg(row[0].toString(), row[1].toString(), row[2].toString(),
                                                          row[3].toString(), row[4].toString());
        return found;
    };
    const auto accounts = [this] {
        QStringList found;
        for (const VarArray& row : bookRows(QStringLiteral("select BEREICH, ART, POS, KONTO from T_EALSTKTO order by BEREICH, ART, POS")))
            found << QStringLiteral("%1|%2|%3|%4").arg(row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString());
        return found;
    };

    ASSERT_EQ(run(QStringList{QStringLiteral("EAL-Definitionen")}), TakeoverOutcome::Finished);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QStringList clubEntries = {QStringLiteral("0|E|1|1|Erlöse für's Sommerfest"), QStringLiteral("1|A|1|1|Gärtnerbedarf"),
                                     QStringLiteral("1|E|0|0|Ideeller Bereich"), QStringLiteral("1|E|1|1|Mitgliedsbeiträge")};
    const QStringList clubAccounts = {QStringLiteral("0|E|1|4712"), QStringLiteral("1|A|1|6000"), QStringLiteral("1|E|1|4711")};
    EXPECT_EQ(entries(), clubEntries);
    EXPECT_EQ(accounts(), clubAccounts);
    // The second list definition is not the predecessor's.
    EXPECT_EQ(book(QStringLiteral("select TEXT from T_EALSTDEF1")), Value(QStringLiteral("Variante")));
    EXPECT_TRUE(memo.contains(QStringLiteral("delete from T_EALSTKTO")));
    // The memo must show the accounts table cleared before the definitions table.
    EXPECT_LT(memo.indexOf(QStringLiteral("delete from T_EALSTKTO")), memo.indexOf(QStringLiteral("delete from T_EALSTDEF")));

    // Again: the same rows.
    ASSERT_EQ(run(QStringList{QStringLiteral("EAL-Definitionen")}), TakeoverOutcome::Finished);
    EXPECT_EQ(entries(), clubEntries);
    EXPECT_EQ(accounts(), clubAccounts);

    // From the federation edition its own tables.
    m_settings.fromFederation = true;
    // The federation edition's tables replace the club's rows completely.
    ASSERT_EQ(run(QStringList{QStringLiteral("EAL-Definitionen")}), TakeoverOutcome::Finished);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("2|E|1|1|Verbandsbeiträge")});
    EXPECT_EQ(accounts(), QStringList{QStringLiteral("2|E|1|4000")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TakeoverBooksInvoices, AListDefinitionWithoutItsAccountTableChangesNothing)
{
    bookExec(QStringLiteral("insert into T_EALSTDEF (BEREICH, ART, POS, EBENE, TEXT) values (9, 'E', 1, '1', 'bisher')"));
    bookExec(QStringLiteral("insert into T_EALSTKTO (BEREICH, ART, POS, KONTO) values (9, 'E', 1, '0815')"));
    // Removes the account table's source file from the bookkeeping folder.
    ASSERT_TRUE(QFile::remove(QDir(m_settings.bookkeepingFolder).filePath(QStringLiteral("VEEalstKTO.db"))));
    ASSERT_EQ(run(QStringList{QStringLiteral("EAL-Definitionen")}), TakeoverOutcome::Finished);
    ASSERT_EQ(errors.size(), 1);
    // The single error names the table in upper case. Neither table changes, so definitions are
    // never replaced without their accounts.
    EXPECT_TRUE(errors.front().contains(QStringLiteral("VEEALSTKTO"))) << errors.front().toStdString();
    EXPECT_EQ(book(QStringLiteral("select TEXT from T_EALSTDEF")), Value(QStringLiteral("bisher")));
    EXPECT_EQ(book(QStringLiteral("select KONTO from T_EALSTKTO")), Value(QStringLiteral("0815")));
}

// Each case pairs a source value with the expected whole number. " 12 " is trimmed to 12, and
// "2a", "X", the empty string and null all give 0. 99999999999 gives 0 even though it fits a
// qint64. 2.0 gives 2 while 2.5 gives 0, and Money 4 gives 4.
TEST(SourceRowWholeOrZero, ReadsTheTextAsAWholeNumberElseZero)
{
    RecordData data;
    FieldDef area;
    area.name = QStringLiteral("BEREICH");
    data.fields.push_back(area);
    const std::vector<std::pair<Value, qint64>> cases = {
        {QStringLiteral("3"), 3},  {QStringLiteral(" 12 "), 12},          {QStringLiteral("-2"), -2},
        {QStringLiteral("X"), 0},  {QStringLiteral("2a"), 0},             {QStringLiteral(""), 0},
        {Value(), 0},              {QStringLiteral("99999999999"), 0},    {2.0, 2},
        {2.5, 0},                  {qint64(7), 7},                        {Money::fromInt(4), 4}};
    // One row per case, with the single BEREICH field, in case order, so row i matches cases[i].
    for (const auto& [value, expected] : cases)
        data.rows.push_back({value});
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(SourceRow(data, i).wholeOrZero(QStringLiteral("BEREICH")).toInt64(), cases[i].second)
            << typedText(cases[i].first).toStdString();
}

// The first word becomes the name, and the rest, spaces kept, becomes the first name.
TEST(RecipientName, FirstWordIsTheNameTheRestTheFirstName)
{
    EXPECT_EQ(SplitRecipientName(QStringLiteral("Müller Hans Peter")).name, QStringLiteral("Müller"));
    EXPECT_EQ(SplitRecipientName(QStringLiteral("Müller Hans Peter")).firstName, QStringLiteral("Hans Peter"));
    EXPECT_EQ(SplitRecipientName(QStringLiteral("Müller")).name, QStringLiteral("Müller"));
    EXPECT_TRUE(SplitRecipientName(QStringLiteral("Müller")).firstName.isEmpty());
}

// Both issues' steps on one fixture set, twice: the same contents in both databases.
TEST_F(TakeoverBooksInvoices, AWholeRunRepeatedGivesTheSameContents)
{
    // Answering "yes" lets the second run clear the year's invoices before importing them again.
    m_deleteInvoices = true;
    // The invoice queries leave out the ID_RE key and join positions to their invoice by it
    // instead.
    const std::vector<const char*> more = {
        "select * from T_MITGL order by ID_MG", "select * from T_PARZ order by ID_PZ",
        "select * from T_PARZ_PACHT order by ID_PACHT", "select * from T_PARZ_EZ_ABL order by ID_ABL",
        "select * from T_PARZ_LAUBENVERS order by ID_LV", "select * from T_STCODE order by STCODE, BEGINN",
        "select RENR, ID_MG, ID_ABS, NAME, VORNAME, SUMME, OSUMME from T_VE_REKOPF order by RENR",
        "select K.RENR, P.POS, P.TEXT, P.GBETRAG from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE = P.ID_RE order by 1, 2"};
    ASSERT_EQ(run(allSteps()), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    const QString first = contents(more);
    const QString firstBooks = bookContents();
    errors.clear();
    // The second full run must leave both databases exactly as the first one did.
    ASSERT_EQ(run(allSteps()), TakeoverOutcome::Finished) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contents(more), first);
    EXPECT_EQ(bookContents(), firstBooks);
    // The balances must still add up after two full runs.
    expectBalancesAddUp();
}

} // namespace
} // namespace qel::exchange
