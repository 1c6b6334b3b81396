// The settings dialog's values without widgets: loading from and storing into the settings
// store, the conversions on the way, the check of the number fields, the federal-state boxes
// and the mail connection data built from the settings.

#include "test_options_support.h"

#include "foundation/config/IniFile.h"
#include "foundation/core/Error.h"
#include "shell/options/FederalStates.h"
#include "shell/options/MailServerFromSettings.h"
#include "shell/options/OptionsValues.h"
#include "foundation/settings/SettingsKeys.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::OptionsInstallation;
using test::snapshot;

// Every field away from its default, already in the form the store keeps.
OptionsValues changedValues()
{
    // Each value differs from every other of its kind, so a field stored under another field's
    // key, or two colours swapped, would show up when the values are loaded back and compared.
    OptionsValues v;
    v.userDir = "/home/anna/.config/qel-neu/";
    v.dotDir = "/srv/vorlagen/Serienbriefe/";
    v.xmlDir = "/srv/qel/XML-Pakete/";
    v.exportDir = "/home/anna/Exporte für Vorstand/";
    v.smtpServer = "mail.gartenfreunde.example";
    v.smtpUser = "kasse@gartenfreunde.example";
    // The two mail passwords are searched for verbatim in the user file later on, so no other
    // value here may contain their text.
    v.smtpPassword = "Spät-Grün 42!";
    v.smtpPort = "587";
    v.smtpAuth = true;
    v.smtpReceipt = true;
    v.smtpPlain = true;
    v.smtpCaFile = "/etc/qel/verband-ca.pem";
    v.mailText = "Sehr geehrte(r) [ANREDE] [NAME],\n\nanbei die Rechnung [JAHR] über [SUMME].";
    v.popServer = "pop.gartenfreunde.example";
    v.popPassword = "Postfach ÄÖÜ";
    v.myEmail = "vorstand@gartenfreunde.example";
    v.popPort = "995";
    v.popMode = 1;
    v.popInterval = "15";
    v.popPlain = true;
    v.popCaFile = "/etc/qel/pop-ca.pem";
    v.backupFile = "Sonnenschein";
    v.backupDir = "/srv/sicherung/manuell/";
    v.autoBackup = true;
    v.autoBackupMode = 2;
    v.backupInterval = "45";
    v.backupCount = "7";
    v.autoBackupDir = "/srv/sicherung/auto/";
    v.autoFibuAll = false;
    v.oddColor = 0x00AABBCC;
    v.evenColor = 0x00112233;
    v.markColor = 0x000000FF;
    v.archColor = 0x00404040;
    v.rowLines = false;
    v.colLines = false;
    v.filterLines = false;
    v.fontSize = "11";
    v.formFactor = "125";
    v.dtausFile = "/srv/bank/DTAUS1.TXT";
    v.dtausProtoFile = "/srv/bank/DTAUSPROTO1.TXT";
    v.sepaDir = "/srv/bank/sepa";
    v.sepaLFile = "Lastschrift_2024.xml";
    v.sepaGFile = "Überweisung_2024.xml";
    v.sepaOn = false;
    v.withoutBic = true;
    v.statusProto = true;
    v.autoMnr = false;
    v.autoVerein = false;
    v.serviceMode = true;
    v.wordProc = "/usr/bin/libreoffice";
    v.sbVorlage = ".odt";
    v.hintHide = "4000";
    v.zusatzAbs = true;
    v.newPageV = true;
    v.embeddedFonts = true;
    v.ohneReKopf = true;
    v.reBankX = false;
    v.frFileCache = true;
    v.previewMax = true;
    v.previewWidth = "1024";
    v.previewHeight = "768";
    v.bereichInRechn = true;
    v.vbReFlList = true;
    v.giroCode = true;
    // Only one decimal, because the store rounds to one place (1.25 is kept as 1.3); a value with
    // more decimals would not come back equal.
    v.giroScale = 1.2;
    v.giroPfix = "QR";
    v.wasserJa = false;
    v.stromJa = false;
    v.unfallJa = true;
    v.haftpflichtJa = true;
    v.rechtsschutzJa = true;
    v.checkMnr = true;
    // The store keeps only the first letter of the payment kind and mode, so the full word here
    // would load back as a single letter and fail the equality check.
    v.zahlArt = "Ü";
    v.zahlModus = "H";
    v.land = "SN";
    v.land1 = "TH";
    v.land2 = "ST";
    // This is also the default, which is why the round-trip test skips QEL/ACTCURR.
    v.currency = "EUR";
    v.veFibu = true;
    v.idVeMan = true;
    v.renrMitMandnr = true;
    v.mpJournale = true;
    v.pflichtPassiv = true;
    return v;
}

// Each test gets its own temporary installation, so files written by one test are never read by
// another.
class OptionsValuesTest : public ::testing::Test {
protected:
    OptionsInstallation m_install;
};

TEST_F(OptionsValuesTest, EveryFieldGoesIntoTheFilesAndComesBack)
{
    auto vars = m_install.openStore();
    const OptionsValues changed = changedValues();
    // StoreOptionsValues changes only the store in memory; without Store() the reopened store
    // below would read the old files and load the defaults.
    StoreOptionsValues(*vars, changed);
    vars->Store();

    // Every key the dialog stores now differs from its default: no field was left out.
    const auto keys = SettingsKeys(m_install.state.paths);
    // OptionsKeys names each key the dialog writes as "section/name"; the lambda builds the same
    // form from the registered keys to find it.
    for (const QString& name : OptionsKeys()) {
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const SettingsKey& k) {
            return k.section + "/" + k.name == name;
        });
        // ASSERT rather than EXPECT, because the lines below dereference the iterator and must not
        // run on end().
        ASSERT_NE(key, keys.end()) << qPrintable(name);
        if (name == "QEL/ACTCURR")
            continue; // "EUR" is the only currency offered
        // The default is put into the store's own value form with the key's type first, so text
        // and numbers are compared the way the store reads them.
        EXPECT_NE(vars->ReadItem(key->section, key->name), StorageValue(key->defaultValue, key->type))
            << qPrintable(name);
    }

    const auto reopened = m_install.openStore();
    // The reopened store has only what was written to the files, so equality proves every field
    // survived the disk.
    EXPECT_EQ(LoadOptionsValues(*reopened), changed);

    // The mail passwords live only in the owner's secret file.
    const QByteArray userFile = test::fileBytes(reopened->UserFile());
    EXPECT_FALSE(userFile.contains("Spät-Grün"));
    EXPECT_FALSE(userFile.contains("Postfach"));
    // The mask 0x0077 selects Qt's group and other permission bits; zero means only the owner may
    // read or write the secret file.
    EXPECT_EQ(QFileInfo(reopened->SecretFile()).permissions() & 0x0077, 0);
}

TEST_F(OptionsValuesTest, ValuesAreConvertedTheWayTheStoreKeepsThem)
{
    // Each case changes one field of the freshly loaded values and checks the single item it ends
    // up as in the store.
    struct Case {
        const char* what;
        void (*set)(OptionsValues&);
        const char* section;
        const char* key;
        Value stored;
    };
    // For example "Überweisung" is kept as "Ü", an empty backup name falls back to "QEL",
    // "/srv/xml" gains "/", " 465 " becomes the number 465, and "Zeile 1\nZeile 2" becomes "Zeile
    // 1#Zeile 2#".
    const Case cases[] = {
        {"transfer as its first letter", [](OptionsValues& v) { v.zahlArt = "Überweisung"; }, "QEL", "ZAHLART", "Ü"},
        {"no payment kind", [](OptionsValues& v) { v.zahlArt = ""; }, "QEL", "ZAHLART", ""},
        {"half-yearly", [](OptionsValues& v) { v.zahlModus = "Halbjährlich"; }, "QEL", "ZAHLMODUS", "H"},
        {"empty backup name", [](OptionsValues& v) { v.backupFile = ""; }, "QEL", "BACKUPFILE", "QEL"},
        {"empty folder stays empty", [](OptionsValues& v) { v.exportDir = ""; }, "QEL", "EXPORTDIR", ""},
        {"empty backup folder", [](OptionsValues& v) { v.backupDir = ""; }, "QEL", "SBACKUPDIR", ""},
        {"folder gets its delimiter", [](OptionsValues& v) { v.xmlDir = "/srv/xml"; }, "QEL", "XMLDIR", "/srv/xml/"},
        {"server folder with the server's", [](OptionsValues& v) { v.autoBackupDir = "D:\\Sicherung"; }, "QEL",
         "SAUTOBACKUPDIR", "D:\\Sicherung\\"},
        {"delimiter kept", [](OptionsValues& v) { v.backupDir = "D:\\Sicherung\\"; }, "QEL", "SBACKUPDIR",
         "D:\\Sicherung\\"},
        {"SEPA folder as typed", [](OptionsValues& v) { v.sepaDir = "/srv/sepa"; }, "SEPA", "SEPADIR", "/srv/sepa"},
        {"mail text lines", [](OptionsValues& v) { v.mailText = "Zeile 1\nZeile 2"; }, "QEL", "MAILTEXT",
         "Zeile 1#Zeile 2#"},
        {"port text", [](OptionsValues& v) { v.smtpPort = " 465 "; }, "QEL", "SMTPPORT", 465},
        {"one decimal", [](OptionsValues& v) { v.giroScale = 1.25; }, "QEL", "GIROSCALE", 1.3},
    };
    for (const Case& c : cases) {
        // A new store for every case, read from the unchanged files, so one case's change cannot
        // leak into the next.
        auto vars = m_install.openStore();
        OptionsValues values = LoadOptionsValues(*vars);
        c.set(values);
        // The third argument is the delimiter given to the cases' server folders, which therefore
        // end in a backslash, while local folders such as XMLDIR still get "/".
        StoreOptionsValues(*vars, values, QStringLiteral("\\"));
        EXPECT_EQ(vars->ReadItem(c.section, c.key), c.stored) << c.what;
    }
}

TEST_F(OptionsValuesTest, TheMailTextKeepsItsLinesThroughTheStore)
{
    const struct {
        const char* memo;
        const char* stored;
    } cases[] = {{"", ""}, {"Eine Zeile", "Eine Zeile#"}, {"A\nB", "A#B#"}, {"A\n\nB\n", "A##B##"}};
    for (const auto& c : cases) {
        EXPECT_EQ(JoinMailText(c.memo), c.stored) << c.memo;
        EXPECT_EQ(SplitMailText(c.stored), c.memo) << c.stored;
    }
}

TEST_F(OptionsValuesTest, ABadNumberInAnyFieldStoresNothing)
{
    // A member pointer lets one table cover each number field of the struct.
    struct Case {
        QString OptionsValues::*field;
        const char* text;
        const char* caption;
    };
    // Letters, an empty port, a port above 65535, port zero, a negative interval, decimals, "%", a
    // comma and a value too large for an int must all be refused.
    const Case cases[] = {
        {&OptionsValues::smtpPort, "25a", "Port (E-Mail Versenden)"},
        {&OptionsValues::smtpPort, "", "Port (E-Mail Versenden)"},
        {&OptionsValues::smtpPort, "70000", "Port (E-Mail Versenden)"},
        {&OptionsValues::popPort, "0", "Port (E-Mail Empfangen)"},
        {&OptionsValues::popInterval, "halbe Stunde", "Zyklische Abfrage Postfach in Minuten"},
        {&OptionsValues::backupInterval, "-5", "Intervall in Minuten"},
        {&OptionsValues::backupCount, "1.5", "Maximale Anzahl gespeicherter Sicherungsdateien"},
        {&OptionsValues::fontSize, "x", "Schriftgröße in Pixel"},
        {&OptionsValues::formFactor, "100%", "Prozentuale Formgröße"},
        {&OptionsValues::hintHide, "2,5", "Anzeigedauer Programm-Hinweise (Millisekunden)"},
        {&OptionsValues::previewWidth, "breit", "Fensterbreite Vorschau (Pixel)"},
        {&OptionsValues::previewHeight, "99999999999", "Fensterhöhe Vorschau (Pixel)"},
    };
    // The snapshot and the file bytes are taken once; every case must leave both as they were,
    // which shows the check runs before anything is written.
    auto vars = m_install.openStore();
    const auto before = snapshot(*vars);
    const QByteArray userFile = test::fileBytes(vars->UserFile());
    for (const Case& c : cases) {
        // Starting from valid values leaves the one field set below as the only reason to refuse.
        OptionsValues values = changedValues();
        values.*c.field = c.text;
        try {
            StoreOptionsValues(*vars, values);
            // Reached only if StoreOptionsValues did not throw.
            ADD_FAILURE() << "stored with " << c.text;
        } catch (const Error& e) {
            // The message has to name the field by its caption and say that nothing was stored.
            EXPECT_TRUE(e.message().contains(c.caption)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QStringLiteral("Es wurde nichts gespeichert."))) << qPrintable(e.message());
        }
        EXPECT_EQ(snapshot(*vars), before) << c.caption << " " << c.text;
    }
    EXPECT_EQ(test::fileBytes(vars->UserFile()), userFile);
}

TEST(FederalStateBoxes, TheSecondAndThirdBoxFollowTheFirst)
{
    const struct {
        const char* first;
        const char* second;
        // The two flags are the second and third box; an empty first box or "Alle" hides both, one
        // state shows the second, and only a filled second box shows the third.
        FederalStateBoxes shown;
    } cases[] = {
        {"", "", {false, false}},     {"Alle", "TH", {false, false}}, {"SN", "", {true, false}},
        {"SN", "TH", {true, true}},   {"BB", "BE", {true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FederalStateVisibility(c.first, c.second), c.shown) << c.first << "/" << c.second;
    EXPECT_EQ(FederalStates().size(), 16);
}

TEST_F(OptionsValuesTest, TheMailConnectionsFollowThePortsAndTheSettings)
{
    struct Case {
        const char* smtpPort;
        TlsMode smtpTls;
        const char* popPort;
        TlsMode popTls;
    };
    // Only 465 and 995 mean implicit TLS and 587 STARTTLS; any other port, including 1995, 9950
    // and 2525, gets no TLS from the port alone.
    const Case cases[] = {
        {"25", TlsMode::None, "110", TlsMode::None},
        {"465", TlsMode::Implicit, "995", TlsMode::Implicit},
        {"587", TlsMode::StartTls, "1995", TlsMode::None},
        {"2525", TlsMode::None, "9950", TlsMode::None},
    };
    for (const Case& c : cases) {
        OptionsValues values = changedValues();
        values.smtpPort = c.smtpPort;
        values.popPort = c.popPort;
        auto vars = m_install.openStore();
        StoreOptionsValues(*vars, values);
        // The same connection must come out whether it is built from the dialog's values or from
        // the stored settings.
        for (const MailServerSettings& smtp : {SmtpServerSettings(values), SmtpServerSettings(*vars)}) {
            EXPECT_EQ(smtp.tls, c.smtpTls) << c.smtpPort;
            EXPECT_EQ(smtp.port, QString(c.smtpPort).toInt());
            EXPECT_EQ(smtp.host, "mail.gartenfreunde.example");
            EXPECT_EQ(smtp.user, "kasse@gartenfreunde.example");
            EXPECT_EQ(smtp.password, "Spät-Grün 42!");
            EXPECT_TRUE(smtp.authenticate);
            EXPECT_TRUE(smtp.allowPlain);
            EXPECT_EQ(smtp.caFile, "/etc/qel/verband-ca.pem");
        }
        for (const MailServerSettings& pop : {Pop3ServerSettings(values), Pop3ServerSettings(*vars)}) {
            EXPECT_EQ(pop.tls, c.popTls) << c.popPort;
            EXPECT_EQ(pop.port, QString(c.popPort).toInt());
            EXPECT_EQ(pop.user, "vorstand@gartenfreunde.example"); // the own address is the mailbox user
            EXPECT_EQ(pop.password, "Postfach ÄÖÜ");
            EXPECT_EQ(pop.caFile, "/etc/qel/pop-ca.pem");
        }
    }
    // Without the user's permission no password goes over a connection without TLS.
    auto vars = m_install.openStore();
    EXPECT_FALSE(SmtpServerSettings(*vars).allowPlain);
    EXPECT_FALSE(Pop3ServerSettings(*vars).allowPlain);
}

TEST(MailTimer, RunsOnlyInTheCyclicMode)
{
    // Mode 1 is the cyclic one: 30 minutes become 30 × 60000 = 1,800,000 ms, while 100000 minutes
    // would be 6,000,000,000 ms, beyond int, and are capped at its maximum.
    EXPECT_EQ(MailTimerInterval(1, 30), 30 * 60000);
    EXPECT_EQ(MailTimerInterval(1, 100000), std::numeric_limits<int>::max());
    // Any other mode, whether known or out of range, gives no timer at all.
    for (int mode : {-1, 0, 2, 3})
        EXPECT_EQ(MailTimerInterval(mode, 30), std::nullopt) << mode;
}

} // namespace
} // namespace qel
