// Numbers and keys that a bookkeeping master has already: an account number of the year, an
// account group, a template's account or voucher circle, an entry or account of the income and
// expense list. The user reads what is taken and what to do when typing it, never the
// database's refusal; nothing is written, and another seat's new account counts too.

#include "BookkeepingWindowTestSupport.h"
#include "TestDatabase.h"
#include "foundation/FormTestSupport.h"

#include "bookkeeping/ChartOfAccounts.h"
#include "bookkeeping/ui/TfEALDef.h"
#include "bookkeeping/ui/TfFibuStammdaten.h"
#include "bookkeeping/ui/TfKontoMask.h"
#include "bookkeeping/ui/TfKonten.h"
#include "bookkeeping/ui/TfKtoAuswahl.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Database.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class TakenKeys : public test::BookkeepingWindowTest {
protected:
    // No message the user saw carries the database's own refusal.
    void expectNoDatabaseText()
    {
        for (const auto& message : prompter().messages()) {
            EXPECT_FALSE(message.text.contains(QStringLiteral("violation"), Qt::CaseInsensitive)) << message.text.toStdString();
            EXPECT_FALSE(message.text.contains(QStringLiteral("Firebird"))) << message.text.toStdString();
        }
    }

    // Opens the account dialog on a new account (`from` empty) or on account `from`, types the
    // number and a name and presses OK; true when the dialog closed with OK.
    bool typeAccount(TfKonten& overview, const QString& from, const QString& number)
    {
        bool accepted = false;
        overview.setDialogRunner([&](QDialog& dialog) {
            auto& mask = dynamic_cast<TfKontoMask&>(dialog);
            mask.FormActivate();
            test::typeText(mask.Nummer(), number);
            test::typeText(mask.Bezeichnung(), QStringLiteral("Sparbuch Gemeinschaftskasse"));
            mask.okCancel()->ok();
            accepted = dialog.result() == QDialog::Accepted;
            return dialog.result();
        });
        if (from.isEmpty()) {
            overview.newAccount();
        } else {
            EXPECT_TRUE(locate(*overview.frTabKonten(), from)) << from.toStdString();
            overview.frTabKontenGridDblClick();
        }
        return accepted;
    }
};

TEST_F(TakenKeys, AnAccountNumberTheYearHasIsRefusedInTheDialog)
{
    auto overview = overviewWithChart();
    const int accounts = count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2024"));
    const QString taken = QStringLiteral("Das Konto 1200 gibt es im Jahr 2024 schon.\n"
                                         "Bitte geben Sie eine andere Kontonummer ein.");
    struct Case {
        const char* what;
        const char* from;  // empty: a new account
        const char* number;
        bool refused;
    };
    const Case cases[] = {
        {"a new account with a number of the year", "", "1200", true},
        {"the same with a blank after it", "", "1200 ", true},
        {"an account renumbered onto another", "1000", "1200", true},
        {"an account keeping its own number", "1200", "1200", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter().clear();
        const bool accepted = typeAccount(*overview, QString::fromLatin1(c.from), QString::fromLatin1(c.number));
        EXPECT_EQ(accepted, !c.refused) << "a refused number keeps the dialog open";
        if (c.refused) {
            ASSERT_EQ(prompter().messages().size(), 1);
            EXPECT_EQ(prompter().lastMessage().text, taken);
        } else {
            EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
        }
        expectNoDatabaseText();
        EXPECT_FALSE(overview->frTabKonten()->CD().hasChanges()) << "nothing is left to write";
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where JAHR = 2024")), accounts);
        EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '1000' and JAHR = 2024")), 1);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '1200' and JAHR = 2024 "
                                   "and TEXT = 'Sparbuch Gemeinschaftskasse'")), 1)
        << "the account that kept its number was saved";
}

TEST_F(TakenKeys, AGroupOrATemplateKeyTypedInTheGridIsRefused)
{
    auto overview = overviewWithChart();
    RecordSet& groups = overview->frTabKoGr()->CD();
    const int groupRows = count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = 2024"));
    groups.append();
    groups.setValue(QStringLiteral("GRUPPE"), QStringLiteral("1"));
    groups.setValue(QStringLiteral("ART"), QStringLiteral("Finanzkonten doppelt"));
    EXPECT_THROW(
        {
            try {
                groups.post();
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Die Kontengruppe 1 gibt es im Jahr 2024 schon.\n"
                                                      "Bitte geben Sie eine andere Gruppe ein."));
                throw;
            }
        },
        Error);
    groups.cancel();
    EXPECT_TRUE(overview->frTabKoGr()->ApplyPendingUpdates());
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTENGR where JAHR = 2024")), groupRows);

    // The templates of the chart and the voucher circles, one key each.
    ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("insert into T_BELEGNR (BELEG, JAHR, NR) values ('K', 2024, 7)")));
    TfFibuStammdaten templates(*m_context);
    struct Case {
        int tab;
        const char* field;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {0, "GRUPPE", "1", "Die Kontengruppe 1 gibt es im Kontenrahmen schon.\nBitte geben Sie eine andere Gruppe ein."},
        {1, "KONTO", "1200", "Das Konto 1200 gibt es im Kontenrahmen schon.\nBitte geben Sie eine andere Kontonummer ein."},
        {4, "BELEG", "K", "Den Belegnummernkreis „K“ gibt es im Jahr 2024 schon.\n"
                          "Bitte ändern Sie den vorhandenen Kreis, statt einen zweiten anzulegen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(templates.TC1Change(c.tab));
        RecordSet& rows = templates.frTab()->CD();
        const int before = rows.rowCount();
        rows.append();
        rows.setValue(QString::fromLatin1(c.field), QString::fromLatin1(c.value));
        if (rows.fieldIndex(QStringLiteral("JAHR")) >= 0)
            rows.setValue(QStringLiteral("JAHR"), 2024);
        QString refusal;
        try {
            rows.post();
        } catch (const Error& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.message));
        rows.cancel();
        EXPECT_EQ(rows.rowCount(), before);
    }
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
}

TEST_F(TakenKeys, AnAccountTheListEntryHasIsNotChosenTwice)
{
    UnitOfWork::run(fb(), [](db::Transaction& t) { CreateChartForYear(t, QStringLiteral("VE"), Year); });
    m_context->state().names = m_install->state.names;
    m_context->state().conn = m_install->state.conn;
    TfEALDef window(*m_context);
    prompter().expectQuestion(Answer::Yes);
    window.FormActivate();
    RecordSet& entries = window.frTab_LKopf()->CD();
    int umlagen = -1;  // "Umlagen" (area 1, income, position 2) with account 2020
    for (int row = 0; row < entries.rowCount(); ++row)
        if (entries.value(row, entries.fieldIndex(QStringLiteral("BEREICH"))).toInt() == 1
            && entries.value(row, entries.fieldIndex(QStringLiteral("ART"))).toString().trimmed() == QLatin1String("E")
            && entries.value(row, entries.fieldIndex(QStringLiteral("POS"))).toInt() == 2)
            umlagen = row;
    ASSERT_GE(umlagen, 0);
    entries.setCurrentRow(umlagen);
    ASSERT_EQ(window.frTab_LPos()->CD().rowCount(), 1);

    window.setPickerRunner([](TfKtoAuswahl& picker) {
        picker.FormActivate();
        const RecordSet& rows = picker.KontoBox()->rows();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.value(row, rows.fieldIndex(QStringLiteral("KONTO"))).toString().trimmed() == QLatin1String("2020"))
                picker.chooseEntry(row);
        return int(QDialog::Accepted);
    });
    const int accounts = count(QStringLiteral("select count(*) as N from T_EALSTKTO"));
    window.frTab_LPos()->CD().append();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Das Konto 2020 gehört schon zu diesem Listeneintrag.\n"
                                                            "Bitte wählen Sie ein anderes Konto."));
    expectNoDatabaseText();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_EALSTKTO")), accounts);

    // A second entry at the place of one the list has.
    prompter().clear();
    entries.append();
    entries.setValue(QStringLiteral("BEREICH"), 1);
    entries.setValue(QStringLiteral("ART"), QStringLiteral("E"));
    entries.setValue(QStringLiteral("POS"), 2);
    entries.setValue(QStringLiteral("TEXT"), QStringLiteral("Umlagen doppelt"));
    QString refusal;
    try {
        entries.post();
    } catch (const Error& e) {
        refusal = e.message();
    }
    EXPECT_EQ(refusal, QStringLiteral("Den Listeneintrag Bereich 1, Art E, Position 2 gibt es schon.\n"
                                      "Bitte geben Sie eine andere Position ein."));
    entries.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_EALSTDEF where TEXT = 'Umlagen doppelt'")), 0);
}

// The overview of one seat and a second seat writing the same year's chart through the server.
class TakenKeysTwoSeats : public TakenKeys {
protected:
    void SetUp() override
    {
        QEL_SKIP_WITHOUT_TEST_SERVER();
        m_access = test::Access::Server;
        TakenKeys::SetUp();
    }
};

TEST_F(TakenKeysTwoSeats, AnAccountTheOtherSeatCreatedMeanwhileIsRefused)
{
    auto overview = overviewWithChart();
    db::Database seatB;
    // The file as this machine names it, without the server's address in front.
    const QString file = m_bu->FibuDBFile.mid(m_bu->FibuDBFile.lastIndexOf(QStringLiteral(":/")) + 1);
    test::attachThroughServer(seatB, file);
    ASSERT_TRUE(ExecuteIBSQL(seatB, QStringLiteral("insert into T_KONTEN (KONTO, JAHR, TEXT, ART, KOGRUPPE) "
                                                   "values ('4711', 2024, 'Vereinsfest', 'A', '4')")));
    ASSERT_FALSE(locate(*overview->frTabKonten(), QStringLiteral("4711"))) << "this seat's list does not show it yet";

    EXPECT_FALSE(typeAccount(*overview, QString(), QStringLiteral("4711")));
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Das Konto 4711 gibt es im Jahr 2024 schon.\n"
                                                            "Bitte geben Sie eine andere Kontonummer ein."));
    expectNoDatabaseText();
    EXPECT_EQ(GetIBSQLResult(seatB, QStringLiteral("TEXT"), QStringLiteral("select TEXT from T_KONTEN where KONTO = '4711' and JAHR = 2024"))
                  .toString(),
              QStringLiteral("Vereinsfest"))
        << "the other seat's account stays as it was";

    // A number free on both seats is saved.
    prompter().clear();
    EXPECT_TRUE(typeAccount(*overview, QString(), QStringLiteral("4712")));
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().lastMessage().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KONTEN where KONTO = '4712' and JAHR = 2024")), 1);
}

} // namespace
} // namespace qel
