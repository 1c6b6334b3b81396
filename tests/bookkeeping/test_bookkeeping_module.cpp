// The bookkeeping data module: the database of the current client, created from its template
// on the first connect, the bookkeeping password, the locked year and the account lookups.

#include "TestAppContext.h"
#include "TestInstallation.h"
#include "QtPrinters.h"
#include "FileModes.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/config/Paths.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/settings/Settings.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/maintenance/StructureHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qel;
using test::Access;
using test::TestInstallation;

namespace {

TEST(BookkeepingFileName, FederationAndClubKeysPaddedNeverCut)
{
    const struct { bool federation; int key; const char* name; } cases[] = {
        {true, 0, "FBVB.FDB"}, {false, 42, "FB000042.FDB"}, {false, 1234567, "FB1234567.FDB"}, {false, 123456, "FB123456.FDB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDMBu::FibuFileName(c.federation, c.key), QString::fromLatin1(c.name));
}

class Bookkeeping : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override
    {
        if (GetParam() == Access::Server && test::serverAddress().isEmpty())
            GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test.";
        m_install = std::make_unique<TestInstallation>(GetParam(), QStringLiteral("GÄRTNERIN"), true);
        m_verein = std::make_unique<TVEREIN>(state());
        m_dm = std::make_unique<TDM>(state(), m_verein.get());
        m_context = std::make_unique<test::TestAppContext>(m_dm->IB());
        ASSERT_TRUE(m_dm->ConnectIB());
        m_bu = std::make_unique<TDMBu>(state(), *m_dm, *m_context, m_verein.get());
    }
    ScriptedPrompter& prompter() { return m_context->scriptedPrompter(); }
    AppState& state() { return m_install->state; }
    db::Database& main() { return m_dm->IB(); }
    void addClub(int id, const QString& name)
    {
        ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN, NAME, ORT, STPFLICHT) values (?, ?, ?, ?, ?)"),
                                 {id, name, name + QStringLiteral(" e.V."), QStringLiteral("Görlitz"), QStringLiteral("J")}));
    }
    QString fibuFile(const QString& name) { return state().paths.FiBUPath + name; }

    std::unique_ptr<TestInstallation> m_install;
    std::unique_ptr<TVEREIN> m_verein;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<test::TestAppContext> m_context;
    std::unique_ptr<TDMBu> m_bu;
};

TEST_P(Bookkeeping, ClubDatabaseIsCreatedFromTheTemplateAndChecked)
{
    addClub(42, QStringLiteral("Sonnenschein"));
    state().pID_VE = 42;
    ASSERT_FALSE(QFile::exists(fibuFile(QStringLiteral("FB000042.FDB"))));

    ASSERT_TRUE(m_bu->ConnectToFiBu());

    EXPECT_TRUE(QFile::exists(fibuFile(QStringLiteral("FB000042.FDB"))));
    EXPECT_TRUE(m_bu->FibuDBFile.endsWith(QStringLiteral("FB000042.FDB")));
    EXPECT_EQ(m_bu->aMandant.ID, 42);
    EXPECT_EQ(m_bu->aMandant.Name, QStringLiteral("Sonnenschein e.V."));
    EXPECT_EQ(m_bu->aMandant.FUBU_Datei, QStringLiteral("FB000042.FDB"));
    EXPECT_EQ(m_context->structureChecks, QStringList{QStringLiteral("F|") + m_bu->FibuDBFile + QStringLiteral("|") + BookkeepingStructureDate});
    EXPECT_EQ(m_context->protocol, QStringList{QStringLiteral("FB.DatabaseName : ") + m_bu->FibuDBFile});
    EXPECT_EQ(m_context->closedWindows, TDMBu::WindowKeys()) << "the bookkeeping windows close first";
    EXPECT_TRUE(m_bu->vUST_on);
    EXPECT_EQ(m_bu->SperrJahr, 0);
    EXPECT_EQ(GetIBSQLResult(m_bu->FB(), QStringLiteral("DBVERSION"), QStringLiteral("select DBVERSION from T_DB_VERSION")).toString(),
              BookkeepingStructureDate);
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// Books older than the program that this seat's login may not adapt (the check told so) stay
// closed: no bookkeeping window works on their old structure.
TEST_P(Bookkeeping, BooksTheLoginMayNotAdaptStayClosed)
{
    addClub(43, QStringLiteral("Am Hang"));
    state().pID_VE = 43;
    m_context->structureAnswer = StructureAdaptionRefused;

    EXPECT_FALSE(m_bu->ConnectToFiBu());
    EXPECT_FALSE(m_bu->FB().isConnected());
    EXPECT_EQ(m_context->structureChecks.size(), 1);

    m_context->structureAnswer = QStringLiteral("A");
    EXPECT_TRUE(m_bu->ConnectToFiBu()) << "once adapted, they open";
}

// The copy of the template holds bookings: the owner's alone, whatever the template's mode
// and the umask; through a server the server's account reaches it by the group of its folder,
// and nobody else does.
TEST_P(Bookkeeping, TheNewDatabaseIsTheOwnersAloneOrTheServersGroups)
{
    QTemporaryDir templates;
    const QString readableByAll = templates.filePath(QStringLiteral("FBTEMPLATE.FDB"));
    ASSERT_TRUE(QFile::copy(state().names.FIBU_TEMPLATE_FILE, readableByAll));
    ASSERT_TRUE(QFile::setPermissions(readableByAll, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    state().names.FIBU_TEMPLATE_FILE = readableByAll;
    addClub(44, QStringLiteral("Lindenhof"));
    state().pID_VE = 44;
    {
        test::UmaskScope umask(022);
        ASSERT_TRUE(m_bu->ConnectToFiBu());
    }
    const QString file = fibuFile(QStringLiteral("FB000044.FDB"));
    const QString folder = QFileInfo(file).absolutePath();
    if (GetParam() == Access::Embedded) {
        EXPECT_EQ(test::modeOf(file), 0600);
        EXPECT_EQ(test::modeOf(folder), 0700);
    } else {
        EXPECT_EQ(test::modeOf(file), 0660);
        EXPECT_EQ(QFileInfo(file).groupId(), QFileInfo(folder).groupId());
        // The folder the program made for it: the group of the server's data folder above it.
        EXPECT_EQ(test::modeOf(folder), 02770);
        EXPECT_EQ(QFileInfo(folder).groupId(), QFileInfo(QFileInfo(folder).absolutePath()).groupId());
    }
}

// A server on another machine whose data folder this seat sees as a mounted share: the program
// creates no folder there, and names the one to set up.
TEST(BookkeepingOnAnotherMachine, AMissingFolderIsNamedAndNothingIsCreated)
{
    TestInstallation install;
    TVEREIN verein(install.state);
    TDM dm(install.state, &verein);
    test::TestAppContext context(dm.IB());
    TDMBu bookkeeping(install.state, dm, context, &verein);
    ConnectionSettings& c = install.state.conn;
    c.embedmode = false;
    c.SQLHost = QStringLiteral("gartenserver");
    c.Mapped_LW = true;
    QTemporaryDir share;
    c.MappedDataDir = share.path();
    const QString folder = share.filePath(QStringLiteral("DB/FIBU"));

    EXPECT_FALSE(bookkeeping.CreateFIBUDBbyCopy(folder + QStringLiteral("/FB000045.FDB")));
    EXPECT_FALSE(QFileInfo::exists(share.filePath(QStringLiteral("DB"))));
    ASSERT_EQ(context.scriptedPrompter().messages().size(), 1);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, ServerFolderToSetUpMessage(folder + QLatin1Char('/')));
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains(folder));
}

// A bookkeeping file that is there but cannot be opened says so, instead of leaving the menu
// entry without an answer.
TEST_P(Bookkeeping, AFileThatCannotBeOpenedIsReported)
{
    addClub(43, QStringLiteral("Kleeblatt"));
    state().pID_VE = 43;
    ASSERT_TRUE(QDir().mkpath(state().paths.FiBUPath));
    QFile junk(fibuFile(QStringLiteral("FB000043.FDB")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(16384, 'x'));
    junk.close();

    EXPECT_FALSE(m_bu->ConnectToFiBu());
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().lastMessage().text.startsWith(
        QStringLiteral("Verbindung zur Datenbank %1 fehlgeschlagen.\n").arg(m_bu->FibuDBFile)))
        << prompter().lastMessage().text.toStdString();
    EXPECT_TRUE(prompter().lastMessage().text.contains(QStringLiteral("Firebird: ")));
}

TEST_P(Bookkeeping, FederationUsesFbvbAndReadsTheLockedYear)
{
    state().vVerband = true;
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("update or insert into T_VERBAND (ID_VB, NAME, STPFLICHT) values (1, 'Landesverband', 'N') matching (ID_VB)")));
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    EXPECT_TRUE(m_bu->FibuDBFile.endsWith(QStringLiteral("FBVB.FDB")));
    EXPECT_EQ(m_bu->aMandant.ID, 0);
    EXPECT_EQ(m_bu->aMandant.Name, QStringLiteral("Landesverband"));
    EXPECT_FALSE(m_bu->vUST_on);

    ASSERT_TRUE(ExecuteIBSQL(m_bu->FB(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (0, 2022)")));
    ASSERT_TRUE(ExecuteIBSQL(m_bu->FB(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (0, 2023)")));
    ASSERT_TRUE(ExecuteIBSQL(m_bu->FB(), QStringLiteral("insert into T_JAHRABSCHLUSS (ID_MANDANT, JAHR) values (7, 2025)")));
    m_bu->ConnectSofort = true;
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    EXPECT_EQ(m_bu->SperrJahr, 2023);
    EXPECT_EQ(m_context->structureChecks.size(), 1); // the second connect skipped the structure check

    EXPECT_TRUE(m_bu->JahrFinished(2023));
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
    EXPECT_FALSE(m_bu->JahrFinished(2024));
    EXPECT_EQ(prompter().messages().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Access, Bookkeeping, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Embedded ? "Embedded" : "Server"; });

class BookkeepingEmbedded : public Bookkeeping {};

TEST_P(BookkeepingEmbedded, TheOnlyClubBecomesCurrentOtherwiseTheUserIsAsked)
{
    addClub(12, QStringLiteral("Am Hang"));
    state().pID_VE = -1;
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    EXPECT_EQ(state().pID_VE, 12);
    EXPECT_EQ(m_verein->ID_VE(), 12);
    EXPECT_TRUE(m_bu->FibuDBFile.endsWith(QStringLiteral("FB000012.FDB")));

    addClub(13, QStringLiteral("Talblick"));
    state().pID_VE = 0;
    EXPECT_FALSE(m_bu->ConnectToFiBu());
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Verbindung zur FIBU: Bitte wählen Sie vorher den aktuellen Verein"));
    EXPECT_LT(m_bu->SperrJahr, 0) << "no client determined";
}

TEST_P(BookkeepingEmbedded, NoClubNoDatabase)
{
    state().pID_VE = -1;
    EXPECT_FALSE(m_bu->ConnectToFiBu());
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Kein Verein bekannt, damit ist auch keine Buchhaltungsdatenbank bekannt!"));
    EXPECT_LT(m_bu->SperrJahr, 0) << "no client determined";
}

TEST_P(BookkeepingEmbedded, PasswordIsAskedOncePerRunAndAWrongOneEndsTheProgram)
{
    addClub(42, QStringLiteral("Sonnenschein"));
    state().pID_VE = 42;
    state().PWf = HashPassword(QStringLiteral("Geheim1"), 1000);

    m_context->passwordAnswer = QStringLiteral("falsch");
    EXPECT_FALSE(m_bu->ConnectToFiBu());
    EXPECT_EQ(m_context->endProgramCalls, 1);
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Paßwort leider falsch! Programm wird beendet!"));
    EXPECT_FALSE(m_bu->FB().isConnected());

    m_context->passwordAnswer = QStringLiteral("Geheim1");
    EXPECT_TRUE(m_bu->ConnectToFiBu());
    EXPECT_TRUE(m_bu->ConnectToFiBu());
    EXPECT_EQ(m_context->passwordQuestions, 2) << "no question once the password was right";

    // Cancelling the question counts as a wrong password.
    state().PWfi.clear();
    m_context->passwordAnswer.reset();
    EXPECT_FALSE(m_bu->ConnectToFiBu());
    EXPECT_EQ(m_context->endProgramCalls, 2);
}

TEST_P(BookkeepingEmbedded, LookupsAndBookingsOfAYear)
{
    addClub(42, QStringLiteral("Sonnenschein"));
    state().pID_VE = 42;
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    db::Database& fb = m_bu->FB();
    ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART, SALDO, ANFSTAND, STCODE) values ('1000', 2024, 'Kasse', 'G', 150.25, 100, 'V19')")));
    ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (1, '2024-03-01', 2024, '1000', '4000', 60.25)")));
    ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("insert into T_BUCHUNG (ID_BUCH, DATUM, JAHR, KONTO, GELDKONTO, BETRAG) values (2, '2024-05-01', 2024, '2000', '1000', 10)")));

    EXPECT_TRUE(m_bu->KontoExists(QStringLiteral("1000"), 2024));
    EXPECT_FALSE(m_bu->KontoExists(QStringLiteral("1000"), 2023));
    EXPECT_EQ(m_bu->GetKontoArt(QStringLiteral("1000"), 2024), QStringLiteral("G"));
    EXPECT_EQ(m_bu->GetKontoArt(QStringLiteral("9999"), 2024), QString());
    EXPECT_EQ(m_bu->GetKontoText(QStringLiteral("1000"), 2024), QStringLiteral("Kasse"));
    EXPECT_EQ(m_bu->GetStcode(QStringLiteral("1000"), 2024), QStringLiteral("V19"));
    EXPECT_EQ(m_bu->GetSaldo(QStringLiteral("1000"), 2024), *Money::parse(QStringLiteral("150,25")));
    EXPECT_EQ(m_bu->GetAnfStand(QStringLiteral("1000"), 2024), Money::fromInt(100));
    EXPECT_EQ(m_bu->GetSaldoVom(QStringLiteral("1000"), QDate(2024, 4, 1)), *Money::parse(QStringLiteral("160,25")));
    EXPECT_EQ(m_bu->GetSaldoVom(QStringLiteral("1000"), QDate(2024, 6, 1)), *Money::parse(QStringLiteral("150,25")));
    EXPECT_EQ(m_bu->GetUmsatzBis(QStringLiteral("1000"), QDate(2024, 2, 1)), Money());

    EXPECT_TRUE(m_bu->BuchungenExist(2024));
    EXPECT_FALSE(m_bu->BuchungenExist(2025));
    ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("insert into T_BUCHSTAPEL (ID_STAPEL, JAHR) values (1, 2025)")));
    EXPECT_TRUE(m_bu->BuchungenExist(2025));
}

TEST_P(BookkeepingEmbedded, BookingsShowTheirMessagesAndTaxRatesFollowTheDate)
{
    addClub(42, QStringLiteral("Sonnenschein"));
    state().pID_VE = 42;
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    ASSERT_TRUE(m_bu->vUST_on);
    db::Database& fb = m_bu->FB();
    ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("execute procedure P_F_CREATE_KONTEN_FOR_YEAR('VE', 2024)")));
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_STCODE (STCODE, PROZENT, BEGINN) values ('U', 16, '2020-07-01')")));
    ASSERT_TRUE(ExecuteIBSQL(main(), QStringLiteral("insert into T_STCODE (STCODE, PROZENT, BEGINN) values ('U', 19, '2021-01-01')")));

    EXPECT_EQ(m_bu->taxRate(QStringLiteral("U"), QDate(2020, 12, 31)), Money::fromInt(16)) << "an older booking keeps its rate";
    EXPECT_EQ(m_bu->taxRate(QStringLiteral("U"), QDate(2024, 6, 1)), Money::fromInt(19));
    EXPECT_EQ(m_bu->taxRate(QStringLiteral("U"), QDate(2020, 1, 1)), std::nullopt) << "before the code's first start";
    EXPECT_EQ(m_bu->taxRate(QStringLiteral("Z"), QDate(2024, 6, 1)), std::nullopt);

    db::Transaction t(fb);
    EXPECT_TRUE(m_bu->buche(t, QStringLiteral("AR0001"), QStringLiteral("2000"), QStringLiteral("Pacht Müller"), QStringLiteral("1200"),
                            QStringLiteral("H"), QStringLiteral("U"), QDate(2024, 3, 1), Money::fromInt(119), 2024, false, 0, 0, {}));
    const int taxBooking = m_bu->Buchungsnummer;
    EXPECT_GT(taxBooking, 0);
    EXPECT_TRUE(prompter().messages().isEmpty());

    EXPECT_TRUE(m_bu->buche(t, QStringLiteral("AR0002"), QStringLiteral("2000"), QStringLiteral("Pacht"), QStringLiteral("1200"),
                            QStringLiteral("H"), QStringLiteral("Z"), QDate(2024, 3, 1), Money::fromInt(10), 2024, false, 0, 0, {}));
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Steuercode Z unbekannt,\nKeine Steuerbuchung möglich!"));

    EXPECT_FALSE(m_bu->buche(t, QStringLiteral("AR0003"), QString(), QStringLiteral("Pacht"), QStringLiteral("1200"),
                             QStringLiteral("H"), QString(), QDate(2024, 3, 1), Money::fromInt(10), 2024, false, 0, 0, {}));
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Konto leer!\nBuchung nicht möglich"));
    EXPECT_EQ(m_bu->Buchungsnummer, 0);
    t.commit();
    EXPECT_EQ(m_bu->GetSaldo(QStringLiteral("1200"), 2024), Money::fromInt(129));
    EXPECT_EQ(m_bu->GetSaldo(QStringLiteral("1720"), 2024), Money::fromInt(19));
}

TEST_P(BookkeepingEmbedded, VoucherNumbersAreDrawnOrAskedAsTheSettingsSay)
{
    addClub(42, QStringLiteral("Sonnenschein"));
    state().pID_VE = 42;
    state().gjahr = 2024;
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    db::Database& fb = m_bu->FB();
    TStorage& settings = m_context->settings();

    m_bu->CheckBelegNrKreise();
    EXPECT_EQ(GetIBSQLResult(fb, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_BELEGNR where JAHR = 2024")).toInt(), 6);

    const auto determine = [&] {
        db::Transaction t(fb);
        const QString voucher = m_bu->BestimmeBelegnummer(t, 2024);
        t.commit();
        return voucher;
    };
    EXPECT_EQ(determine(), QStringLiteral("0001"));
    settings.WriteItem(Settings::BELKONTO, true);
    settings.WriteItem(Settings::KAR, QStringLiteral("RA"));
    settings.WriteItem(Settings::VORNULL, 6);
    EXPECT_EQ(determine(), QStringLiteral("AR000001"));
    settings.WriteItem(Settings::AUTOBNR, false);
    prompter().expectText(QStringLiteral("Quittung Nr. 17 vom Gartenfest 2024"));
    EXPECT_EQ(determine(), QStringLiteral("Quittung Nr. 17 vom ")) << "a typed number is at most 20 characters";
    prompter().expectText(std::nullopt);
    EXPECT_EQ(determine(), QString());
    EXPECT_EQ(m_bu->CircleForBooking(QStringLiteral("E"), QStringLiteral("1200"), QDate()), (VoucherCircle{QStringLiteral("RA"), 2024}));
}

TEST_P(BookkeepingEmbedded, OldStructuresLoseListRowsWithoutAccount)
{
    addClub(42, QStringLiteral("Sonnenschein"));
    state().pID_VE = 42;
    ASSERT_TRUE(m_bu->ConnectToFiBu());
    db::Database& fb = m_bu->FB();
    const auto rows = [&] {
        return GetIBSQLResult(fb, QStringLiteral("N"), QStringLiteral("select count(*) as N from T_EALSTKTO")).toInt();
    };
    const auto reset = [&] {
        ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("delete from T_EALSTKTO")));
        ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("insert into T_EALSTKTO (ID, ART, KONTO) values (1, 'E', '4000')")));
        ASSERT_TRUE(ExecuteIBSQL(fb, QStringLiteral("insert into T_EALSTKTO (ID, ART, KONTO) values (2, null, '4100')")));
    };
    const struct { const char* date; int left; } cases[] = {{"", 2}, {"x", 2}, {"17.01.2012", 1}, {"18.01.2012", 2}, {"kein Datum", 1}};
    for (const auto& c : cases) {
        reset();
        m_bu->F_DB_Pre_Strukturanpassung(QString::fromUtf8(c.date));
        EXPECT_EQ(rows(), c.left) << c.date;
    }
}

INSTANTIATE_TEST_SUITE_P(Access, BookkeepingEmbedded, ::testing::Values(Access::Embedded),
                         [](const auto&) { return "Embedded"; });

} // namespace
