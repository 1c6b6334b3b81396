// The asset register as a new user works with it: a new asset typed in the mask, booked,
// depreciated through the depreciation dialog, its value history and its disposal; the
// mask's checks; the prints as PDF.

#include "BookkeepingWindowTestSupport.h"
#include "foundation/FormTestSupport.h"

#include "bookkeeping/AssetReports.h"
#include "bookkeeping/Assets.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "bookkeeping/ui/TfAfaDlg.h"
#include "bookkeeping/ui/TfAnlVerkauf.h"
#include "bookkeeping/ui/TfAnlagen.h"
#include "bookkeeping/ui/TfAnlagenMask.h"
#include "bookkeeping/ui/TfNewYear.h"
#include "bookkeeping/ui/TfWertverlauf.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TSQLComboBox.h"
#include "reports/PreparedReport.h"
#include "reports/TQELR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

void pickKey(TNSQLComboBox* box, const char* key)
{
    for (int row = 0; row < box->rows().rowCount(); ++row) {
        if (box->rows().value(row, box->rows().fieldIndex(box->LinkField())).toString().trimmed() == QLatin1String(key)) {
            box->choose(row);
            return;
        }
    }
    ADD_FAILURE() << "no entry " << key;
}

class AssetWindows : public test::BookkeepingWindowTest {
protected:
    void SetUp() override
    {
        test::BookkeepingWindowTest::SetUp();
        db::Transaction t(fb());
        CreateChartForYear(t, QStringLiteral("VE"), Year);
        t.commit();
    }

    // Types a new asset as a user would; `extra` changes what the case needs before saving.
    void typeAsset(TfAnlagenMask& mask, const char* amount, const std::function<void(TfAnlagenMask&)>& extra = {})
    {
        pickKey(mask.KontoBox(), "0400");
        pickKey(mask.GKBox(), "1200");
        test::typeText(mask.EText(), QStringLiteral("Rasenmäher Größe XL"));
        test::typeText(mask.EBetrag(), QString::fromLatin1(amount));
        emit mask.EBetrag()->moneyEdited();
        test::typeText(mask.EDatum(), QStringLiteral("15.04.2024"));
        test::typeText(mask.EADatum(), QStringLiteral("15.04.2024"));
        test::typeText(mask.EInventarNr(), QStringLiteral("INV-Ü1"));
        mask.ENutzdauer()->setValue(5);
        test::typeText(mask.EEWert(), QStringLiteral("1,00"));
        if (extra)
            extra(mask);
        mask.SpeichernClick();
    }

    int assetCount() { return count(QStringLiteral("select count(*) as N from T_ANLAGEN")); }

    // Asset number 1: bought on `bought` for `value` on 0400 from 1200, linear over five years
    // down to `memo`, written and its acquisition booked.
    Asset bookedAsset(const QString& text, const QDate& bought, Money value, Money memo)
    {
        Asset a;
        a.JAHR = Year;
        a.ANLNR = 1;
        a.TEXT = text;
        a.BELEG = QStringLiteral("ER0001");
        a.DATUM = bought;
        a.ADATUM = bought;
        a.KONTO = QStringLiteral("0400");
        a.GELDKONTO = QStringLiteral("1200");
        a.BETRAG = value;
        a.AWERT = value;
        a.NUTZDAUER = 5;
        a.PROZENT = Money::fromInt(20);
        a.EWERT = memo;
        const AssetSettings settings = AssetSettings::read(m_context->settings());
        UnitOfWork::run(fb(), [&](db::Transaction& t) {
            a.ID_ANL = NextAssetKey(t);
            WriteAsset(t, a);
            BookAcquisition(t, a, Year, m_bu->bookingEnvironment(), settings, false);
        });
        return a;
    }
};

TEST_F(AssetWindows, ANewAssetTypedBookedDepreciatedShownAndDisposed)
{
    TfAnlagen window(*m_context);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Anlagen-Verzeichnis"));
    EXPECT_EQ(window.EGJahr()->value(), Year);
    QStringList functions;
    for (QAction* action : window.functionMenu()->actions())
        if (!action->isSeparator())
            functions << action->text();
    EXPECT_EQ(functions, (QStringList{QStringLiteral("Neue Anlage buchen (Erstbuchung)"),
                                      QStringLiteral("Abschreibung buchen (aktuelle Anlage)"),
                                      QStringLiteral("Alle Abschreibungen buchen"),
                                      QStringLiteral("Abschreibungsbuchung löschen (aktuelle Anlage)"),
                                      QStringLiteral("Anlage ausbuchen"), QStringLiteral("Anlage löschen")}));

    std::function<int(QDialog&)> drive;
    window.setDialogRunner([&](QDialog& dialog) { return drive(dialog); });

    // A new asset typed in the mask.
    drive = [&](QDialog& dialog) {
        auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
        EXPECT_NE(mask, nullptr);
        EXPECT_EQ(mask->windowTitle(), QStringLiteral("Anlagegegenstand"));
        EXPECT_EQ(mask->ENutzdauer()->value(), 1);
        EXPECT_EQ(mask->ArtBox()->currentText(), QStringLiteral("Linear"));
        EXPECT_EQ(mask->EAnlNr()->value(), 1);
        typeAsset(*mask, "1.190,00");
        EXPECT_EQ(mask->EAWert()->money(), Money::fromInt(1190));
        return mask->result();
    };
    // Saved, the initial booking is offered at once (saving alone books nothing, and the
    // depreciation needs it); no low-value question above the limit.
    prompter().expectQuestion(Answer::Yes);
    window.newAsset();
    ASSERT_EQ(assetCount(), 1) << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
    EXPECT_EQ(prompter().questions(), QStringList{QStringLiteral("Die Anlage ist gespeichert, aber noch nicht gebucht.\nAnschaffung jetzt buchen (Erstbuchung)?")});
    std::optional<Asset> asset = window.currentAsset();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->TEXT, QStringLiteral("Rasenmäher Größe XL"));
    EXPECT_EQ(asset->PROZENT, Money::fromInt(20));
    EXPECT_EQ(asset->RESTDAUER, 5);
    EXPECT_EQ(asset->BELEG, QStringLiteral("ER0001")) << "drawn from the circle of the account's kind when saved";
    EXPECT_EQ(asset->ANLNR, 1);
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Anlage gebucht"));
    EXPECT_EQ(window.currentAsset()->ANJAHR, Year);

    // Depreciated through the dialog, rounded up to whole euros.
    drive = [&](QDialog& dialog) {
        auto* afa = qobject_cast<TfAfaDlg*>(&dialog);
        EXPECT_NE(afa, nullptr);
        EXPECT_EQ(afa->windowTitle(), QStringLiteral("Rasenmäher Größe XL"));
        EXPECT_EQ(afa->EAfa()->money(), *Money::parse(u"178.50"));
        afa->aufrunden()->click();
        EXPECT_EQ(afa->EAfa()->text(), QStringLiteral("179,00"));
        EXPECT_EQ(afa->ENeuerBuchwert()->text(), QStringLiteral("1.011,00"));
        afa->accept();
        return afa->result();
    };
    EXPECT_TRUE(window.AfABuchen());
    asset = window.currentAsset();
    EXPECT_EQ(asset->SALDO, Money::fromInt(1011));
    EXPECT_NE(asset->ID_BUCH, 0);
    EXPECT_EQ(window.frTab()->GridGetCellParams(0, window.frTab()->ColumnByName(QStringLiteral("TEXT"))).background,
              QColor(255, 253, 230));
    // A second depreciation in the year is refused.
    EXPECT_FALSE(window.AfABuchen());
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Abschreibungen bereits gebucht\nBuchung nicht möglich!"));

    // The value history from the mask, without the closing row; the mask is left unchanged.
    QString history;
    drive = [&](QDialog& dialog) {
        if (auto* shown = qobject_cast<TfWertverlauf*>(&dialog)) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Wertentwicklung"));
            history = shown->Memo()->toPlainText();
            return int(QDialog::Rejected);
        }
        auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
        EXPECT_NE(mask, nullptr);
        EXPECT_TRUE(mask->lbAnlageGebucht()->isVisibleTo(mask));
        EXPECT_TRUE(mask->lbAfaGebucht()->isVisibleTo(mask));
        EXPECT_FALSE(mask->BuchungPanel()->isEnabled());
        mask->WertverlaufClick();
        mask->reject();
        return mask->result();
    };
    window.openMask(false);
    const QStringList lines = history.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Jahr\tAfA\tRestwert"));
    EXPECT_EQ(lines[1], QString(46, QLatin1Char('-')));
    EXPECT_EQ(lines[2], QStringLiteral("2024\t178,50\t1011,50\t"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("2029\t"))) << history.toStdString();
    EXPECT_FALSE(history.contains(QStringLiteral("2030"))) << "no closing row";

    // Disposed on 1 October: the notice, the question, three bookings.
    const qsizetype askedBefore = prompter().questions().size(); // the initial booking's question
    drive = [&](QDialog& dialog) {
        auto* sale = qobject_cast<TfAnlVerkauf*>(&dialog);
        EXPECT_NE(sale, nullptr);
        EXPECT_EQ(sale->windowTitle(), QStringLiteral("Anlagenausbuchung"));
        // A text that is no date is refused before the question, not booked on the earlier date.
        test::typeText(sale->EVerkaufsdatum(), QStringLiteral("31.09.2024"));
        sale->BuchenClick();
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Den 31.09.2024 gibt es nicht."));
        EXPECT_EQ(prompter().questions().size(), askedBefore);
        EXPECT_EQ(sale->result(), int(QDialog::Rejected));
        test::typeText(sale->EVerkaufsdatum(), QStringLiteral("01.10.2024"));
        sale->EVerkaufsdatum()->setDate(QDate(Year, 10, 1));
        EXPECT_EQ(sale->amount(0)->text(), QStringLiteral("1.011,00"));
        EXPECT_EQ(sale->amount(1)->text(), QStringLiteral("-60,00")) << "the excess of the full year comes back";
        EXPECT_EQ(sale->amount(2)->text(), QStringLiteral("1.071,00"));
        prompter().expectQuestion(Answer::Yes);
        sale->BuchenClick();
        return sale->result();
    };
    window.AnlageAusbuchen();
    EXPECT_TRUE(prompter().messages().size() >= 1);
    asset = window.currentAsset();
    EXPECT_TRUE(AnlageVerkauft(*asset)) << prompter().lastMessage().text.toStdString();
    EXPECT_EQ(asset->SALDO, Money());
    EXPECT_EQ(m_bu->GetSaldo(QStringLiteral("1400"), Year), Money());
    EXPECT_EQ(m_bu->GetSaldo(QStringLiteral("0400"), Year), Money());
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG where ID_HBUCH = 1")), 6);
    // A disposed asset takes no further booking.
    EXPECT_FALSE(window.AfABuchen());
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Anlage verkauft!"));
}

// The depreciation dialog rounds up no further than the book value down to the memo value, and
// its OK refuses an amount above that or below 0 with the largest allowed amount, staying open.
TEST_F(AssetWindows, TheDepreciationDialogKeepsTheAmountWithinTheBookValue)
{
    bookedAsset(QStringLiteral("Häcksler"), QDate(Year, 4, 15), Money::fromInt(1190), *Money::parse(u"1011.50"));
    TfAnlagen window(*m_context);
    QStringList refusals;
    window.setDialogRunner([&](QDialog& dialog) {
        auto* afa = qobject_cast<TfAfaDlg*>(&dialog);
        EXPECT_NE(afa, nullptr);
        if (!afa)
            return int(QDialog::Rejected);
        EXPECT_EQ(afa->EAfa()->text(), QStringLiteral("178,50")) << "9 months of 238,00";
        afa->aufrunden()->click();
        EXPECT_EQ(afa->EAfa()->text(), QStringLiteral("178,50")) << "not up to 179,00: the memo value is 1.011,50";
        afa->abrunden()->click();
        EXPECT_EQ(afa->EAfa()->text(), QStringLiteral("178,00"));
        QPushButton* ok = afa->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        for (const char* typed : {"2.000,00", "-5,00", "178,51"}) {
            test::typeText(afa->EAfa(), QString::fromLatin1(typed));
            ok->click();
            EXPECT_EQ(afa->result(), 0) << typed << ": the dialog stays open";
            refusals << prompter().lastMessage().text;
        }
        test::typeText(afa->EAfa(), QStringLiteral("178,50"));
        ok->click();
        return afa->result();
    });
    EXPECT_TRUE(window.AfABuchen());
    ASSERT_EQ(refusals.size(), 3);
    EXPECT_EQ(refusals[0], QStringLiteral("Eine Abschreibung von 2.000,00 ist nicht möglich: erlaubt sind 0,01 bis 178,50 "
                                          "(Buchwert 1.190,00 abzüglich Erinnerungswert 1.011,50).\nBuchung nicht möglich!"));
    EXPECT_TRUE(refusals[1].startsWith(QStringLiteral("Eine Abschreibung von -5,00 ist nicht möglich"))) << refusals[1].toStdString();
    EXPECT_TRUE(refusals[2].startsWith(QStringLiteral("Eine Abschreibung von 178,51 ist nicht möglich"))) << refusals[2].toStdString();
    EXPECT_EQ(window.currentAsset()->SALDO, *Money::parse(u"1011.50"));
}

// A book value below the schedule gives a proposal of 0,00: OK books nothing and the dialog stays
// open, so the year stays free for its real depreciation, which books afterwards.
TEST_F(AssetWindows, ADepreciationOfZeroBooksNothingAndTheRealOneBooksAfterwards)
{
    Asset a = bookedAsset(QStringLiteral("Gießkannenwagen"), QDate(Year, 1, 10), Money::fromInt(1000), Money::fromInt(1));
    // Written down by hand below the schedule's 800,00 at the year's end.
    a.SALDO = Money::fromInt(700);
    UnitOfWork::run(fb(), [&](db::Transaction& t) { WriteAsset(t, a); });
    const auto depreciations = [&] {
        return count(QStringLiteral("select count(*) as N from T_BUCHUNG where TYP = 'A'"));
    };
    TfAnlagen window(*m_context);
    const int life = window.currentAsset()->RESTDAUER;
    QString refusal;
    window.setDialogRunner([&](QDialog& dialog) {
        auto* afa = qobject_cast<TfAfaDlg*>(&dialog);
        EXPECT_NE(afa, nullptr);
        if (!afa)
            return int(QDialog::Rejected);
        EXPECT_EQ(afa->EAfa()->text(), QStringLiteral("0,00"));
        EXPECT_EQ(afa->ENeuerBuchwert()->text(), QStringLiteral("700,00"));
        afa->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(afa->result(), 0) << "the dialog stays open";
        refusal = prompter().lastMessage().text;
        afa->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        return afa->result();
    });
    EXPECT_FALSE(window.AfABuchen());
    EXPECT_EQ(refusal, QStringLiteral("Eine Abschreibung von 0,00 wird nicht gebucht."));
    EXPECT_EQ(depreciations(), 0);
    EXPECT_EQ(window.currentAsset()->SALDO, Money::fromInt(700));
    EXPECT_EQ(window.currentAsset()->ID_BUCH, 0);
    EXPECT_EQ(window.currentAsset()->RESTDAUER, life);

    // The year's real depreciation, typed.
    window.setDialogRunner([&](QDialog& dialog) {
        auto* afa = qobject_cast<TfAfaDlg*>(&dialog);
        if (!afa)
            return int(QDialog::Rejected);
        test::typeText(afa->EAfa(), QStringLiteral("140,00"));
        afa->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return afa->result();
    });
    EXPECT_TRUE(window.AfABuchen()) << prompter().lastMessage().text;
    EXPECT_EQ(depreciations(), 2);
    EXPECT_EQ(window.currentAsset()->SALDO, Money::fromInt(560));
    EXPECT_NE(window.currentAsset()->ID_BUCH, 0);
    EXPECT_EQ(window.currentAsset()->RESTDAUER, life - 1);
}

TEST_F(AssetWindows, TheMaskChecksRatesAndTheMoneyAccount)
{
    TfAnlagen window(*m_context);
    struct Case {
        const char* rate;
        int life;
        const char* refusal;
    };
    const Case cases[] = {
        {"25", 5, "Abschreibungsprozentsatz darf max. 20,0% betragen!"},
        {"15", 20, "Abschreibungsprozentsatz darf max. das 2-fache der Linearvariante betragen!"},
        {"20", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        prompter().clear();
        window.setDialogRunner([&](QDialog& dialog) {
            auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
            typeAsset(*mask, "2.000,00", [&](TfAnlagenMask& m) {
                m.ArtBox()->setCurrentIndex(1);
                m.ENutzdauer()->setValue(c.life);
                test::typeText(m.EProzent(), QString::fromLatin1(c.rate));
            });
            return mask->result();
        });
        const int before = assetCount();
        if (!*c.refusal)
            prompter().expectQuestion(Answer::No); // the initial booking, offered after saving
        window.newAsset();
        if (*c.refusal) {
            EXPECT_EQ(prompter().lastMessage().text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(assetCount(), before);
        } else {
            EXPECT_EQ(assetCount(), before + 1);
        }
    }

    // Without a money account only as an asset that existed before.
    for (bool existing : {false, true}) {
        prompter().clear();
        window.setDialogRunner([&](QDialog& dialog) {
            auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
            typeAsset(*mask, "500,00", [&](TfAnlagenMask& m) {
                m.GKBox()->showKey(Value());
                m.GKBox()->setCurrentIndex(-1);
                m.cbVorhanden()->setChecked(existing);
            });
            return mask->result();
        });
        const int before = assetCount();
        if (existing)
            prompter().expectQuestion(Answer::No);
        window.newAsset();
        if (existing) {
            EXPECT_EQ(assetCount(), before + 1);
        } else {
            EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Geldkonto fehlt !"));
            EXPECT_EQ(assetCount(), before);
        }
    }
}

// A date field whose text is no date keeps its earlier date; saving or calculating must not
// take that one instead of the date shown.
TEST_F(AssetWindows, TheMaskRefusesADateFieldThatHoldsNoDate)
{
    enum class Button { Save, History, Valuation };
    struct Case {
        DateEdit* (TfAnlagenMask::*field)() const;
        const char* text;
        Button button;
    };
    const Case cases[] = {
        {&TfAnlagenMask::EDatum, "31.02.2024", Button::Save},
        {&TfAnlagenMask::EADatum, "30.02.2024", Button::Save},
        {&TfAnlagenMask::EADatum, "31.04.2024", Button::History},
        {&TfAnlagenMask::ERestwertPer, "31.06.2025", Button::Valuation},
    };
    TfAnlagen window(*m_context);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompter().clear();
        bool historyShown = false;
        window.setDialogRunner([&](QDialog& dialog) {
            if (qobject_cast<TfWertverlauf*>(&dialog)) {
                historyShown = true;
                return int(QDialog::Rejected);
            }
            auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
            EXPECT_NE(mask, nullptr);
            if (!mask)
                return int(QDialog::Rejected);
            if (c.button == Button::Save) {
                typeAsset(*mask, "800,00", [&](TfAnlagenMask& m) { test::typeText((m.*c.field)(), QString::fromLatin1(c.text)); });
                return mask->result();
            }
            test::typeText(mask->EBetrag(), QStringLiteral("800,00"));
            emit mask->EBetrag()->moneyEdited();
            test::typeText(mask->EDatum(), QStringLiteral("15.04.2024"));
            test::typeText(mask->EADatum(), QStringLiteral("15.04.2024"));
            mask->ENutzdauer()->setValue(5);
            mask->ERestwertPer()->setDate(QDate(Year, 12, 31));
            test::typeText((mask->*c.field)(), QString::fromLatin1(c.text));
            if (c.button == Button::History)
                mask->WertverlaufClick();
            else
                mask->RestwertClick();
            EXPECT_TRUE(mask->lbRestwert()->text().isEmpty()) << "no value calculated";
            return int(QDialog::Rejected);
        });
        const int before = assetCount();
        window.newAsset();
        EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Den %1 gibt es nicht.").arg(QLatin1String(c.text)));
        EXPECT_EQ(assetCount(), before);
        EXPECT_FALSE(historyShown);
    }
}

// A user types the booking date key by key into a new asset: the acquisition date, still
// empty, takes the whole date, not what the first keys read as (01.01. from "01").
TEST_F(AssetWindows, TheAcquisitionDateTakesTheWholeTypedBookingDate)
{
    const auto typeKeys = [](QLineEdit* edit, const QString& text) {
        edit->selectAll();
        for (const QChar key : text)
            test::pressKey(edit, 0, QString(key));
    };
    TfAnlagen window(*m_context);
    window.setDialogRunner([&](QDialog& dialog) {
        auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
        EXPECT_NE(mask, nullptr);
        if (!mask)
            return int(QDialog::Rejected);
        EXPECT_TRUE(mask->EADatum()->isEmpty());
        typeKeys(mask->EDatum(), QStringLiteral("01.12.2024"));
        EXPECT_EQ(mask->EDatum()->date(), QDate(2024, 12, 1));
        EXPECT_EQ(mask->EADatum()->date(), QDate(2024, 12, 1));

        // An acquisition date of the user's own stays when the booking date changes later.
        typeKeys(mask->EADatum(), QStringLiteral("15.11.2024"));
        typeKeys(mask->EDatum(), QStringLiteral("02.12.2024"));
        EXPECT_EQ(mask->EADatum()->date(), QDate(2024, 11, 15));
        return int(QDialog::Rejected);
    });
    window.newAsset();
    EXPECT_EQ(assetCount(), 0);
}

TEST_F(AssetWindows, EditingABookedAssetTakesItsBookingsBack)
{
    TfAnlagen window(*m_context);
    window.setDialogRunner([&](QDialog& dialog) {
        auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
        typeAsset(*mask, "1.000,00");
        return mask->result();
    });
    prompter().expectQuestion(Answer::No);
    window.newAsset();
    window.AnlageBuchen();
    ASSERT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 1);
    window.setDialogRunner([&](QDialog& dialog) {
        auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
        test::typeText(mask->EInventarNr(), QStringLiteral("INV-2"));
        prompter().expectQuestion(Answer::Yes);
        mask->SpeichernClick();
        return mask->result();
    });
    window.openMask(false);
    EXPECT_EQ(prompter().questions().last(),
              QStringLiteral("Speichern der Änderung?\nZugehörige Buchungen (inkl. Erstbuchung) werden gelöscht!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_BUCHUNG")), 0);
    const std::optional<Asset> asset = window.currentAsset();
    EXPECT_EQ(asset->INVENTARNR, QStringLiteral("INV-2"));
    EXPECT_EQ(asset->ANJAHR, 0);
    EXPECT_EQ(m_bu->GetSaldo(QStringLiteral("1200"), Year), Money());
}

TEST_F(AssetWindows, OldLowValueLimitHintAndTheNewYearCopy)
{
    m_context->settings().WriteItem(Settings::GWG, 410.0);
    TfAnlagen window(*m_context);
    window.FormActivate();
    EXPECT_EQ(prompter().lastMessage().text, QStringLiteral("Ab 2018 beträgt der Nettowert für GWG 800€.\n"
                                                            "Nach Abschluss von 2017 bitte in Fibu-Einstellungen ändern."));
    window.setDialogRunner([&](QDialog& dialog) {
        auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
        typeAsset(*mask, "300,00");
        return mask->result();
    });
    prompter().expectQuestion(Answer::No);
    window.newAsset();
    // A low-value asset (below 410 net, 487.90 gross) is written off at once when so answered.
    prompter().expectQuestion(Answer::Yes);
    window.AnlageBuchen();
    EXPECT_EQ(prompter().questions().last(),
              QStringLiteral("Anlage als GWG (geringwertiges Wirtschaftsgut) buchen?\nDie Anlage wird dann sofort mit "
                             "Erinnerungswert von 0,00 abgeschrieben"));
    EXPECT_EQ(window.currentAsset()->SALDO, Money());

    TfNewYear dialog(*m_context);
    dialog.cbAnlagen()->setChecked(true);
    prompter().expectQuestion(Answer::Yes);
    dialog.OKBtnClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_ANLAGEN where JAHR = 2025")), 1);
}

TEST_F(AssetWindows, ThePrintsListTheClosingRowAndExactSums)
{
    m_context->state().conn.embedmode = true;
    TQELR module(m_dm->IB(), m_context->tempTables(), m_context->settings(), m_context->state());
    std::vector<reports::PreparedReport> shown;
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    m_context->reportsOverride = &module;
    TfAnlagen window(*m_context);
    for (const char* amount : {"1.000,00", "333,33"}) {
        window.setDialogRunner([&](QDialog& dialog) {
            auto* mask = qobject_cast<TfAnlagenMask*>(&dialog);
            typeAsset(*mask, amount);
            return mask->result();
        });
        prompter().expectQuestion(Answer::No);
        window.newAsset();
        if (QLatin1String(amount) == QLatin1String("333,33"))
            prompter().expectQuestion(Answer::No); // below the low-value limit: asked, not taken
        window.AnlageBuchen();
        window.setDialogRunner([&](QDialog& dialog) {
            dialog.accept();
            return dialog.result();
        });
        window.AfABuchen();
    }
    ASSERT_EQ(assetCount(), 2);

    window.frTab()->CD().setCurrentRow(0);
    window.printPlan();
    ASSERT_EQ(shown.size(), 1u) << (prompter().messages().isEmpty() ? std::string() : prompter().lastMessage().text.toStdString());
    const auto pdfText = [&](const char* name) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QString::fromLatin1(name));
        module.ExportPDF(pdf);
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    };
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    const QString plan = pdfText("plan.pdf");
    EXPECT_TRUE(plan.contains(QStringLiteral("Abschreibungsplan"))) << plan.toStdString();
    EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("31\\.12\\.2030\\s+1,00\\s+0,00\\s+1,00")))) << plan.toStdString();
    EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("Summe\\s+999,00")))) << plan.toStdString();

    window.printList();
    ASSERT_EQ(shown.size(), 2u);
    const QString list = pdfText("liste.pdf");
    // 150.00 + 50.00 of depreciation, 850.00 + 283.33 of book value.
    EXPECT_TRUE(list.contains(QRegularExpression(QStringLiteral("Summen\\s+200,00\\s+1\\.133,33")))) << list.toStdString();
}

} // namespace
} // namespace qel
