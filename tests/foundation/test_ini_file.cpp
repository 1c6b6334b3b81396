/*
 * Tests IniFile, which keeps a settings text line by line so that text read and written back
 * unchanged stays identical, and a change rewrites only the line it touches. In-memory cases go
 * through fromText and toText, while encoding and file errors go through load and save in a
 * temporary folder, with readBytes and writeBytes checking exact bytes. The tests pin down lookup
 * rules (trimmed, case-insensitive names, first duplicate wins), where new keys and sections land,
 * how typed readers fall back to the default, and the German error texts.
 */
#include "foundation/config/IniFile.h"

#include "foundation/core/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

// An open failure only marks the test failed; readAll still runs and returns what it can.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

// ASSERT_TRUE inside this void helper leaves only the helper, so the calling test goes on after a
// failed open.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// Covers a leading comment, ';' and '#' comment lines, padded key and value, a ';' inside a value,
// a line without '=', blank lines and two sections.
const QString settingsText = QStringLiteral(
    "; Einstellungen der Kleingartenanlage\n"
    "\n"
    "[QEL]\n"
    "# Pfade\n"
    "  Pfad = C:\\QEL\\DB\\  \n"
    "Farbe=blau ; kein Kommentar, sondern Teil des Wertes\n"
    "eine Zeile ohne Gleichheitszeichen\n"
    "\n"
    "[GRID]\n"
    "Zeilenhoehe=18\n"
    "\n");

TEST(IniFile, UnchangedTextComesBackAsItWasRead)
{
    EXPECT_EQ(IniFile::fromText(settingsText).toText(), settingsText);
}

TEST(IniFile, ChangingAValueRewritesOnlyItsLine)
{
    IniFile ini = IniFile::fromText(settingsText);
    ini.writeString("QEL", "Pfad", "D:\\Daten\\");
    // The changed line is written as key=value without its padding. Writing the same value leaves
    // the line untouched.
    ini.writeString("GRID", "Zeilenhoehe", "18"); // same value: the line keeps its form

    QString expected = settingsText;
    expected.replace(QStringLiteral("  Pfad = C:\\QEL\\DB\\  \n"), QStringLiteral("Pfad=D:\\Daten\\\n"));
    EXPECT_EQ(ini.toText(), expected);
}

TEST(IniFile, KeysAndValuesAreTrimmedAndSplitAtTheFirstEquals)
{
    // "Formel = a=b " splits at its first '=' only, and both sides are trimmed.
    const IniFile ini = IniFile::fromText(settingsText + QStringLiteral("[X]\nFormel = a=b \n"));
    EXPECT_EQ(ini.readString("QEL", "Pfad"), QStringLiteral("C:\\QEL\\DB\\"));
    EXPECT_EQ(ini.readString("QEL", "Farbe"), QStringLiteral("blau ; kein Kommentar, sondern Teil des Wertes"));
    EXPECT_EQ(ini.readString("X", "Formel"), QStringLiteral("a=b"));
    // A line without '=' stays in the text but gives no key.
    EXPECT_FALSE(ini.valueExists("QEL", "eine Zeile ohne Gleichheitszeichen"));
}

TEST(IniFile, NamesAreFoundInAnyCaseAndKeepTheirFirstSpelling)
{
    IniFile ini = IniFile::fromText(QStringLiteral("[Program]\nVersion=VB\n[Übersicht]\nÄnderung=ja\n"));
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Program", "Version", "VB"}, {"PROGRAM", "version", "VB"}, {"program", "VERSION", "VB"},
        {" Program ", " Version ", "VB"}, {"übersicht", "änderung", "ja"}, {"ÜBERSICHT", "ÄNDERUNG", "ja"},
    };
    // Section and key names match in any case, umlauts included, and blanks around the names asked
    // for are ignored.
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }

    // Writing through another case keeps the stored spelling "Version". A new key uses the
    // caller's spelling and goes to the end of its section.
    ini.writeString("PROGRAM", "VERSION", "VE");
    ini.writeString("PROGRAM", "NEU", "1");
    EXPECT_EQ(ini.toText(), QStringLiteral("[Program]\nVersion=VE\nNEU=1\n[Übersicht]\nÄnderung=ja\n"));
    EXPECT_EQ(ini.sections(), QStringList({"Program", QStringLiteral("Übersicht")}));
}

TEST(IniFile, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEndOfTheFile)
{
    IniFile ini = IniFile::fromText(QStringLiteral("[DB]\nUSERNAME=SYSDBA\n\n\n[QEL]\nA=1\n"));
    ini.writeString("db", "PASSWORD", "geheim");
    ini.writeString("QEL", "B", "2");
    ini.writeInt("SEPA", "Tage", 5);
    // PASSWORD goes right after the last key of DB, ahead of the blank lines that follow it. The
    // new section SEPA is appended after one blank line.
    EXPECT_EQ(ini.toText(), QStringLiteral("[DB]\nUSERNAME=SYSDBA\nPASSWORD=geheim\n\n\n"
                                           "[QEL]\nA=1\nB=2\n"
                                           "\n[SEPA]\nTage=5\n"));
}

TEST(IniFile, AFreshFileIsWrittenInCallOrder)
{
    // On an empty file the first call for DB writes its header. Comments get a ';' prefix with
    // their text kept as given, blanks included, and writeBool writes 1 or 0.
    IniFile ini;
    ini.addBlankLine("DB");
    ini.addComment("DB", "Connectionstring");
    ini.addComment("DB", QString(5, QLatin1Char('-')));
    ini.addComment("DB", "Beispiel lokal (Win): C:\\QEL\\DB\\QEL.FDB ");
    ini.writeString("DB", "CONNECTIONSTRING", "localhost:/srv/qel/DB/QEL.FDB");
    ini.addBlankLine("DB");
    ini.addComment("DB", "  Zugangsdaten zum SQL-Server");
    ini.writeString("DB", "USERNAME", "SYSDBA");
    ini.writeBool("DB", "LOGIN", false);
    ini.addBlankLine("DB");

    EXPECT_EQ(ini.toText(), QStringLiteral("[DB]\n"
                                           "\n"
                                           ";Connectionstring\n"
                                           ";-----\n"
                                           ";Beispiel lokal (Win): C:\\QEL\\DB\\QEL.FDB \n"
                                           "CONNECTIONSTRING=localhost:/srv/qel/DB/QEL.FDB\n"
                                           "\n"
                                           ";  Zugangsdaten zum SQL-Server\n"
                                           "USERNAME=SYSDBA\n"
                                           "LOGIN=0\n"
                                           "\n"));
}

TEST(IniFile, TheFirstOfDuplicateKeysIsReadAndWrittenAndDeletingRemovesAll)
{
    // Since lookup ignores case, k and K are duplicate keys and [a] repeats [A]. Reads and writes
    // go to the first, and keys() and sections() list each name once.
    IniFile ini = IniFile::fromText(QStringLiteral("[A]\nk=erster\nK=zweiter\n[a]\nk=anderer Abschnitt\n"));
    EXPECT_EQ(ini.readString("A", "k"), QStringLiteral("erster"));
    EXPECT_EQ(ini.keys("A"), QStringList({"k"}));
    EXPECT_EQ(ini.sections(), QStringList({"A"}));

    ini.writeString("A", "K", "neu");
    // Only the first k is rewritten, and it keeps its spelling "k".
    EXPECT_EQ(ini.toText(), QStringLiteral("[A]\nk=neu\nK=zweiter\n[a]\nk=anderer Abschnitt\n"));

    // deleteKey removes every match, so afterwards no second value shows through and the default
    // is returned.
    ini.deleteKey("A", "k");
    EXPECT_FALSE(ini.valueExists("A", "k"));
    EXPECT_EQ(ini.readString("A", "k", "fehlt"), QStringLiteral("fehlt"));
}

TEST(IniFile, EraseSectionRemovesItsHeaderAndLines)
{
    IniFile ini = IniFile::fromText(QStringLiteral("[A]\nx=1\n\n[B]\n; zu B\ny=2\n\n[C]\nz=3\n"));
    // Erasing B removes its header, comment, key and its own trailing blank line, while A's blank
    // line stays.
    ini.eraseSection("b");
    EXPECT_FALSE(ini.sectionExists("B"));
    EXPECT_FALSE(ini.valueExists("B", "y"));
    EXPECT_EQ(ini.toText(), QStringLiteral("[A]\nx=1\n\n[C]\nz=3\n"));
}

TEST(IniFile, SectionsAndKeysAreListedInFileOrder)
{
    // The line before the first header belongs to no section and is not listed. GRID exists and is
    // listed though it has no keys.
    const IniFile ini = IniFile::fromText(QStringLiteral("vorher=nicht gezählt\n[QEL]\nb=1\na=2\n[GRID]\n[FIBU]\nc=3\n"));
    EXPECT_EQ(ini.sections(), QStringList({"QEL", "GRID", "FIBU"}));
    EXPECT_EQ(ini.keys("qel"), QStringList({"b", "a"}));
    EXPECT_TRUE(ini.keys("GRID").isEmpty());
    EXPECT_TRUE(ini.sectionExists("grid"));
    EXPECT_FALSE(ini.sectionExists("SEPA"));
    EXPECT_TRUE(ini.keys("SEPA").isEmpty());
}

TEST(IniFile, ReadBoolAcceptsNumbersAndWords)
{
    // Any non-zero number is true. J, ja, Y, yes and TRUE are true, and N, Nein, no and False are
    // false, in any case. An unknown word or an empty value gives the default.
    const struct {
        const char* text;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"1", false, true},    {"0", true, false},     {"2", false, true},     {"-1", false, true},
        {"J", false, true},    {"ja", false, true},    {"Y", false, true},     {"yes", false, true},
        {"TRUE", false, true}, {"N", true, false},     {"Nein", true, false},  {"no", true, false},
        {"False", true, false}, {"vielleicht", true, true}, {"", false, false}, {"", true, true},
    };
    for (const auto& c : cases) {
        const IniFile ini = IniFile::fromText(QStringLiteral("[S]\nk=%1\n").arg(QString::fromUtf8(c.text)));
        EXPECT_EQ(ini.readBool("S", "k", c.defaultValue), c.expected) << '"' << c.text << '"';
    }
    // A missing key also gives the default.
    EXPECT_TRUE(IniFile().readBool("S", "k", true));
}

TEST(IniFile, ReadIntAndReadDoubleFallBackToTheDefault)
{
    // readInt accepts only plain integers. readDouble takes a comma or a dot as decimal mark but
    // not thousand dots, so "1.234,50" falls back, as do text, empty and missing values.
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "[S]\nganz=42\nnegativ=-7\nkomma=12,5\npunkt=0.25\ntext=abc\nleer=\ntausender=1.234,50\n"));
    const struct {
        const char* key;
        int expectedInt;
        double expectedDouble;
    } cases[] = {
        {"ganz", 42, 42.0},   {"negativ", -7, -7.0}, {"komma", -1, 12.5},    {"punkt", -1, 0.25},
        {"text", -1, -1.0},   {"leer", -1, -1.0},    {"tausender", -1, -1.0}, {"fehlt", -1, -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readInt("S", c.key, -1), c.expectedInt) << c.key;
        EXPECT_EQ(ini.readDouble("S", c.key, -1.0), c.expectedDouble) << c.key;
    }
}

TEST(IniFile, WrittenValuesReadBack)
{
    IniFile ini;
    ini.writeInt("S", "zahl", -12);
    ini.writeBool("S", "an", true);
    ini.writeBool("S", "aus", false);
    // Each line break in a value, CRLF counting as one, becomes a single blank when written.
    ini.writeString("S", "zweizeilig", "erste\r\nzweite\ndritte");
    EXPECT_EQ(ini.readInt("S", "zahl"), -12);
    EXPECT_TRUE(ini.readBool("S", "an"));
    EXPECT_FALSE(ini.readBool("S", "aus", true));
    EXPECT_EQ(ini.readString("S", "zweizeilig"), QStringLiteral("erste zweite dritte"));
    EXPECT_EQ(ini.toText(), QStringLiteral("[S]\nzahl=-12\nan=1\naus=0\nzweizeilig=erste zweite dritte\n"));
}

TEST(IniFile, SaveAndLoadKeepTheFileAndWriteUtf8WithNewlines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("qelgeneric.ini");
    // The file uses CRLF endings; load reads them as line ends and save writes them back as LF.
    writeBytes(path, "; Kommentar\r\n[QEL]\r\nOrt=M\xc3\xbcnchen\r\n\r\n[GRID]\r\nx=1\r\n");

    IniFile ini = IniFile::load(path);
    EXPECT_EQ(ini.fileName(), path);
    EXPECT_EQ(ini.readString("QEL", "Ort"), QStringLiteral("München"));
    ini.writeString("QEL", "Straße", "Gärtnerweg");
    // save writes to the file name remembered by load. The new key lands after Ort, ahead of the
    // section's blank line.
    ini.save();

    EXPECT_EQ(readBytes(path), QByteArray("; Kommentar\n[QEL]\nOrt=M\xc3\xbcnchen\nStra\xc3\x9f"
                                          "e=G\xc3\xa4rtnerweg\n\n[GRID]\nx=1\n"));
}

TEST(IniFile, AFileThatIsNotUtf8IsReadAsWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("QEL_DB.INI");
    // ä, ü, ß and the euro sign in the Windows code page
    writeBytes(path, "[Verein]\r\nName=Kleing\xe4rtner S\xfc\x64 e.V.\r\nGru\xdf=Beitrag in \x80\r\n");

    // These bytes are not valid UTF-8, so the whole file is read as Windows-1252; save then writes
    // it as UTF-8.
    IniFile ini = IniFile::load(path);
    EXPECT_EQ(ini.readString("Verein", "Name"), QStringLiteral("Kleingärtner Süd e.V."));
    EXPECT_EQ(ini.readString("Verein", "Gruß"), QStringLiteral("Beitrag in €"));

    ini.save();
    EXPECT_EQ(readBytes(path), QByteArray("[Verein]\nName=Kleing\xc3\xa4rtner S\xc3\xbc\x64 e.V.\n"
                                          "Gru\xc3\x9f=Beitrag in \xe2\x82\xac\n"));
}

TEST(IniFile, AUtf8ByteOrderMarkIsNotPartOfTheFirstLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("version.ini");
    // The byte order mark is dropped on load, so the first line still reads as the [Program]
    // header.
    writeBytes(path, "\xef\xbb\xbf[Program]\nVersion=VB\n");
    EXPECT_EQ(IniFile::load(path).readString("program", "version"), QStringLiteral("VB"));
}

TEST(IniFile, AMissingFileReadsEmptyAndIsCreatedBySave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("qeluser.ini");

    // Loading a missing file gives an empty IniFile and does not create the file; only save does.
    IniFile ini = IniFile::load(path);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readString("QEL", "Benutzer", "Gast"), QStringLiteral("Gast"));
    EXPECT_FALSE(QFile::exists(path));

    ini.writeString("QEL", "Benutzer", "Schmidt");
    ini.save();
    EXPECT_EQ(readBytes(path), QByteArray("[QEL]\nBenutzer=Schmidt\n"));
}

TEST(IniFile, FileErrorsThrowGermanMessagesNamingTheFile)
{
    QTemporaryDir dir;
    const QString unwritable = dir.filePath("fehlender Ordner/QEL_DB.INI");
    try {
        // saveTo into a folder that does not exist throws Error with the path in its message;
        // loading a folder as a file does the same with the reading message.
        IniFile().saveTo(unwritable);
        FAIL() << "saving into a missing folder must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(unwritable));
    }

    try {
        IniFile::load(dir.path());
        FAIL() << "a folder cannot be read as a file";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(dir.path()));
    }
}

} // namespace
} // namespace qel
