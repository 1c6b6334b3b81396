// The DTAUS writer and its note: every position of records A, C and E, the check sums, the
// character set, rows that do not fit (nothing written then), and the note printed.

#include "FileModes.h"
#include "QtPrinters.h"

#include "payments/files/DigitStrings.h"
#include "payments/files/DtausExport.h"
#include "payments/files/DtausWriter.h"
#include "payments/files/TextFilePrint.h"

#include "foundation/core/Error.h"
#include "foundation/util/StringUtils.h"

#include <QFile>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace qel {
namespace {

// Passed to the writer as the creation date; it shows up in the A record and on the note.
const QDate CreatedOn(2026, 12, 14);

// An empty array when the file cannot be read.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


QString fileText(const QString& path)
{
    return QString::fromUtf8(fileBytes(path));
}

// One field of a record: 1-based start and length, as the format tables give them.
struct RecordField {
    // 1-based, as in the format tables; expectPositions subtracts 1.
    int start;
    int length;
    QString expected;
};

// Each field is compared as Latin-1 text, and a failure names the record, start and length.
void expectPositions(const QByteArray& record, const std::vector<RecordField>& positions, const char* name)
{
    for (const RecordField& p : positions)
        EXPECT_EQ(QString::fromLatin1(record.mid(p.start - 1, p.length)), p.expected)
            << name << " " << p.start << "/" << p.length;
}

class DtausFiles : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A file from one writer run: A, the C records `write` adds, E.
    QByteArray writeFile(const std::function<void(DtausWriter&)>& write, const QDate& execution = {})
    {
        // Calls run in a fixed order: open the file and the protocol, write A, add C records
        // through write, write E, then close both. The E record holds counts and sums of the C
        // records, so it must follow them.
        DtausWriter writer;
        EXPECT_TRUE(writer.OpenDtausFile(path("DTAUS0.TXT")));
        EXPECT_TRUE(writer.OpenDtausProtocol(path("DTAUSPROTO.TXT"), 0, CreatedOn));
        // The kind, the originator's bank code, name and account, the currency, an optional
        // execution date and the creation date.
        EXPECT_TRUE(writer.WriteDtausA("LK", "10020030", "Kleingärtnerverein Müller", "1234567", "EUR", execution, CreatedOn));
        write(writer);
        EXPECT_TRUE(writer.WriteDtausE());
        EXPECT_TRUE(writer.CloseDtausFile());
        EXPECT_TRUE(writer.CloseDtausProtocol());
        return fileBytes(path("DTAUS0.TXT"));
    }

    // Writes one C record for a payer's bank code and account, with the club's bank data, a fixed
    // purpose and EUR.
    static void debit(DtausWriter& writer, const QString& blz, const QString& kto, Money amount, const QString& name,
                      const QString& textKey = QStringLiteral("05000"))
    {
        EXPECT_TRUE(writer.WriteDtausC(QString(), blz, kto, textKey, amount, "10020030", "1234567", name, "KGV Sonnenschein",
                                       "Beitrag 2027", "EUR", 0));
    }

    // C record i starts after the 128-byte A record at 128 + 256 * i; the E record follows the
    // count C records.
    static QByteArray recordC(const QByteArray& file, int index) { return file.mid(128 + 256 * index, 256); }
    static QByteArray recordE(const QByteArray& file, int count) { return file.mid(128 + 256 * count, 128); }

    QTemporaryDir dir;
};

// AddDigitStrings adds decimal digit strings. A non-digit counts as 0, so "12a4" reads 1204 and
// adding 1 gives 1205. Only the first 18 characters are read, leading zeros are dropped down to
// one digit, and two empty strings give an empty string. Only the last 18 digits are kept, so
// 999999999999999999 + 1 keeps 18 zeros and becomes "0".
TEST(DigitStrings, AddsAsTheCheckSumsNeed)
{
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
    };
    const Case cases[] = {
        {"", "", ""},
        {"", "00000001230", "1230"},
        {"999", "1", "1000"},                                          // carry into a new digit
        {"10000000", "20000000", "30000000"},
        {"12a4", "0001", "1205"},                                      // a non-digit counts as 0
        {"0000", "0000", "0"},                                         // leading zeros down to one digit
        {"000123", "7", "130"},
        {"1234567890123456789", "0", "123456789012345678"},            // first 18 characters only
        {"999999999999999999", "1", "0"},                              // the result keeps 18 digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddDigitStrings(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// Text is upper-cased, umlauts become two letters, ß becomes SS and accents are dropped. A
// character outside the set becomes one blank, so the five Greek letters give five blanks.
TEST(DtausCharacterSet, ConvertsEveryTextToTheFormatsCharacters)
{
    EXPECT_EQ(DtausCharacters("Äpfel & Söhne"), "AEPFEL & SOEHNE");
    EXPECT_EQ(DtausCharacters("José Núñez"), "JOSE NUNEZ");
    EXPECT_EQ(DtausCharacters("Straße"), "STRASSE");
    EXPECT_EQ(DtausCharacters("a@b!c\"d'e€f_g"), "A B C D E F G");
    EXPECT_EQ(DtausCharacters("1.000,00 $ % + * / -"), "1.000,00 $ % + * / -");
    // Letters decomposition does not split are spelled as the SEPA files spell them.
    EXPECT_EQ(DtausCharacters("Søren\tÆ"), "SOREN AE");
    EXPECT_EQ(DtausCharacters("José Ñúñez-Żółć"), "JOSE NUNEZ-ZOLC");
    EXPECT_EQ(DtausCharacters("Łukasz Þór"), "LUKASZ THOR");
    EXPECT_EQ(DtausCharacters("Ωμέγα"), "     ");
}

// Fields shared by both runs: the record letter A at 5, the kind at 6, the originator's bank code
// at 8 and name at 24, the creation date as DDMMYY at 51 and the account zero-padded to ten digits
// at 61. Only position 96 differs: it holds the execution date as DDMMYYYY or eight blanks.
TEST_F(DtausFiles, RecordAWithAndWithoutExecutionDate)
{
    const std::vector<RecordField> common{
        {1, 4, "0128"}, {5, 1, "A"}, {6, 2, "LK"}, {8, 8, "10020030"}, {16, 8, "00000000"},
        {24, 27, "KLEINGAERTNERVEREIN MUELLER"}, {51, 6, "141226"}, {57, 4, "    "}, {61, 10, "0001234567"},
        {71, 10, "0000000000"}, {81, 15, Blanks(15)}, {104, 24, Blanks(24)}, {128, 1, "1"}};
    const QByteArray dated = writeFile([](DtausWriter&) {}, QDate(2026, 12, 20));
    expectPositions(dated.left(128), common, "A");
    expectPositions(dated.left(128), {{96, 8, "20122026"}}, "A dated");
    const QByteArray undated = writeFile([](DtausWriter&) {});
    expectPositions(undated.left(128), common, "A");
    expectPositions(undated.left(128), {{96, 8, Blanks(8)}}, "A undated");
}

TEST_F(DtausFiles, RecordCOfDebitsAndTransfers)
{
    const QByteArray file = writeFile([](DtausWriter& w) {
        // A seven-digit bank code is padded with a leading zero to 03704004, and 220.25 is written
        // in cents as 00000022025.
        debit(w, "3704004", "2787777", Money::parse(u"220.25").value(), "Jürgen Öztürk");
        debit(w, "37040044", "532013000", Money::parse(u"12.30").value(), "Abcdefghijklmnopqrstuvwxyz1234", "04000");
        EXPECT_TRUE(w.WriteDtausC(QString(), "50010517", "5013", "51000", Money::fromInt(7), "10020030", "1234567",
                                  "Stadt Leipzig", "KGV Sonnenschein", "Pacht Dezember", "EUR", 0));
    });
    ASSERT_EQ(file.size(), 128 + 3 * 256 + 128);
    const std::vector<RecordField> first{
        {1, 4, "0187"}, {5, 1, "C"}, {6, 8, "00000000"}, {14, 8, "03704004"}, {22, 10, "0002787777"},
        {32, 13, "0000000000000"}, {45, 5, "05000"}, {50, 1, " "}, {51, 11, "00000000000"}, {62, 8, "10020030"},
        {70, 10, "0001234567"}, {80, 11, "00000022025"}, {91, 3, "   "}, {94, 27, BlankPad("JUERGEN OEZTUERK", 27)},
        {121, 8, Blanks(8)}, {129, 27, BlankPad("KGV SONNENSCHEIN", 27)}, {156, 27, BlankPad("BEITRAG 2027", 27)},
        {183, 1, "1"}, {184, 2, "  "}, {186, 2, "00"}, {188, 69, Blanks(69)}};
    expectPositions(recordC(file, 0), first, "C debit");
    // The 30-character name is cut to the 27 that fit the field.
    expectPositions(recordC(file, 1), {{45, 5, "04000"}, {80, 11, "00000001230"}, {94, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1"}},
                    "C debit order, 30 characters cut to 27");
    expectPositions(recordC(file, 2),
                    {{14, 8, "50010517"}, {22, 10, "0000005013"}, {45, 5, "51000"}, {80, 11, "00000000700"},
                     {94, 27, BlankPad("STADT LEIPZIG", 27)}, {156, 27, BlankPad("PACHT DEZEMBER", 27)}},
                    "C transfer");
    // The note keeps the original spelling and the full 30 characters, zero-pads the account to
    // ten digits and shows the amount with a decimal comma.
    const QString note = fileText(path("DTAUSPROTO.TXT"));
    EXPECT_TRUE(note.contains("        37040044      0532013000      12,30 EUR     Abcdefghijklmnopqrstuvwxyz1234 \n"))
        << note;
}

TEST_F(DtausFiles, RecordEOfAHandComputedFile)
{
    // Built by hand: 4 + 1 + 5 blanks + a 7-digit count + 13 zeros + the 17-digit account sum +
    // the 17-digit bank code sum + the 13-digit amount sum in cents + 51 blanks = 128 bytes.
    const QByteArray file =
        writeFile([](DtausWriter& w) { debit(w, "37040044", "2787777", Money::parse(u"220.25").value(), "Müller"); });
    const QByteArray expected = "0128E" + QByteArray(5, ' ') + "0000001" + QByteArray(13, '0') + "00000000002787777"
                              + "00000000037040044" + "0000000022025" + QByteArray(51, ' ');
    EXPECT_EQ(recordE(file, 1), expected);
}

TEST_F(DtausFiles, BankCodeSumAndTheEmptyFile)
{
    const QByteArray three = writeFile([](DtausWriter& w) {
        for (const char* blz : {"10000000", "20000000", "30000000"})
            debit(w, blz, "1", Money::fromInt(1), "A");
    });
    // One C record each for three bank codes: the bank codes sum to 60000000, the three accounts
    // "1" to 3 and three amounts of 1 to 300 cents.
    expectPositions(recordE(three, 3), {{11, 7, "0000003"}, {31, 17, "00000000000000003"}, {48, 17, "00000000060000000"},
                                        {65, 13, "0000000000300"}}, "E");

    // With no C records the file is only A and E, 256 bytes, and every E sum is zero.
    const QByteArray empty = writeFile([](DtausWriter&) {});
    ASSERT_EQ(empty.size(), 256);
    expectPositions(recordE(empty, 0), {{11, 7, "0000000"}, {18, 13, QString(13, u'0')}, {31, 17, QString(17, u'0')},
                                        {48, 17, QString(17, u'0')}, {65, 13, QString(13, u'0')}}, "E empty");
    const QString note = fileText(path("DTAUSPROTO.TXT"));
    EXPECT_TRUE(note.contains("    Summe der Beträge :               0.00 \n")) << note;
    // The note shows 17 blanks where the bank code sum would stand, but 0.00 for the amounts and 0
    // for the count.
    EXPECT_TRUE(note.contains("    Summe der BLZ     :    " + Blanks(17) + "\n")) << note;
    EXPECT_TRUE(note.contains("    Anzahl der C-Sätze:       0\n")) << note;
}

TEST_F(DtausFiles, TheNoteHasEveryLine)
{
    writeFile([](DtausWriter& w) {
        debit(w, "37040044", "2787777", Money::parse(u"12.30").value(), "Müller");
        debit(w, "37040044", "2787777", Money::parse(u"1000").value(), "Schulze");
    });
    // Two debits: 12,30 + 1000,00 = 1012.30, 37040044 * 2 = 74080088 and 2787777 * 2 = 5575554.
    // The sum uses a decimal point while each row uses a comma. Splitting on the newline gives the
    // final empty entry because the note ends with one.
    const QStringList lines = fileText(path("DTAUSPROTO.TXT")).split(u'\n');
    const QStringList expected{
        "    Begleitzettel", "", "    Belegloser Datenträgeraustausch", "    Sammeleinziehungsauftrag", "",
        "    Erstellungsdatum: 14.12.2026", "", "    Volume/Diskettennr.: .......", "",
        "--------------------------", "Auftraggeber:", "  Name: Kleingärtnerverein Müller", "  BLZ: 10020030",
        "  KTO: 1234567", "--------------------------",
        "        37040044      0002787777      12,30 EUR     Müller                         ",
        "        37040044      0002787777    1000,00 EUR     Schulze                        ", "", "",
        "    Summe der Beträge :            1012.30 EUR", "    Summe der BLZ     :             74080088",
        "    Summe der Kontonr.:              5575554", "    Anzahl der C-Sätze:       2", "--------------------------", "",
        "Datum: ...................", "", "Unterschrift: ...................", ""};
    EXPECT_EQ(lines, expected);
}

// --- The export: rows, refusals, files ------------------------------------------------------------

TransferRow debitRow(qint64 id, const QString& name, const QString& blz, const QString& kto, const char* amount,
                     const QString& curr = QStringLiteral("EUR"))
{
    // blzE equals the originator's bank code from requestIn.
    TransferRow row;
    row.id = id;
    row.typ = QStringLiteral("L");
    row.ls = QStringLiteral("J");
    row.zahlpfl = name;
    row.blzZ = blz;
    row.kontoZ = kto;
    row.blzE = QStringLiteral("10020030");
    row.betrag = Money::parse(QString::fromLatin1(amount)).value();
    row.curr = curr;
    row.vzweck = QStringLiteral("Beitrag 2027");
    return row;
}

// today, originator and both file names are set; the currency keeps its default, which the export
// accepts.
DtausRequest requestIn(const QTemporaryDir& dir)
{
    DtausRequest r;
    r.today = CreatedOn;
    r.originator = {QStringLiteral("KGV Sonnenschein"), QStringLiteral("10020030"), QStringLiteral("1234567")};
    r.dtausFile = dir.filePath(QStringLiteral("DTAUS0.TXT"));
    r.protocolFile = dir.filePath(QStringLiteral("DTAUSPROTO.TXT"));
    return r;
}

TEST_F(DtausFiles, EveryByteIsInTheCharacterSetAndTheFilesArePrivate)
{
    const std::vector<TransferRow> rows{debitRow(1, "José Núñez & Co. <GmbH>", "37040044", "2787777", "1.05"),
                                        debitRow(2, "Æsop @ Ørsted “Zitat” €", "37040044", "2787777", "2"),
                                        debitRow(3, "Grüße\nvon Ümit", "370 400 44", "278 7777", "3")};
    {
        // A umask of 022 would normally leave the files readable by group and others; the 0600
        // checks show that both files are created owner-only anyway. The braces end the scope
        // before those checks.
        test::UmaskScope umask(022);
        WriteDtausFiles(rows, requestIn(dir));
    }
    const QByteArray file = fileBytes(path("DTAUS0.TXT"));
    ASSERT_EQ(file.size(), 128 + 3 * 256 + 128);
    // Every byte must come from the format's set: capital letters, digits, blank and . , & - / + *
    // $ %.
    for (const char c : file)
        EXPECT_TRUE(QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,&-/+*$%").contains(c)) << int(c);
    // "<" and ">" become blanks, which leaves two blanks after "CO.".
    expectPositions(recordC(file, 0), {{94, 27, BlankPad("JOSE NUNEZ & CO.  GMBH", 27)}}, "C");
    // A newline in the name becomes a blank, and the blanks in "370 400 44" are dropped from the
    // bank code.
    expectPositions(recordC(file, 2), {{14, 8, "37040044"}, {94, 27, BlankPad("GRUESSE VON UEMIT", 27)}}, "C");
    for (const char* name : {"DTAUS0.TXT", "DTAUSPROTO.TXT"})
        EXPECT_EQ(test::modeOf(path(name)), 0600) << name;
}

TEST_F(DtausFiles, RowsThatDoNotFitStopTheFileAndAreEachNamed)
{
    // A file of an earlier run stays as it is.
    WriteDtausFiles({debitRow(1, "Früher", "37040044", "2787777", "5")}, requestIn(dir));
    // The earlier run's file and note are kept to show that a failed run leaves them unchanged.
    const QByteArray before = fileBytes(path("DTAUS0.TXT"));
    const QString noteBefore = fileText(path("DTAUSPROTO.TXT"));

    // Row 1 fits, and each of rows 2 to 8 fails for its own reason: an eleven-digit account, a
    // letter in the bank code, a zero, negative or too large amount, a currency other than EUR, or
    // a name with no character left.
    const std::vector<TransferRow> rows{
        debitRow(1, "Gut", "37040044", "2787777", "5"),
        debitRow(2, "Elfstellig", "37040044", "12345678901", "1"),
        debitRow(3, "Buchstabe", "3704A044", "2787777", "1"),
        debitRow(4, "Null", "37040044", "2787777", "0.00"),
        debitRow(5, "Negativ", "37040044", "2787777", "-1.00"),
        debitRow(6, "Mark", "37040044", "2787777", "10", "DM"),
        debitRow(7, "Zu groß", "37040044", "2787777", "1000000000"),
        debitRow(8, "@@@", "37040044", "2787777", "1"),
    };
    try {
        WriteDtausFiles(rows, requestIn(dir));
        FAIL() << "written";
    } catch (const Error& e) {
        // The message has one first line and then one line per failing row, in row order. Each row
        // line starts with the name and the amount, written with a decimal comma and a dot between
        // thousands.
        const QStringList lines = e.message().split(u'\n');
        ASSERT_EQ(lines.size(), 8) << e.message();
        EXPECT_TRUE(lines[1].startsWith("Elfstellig, 1,00: die Kontonummer")) << lines[1];
        EXPECT_TRUE(lines[2].startsWith("Buchstabe, 1,00: die BLZ")) << lines[2];
        EXPECT_TRUE(lines[3].startsWith("Null, 0,00: der Betrag")) << lines[3];
        EXPECT_TRUE(lines[4].startsWith("Negativ, -1,00: der Betrag")) << lines[4];
        EXPECT_TRUE(lines[5].startsWith("Mark, 10,00: DTAUS-Dateien werden in EUR")) << lines[5];
        EXPECT_TRUE(lines[6].startsWith("Zu groß, 1.000.000.000,00: der Betrag")) << lines[6];
        EXPECT_TRUE(lines[7].startsWith("@@@, 1,00: der Name fehlt")) << lines[7];
    }
    // Nothing is written when any row fails: both files keep their earlier bytes and no further
    // file is left in the folder.
    EXPECT_EQ(fileBytes(path("DTAUS0.TXT")), before);
    EXPECT_EQ(fileText(path("DTAUSPROTO.TXT")), noteBefore);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(DtausFiles, AnOriginatorWithoutBankDataAndACurrencyOtherThanEuroStopTheExport)
{
    struct Case {
        std::function<void(DtausRequest&)> change;
        const char* message;
    };
    // Each change alone must stop the export with a message starting with the text given.
    const Case cases[] = {
        {[](DtausRequest& r) { r.originator.blz.clear(); }, "Die BLZ des Auftraggebers"},
        {[](DtausRequest& r) { r.originator.kto.clear(); }, "Das Konto des Auftraggebers"},
        {[](DtausRequest& r) { r.originator.name.clear(); }, "Der Name des Auftraggebers fehlt."},
        {[](DtausRequest& r) { r.currency = QStringLiteral("DEM"); }, "Die eingestellte Währung (KCURR) ist „DEM“."},
    };
    for (const Case& c : cases) {
        DtausRequest r = requestIn(dir);
        c.change(r);
        try {
            WriteDtausFiles({debitRow(1, "Gut", "37040044", "2787777", "5")}, r);
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message();
        }
        // No DTAUS file may exist after any of the cases.
        EXPECT_FALSE(QFile::exists(path("DTAUS0.TXT")));
    }
}

TEST_F(DtausFiles, AFolderThatCannotTakeTheFileLeavesNothing)
{
    DtausRequest r = requestIn(dir);
    // The missing folder "fehlt" makes the file impossible to create.
    r.dtausFile = dir.filePath(QStringLiteral("fehlt/DTAUS0.TXT"));
    EXPECT_THROW(WriteDtausFiles({debitRow(1, "Gut", "37040044", "2787777", "5")}, r), Error);
    r = requestIn(dir);
    // When only the protocol cannot be created, the message is fixed, and the DTAUS file that
    // could be created is not left behind either.
    r.protocolFile = dir.filePath(QStringLiteral("fehlt/PROTO.TXT"));
    try {
        WriteDtausFiles({debitRow(1, "Gut", "37040044", "2787777", "5")}, r);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Protokoll-Datei kann nicht erzeugt werden!");
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DtausFiles, TheNotePrintsLineByLine)
{
    writeFile([](DtausWriter& w) { debit(w, "37040044", "2787777", Money::parse(u"12.30").value(), "Jürgen Müller"); });
    // The note is printed to a PDF in the folder and read back with an external text extractor, so
    // this test needs that tool on the path.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("note.pdf"));
    ASSERT_TRUE(PrintTextFile(path("DTAUSPROTO.TXT"), printer));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("note.pdf"), QStringLiteral("-")});
    // Waits up to 30 seconds for the extractor.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* line : {"Begleitzettel", "Sammeleinziehungsauftrag", "Name: Kleingärtnerverein Müller", "12,30 EUR",
                             "Jürgen Müller", "Summe der Beträge", "12.30 EUR", "Unterschrift: ..................."})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(line))) << line << "\n" << printed;
    // A missing file is reported as false instead of being printed.
    EXPECT_FALSE(PrintTextFile(path("fehlt.txt"), printer));
}

} // namespace
} // namespace qel
