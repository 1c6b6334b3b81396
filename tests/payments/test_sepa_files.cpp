// The SEPA writer and the export's rules: golden files of both kinds in both formats, each valid
// against the banks' schemas; the checks banks refuse files for; the collection-date calendar;
// the running message numbers, also drawn from two seats at once.

#include "FileModes.h"
#include "QtPrinters.h"
#include "SepaSchemaCheck.h"
#include "TestDatabase.h"
#include "TestInstallation.h"

#include "payments/bank/CreditorId.h"
#include "payments/files/SepaExport.h"
#include "payments/files/SepaWriter.h"
#include "payments/files/Target2Calendar.h"

#include "foundation/core/Error.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qel {
namespace {

using test::expectLintPassesFile;
using test::expectValid;

const QDate SepaToday(2026, 12, 14); // a Monday
// The fixed creation moment is 15:30:05 at a UTC offset of 3600 seconds. The writer tests expect
// it as CreDtTm "2026-12-14T15:30:05+01:00" and as the digits 20261214153005 inside MsgId and
// PmtInfId, which keeps every document byte-stable for the golden comparison.
const QDateTime FixedClock(QDate(2026, 12, 14), QTime(15, 30, 5), Qt::OffsetFromUTC, 3600);

// The golden files are looked up under QEL_TESTS_SOURCE_DIR, so regenerating with QEL_WRITE_GOLDEN
// writes into that source directory, not into a build directory.
QString goldenPath(const QString& name)
{
    return QStringLiteral(QEL_TESTS_SOURCE_DIR "/payments/golden/") + name;
}

// Builds a marked debit row. Its bicE and ibanE equal the initiator set by sepaRequest, and the
// payer is the caller's. The amount text must be one that Money::parse accepts. The mandate date
// 2022-01-02 lies before SepaToday, so the rule refusing mandates signed after the file's day
// passes unless a case moves it.
TransferRow sepaDebit(qint64 id, const QString& payer, const char* amount, const QString& mandate = QStringLiteral("M-17"))
{
    TransferRow row;
    row.id = id;
    // The rules test names zahlpfl in a refusal when typ is "L" and empf otherwise, so this
    // fixture's messages must carry the payer's name.
    row.typ = QStringLiteral("L");
    row.marked = true;
    row.empf = QStringLiteral("KGV Sonnenschein");
    row.bicE = QStringLiteral("BYLADEM1001");
    row.ibanE = QStringLiteral("DE02120300000000202051");
    row.zahlpfl = payer;
    row.ibanZ = QStringLiteral("DE89370400440532013000");
    row.bicZ = QStringLiteral("COBADEFFXXX");
    row.betrag = Money::parse(QString::fromLatin1(amount)).value();
    row.curr = QStringLiteral("EUR");
    row.vzweck = QStringLiteral("Beitrag 2027");
    row.mandantId = mandate;
    row.sepaDatum = QDate(2022, 1, 2);
    return row;
}

// Mirrors the debit fixture with the sides swapped: the initiator's account sits in ibanZ and
// bicZ, the payee's in ibanE and bicE. No sepaDatum is set, and the rules test expects transfers
// to pass without one. mandantId "VP-5" is the reference; the tests expect EndToEndId NOTPROVIDED
// once it is cleared.
TransferRow sepaTransfer(qint64 id, const QString& payee, const char* amount)
{
    TransferRow row;
    row.id = id;
    row.typ = QStringLiteral("G");
    row.marked = true;
    row.empf = payee;
    row.ibanE = QStringLiteral("DE89370400440532013000");
    row.bicE = QStringLiteral("COBADEFFXXX");
    row.zahlpfl = QStringLiteral("KGV Sonnenschein");
    row.ibanZ = QStringLiteral("DE02120300000000202051");
    row.bicZ = QStringLiteral("BYLADEM1001");
    row.betrag = Money::parse(QString::fromLatin1(amount)).value();
    row.curr = QStringLiteral("EUR");
    row.vzweck = QStringLiteral("Pacht Dezember");
    row.mandantId = QStringLiteral("VP-5");
    return row;
}

// This is the request most tests share. The collection date is SepaToday plus 2, which is
// Wednesday 2026-12-16; the sequence is RCUR and the clock is fixed. The initiator name holds
// umlauts, typographic quotes and an ampersand, so each document runs through transliteration and
// the 27-character cut that yields "Kleingaertnerverein Sonnens".
SepaRequest sepaRequest(SepaKind kind, SepaFormat format)
{
    SepaRequest r;
    r.kind = kind;
    r.format = format;
    r.initiator = {QStringLiteral("Kleingärtnerverein „Sonnenschein“ & Co. e.V. Leipzig"), QStringLiteral("DE02120300000000202051"),
                   QStringLiteral("BYLADEM1001"), QStringLiteral("DE98ZZZ09999999999")};
    r.sequenceType = QStringLiteral("RCUR");
    r.date = SepaToday.addDays(2);
    r.today = SepaToday;
    r.now = FixedClock;
    // The own address carries no country. The outside-EEA transfer test still expects Ctry DE,
    // taken from the club's IBAN. All other files are expected to be byte-identical with or
    // without this address.
    r.ownAddress = {QStringLiteral("Gartenweg 1"), QStringLiteral("04109"), QStringLiteral("Leipzig"), QString()};
    return r;
}

// The default number 42 appears in MsgId as "-42" before the timestamp and in PmtInfId as "ID42-".
QByteArray documentOf(const std::vector<TransferRow>& rows, const SepaRequest& request, qint64 number = 42)
{
    return WriteSepaXml(BuildSepaDocument(rows, request, number));
}

TEST(SepaGolden, BothKindsInBothFormatsMatchTheirFilesAndPassTheSchemas)
{
    struct Case {
        SepaKind kind;
        SepaFormat format;
        const char* golden;
    };
    // One case per pair of kind and format, each with a golden file named after the pain message
    // version it should match.
    const Case cases[] = {
        {SepaKind::Debit, SepaFormat::Current, "debit_pain.008.001.08.xml"},
        {SepaKind::Debit, SepaFormat::Version2009, "debit_pain.008.001.02.xml"},
        {SepaKind::Transfer, SepaFormat::Current, "transfer_pain.001.001.09.xml"},
        {SepaKind::Transfer, SepaFormat::Version2009, "transfer_pain.001.002.03.xml"},
    };
    // With QEL_WRITE_GOLDEN set, each golden file is first rewritten from the current output. The
    // equality check then only confirms that write, but the schema and lint checks still run on
    // it.
    const bool regenerate = qEnvironmentVariableIsSet("QEL_WRITE_GOLDEN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::vector<TransferRow> rows;
        // The amounts "1234.5" and "0.01" exercise padding to two decimals and the smallest
        // positive amount. The second mandate, "MREF 2022/7", holds a blank and a slash.
        if (c.kind == SepaKind::Debit)
            rows = {sepaDebit(1, QStringLiteral("Jörg Müller"), "1234.5"), sepaDebit(2, QStringLiteral("Erika Schulze"), "12.30", "MREF 2022/7")};
        else
            rows = {sepaTransfer(1, QStringLiteral("Stadt Leipzig"), "700"), sepaTransfer(2, QStringLiteral("Bäuerin Groß"), "0.01")};
        const QByteArray xml = documentOf(rows, sepaRequest(c.kind, c.format));
        const QString golden = goldenPath(QString::fromLatin1(c.golden));
        if (regenerate) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(xml);
        }
        QFile file(golden);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << golden;
        EXPECT_EQ(xml, file.readAll());
        // expectValid checks the bytes just built, while expectLintPassesFile reads the stored
        // golden from disk. Both the fresh output and the stored file are therefore checked.
        expectValid(xml, c.kind, c.format);
        expectLintPassesFile(golden, c.kind, c.format);
    }
}

TEST(SepaWriterCases, ValuesAsTheFileCarriesThem)
{
    // The mandate "M 17 / 3" has blanks inside it, which the rules accept. Only a leading or
    // trailing blank and "//" are refused in the rules table.
    const QByteArray debit = documentOf({sepaDebit(1, QStringLiteral("Jörg Müller"), "1234.5", QStringLiteral("M 17 / 3")),
                                         sepaDebit(2, QStringLiteral("Schulze"), "10", QStringLiteral("M-2"))},
                                        sepaRequest(SepaKind::Debit, SepaFormat::Current));
    const QString text = QString::fromUtf8(debit);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_TRUE(text.contains("<InstdAmt Ccy=\"EUR\">1234.50</InstdAmt>"));
    // The mandate reference as the debtor signed it, blanks included.
    EXPECT_TRUE(text.contains("<EndToEndId>M 17 / 3</EndToEndId>"));
    EXPECT_TRUE(text.contains("<MndtId>M 17 / 3</MndtId>"));
    // "Kleingärtnerverein" becomes "Kleingaertnerverein", 19 letters. A blank brings it to 20, and
    // the seven letters "Sonnens" reach the 27-character cut.
    EXPECT_TRUE(text.contains("<Nm>Kleingaertnerverein Sonnens</Nm>")) << text; // 27 characters, SEPA set
    EXPECT_TRUE(text.contains("<Nm>Joerg Mueller</Nm>"));
    // 1234.50 plus 10.00 gives 1244.50, the sum of both rows written with two decimals.
    EXPECT_TRUE(text.contains("<CtrlSum>1244.50</CtrlSum>"));
    // The MsgId is the initiator's BIC, a hyphen, the message number 42 and FixedClock as
    // yyyyMMddhhmmss: "BYLADEM1001" + "-" + "42" + "20261214153005".
    EXPECT_TRUE(text.contains("<MsgId>BYLADEM1001-4220261214153005</MsgId>"));
    EXPECT_TRUE(text.contains("<PmtInfId>PMT-ID42-20261214153005</PmtInfId>"));
    EXPECT_TRUE(text.contains("<CreDtTm>2026-12-14T15:30:05+01:00</CreDtTm>"));
    EXPECT_TRUE(text.contains("<SeqTp>RCUR</SeqTp>"));
    // 2026-12-16 is SepaToday plus the two days set in sepaRequest.
    EXPECT_TRUE(text.contains("<ReqdColltnDt>2026-12-16</ReqdColltnDt>"));

    TransferRow noPurpose = sepaTransfer(1, QStringLiteral("Stadt"), "5");
    // With an empty vzweck the transfer still gets an Ustrd element, filled with a fixed
    // placeholder text.
    noPurpose.vzweck.clear();
    const QString transfer = QString::fromUtf8(documentOf({noPurpose}, sepaRequest(SepaKind::Transfer, SepaFormat::Current)));
    EXPECT_TRUE(transfer.contains("<Ustrd>Unstructured Remittance Information</Ustrd>"));
    EXPECT_TRUE(transfer.contains("<ReqdExctnDt>\n") || transfer.contains("<ReqdExctnDt>")) << transfer;
    // The transfer's execution date is expected inside a Dt child, carrying the same 2026-12-16 as
    // the request.
    EXPECT_TRUE(transfer.contains("<Dt>2026-12-16</Dt>"));

    // A UTC time is written with a trailing Z rather than an offset.
    EXPECT_EQ(SepaDateTimeText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)), "2026-01-02T03:04:05Z");
    // 0.004 is written as 0.00. The rules table refuses such an amount, so it should never reach a
    // file.
    EXPECT_EQ(SepaAmountText(Money::parse(u"0.004").value()), "0.00");
}

TEST(SepaWriterCases, SequenceTypesMissingBicsAndAwkwardNamesStayValid)
{
    // Each of the four sequence types must appear as written in SeqTp, and the document must stay
    // schema-valid.
    for (const char* type : {"FRST", "RCUR", "OOFF", "FNAL"}) {
        SepaRequest r = sepaRequest(SepaKind::Debit, SepaFormat::Current);
        r.sequenceType = QString::fromLatin1(type);
        const QByteArray xml = documentOf({sepaDebit(1, QStringLiteral("A"), "1")}, r);
        EXPECT_TRUE(xml.contains(QByteArray("<SeqTp>") + type)) << type;
        expectValid(xml, SepaKind::Debit, SepaFormat::Current);
    }
    // In both formats a debit without payer BIC is expected to name its bank as Othr with Id
    // NOTPROVIDED.
    for (const SepaFormat format : {SepaFormat::Current, SepaFormat::Version2009}) {
        TransferRow noBic = sepaDebit(1, QStringLiteral("Ohne BIC"), "3");
        noBic.bicZ.clear();
        const QByteArray debit = documentOf({noBic}, sepaRequest(SepaKind::Debit, format));
        EXPECT_TRUE(debit.contains("<Othr>") && debit.contains("<Id>NOTPROVIDED</Id>"));
        expectValid(debit, SepaKind::Debit, format);
    }
    // A transfer without payee BIC is expected to leave out CdtrAgt entirely rather than write
    // NOTPROVIDED as the debit does.
    TransferRow ibanOnly = sepaTransfer(1, QStringLiteral("Nur IBAN"), "3");
    ibanOnly.bicE.clear();
    const QByteArray transfer = documentOf({ibanOnly}, sepaRequest(SepaKind::Transfer, SepaFormat::Current));
    EXPECT_FALSE(transfer.contains("<CdtrAgt>"));
    expectValid(transfer, SepaKind::Transfer, SepaFormat::Current);
    // A payee typed in by hand has no reference: the bank reads "NOTPROVIDED".
    TransferRow outside = sepaTransfer(1, QStringLiteral("Gärtnerei Müller & Söhne GbR"), "1234.5");
    outside.mandantId.clear();
    for (const SepaFormat format : {SepaFormat::Current, SepaFormat::Version2009}) {
        const QByteArray xml = documentOf({outside}, sepaRequest(SepaKind::Transfer, format));
        EXPECT_TRUE(xml.contains("<EndToEndId>NOTPROVIDED</EndToEndId>")) << xml.toStdString();
        expectValid(xml, SepaKind::Transfer, format);
    }

    // "&", typographic and straight quotes, and angle brackets are dropped, and umlauts become two
    // letters. The dropped ampersand leaves both neighbouring blanks, hence the double blank in
    // "Mueller  Soehne".
    const std::vector<TransferRow> awkward{sepaDebit(1, QStringLiteral("Müller & Söhne „Gärten“ \"Alt\" <GmbH>"), "1"),
                                           sepaDebit(2, QStringLiteral("O'Brien, Zoë"), "2")};
    for (const SepaFormat format : {SepaFormat::Current, SepaFormat::Version2009}) {
        const QByteArray xml = documentOf(awkward, sepaRequest(SepaKind::Debit, format));
        EXPECT_TRUE(xml.contains("<Nm>Mueller  Soehne Gaerten Alt GmbH</Nm>")) << xml.toStdString();
        expectValid(xml, SepaKind::Debit, format);
    }
}

TEST(SepaWriterCases, NamesWithAccentsKeepTheirLetters)
{
    // Besides the German two-letter forms, other marked letters keep only their base letter: "é"
    // gives "e", "Ñ" gives "N", "ł" gives "l". "Æ" becomes "AE" and "ø" becomes "o".
    const std::vector<TransferRow> debits{sepaDebit(1, QStringLiteral("José Ñúñez-Żółć"), "1"),
                                          sepaDebit(2, QStringLiteral("Łukasz Ærø"), "2")};
    for (const SepaFormat format : {SepaFormat::Current, SepaFormat::Version2009}) {
        const QByteArray xml = documentOf(debits, sepaRequest(SepaKind::Debit, format));
        EXPECT_TRUE(xml.contains("<Nm>Jose Nunez-Zolc</Nm>")) << xml.toStdString();
        EXPECT_TRUE(xml.contains("<Nm>Lukasz AEro</Nm>")) << xml.toStdString();
        expectValid(xml, SepaKind::Debit, format);
    }
    const QByteArray transfer = documentOf({sepaTransfer(1, QStringLiteral("Antonín Dvořák"), "3")},
                                           sepaRequest(SepaKind::Transfer, SepaFormat::Current));
    EXPECT_TRUE(transfer.contains("<Nm>Antonin Dvorak</Nm>")) << transfer.toStdString();
    // The initiator's own name goes through the same transliteration as the rows' names.
    SepaRequest own = sepaRequest(SepaKind::Debit, SepaFormat::Current);
    own.initiator.name = QStringLiteral("Gartenfreunde Škofja Loka");
    EXPECT_TRUE(documentOf({sepaDebit(1, "A", "1")}, own).contains("<Nm>Gartenfreunde Skofja Loka</Nm>"));
}

TEST(SepaWriterCases, ACreditorIdTypedInLowerCaseIsWrittenInCapitals)
{
    // SepaInitiatorProblem must accept the lowercase id, and the writer must upper-case it. The
    // check for "de98zzz" proves that no lowercase copy remains anywhere in the document.
    SepaRequest r = sepaRequest(SepaKind::Debit, SepaFormat::Current);
    r.initiator.creditorId = QStringLiteral("de98zzz09999999999");
    EXPECT_EQ(SepaInitiatorProblem(r), QString());
    const QByteArray xml = documentOf({sepaDebit(1, "A", "1")}, r);
    EXPECT_TRUE(xml.contains("<Id>DE98ZZZ09999999999</Id>")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("de98zzz"));
    expectValid(xml, SepaKind::Debit, SepaFormat::Current);
}

TEST(SepaWriterCases, TheControlSumIsExact)
{
    // 3 × 33.33 = 99.99 with no rounding drift. The test expects CtrlSum and NbOfTxs each to
    // appear twice, and every copy must match the rows.
    const std::vector<TransferRow> rows{sepaDebit(1, "A", "33.33"), sepaDebit(2, "B", "33.33"), sepaDebit(3, "C", "33.33")};
    const QByteArray xml = documentOf(rows, sepaRequest(SepaKind::Debit, SepaFormat::Current));
    EXPECT_EQ(xml.count("<CtrlSum>99.99</CtrlSum>"), 2);
    EXPECT_EQ(xml.count("<NbOfTxs>3</NbOfTxs>"), 2);
}

// --- Rules -----------------------------------------------------------------------------------

TEST(SepaRules, RowsThatBanksRefuseAreNamed)
{
    // change edits a fresh valid row; message is a fragment the refusal must contain.
    struct Case {
        const char* what;
        SepaKind kind;
        SepaFormat format;
        std::function<void(TransferRow&)> change;
        const char* message; // empty: the row passes
    };
    // "0.00" comes from a default-constructed Money. "0.004" is refused even though its text form
    // would round to 0.00.
    const Case cases[] = {
        {"0.00", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.betrag = Money(); }, "Betrag"},
        {"-1.00", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.betrag = Money::fromInt(-1); }, "Der Betrag muss"},
        {"0.004", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.betrag = Money::parse(u"0.004").value(); }, "Der Betrag muss"},
        {"empty mandate", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.mandantId.clear(); }, "Mandanten-ID"},
        {"mandate //", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.mandantId = QStringLiteral("A//B"); }, "Mandatsreferenz"},
        {"mandate with Ü", SepaKind::Debit, SepaFormat::Current,
         [](TransferRow& r) { r.mandantId = QStringLiteral("MÜLLER-2024-0000000000000000000001"); },
         "Die Mandatsreferenz „MÜLLER-2024-0000000000000000000001“ enthält das Zeichen „Ü“"},
        {"mandate with Ü, 2009", SepaKind::Debit, SepaFormat::Version2009,
         [](TransferRow& r) { r.mandantId = QStringLiteral("MÜLLER-1"); }, "enthält das Zeichen „Ü“"},
        {"mandate of 36", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.mandantId = QString(36, u'M'); },
         "hat 36 Zeichen"},
        {"mandate ending in a blank", SepaKind::Debit, SepaFormat::Current,
         [](TransferRow& r) { r.mandantId = QStringLiteral("M-17 "); }, "beginnt oder endet mit einem Leerzeichen"},
        {"mandate with blanks inside", SepaKind::Debit, SepaFormat::Current,
         [](TransferRow& r) { r.mandantId = QStringLiteral("MREF 2022 / 7"); }, ""},
        {"transfer reference with Ü is reduced", SepaKind::Transfer, SepaFormat::Current,
         [](TransferRow& r) { r.mandantId = QStringLiteral("VP-Ö1"); }, ""},
        {"no mandate date", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.sepaDatum = {}; }, "SEPA-Datum"},
        {"bad IBAN", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.ibanZ = QStringLiteral("DE89370400440532013001"); }, "IBAN des Zahlungspflichtigen"},
        {"bad BIC", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.bicZ = QStringLiteral("COBA"); }, "BIC des Zahlungspflichtigen"},
        {"DM", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.curr = QStringLiteral("DM"); }, "in EUR"},
        {"debit without BIC", SepaKind::Debit, SepaFormat::Version2009, [](TransferRow& r) { r.bicZ.clear(); }, ""},
        {"transfer without BIC, current", SepaKind::Transfer, SepaFormat::Current, [](TransferRow& r) { r.bicE.clear(); }, ""},
        {"transfer without BIC, 2009", SepaKind::Transfer, SepaFormat::Version2009, [](TransferRow& r) { r.bicE.clear(); }, "im SEPA-Format 2009"},
        {"transfer, bad payee IBAN", SepaKind::Transfer, SepaFormat::Current, [](TransferRow& r) { r.ibanE = QStringLiteral("DE00"); }, "IBAN des Empfängers"},
        {"transfer, no payee", SepaKind::Transfer, SepaFormat::Current, [](TransferRow& r) { r.empf.clear(); }, "Empfänger"},
        {"transfer to an outside payee, no reference", SepaKind::Transfer, SepaFormat::Current, [](TransferRow& r) { r.mandantId.clear(); }, ""},
        {"transfer without mandate date", SepaKind::Transfer, SepaFormat::Current, [](TransferRow& r) { r.sepaDatum = {}; }, ""},
        {"mandate signed the day after the file", SepaKind::Debit, SepaFormat::Current,
         [](TransferRow& r) { r.sepaDatum = SepaToday.addDays(1); },
         "Das Datum der Mandatsunterschrift (SEPA-Datum 15.12.2026) des Mandats „M-17“ liegt nach dem Erstellungstag der Datei (14.12.2026)"},
        {"mandate signed the day of the file", SepaKind::Debit, SepaFormat::Current, [](TransferRow& r) { r.sepaDatum = SepaToday; }, ""},
        {"transfer dated later", SepaKind::Transfer, SepaFormat::Current, [](TransferRow& r) { r.sepaDatum = SepaToday.addDays(1); }, ""},
    };
    // Each case starts from a fresh row that passes, with amount 5, so only the case's change
    // decides the outcome.
    for (const Case& c : cases) {
        TransferRow row = c.kind == SepaKind::Debit ? sepaDebit(1, QStringLiteral("Jörg Müller"), "5") : sepaTransfer(1, QStringLiteral("Stadt Leipzig"), "5");
        c.change(row);
        const QString problem = SepaRowProblem(row, c.kind, c.format, SepaToday);
        // An empty message means the row must pass with an empty problem text.
        if (!*c.message) {
            EXPECT_TRUE(problem.isEmpty()) << c.what << ": " << problem;
            continue;
        }
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.message))) << c.what << ": " << problem;
        // Every refusal must also name the row: the payer for typ "L", the payee otherwise. The
        // "no payee" case is let through, because the name it would show is empty.
        EXPECT_TRUE(problem.contains(row.typ == "L" ? row.zahlpfl : row.empf) || row.empf.isEmpty()) << c.what;
    }
}

TEST(SepaRules, TheInitiatorAndTheCurrency)
{
    struct Case {
        SepaKind kind;
        std::function<void(SepaRequest&)> change;
        const char* message;
    };
    // "DE97ZZZ09999999999" differs from the valid id only in its check digits. "DE98ZZZ0999999999"
    // is one character short, and the message must name the required 18.
    const Case cases[] = {
        {SepaKind::Debit, [](SepaRequest& r) { r.currency = QStringLiteral("DEM"); }, "Die eingestellte Währung (KCURR) ist „DEM“."},
        {SepaKind::Debit, [](SepaRequest& r) { r.initiator.bic.clear(); }, "BIC od. IBAN des Auftraggebers ist leer!"},
        {SepaKind::Debit, [](SepaRequest& r) { r.initiator.creditorId.clear(); }, "Die Gläubiger-ID des Auftraggebers muss bekannt sein!"},
        {SepaKind::Debit, [](SepaRequest& r) { r.initiator.creditorId = QStringLiteral("DE97ZZZ09999999999"); }, "Die Prüfziffern der Gläubiger-ID"},
        {SepaKind::Debit, [](SepaRequest& r) { r.initiator.creditorId = QStringLiteral("DE98ZZZ0999999999"); }, "18 Zeichen"},
        {SepaKind::Transfer, [](SepaRequest& r) { r.initiator.creditorId.clear(); }, ""},
        {SepaKind::Debit, [](SepaRequest&) {}, ""},
    };
    // Each case edits a fresh request built by sepaRequest, so only one field differs from a
    // request that passes.
    for (const Case& c : cases) {
        SepaRequest r = sepaRequest(c.kind, SepaFormat::Current);
        c.change(r);
        const QString problem = SepaInitiatorProblem(r);
        if (*c.message)
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.message))) << problem;
        else
            EXPECT_TRUE(problem.isEmpty()) << problem;
    }
    EXPECT_EQ(CreditorIdProblem(QStringLiteral("DE98ZZZ09999999999")), QString());
    EXPECT_EQ(CreditorIdProblem(QStringLiteral("DE98ABC09999999999")), QString()); // business code left out
    // The initiator name is cut to 27 characters after transliteration. "Verein der Gartenfreunde
    // " fills 25, "Süd" begins "Sue", and the cut keeps only "Su".
    EXPECT_EQ(SepaInitiatorName(QStringLiteral("Verein der Gartenfreunde Süd-Ost Leipzig e.V.")), "Verein der Gartenfreunde Su");
}

TEST(SepaRules, CollectionDatesAreTarget2DaysInTheWindow)
{
    // These Easter dates fix Good Friday and Easter Monday, which the cases below treat as closed
    // days.
    EXPECT_EQ(EasterSunday(2027), QDate(2027, 3, 28));
    EXPECT_EQ(EasterSunday(2026), QDate(2026, 4, 5));
    struct Case {
        QDate today;
        QDate date;
        bool accepted;
    };
    // Friday 19 March 2027 lies one week before Good Friday 2027, so both Easter closing days fall
    // inside its window.
    const QDate friday(2027, 3, 19);
    const Case cases[] = {
        {SepaToday, SepaToday, false},
        {SepaToday, SepaToday.addDays(1), true},
        {SepaToday, QDate(2026, 12, 19), false},         // Saturday
        {friday, QDate(2027, 3, 26), false},             // Good Friday
        {friday, QDate(2027, 3, 29), false},             // Easter Monday
        {friday, QDate(2027, 3, 30), true},
        {QDate(2026, 12, 14), QDate(2026, 12, 25), false},
        {QDate(2026, 12, 14), QDate(2026, 12, 29), true}, // today + 15, a Tuesday
        {QDate(2026, 12, 14), QDate(2026, 12, 30), false}, // today + 16
        // Made on a working day, due on the next one: the bank has it a day before.
        {QDate(2026, 12, 18), QDate(2026, 12, 21), true},
        // Made on a Saturday or on a holiday: the bank takes it in on the Monday, due a day later.
        {QDate(2026, 12, 19), QDate(2026, 12, 21), false},
        {QDate(2026, 12, 19), QDate(2026, 12, 22), true},
        {QDate(2026, 12, 25), QDate(2026, 12, 28), false},
        {QDate(2026, 12, 25), QDate(2026, 12, 29), true},
    };
    // Every case is checked for debits only; transfers follow a plain window, tested separately
    // below.
    for (const Case& c : cases)
        EXPECT_EQ(SepaDateProblem(SepaKind::Debit, c.date, c.today).isEmpty(), c.accepted) << c.date.toString().toStdString();
    // A refusal names the first accepted date. After Good Friday on the 26th and Easter Monday on
    // the 29th, that is Tuesday 30.03.2027.
    const QString holiday = SepaDateProblem(SepaKind::Debit, QDate(2027, 3, 26), friday);
    EXPECT_TRUE(holiday.contains("Dienstag, 30.03.2027")) << holiday;
    // For a Saturday collection requested on Monday the 14th, the suggestion is the following
    // Monday, 21.12.2026.
    const QString saturday = SepaDateProblem(SepaKind::Debit, QDate(2026, 12, 19), SepaToday);
    EXPECT_TRUE(saturday.contains("Montag, 21.12.2026")) << saturday;
    // Made on Saturday the 19th, Monday the 21st is refused and Tuesday the 22nd is named as the
    // first accepted date.
    const QString madeOnSaturday = SepaDateProblem(SepaKind::Debit, QDate(2026, 12, 21), QDate(2026, 12, 19));
    EXPECT_TRUE(madeOnSaturday.contains("Dienstag, 22.12.2026")) << madeOnSaturday;
    // Transfers keep their window: tomorrow to today + 15, whatever the day.
    const QString window = QStringLiteral("Das optionale Ausführungsdatum darf nicht vor dem Folgetag des "
                                          "Erstellungsdatums liegen und höchstens 15 Kalendertage danach.");
    // For a transfer the window sentence is the whole problem text, and a same-day date is
    // refused.
    EXPECT_EQ(SepaDateProblem(SepaKind::Transfer, SepaToday, SepaToday), window);
    // A debit refusal starts with the same window sentence and a newline, with the calendar
    // explanation after it.
    EXPECT_TRUE(saturday.startsWith(window + u'\n')) << saturday;
    // A transfer may fall on a Saturday, because transfers are checked against the window only.
    EXPECT_TRUE(SepaDateProblem(SepaKind::Transfer, QDate(2026, 12, 19), SepaToday).isEmpty());
    EXPECT_FALSE(SepaDateProblem(SepaKind::Transfer, SepaToday.addDays(16), SepaToday).isEmpty());
    EXPECT_EQ(SepaDateProblem(SepaKind::Debit, {}, SepaToday), "Bitte geben Sie das Ausführungsdatum ein!");
    // The first date accepted, with which the dialog starts.
    struct First {
        SepaKind kind;
        QDate today, first;
    };
    // Thursday 24 December is a working day, so the first date is the next working day. The 25th
    // is a holiday and the 26th and 27th are a weekend, which leaves Monday the 28th. A transfer
    // made on a Saturday takes the next calendar day, a Sunday.
    for (const First& c : {First{SepaKind::Debit, SepaToday, QDate(2026, 12, 15)},
                           First{SepaKind::Debit, QDate(2026, 12, 19), QDate(2026, 12, 22)}, // made on a Saturday
                           First{SepaKind::Debit, QDate(2026, 12, 24), QDate(2026, 12, 28)}, // over Christmas
                           First{SepaKind::Transfer, QDate(2026, 12, 19), QDate(2026, 12, 20)}}) {
        EXPECT_EQ(FirstSepaDate(c.kind, c.today), c.first) << c.today.toString().toStdString();
        // The first date must be accepted and the day before it refused, so FirstSepaDate must
        // return the earliest accepted date, not just any accepted one.
        EXPECT_TRUE(SepaDateProblem(c.kind, c.first, c.today).isEmpty());
        EXPECT_FALSE(SepaDateProblem(c.kind, c.first.addDays(-1), c.today).isEmpty());
    }
}

TEST(SepaRules, CandidatesAreMarkedOpenRowsOfTheInitiator)
{
    std::vector<TransferRow> rows{sepaDebit(1, "A", "1"), sepaDebit(2, "B", "1"), sepaDebit(3, "C", "1"), sepaDebit(4, "D", "1"),
                                  sepaTransfer(5, "E", "1")};
    // Rows 2 to 4 each break one condition: row 2 is unmarked, row 3 already has an lsDatum, and
    // row 4's bicE no longer matches the initiator's BIC letter for letter. All three must drop
    // out of the debit candidates.
    rows[1].marked = false;
    rows[2].lsDatum = SepaToday;
    rows[3].bicE = QStringLiteral("byladem1001"); // differs in case
    rows[4].marked = true;
    const SepaInitiator own = sepaRequest(SepaKind::Debit, SepaFormat::Current).initiator;
    // Only row 1 survives for debits, and only the typ "G" row survives for transfers, so the kind
    // filter and the other conditions both apply.
    std::vector<TransferRow> debits = SepaCandidates(rows, SepaKind::Debit, own);
    ASSERT_EQ(debits.size(), 1u);
    EXPECT_EQ(debits[0].id, 1);
    const std::vector<TransferRow> transfers = SepaCandidates(rows, SepaKind::Transfer, own);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].id, 5);

    debits[0].bicZ.clear();
    // The lookup receives the bank code from the payer IBAN DE89370400440532013000: characters 5
    // to 12, "37040044". The lambda knows only that code, so the filled BIC proves the code was
    // cut out correctly.
    FillBicsFromIbans(debits, SepaKind::Debit, [](const QString& code) { return code == "37040044" ? QString("COBADEFFXXX") : QString(); });
    EXPECT_EQ(debits[0].bicZ, "COBADEFFXXX");
}


// --- Payers and payees whose bank is outside the EEA ----------------------------------------------

TransferRow withAddress(TransferRow row, const char* street, const char* postcode, const char* town, const char* country)
{
    // Returns a changed copy. An empty string leaves that field blank, and the outside-EEA rules
    // report a blank town or country as missing.
    row.strasse = QString::fromUtf8(street);
    row.plz = QString::fromUtf8(postcode);
    row.ort = QString::fromUtf8(town);
    row.land = QString::fromUtf8(country);
    return row;
}

// The Swiss IBAN and BIC put the payer's bank outside the EEA. No address is set, so the current
// format refuses the row until withAddress adds a town and a country.
TransferRow swissDebit(qint64 id, const QString& payer)
{
    TransferRow row = sepaDebit(id, payer, "25");
    row.ibanZ = QStringLiteral("CH9300762011623852957");
    row.bicZ = QStringLiteral("UBSWCHZH80A");
    return row;
}

// The lint check reads from a path, so the bytes go to a temporary directory first. Closing the
// file before linting flushes them; the directory is removed when the function returns, after the
// check.
void expectLintPasses(const QByteArray& xml, SepaKind kind, SepaFormat format)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sepa.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    expectLintPassesFile(file, kind, format);
}

TEST(SepaOutsideEea, ASwissDebtorTravelsWithAStructuredAddress)
{
    const SepaRequest r = sepaRequest(SepaKind::Debit, SepaFormat::Current);
    const TransferRow zurich = withAddress(swissDebit(1, QStringLiteral("Jörg Müller")), "Bahnhofstraße 1", "8001", "Zürich", "CH");
    // A member living in Germany who banks in Switzerland: his address's country, stored as "D".
    const TransferRow border = withAddress(swissDebit(2, QStringLiteral("Erika Schulze")), "", "", "Lörrach", "D");
    const TransferRow domestic = sepaDebit(3, QStringLiteral("Anna Berg"), "5");
    // All three rows must pass the rules before the document is written: the Swiss ones because
    // they carry a town and a country.
    for (const TransferRow& row : {zurich, border, domestic})
        EXPECT_EQ(SepaRowProblem(row, SepaKind::Debit, r.format, SepaToday), QString()) << row.zahlpfl.toStdString();
    const QByteArray xml = documentOf({zurich, border, domestic}, r);
    // Blanks and newlines are stripped so element chains compare regardless of indentation. This
    // also removes blanks inside values, hence "JoergMueller" and "Bahnhofstrasse1".
    const QString text = QString::fromUtf8(xml).remove(u' ').remove(u'\n');
    EXPECT_TRUE(text.contains("<Dbtr><Nm>JoergMueller</Nm><PstlAdr><StrtNm>Bahnhofstrasse1</StrtNm><PstCd>8001</PstCd>"
                              "<TwnNm>Zuerich</TwnNm><Ctry>CH</Ctry></PstlAdr></Dbtr>"))
        << xml.toStdString();
    // The empty street and postcode are left out, and the stored country "D" is written as the
    // code DE.
    EXPECT_TRUE(text.contains("<Dbtr><Nm>ErikaSchulze</Nm><PstlAdr><TwnNm>Loerrach</TwnNm><Ctry>DE</Ctry></PstlAdr></Dbtr>"))
        << xml.toStdString();
    EXPECT_TRUE(text.contains("<Dbtr><Nm>AnnaBerg</Nm></Dbtr>")) << "a debtor in the EEA goes as before";
    // Exactly two addresses are expected: one for each payer banking in Switzerland, none for the
    // domestic row.
    EXPECT_EQ(xml.count("<PstlAdr>"), 2);
    expectValid(xml, SepaKind::Debit, SepaFormat::Current);
    expectLintPasses(xml, SepaKind::Debit, SepaFormat::Current);

    // The 2009 setting writes as it always did.
    const QByteArray old = documentOf({zurich}, sepaRequest(SepaKind::Debit, SepaFormat::Version2009));
    EXPECT_FALSE(old.contains("<PstlAdr>"));
    EXPECT_EQ(SepaRowProblem(swissDebit(1, QStringLiteral("Ohne Anschrift")), SepaKind::Debit, SepaFormat::Version2009, SepaToday),
              QString());
}

TEST(SepaOutsideEea, ARowWithoutTownOrCountryOrWithALongTownIsRefusedByName)
{
    struct Case {
        const char* what;
        TransferRow row;
        const char* message;
    };
    // A missing town and a missing country are reported together in one message. A country name
    // such as "Schweiz" is refused as not being an ISO 3166 code. "Sankt Gallenkappel-Neuhaus am
    // Ricken" counts 36 characters.
    const Case cases[] = {
        {"no address", swissDebit(1, QStringLiteral("Jörg Müller")), "Es fehlt: Ort, Land."},
        {"no country", withAddress(swissDebit(1, QStringLiteral("Jörg Müller")), "Weg 1", "8001", "Zürich", ""), "Es fehlt: Land."},
        {"no town", withAddress(swissDebit(1, QStringLiteral("Jörg Müller")), "Weg 1", "8001", "", "CH"), "Es fehlt: Ort."},
        {"no country code", withAddress(swissDebit(1, QStringLiteral("Jörg Müller")), "", "", "Zürich", "Schweiz"),
         "Das Land „Schweiz“ ist kein Ländercode nach ISO 3166"},
        {"a town of 36 as written", withAddress(swissDebit(1, QStringLiteral("Jörg Müller")), "", "", "Sankt Gallenkappel-Neuhaus am Ricken", "CH"),
         "hat 36 Zeichen; die Bank nimmt höchstens 35"},
    };
    for (const Case& c : cases) {
        const QString problem = SepaRowProblem(c.row, SepaKind::Debit, SepaFormat::Current, SepaToday);
        // Every refusal must begin with the fixed prefix, then the payer's name and the amount in
        // German form, 25,00.
        EXPECT_TRUE(problem.startsWith(QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. Zeile: Jörg Müller, 25,00")))
            << c.what << ": " << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.message))) << c.what << ": " << problem.toStdString();
    }
    // A transfer to a payee whose bank is in the United Kingdom: the payee's address.
    TransferRow london = sepaTransfer(1, QStringLiteral("Garden Supplies Ltd"), "99");
    // A GB IBAN puts the payee's bank outside the EEA. Without an address the row is refused,
    // naming the IBAN's country prefix.
    london.ibanE = QStringLiteral("GB29NWBK60161331926819");
    london.bicE = QStringLiteral("NWBKGB2L");
    EXPECT_TRUE(SepaRowProblem(london, SepaKind::Transfer, SepaFormat::Current, SepaToday)
                    .contains(QStringLiteral("Die Bank des Empfängers liegt außerhalb des EWR (IBAN GB…)")));
    london = withAddress(london, "1 High Street", "SW1A 1AA", "London", "GB");
    EXPECT_EQ(SepaRowProblem(london, SepaKind::Transfer, SepaFormat::Current, SepaToday), QString());
    const QByteArray xml = documentOf({london}, sepaRequest(SepaKind::Transfer, SepaFormat::Current));
    EXPECT_TRUE(xml.contains("<TwnNm>London</TwnNm>")) << xml.toStdString();
    expectValid(xml, SepaKind::Transfer, SepaFormat::Current);
    expectLintPasses(xml, SepaKind::Transfer, SepaFormat::Current);
}

// A UK payee with a full address and a BIC, which the tests expect to pass the rules in the
// current format.
TransferRow londonTransfer(qint64 id)
{
    TransferRow row = withAddress(sepaTransfer(id, QStringLiteral("Garden Supplies Ltd"), "99"), "1 High Street", "SW1A 1AA",
                                  "London", "GB");
    row.ibanE = QStringLiteral("GB29NWBK60161331926819");
    row.bicE = QStringLiteral("NWBKGB2L");
    return row;
}

// IBAN alone reaches banks within the EEA: a payer or payee banking outside it needs the BIC, in
// either format; a row banking within the EEA goes without one as before.
TEST(SepaOutsideEea, ABankOutsideTheEeaNeedsTheBicInEitherFormat)
{
    // Each of the three rows loses its BIC. Only the Swiss and the UK row must then be refused,
    // and in both formats.
    TransferRow zurich = withAddress(swissDebit(1, QStringLiteral("Jörg Müller")), "Bahnhofstraße 1", "8001", "Zürich", "CH");
    zurich.bicZ.clear();
    TransferRow london = londonTransfer(2);
    london.bicE.clear();
    TransferRow domestic = sepaDebit(3, QStringLiteral("Anna Berg"), "5");
    domestic.bicZ.clear();
    struct Case {
        const char* what;
        TransferRow row;
        SepaKind kind;
        const char* named; // empty: the row can be written
    };
    const Case cases[] = {
        {"CH debit", zurich, SepaKind::Debit,
         "Zeile: Jörg Müller, 25,00\nDie BIC des Zahlungspflichtigen fehlt: Seine Bank liegt außerhalb des EWR (IBAN CH…)"},
        {"GB transfer", london, SepaKind::Transfer,
         "Zeile: Garden Supplies Ltd, 99,00\nDie BIC des Empfängers fehlt: Seine Bank liegt außerhalb des EWR (IBAN GB…)"},
        {"DE debit", domestic, SepaKind::Debit, ""},
    };
    for (const Case& c : cases) {
        for (const SepaFormat format : {SepaFormat::Current, SepaFormat::Version2009}) {
            SCOPED_TRACE(std::string(c.what) + (format == SepaFormat::Current ? " aktuell" : " 2009"));
            const QString problem = SepaRowProblem(c.row, c.kind, format, SepaToday);
            if (!*c.named) {
                EXPECT_EQ(problem, QString());
                continue;
            }
            EXPECT_TRUE(problem.startsWith(QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. ") + QString::fromUtf8(c.named)))
                << problem.toStdString();
            // The missing BIC must be reported exactly once, not a second time by a general BIC
            // check.
            EXPECT_EQ(problem.count(QStringLiteral("Die BIC")), 1) << "one refusal of the BIC: " << problem.toStdString();
        }
    }
    // With the BICs restored, both rows pass in both formats; the Swiss row already has its town
    // and country.
    zurich.bicZ = QStringLiteral("UBSWCHZH80A");
    london.bicE = QStringLiteral("NWBKGB2L");
    for (const SepaFormat format : {SepaFormat::Current, SepaFormat::Version2009}) {
        EXPECT_EQ(SepaRowProblem(zurich, SepaKind::Debit, format, SepaToday), QString());
        EXPECT_EQ(SepaRowProblem(london, SepaKind::Transfer, format, SepaToday), QString());
    }
    // The debit within the EEA is written as before, its bank unnamed.
    const QByteArray xml = documentOf({domestic}, sepaRequest(SepaKind::Debit, SepaFormat::Current));
    // The domestic debit without BIC still names its bank as NOTPROVIDED, as in the earlier writer
    // test.
    EXPECT_TRUE(QString::fromUtf8(xml).remove(u' ').remove(u'\n').contains("<DbtrAgt><FinInstnId><Othr><Id>NOTPROVIDED</Id>"))
        << xml.toStdString();
}

// A transfer file with a payee banking outside the EEA carries the club's own address as the
// debtor's, with the country of the club's IBAN; every other file is written as before.
TEST(SepaOutsideEea, ATransferToABankOutsideTheEeaCarriesTheClubsAddress)
{
    const SepaRequest r = sepaRequest(SepaKind::Transfer, SepaFormat::Current);
    const TransferRow london = londonTransfer(1);
    const TransferRow leipzig = sepaTransfer(2, QStringLiteral("Stadt Leipzig"), "700");
    // A complete own address with a town satisfies the check even though one payee banks outside
    // the EEA.
    EXPECT_EQ(SepaOwnAddressProblem({leipzig, london}, r), QString());
    const QByteArray xml = documentOf({leipzig, london}, r);
    const QString text = QString::fromUtf8(xml).remove(u' ').remove(u'\n');
    // The club's address must follow ReqdExctnDt as the debtor's PstlAdr, under the cut name. It
    // carries Ctry DE although ownAddress has no country.
    EXPECT_TRUE(text.contains("</ReqdExctnDt><Dbtr><Nm>KleingaertnervereinSonnens</Nm><PstlAdr><StrtNm>Gartenweg1</StrtNm>"
                              "<PstCd>04109</PstCd><TwnNm>Leipzig</TwnNm><Ctry>DE</Ctry></PstlAdr></Dbtr><DbtrAcct>"))
        << xml.toStdString();
    EXPECT_TRUE(text.contains("<Cdtr><Nm>GardenSuppliesLtd</Nm><PstlAdr><StrtNm>1HighStreet</StrtNm><PstCd>SW1A1AA</PstCd>"
                              "<TwnNm>London</TwnNm><Ctry>GB</Ctry></PstlAdr></Cdtr>"))
        << xml.toStdString();
    EXPECT_TRUE(text.contains("<Cdtr><Nm>StadtLeipzig</Nm></Cdtr>")) << "a payee in the EEA goes as before";
    // Two addresses are expected: the club's and the UK payee's; the Leipzig payee gets none.
    EXPECT_EQ(xml.count("<PstlAdr>"), 2);
    expectValid(xml, SepaKind::Transfer, SepaFormat::Current);
    expectLintPasses(xml, SepaKind::Transfer, SepaFormat::Current);

    // Rows within the EEA, a debit file and the 2009 setting: byte for byte what a request
    // without the club's address gives.
    const auto withoutOwnAddress = [](SepaRequest request) {
        request.ownAddress = {};
        return request;
    };
    // A file whose payees all bank inside the EEA must be byte-identical with or without the
    // club's address.
    EXPECT_EQ(documentOf({leipzig}, r), documentOf({leipzig}, withoutOwnAddress(r)));
    const SepaRequest old = sepaRequest(SepaKind::Transfer, SepaFormat::Version2009);
    // In the 2009 format even a UK payee leaves the file unchanged by the club's address and
    // without any address.
    EXPECT_EQ(documentOf({london}, old), documentOf({london}, withoutOwnAddress(old)));
    EXPECT_FALSE(documentOf({london}, old).contains("<PstlAdr>"));
    const TransferRow zurich = withAddress(swissDebit(3, QStringLiteral("Jörg Müller")), "", "", "Zürich", "CH");
    const QByteArray debit = documentOf({zurich}, sepaRequest(SepaKind::Debit, SepaFormat::Current));
    EXPECT_EQ(debit.count("<PstlAdr>"), 1) << "the debtor's address only";
    // The initiator name is cut before its "Leipzig", so any "Leipzig" here would have to come
    // from the club's own address, which a debit file must not carry.
    EXPECT_FALSE(QString::fromUtf8(debit).contains("Leipzig"));
}

// Without the club's town, or with an address longer than the bank takes, a transfer file with a
// payee outside the EEA is refused, naming the payee, the club and where to mend it.
TEST(SepaOutsideEea, AClubWithoutTownStopsATransferFileToABankOutsideTheEea)
{
    const TransferRow london = londonTransfer(1);
    const TransferRow leipzig = sepaTransfer(2, QStringLiteral("Stadt Leipzig"), "700");
    struct Case {
        const char* what;
        bool federation;
        SepaPostalAddress own;
        const char* named;
    };
    // A federation with an empty address gets a message pointing to a different place to fix it
    // than a club does.
    const Case cases[] = {
        {"club without town", false, {QStringLiteral("Gartenweg 1"), QStringLiteral("04109"), QString(), QString()},
         "Der Ort des Vereins fehlt. Tragen Sie ihn in der Vereinsmaske ein."},
        {"federation without town", true, {}, "Der Ort des Verbands fehlt. Tragen Sie ihn unter „Dateien › Verband“ ein."},
        {"a town of 36 as written", false, {QString(), QString(), QStringLiteral("Weißenbrück-Oberlößnitz am Teich"), QString()},
         "Der Ort des Vereins „Weissenbrueck-Oberloessnitz am Teich“ hat 36 Zeichen; die Bank nimmt höchstens 35. "
         "Kürzen Sie die Angabe in der Vereinsmaske."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SepaRequest r = sepaRequest(SepaKind::Transfer, SepaFormat::Current);
        r.federation = c.federation;
        r.ownAddress = c.own;
        const QString problem = SepaOwnAddressProblem({leipzig, london}, r);
        // The prefix names the first payee outside the EEA with its amount and IBAN prefix, plus
        // the initiator's cut name. The case-specific advice follows after a newline.
        EXPECT_TRUE(problem.startsWith(QStringLiteral("Die SEPA-Datei wurde nicht geschrieben. Die Überweisung an Garden "
                                                      "Supplies Ltd (99,00) geht an eine Bank außerhalb des EWR (IBAN GB…); "
                                                      "die Datei muss dafür die Anschrift des Auftraggebers „Kleingaertnerverein "
                                                      "Sonnens“ mit Ort enthalten.\n")))
            << problem.toStdString();
        EXPECT_TRUE(problem.endsWith(QString::fromUtf8(c.named))) << problem.toStdString();
        // Rows within the EEA and the 2009 setting need no address of the club.
        EXPECT_EQ(SepaOwnAddressProblem({leipzig}, r), QString());
        // The format is switched only after the other checks, so the same incomplete address is
        // accepted under the 2009 format.
        r.format = SepaFormat::Version2009;
        EXPECT_EQ(SepaOwnAddressProblem({leipzig, london}, r), QString());
    }
}

// The fixture gives db() a fresh test database for the number counter.
class SepaNumbers : public test::DatabaseTest {};

TEST_F(SepaNumbers, EachFileDrawsItsOwnNumberAndTwoFilesInOneSecondDiffer)
{
    // Two calls in a row must yield rising numbers.
    const qint64 first = NextSepaMessageNumber(db());
    const qint64 second = NextSepaMessageNumber(db());
    EXPECT_GT(second, first);
    const SepaRequest r = sepaRequest(SepaKind::Debit, SepaFormat::Current);
    // Same rows, same clock, same second: only the drawn number differs, yet both ids must differ,
    // so two files made in one second cannot collide.
    const SepaDocument a = BuildSepaDocument({sepaDebit(1, "A", "1")}, r, first);
    const SepaDocument b = BuildSepaDocument({sepaDebit(1, "A", "1")}, r, second);
    EXPECT_NE(a.msgId, b.msgId);
    EXPECT_NE(a.pmtInfId, b.pmtInfId);
    // The test expects MsgId to stay within 35 characters and to pass IsSepaId.
    EXPECT_LE(a.msgId.size(), 35);
    EXPECT_TRUE(IsSepaId(a.msgId));
}

TEST_F(SepaNumbers, TheFileIsPrivateAndReplacedOnlyWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SEPA0_Lastschrift.XML"));
    {
        // The umask of 022 applies only inside the braces. With it an ordinary new file would be
        // readable by group and others, yet the saved file must end up 0600.
        test::UmaskScope umask(022);
        SaveSepaFile(path, "<a/>");
    }
    EXPECT_EQ(test::modeOf(path), 0600);
    // Saving into a directory that does not exist must throw Error rather than fail silently.
    EXPECT_THROW(SaveSepaFile(dir.filePath(QStringLiteral("fehlt/x.xml")), "<b/>"), Error);
    // The earlier file must still hold its first content after the failed save to another path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<a/>");
}

class SepaNumbersTwoSeats : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // This runs only with a test server. The default connection is detached, and both seats
        // attach to the same database path through the server, so their draws go through the
        // server concurrently.
        QEL_SKIP_WITHOUT_TEST_SERVER();
        db().detach();
        for (db::Database* seat : {&seatA, &seatB}) {
            test::attachThroughServer(*seat, m_database.path());
        }
    }

    db::Database seatA, seatB;
};

TEST_F(SepaNumbersTwoSeats, NumbersDrawnAtTheSameMomentNeverMeet)
{
    // Each seat draws 30 numbers, 60 in total.
    constexpr int PerSeat = 30;
    std::atomic<bool> go{false};
    QList<qint64> numbersA, numbersB;
    // Each thread spins until go is set, so both start drawing at almost the same moment and their
    // calls overlap.
    const auto seat = [&](db::Database& database, QList<qint64>& numbers) {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < PerSeat; ++i)
            numbers << NextSepaMessageNumber(database);
    };
    std::thread a(seat, std::ref(seatA), std::ref(numbersA));
    std::thread b(seat, std::ref(seatB), std::ref(numbersB));
    // go is set only after both threads exist, so neither gets a head start.
    go = true;
    a.join();
    b.join();
    QSet<QString> ids;
    // Every id is built from the same BIC and clock, so only the numbers can make them differ. 60
    // distinct ids means no number was handed out twice across the seats.
    for (qint64 n : numbersA + numbersB)
        ids.insert(SepaMessageId(QStringLiteral("BYLADEM1001"), n, FixedClock));
    EXPECT_EQ(ids.size(), 2 * PerSeat);
}

} // namespace
} // namespace qel
