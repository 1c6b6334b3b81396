// The bank-account frame: the IBAN edit's checks and derivations, the three buttons and the
// two lists, driven through its slots and the scripted prompter.

#include "TestDatabase.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "payments/ui/TfrBLZBankG.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qel;
using Answer = Prompter::Answer;

namespace {

// Selects everything, then sends one key press carrying the whole text, so the text replaces what
// was there. An empty text is sent as Delete, which removes the selection.
void typeText(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, text.isEmpty() ? Qt::Key_Delete : 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

void sendFocus(QWidget* widget, QEvent::Type type, Qt::FocusReason reason)
{
    QFocusEvent event(type, reason);
    QApplication::sendEvent(widget, &event);
}

// Five text fields with their widths. A nonzero n is appended to each name, e.g. bankFields(2)
// gives BLZ2, BANK2, BIC2, IBAN2, KTO2.
FieldDefs bankFields(int n = 0)
{
    const QString s = n ? QString::number(n) : QString();
    FieldDefs defs;
    for (auto [name, size] : {std::pair{"BLZ", 8}, {"BANK", 30}, {"BIC", 11}, {"IBAN", 34}, {"KTO", 12}}) {
        FieldDef f;
        f.name = QString::fromLatin1(name) + s;
        f.type = Value::Type::Text;
        f.size = size;
        defs.push_back(f);
    }
    return defs;
}

// The notice expected for bank code 12030000, which is in neither T_BANKEN nor the frame's list.
const QString NoBicNotice = QStringLiteral(
    "Zu dieser BLZ (12030000) konnte keine BIC ermittelt werden.\n"
    "Für SEPA (Lastschr. od. Überw.) wird die BIC aber benötigt.\n"
    "Sie kann in den Stammdaten-Banken manuell ergänzt werden.");

class BankFrame : public qel::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The Berliner Bank row has a null BIC, which later tests use for the no-BIC case.
        const VarArray banks[] = {
            {"37040044", "Commerzbank", "Commerzbank Köln", "COBADEFFXXX"},
            {"10020030", "Berliner Bank", "Berliner Bank", Value()},
            {"50010517", "ING-DiBa", "ING", "INGDDEFFXXX"},
        };
        ASSERT_TRUE(ExecuteIBSQL(db(), "delete from T_BANKEN")); // a few banks of our own instead of the shipped list
        for (const VarArray& bank : banks)
            ASSERT_TRUE(ExecuteIBSQL(db(), "insert into T_BANKEN (BLZ, BANK, KURZBEZ, BIC) values (?, ?, ?, ?)", bank));
        // One record with five empty values, so the frame edits an existing row.
        set.open({bankFields(), {VarArray(5)}});
        // Given out of bank-code order; the list test still expects the bank-code box ordered
        // 10020030, 37040044, 50010517.
        frame.setBanks(db(), {{"50010517", "ING", "INGDDEFFXXX"},
                              {"37040044", "Commerzbank Köln", "COBADEFFXXX"},
                              {"10020030", "Berliner Bank", ""}});
    }
    void bind() { frame.bind(binding); }
    QString field(const char* name) const { return set.value(name).toString(); }

    // Declaration order matters: ScopedPrompter takes the prompter declared before it and is
    // destroyed first, and the binding needs the record set above it.
    ScriptedPrompter prompter;
    ScopedPrompter scoped{prompter};
    RecordSet set;
    FormBinding binding{set};
    TfrBLZBankG frame;
};

TEST_F(BankFrame, AnEmptyIbanStaysEmptySoAPastedOneIsNotDoubled)
{
    bind();
    sendFocus(frame.EIBAN(), QEvent::FocusIn, Qt::TabFocusReason);
    // An IBAN pasted after a "DE" prefix would start "DEDE".
    EXPECT_EQ(frame.EIBAN()->text(), "") << "no country is offered: a pasted IBAN would begin with it twice";
    EXPECT_TRUE(frame.leaveIban());
    EXPECT_TRUE(set.value("IBAN").isEmpty());
    typeText(frame.EIBAN(), "DE89370400440532013000");
    EXPECT_TRUE(frame.leaveIban());
    EXPECT_EQ(field("IBAN"), "DE89370400440532013000");
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.questions().isEmpty());
}

TEST_F(BankFrame, PastedBlanksOfEveryKindDoNotMakeAGoodIbanFaulty)
{
    frame.setIbanCompact(true);
    bind();
    // Zero-width spaces, no-break spaces and a narrow no-break space are all removed, leaving the
    // 22 characters that pass the check.
    typeText(frame.EIBAN(), QString::fromUtf8("\u200BDE89\u00A03704\u00A00044 0532\u202F0130 00\u200B"));
    EXPECT_TRUE(frame.leaveIban());
    EXPECT_TRUE(prompter.questions().isEmpty());
    EXPECT_EQ(field("IBAN"), "DE89370400440532013000");
    EXPECT_EQ(field("BLZ"), "37040044");
}

TEST_F(BankFrame, AGermanIbanFillsOnlyTheEmptyFields)
{
    bind();
    typeText(frame.EKTO(), "4711");
    // The bank code is read from the IBAN: "3704 0044", after the country and check digits, gives
    // 37040044. Bank name and BIC then come from the list.
    typeText(frame.EIBAN(), "DE89 3704 0044 0532 0130 00");
    EXPECT_TRUE(frame.leaveIban());
    EXPECT_EQ(field("IBAN"), "DE89 3704 0044 0532 0130 00") << "stored as typed";
    EXPECT_EQ(field("BLZ"), "37040044");
    EXPECT_EQ(field("BANK"), "Commerzbank Köln");
    EXPECT_EQ(field("BIC"), "COBADEFFXXX");
    EXPECT_EQ(field("KTO"), "4711") << "a typed value is never overwritten";
    EXPECT_EQ(frame.BLZBox()->currentText(), "37040044");
    EXPECT_EQ(frame.EBIC()->text(), "COBADEFFXXX");
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.questions().isEmpty());
}

TEST_F(BankFrame, AnUnknownBankCodeIsNoticedAndLeavesBankAndBicEmpty)
{
    bind();
    // The bank code is taken from positions 5–12 (12030000) and the account from the last ten
    // digits (0000202051). The unknown bank code produces one information message and no BIC.
    typeText(frame.EIBAN(), "DE02120300000000202051");
    EXPECT_TRUE(frame.leaveIban());
    EXPECT_EQ(field("BLZ"), "12030000");
    EXPECT_EQ(field("KTO"), "0000202051");
    EXPECT_TRUE(set.value("BANK").isEmpty());
    EXPECT_TRUE(set.value("BIC").isEmpty());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.lastMessage(), (ScriptedPrompter::Message{ScriptedPrompter::MessageKind::Information, NoBicNotice}));
}

TEST_F(BankFrame, AForeignIbanIsKeptWithoutCuttingAGermanAccountOutOfIt)
{
    bind();
    // A non-German IBAN gives no bank code or account, so all four derived fields stay empty and
    // nothing is asked.
    for (const char* iban : {"GB82WEST12345698765432", "NL91 ABNA 0417 1643 00"}) {
        typeText(frame.EIBAN(), iban);
        EXPECT_TRUE(frame.leaveIban()) << iban;
        EXPECT_EQ(field("IBAN"), iban);
        for (const char* f : {"BLZ", "BANK", "BIC", "KTO"})
            EXPECT_TRUE(set.value(f).isEmpty()) << iban << " " << f;
    }
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.questions().isEmpty());
}

TEST_F(BankFrame, AFaultyIbanIsQuestionedAndMayBeKept)
{
    bind();
    // The four faults are a changed last digit, 21 instead of 22 characters, a letter O among the
    // digits (reported as a check-digit fault) and hyphens.
    const struct { const char* iban; const char* reason; } faulty[] = {
        {"DE89370400440532013001", "Prüfziffern"},
        {"DE8937040044053201300", "Eine IBAN aus DE hat 22 Stellen, diese hat 21."},
        {"de89 37O4 0044 0532 0130 00", "Prüfziffern"},
        {"DE89-3704-0044-0532-0130-00", "Zeichen \"-\""},
    };
    for (const auto [iban, reason] : faulty) {
        prompter.clear();
        typeText(frame.EIBAN(), iban);
        // Answering No keeps the focus in the edit (leaveIban false); the Yes that follows accepts
        // the faulty text unchanged.
        prompter.expectQuestion(Answer::No);
        EXPECT_FALSE(frame.leaveIban()) << iban;
        ASSERT_EQ(prompter.questions().size(), 1);
        EXPECT_TRUE(prompter.questions().front().startsWith("IBAN fehlerhaft.\n")) << prompter.questions().front();
        EXPECT_TRUE(prompter.questions().front().endsWith("\nTrotzdem weiter?")) << prompter.questions().front();
        EXPECT_TRUE(prompter.questions().front().contains(QString::fromUtf8(reason))) << prompter.questions().front();
        prompter.expectQuestion(Answer::Yes);
        EXPECT_TRUE(frame.leaveIban()) << iban;
        EXPECT_EQ(field("IBAN"), iban) << "the text stays as typed";
        EXPECT_TRUE(set.value("BLZ").isEmpty());
    }
}

TEST_F(BankFrame, TheIbanIsComputedFromAccountAndBankCodeAfterAsking)
{
    bind();
    // The 9-digit account is zero-padded to ten digits, 0532013000. With bank code 37040044 this
    // yields DE89370400440532013000.
    typeText(frame.EKTO(), "532013000");
    typeText(frame.BLZBox()->lineEdit(), "37040044");

    prompter.expectQuestion(Answer::No);
    frame.calcIban();
    EXPECT_EQ(prompter.questions(), QStringList{"IBAN ersetzen mit: \nDE89370400440532013000"});
    EXPECT_TRUE(set.value("IBAN").isEmpty());

    prompter.expectQuestion(Answer::Yes);
    frame.calcIban();
    EXPECT_EQ(field("IBAN"), "DE89370400440532013000");
    EXPECT_EQ(frame.EIBAN()->text(), "DE89370400440532013000");

    // Something missing is named by the computation; nothing is asked.
    prompter.clear();
    typeText(frame.EKTO(), "");
    // An empty account stops the computation with a message before any question, and the stored
    // IBAN from the previous step stays.
    frame.calcIban();
    EXPECT_TRUE(prompter.questions().isEmpty());
    EXPECT_EQ(prompter.lastMessage().text, "KONTO unbekannt, Berechnung nicht möglich!");
    EXPECT_EQ(field("IBAN"), "DE89370400440532013000");
}

TEST_F(BankFrame, ClearingAsksFirstAndFillingDerivesFromTheIban)
{
    // The values are set before binding, so the frame starts with them filled.
    set.edit();
    for (auto [f, v] : {std::pair{"BLZ", "10020030"}, {"BANK", "Alt"}, {"BIC", "ALTXDEFF"},
                        {"IBAN", "DE89370400440532013000"}, {"KTO", "1"}})
        set.setValue(f, v);
    bind();

    prompter.expectQuestion(Answer::No);
    frame.clearBankData();
    EXPECT_EQ(prompter.questions(), QStringList{"Bankverbindungsdaten löschen?"});
    EXPECT_EQ(field("BANK"), "Alt");

    // Unlike leaving the IBAN edit, filling overwrites the existing values: BLZ 10020030 and BANK
    // "Alt" become those derived from the IBAN.
    frame.fillBankData();
    EXPECT_EQ(field("BLZ"), "37040044");
    EXPECT_EQ(field("BANK"), "Commerzbank Köln");
    EXPECT_EQ(field("BIC"), "COBADEFFXXX");
    EXPECT_EQ(field("KTO"), "0532013000");
    EXPECT_EQ(frame.BankBox()->currentText(), "Commerzbank Köln");

    prompter.expectQuestion(Answer::Yes);
    frame.clearBankData();
    for (const char* f : {"BLZ", "BANK", "BIC", "IBAN", "KTO"})
        EXPECT_TRUE(set.value(f).isEmpty()) << f;
    // Both scripted answers (No, then Yes) must have been consumed.
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(BankFrame, ChoosingFromTheListsFillsTheOtherFields)
{
    bind();
    QStringList blzEntries;
    for (int i = 0; i < frame.BLZBox()->count(); ++i)
        blzEntries << frame.BLZBox()->itemText(i);
    // Each entry reads "bank code, short name, BIC". The Berliner Bank entry ends in ", " because
    // its BIC is empty.
    EXPECT_EQ(blzEntries, (QStringList{"10020030, Berliner Bank, ", "37040044, Commerzbank Köln, COBADEFFXXX",
                                       "50010517, ING, INGDDEFFXXX"}));

    frame.chooseBlz(1);
    EXPECT_EQ(field("BLZ"), "37040044");
    EXPECT_EQ(field("BANK"), "Commerzbank Köln");
    EXPECT_EQ(field("BIC"), "COBADEFFXXX");
    EXPECT_EQ(frame.BLZBox()->currentText(), "37040044");

    // Picking a bank without a BIC must clear the Commerzbank BIC chosen just before.
    frame.chooseBank(0);  // "Berliner Bank": no BIC
    EXPECT_EQ(field("BANK"), "Berliner Bank");
    EXPECT_EQ(field("BLZ"), "10020030");
    EXPECT_TRUE(set.value("BIC").isEmpty());
}

TEST_F(BankFrame, TheBicIsUpperCasedWhenLeft)
{
    bind();
    typeText(frame.EBIC(), "cobadeffxxx");
    frame.leaveBic();
    EXPECT_EQ(field("BIC"), "COBADEFFXXX");
    EXPECT_EQ(frame.EBIC()->text(), "COBADEFFXXX");
}

TEST_F(BankFrame, ACompactFrameStoresTheIbanWithoutBlanks)
{
    frame.setIbanCompact(true);
    bind();
    // In the compact frame, typing alone already stores the upper-cased text without blanks,
    // before leaving. The edit shows it again in groups of four after post and refresh.
    typeText(frame.EIBAN(), "de89 3704 0044 0532 0130 00");
    EXPECT_EQ(field("IBAN"), "DE89370400440532013000");
    EXPECT_TRUE(frame.leaveIban());
    binding.post();
    binding.refresh();
    EXPECT_EQ(frame.EIBAN()->text(), "DE89 3704 0044 0532 0130 00");
}

TEST_F(BankFrame, HostsMayBindNumberedFields)
{
    RecordSet federation;
    federation.open({bankFields(2), {VarArray(5)}});
    FormBinding b(federation);
    TfrBLZBankG second;
    // The bank list passed here is empty, yet BLZ2 and BIC2 are expected to hold the Commerzbank
    // values present in T_BANKEN.
    second.setBanks(db(), {});
    second.bind(b, BankFields::numbered(2));
    typeText(second.EIBAN(), "DE89370400440532013000");
    EXPECT_TRUE(second.leaveIban());
    EXPECT_EQ(federation.value("BLZ2"), Value("37040044"));
    EXPECT_EQ(federation.value("BIC2"), Value("COBADEFFXXX"));
}

} // namespace

namespace {


// Uses the BankFrame fixture from the earlier anonymous namespace; both belong to this file's one
// unnamed namespace.
TEST_F(BankFrame, FocusMovesRunTheIbanStepsButAMessageBoxDoesNot)
{
    bind();
    sendFocus(frame.EIBAN(), QEvent::FocusIn, Qt::TabFocusReason);
    EXPECT_TRUE(set.value("IBAN").isEmpty());
    typeText(frame.EIBAN(), "DE89370400440532013001");
    // A question box taking the focus is no leaving: nothing is asked.
    sendFocus(frame.EIBAN(), QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(prompter.questions().isEmpty());
    prompter.expectQuestion(Answer::Yes);
    // A Tab focus-out is a real leave, so the faulty IBAN typed above is questioned once.
    sendFocus(frame.EIBAN(), QEvent::FocusOut, Qt::TabFocusReason);
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_TRUE(prompter.questions().front().startsWith("IBAN fehlerhaft.\n")) << prompter.questions().front();

    typeText(frame.EBIC(), "ingddeffxxx");
    // Leaving the BIC edit by mouse upper-cases it, as leaveBic does.
    sendFocus(frame.EBIC(), QEvent::FocusOut, Qt::MouseFocusReason);
    EXPECT_EQ(field("BIC"), "INGDDEFFXXX");
}

} // namespace
