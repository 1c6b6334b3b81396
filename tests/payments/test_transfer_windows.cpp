// The transfer list window and its row forms, headless: the parts of the window, which form a
// row opens, new rows that a cancel or the close button leaves out, the pickers and the own
// account, the checks of OK, marking, releasing an export date and the three prints.

#include "TypedKeys.h"
#include "TestAppContext.h"
#include "TestDatabase.h"

#include "payments/ui/TfUebWList.h"
#include "payments/ui/TransferRowForm.h"
#include "reports/TQELR.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Settings.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/MoneyEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Side = TransferRowForm::Side;

// Types into a line edit key by key, as a user does (masks and validators apply).
void type(QWidget* widget, const QString& text)
{
    // ASSERT here returns only from this helper, so a missing field or one that is not a QLineEdit
    // fails the test while the caller goes on with the untouched form.
    ASSERT_NE(widget, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(edit, nullptr);
    // Focus, select-all and one Backspace clear the old text through the same key path the user
    // takes, so the typed text replaces what a picker or an earlier call left rather than being
    // appended to it.
    edit->setFocus();
    edit->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &erase);
    test::typeKeys(edit, text);
    // The FocusOut ends the edit as leaving the field would, so whatever the edit does on losing
    // focus runs before the caller reads the text or presses OK.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

// The first entry whose text starts with startOfText wins, so a prefix shared by several entries
// picks the earliest; the box index and form.pick get the same index i, so box and form agree on
// the choice.
void choose(QComboBox* box, const QString& startOfText, TransferRowForm& form, Side side, PartyKind kind)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(startOfText)) {
            box->setCurrentIndex(i);
            form.pick(side, kind, i);
            return;
        }
    // FAIL ends only this helper; the caller's later checks still run and then report against
    // unchanged fields.
    FAIL() << "no entry " << startOfText.toStdString();
}

// Each test starts with one club (7), one member of that club with bank data, a mandate date and
// no archive flag, and one lessor whose IBAN and BIC equal the club's, with club 7 current and
// SEPA on.
class TransferWindows : public test::DatabaseTest {
protected:
    TransferWindows()
    {
        sql("insert into T_VEREINE (ID_VE, VEREIN, NAME, VNR, IBAN, BIC, BANK) values (7, 'KGV Sonnenschein', "
            "'Kleingärtnerverein Sonnenschein e.V.', '0007', 'DE02120300000000202051', 'BYLADEM1001', 'DKB')");
        sql("insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, IBAN, BIC, BANK, SEPA_DATUM, ARCHIVSATZ) values "
            "(1, 7, 17, 'Müller', 'Jörg', 'DE89370400440532013000', 'COBADEFFXXX', 'Commerzbank', '2022-01-02', null)");
        sql("insert into T_VERPACHT (ID_VP, VPNR, NAME, VORNAME, IBAN, BIC, BANK) values "
            "(5, 'VP-5', 'Stadt', 'Leipzig', 'DE02120300000000202051', 'BYLADEM1001', 'DKB')");
        // The current club id matches the inserted club, whose short name, IBAN, BIC and bank the
        // own-account checks below expect.
        context.state().pID_VE = 7;
        // SEPA is on unless a test switches it; the form-kind test sets it again before each of
        // its windows.
        sepa(true);
    }

    // The result of ExecuteIBSQL is dropped, so a failing statement does not stop the test here;
    // the later checks show it.
    void sql(const QString& statement, const db::Params& params = {}) { ExecuteIBSQL(db(), statement, params); }
    // Counts saved rows in the table, not in the window's grid, so it shows what really reached
    // the database, also after a window is closed.
    int rows() { return GetIBSQLResult(db(), "N", "select count(*) as N from T_UEBWLIST").toInt(); }
    // Only the id is bound; name is spliced into the SQL text, so it must be a plain column name.
    Value column(const char* name, int id)
    {
        return GetIBSQLResult(db(), QString::fromLatin1(name),
                              QStringLiteral("select %1 from T_UEBWLIST where ID_UEBW = ?").arg(name), {id});
    }
    void sepa(bool on) { context.settings().WriteItem(Settings::SEPAON, on); }

    // A list whose forms are handed to `drive`; its result is the form's.
    std::unique_ptr<TfUebWList> list(std::function<int(TransferRowForm&)> drive)
    {
        auto window = std::make_unique<TfUebWList>(context);
        // The runner takes the place of showing each dialog: it records the form as
        // "objectName|windowTitle" in shownForms and hands it to drive, whose int becomes the
        // dialog result; a dialog that is not a TransferRowForm fails the expectation and counts
        // as rejected.
        window->setDialogRunner([this, drive](QDialog& dialog) {
            auto* form = dynamic_cast<TransferRowForm*>(&dialog);
            // EXPECT rather than ASSERT, because the lambda must still return an int.
            EXPECT_NE(form, nullptr);
            shownForms << dialog.objectName() + u'|' + dialog.windowTitle();
            return form ? drive(*form) : int(QDialog::Rejected);
        });
        return window;
    }

    // The context works on the fixture's database; shownForms lives as long as the fixture, so a
    // test that opens several forms clears it itself.
    test::TestAppContext context{db()};
    QStringList shownForms;
};

TEST_F(TransferWindows, TheWindowHasItsPartsAndTheExportsWaitForTheirDialogs)
{
    TfUebWList window(context);
    // A fresh window defaults to the first of the two types, the debits, whose entry text is
    // checked here.
    EXPECT_EQ(window.windowTitle(), "Überweisungsliste");
    EXPECT_EQ(window.frTab()->Modulname(), "UEBERWEISUNGEN");
    EXPECT_EQ(window.TypBox()->currentText(), "Lastschriften");
    EXPECT_EQ(window.TypBox()->count(), 2);
    EXPECT_FALSE(window.TypBox()->toolTip().isEmpty());
    QStringList commands;
    // Separators become "-" and disabled actions get " (aus)", so this one comparison checks the
    // order, the separators and that every command is enabled at the start.
    for (QAction* a : window.commandMenu()->actions())
        commands << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (aus)"));
    EXPECT_EQ(commands, (QStringList{"alle offenen Lastschriften markieren", "alle offenen Gutschriften markieren", "-",
                                     "aus markierten Zeilen SEPA-Lastschrift-Datei erzeugen",
                                     "aus markierten Zeilen SEPA-Gutschrift-Datei erzeugen", "-",
                                     "aus markierten Zeilen DTAUS-Datei erzeugen", "Ausführungsdatum rücksetzen"}));
    EXPECT_EQ(window.action("aus markierten Zeilen SEPA-Lastschrift-Datei erzeugen")->toolTip(),
              "nur für Lastschriften - Überweisungen werden ignoriert");
    QStringList prints;
    // The print menu is compared by texts only, without separator or enabled marks.
    for (QAction* a : window.printMenu()->actions())
        prints << a->text();
    EXPECT_EQ(prints, (QStringList{"gesamte Tabelle als Liste", "Drucke einzelne Überweisung auf A4 unten",
                                   "Drucke zwei Überweisungen auf A4 Doppelträger"}));
}

TEST_F(TransferWindows, EachKindOpensItsFormAndCancelOrCloseLeaveNoRow)
{
    // Each case pairs the SEPA switch and the type index with the expected
    // "objectName|windowTitle" of the form that opens.
    struct Case {
        bool sepaOn;
        int typ; // index of TypBox
        const char* form;
    };
    const Case cases[] = {
        {true, 0, "fSEPALastschrift|SEPA-Lastschrift"},
        {true, 1, "fSEPAUebweis|SEPA-Überweisung (Gutschrift)"},
        {false, 0, "fLastschrift|Lastschrift"},
        {false, 1, "fUebweis|Überweisung (Gutschrift)"},
    };
    for (const Case& c : cases) {
        sepa(c.sepaOn);
        for (bool closeButton : {false, true}) {
            // Cleared per round, so exactly one form per NewRow is expected.
            shownForms.clear();
            auto window = list([&](TransferRowForm& form) {
                // The payee field is "EEmpf" for a debit (index 0) and "eEmpf" for a transfer
                // (index 1), so the name follows the type index.
                type(form.field(c.typ == 0 ? "EEmpf" : "eEmpf"), "Halb getippt");
                if (closeButton) {
                    // The close button path: close() first, then the form's result is handed back
                    // as the dialog result.
                    form.close();
                    return form.result();
                }
                form.CancelClick();
                return form.result();
            });
            window->TypBox()->setCurrentIndex(c.typ);
            window->NewRow();
            // On failure the last prompter message is printed to show what the window said instead
            // of opening the form.
            EXPECT_EQ(shownForms, QStringList{QString::fromUtf8(c.form)}) << context.scriptedPrompter().lastMessage().text.toStdString();
            // The grid must be empty as soon as the form returns; the table is counted only after
            // the window is closed, so closing must not save the half-typed row either.
            EXPECT_EQ(window->frTab()->CD().rowCount(), 0) << c.form;
            window->close();
            EXPECT_EQ(rows(), 0) << c.form << (closeButton ? " close button" : " cancel");
        }
    }
}

TEST_F(TransferWindows, ADebitTypedWithPickersAndOwnAccount)
{
    qint64 id = 0;
    QString message;
    auto window = list([&](TransferRowForm& form) {
        // The id is read while the form is open, so the saved row can be found by column() after
        // NewRow returns.
        id = form.binding().value("ID_UEBW").toInt64();
        // The own account as payee: ticked, then unticked: what it filled stays.
        form.cbE()->setChecked(true);
        // Each change of the checkbox is followed by ownAccountClicked for the same side, in that
        // order, as a click would do.
        form.ownAccountClicked(Side::Payee);
        EXPECT_EQ(form.binding().value("EMPF").toString(), "KGV Sonnenschein");
        form.cbE()->setChecked(false);
        form.ownAccountClicked(Side::Payee);
        // After unticking, the club's IBAN is still there, and the checkbox text is the club
        // label.
        EXPECT_EQ(form.binding().value("IBAN_E").toString(), "DE02120300000000202051");
        EXPECT_EQ(form.cbE()->text(), "Verein");

        // A member without mandate reference pays with his member number as mandate.
        choose(form.picker(Side::Payer, PartyKind::Member), "Müller, Jörg", form, Side::Payer, PartyKind::Member);
        // The member's number 17 becomes the mandate id, its mandate date is taken over, and the
        // bank name field shows the member's bank in capitals.
        EXPECT_EQ(form.binding().value("MANDANT_ID").toString(), "17");
        EXPECT_EQ(form.binding().value("SEPA_DATUM").toDate(), QDate(2022, 1, 2));
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.field("EBANK_Z"))->text(), "COMMERZBANK");
        // A lessor: the lessor number, no date.
        choose(form.picker(Side::Payer, PartyKind::Lessor), "Stadt", form, Side::Payer, PartyKind::Lessor);
        EXPECT_EQ(form.binding().value("MANDANT_ID").toString(), "VP-5");
        EXPECT_TRUE(form.binding().value("SEPA_DATUM").isEmpty());
        EXPECT_EQ(form.binding().value("ZAHLPFL").toString(), "Stadt,Leipzig");

        // Typed by hand: umlauts in capitals, a Dutch IBAN, the amount, the purpose.
        type(form.field("meZPflichtiger"), "Jürgen Weiß");
        type(form.field("EIBAN_Z"), "nl91 abna 0417 1643 00");
        type(form.field("eBIC_Z"), "abnanl2a");
        type(form.field("EBetrag"), "1234,5");
        type(form.field("meVZWECK"), "Pacht Gärten");
        // 31.02.2024 is no date, so OK refuses and the form stays open; the refusal is kept for
        // the check after NewRow, and then a valid date lets OK save.
        type(form.field("ESEPADatum"), "31.02.2024");
        EXPECT_FALSE(form.OKClick()) << "no 31 February";
        message = context.scriptedPrompter().lastMessage().text;
        type(form.field("ESEPADatum"), "01.03.2024");
        EXPECT_TRUE(form.OKClick()) << context.scriptedPrompter().lastMessage().text.toStdString();
        return form.result();
    });
    window->NewRow();
    EXPECT_FALSE(message.isEmpty());
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(column("ZAHLPFL", id).toString(), "JÜRGEN WEISS");
    EXPECT_EQ(column("IBAN_Z", id).toString(), "NL91ABNA0417164300");
    EXPECT_EQ(column("BIC_Z", id).toString(), "ABNANL2A");
    EXPECT_EQ(column("BETRAG", id).toMoney(), Money::fromCents(123450));
    EXPECT_EQ(column("VZWECK", id).toString(), "PACHT GÄRTEN");
    // A debit is saved with TYP "L", LS "J", EUR as currency and today as DATUM.
    EXPECT_EQ(column("TYP", id).toString(), "L");
    EXPECT_EQ(column("LS", id).toString(), "J");
    EXPECT_EQ(column("CURR", id).toString(), "EUR");
    EXPECT_EQ(column("DATUM", id).toDate(), QDate::currentDate());
    EXPECT_EQ(column("SEPA_DATUM", id).toDate(), QDate(2024, 3, 1));
    // The saved row also appears in the window's grid.
    EXPECT_EQ(window->frTab()->CD().rowCount(), 1);
}

TEST_F(TransferWindows, OkRefusesBadInputAndKeepsTheFormOpen)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* message; // part of the refusal
    };
    // The first IBAN differs from the fixture member's valid IBAN only in its check digits; the
    // others are a payer IBAN cut short, a BIC of seven characters and a zero amount.
    const Case cases[] = {
        {"EIBAN_E", "DE88370400440532013000", "Prüfziffer"},
        {"EIBAN_Z", "DE8937040044", "IBAN des Zahlungspflichtigen"},
        {"EBIC_E", "COBADEF", "BIC des Zahlungsempfängers"},
        {"EBetrag", "0", "mindestens 0,01"},
    };
    for (const Case& c : cases) {
        QString refusal;
        auto window = list([&](TransferRowForm& form) {
            // A valid amount comes first, so only the one bad field of the case can cause the
            // refusal.
            type(form.field("EBetrag"), "10");
            type(form.field(c.field), c.typed);
            // Cleared just before OK, so lastMessage is the refusal and not an older message.
            context.scriptedPrompter().clear();
            EXPECT_FALSE(form.OKClick()) << c.field;
            refusal = context.scriptedPrompter().lastMessage().text;
            form.CancelClick();
            return form.result();
        });
        window->NewRow();
        // The expected text is only part of the refusal and is matched without regard to case.
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.message), Qt::CaseInsensitive)) << refusal.toStdString();
        window->close();
        // The refused and then cancelled form leaves no row once the window is closed.
        EXPECT_EQ(rows(), 0);
    }
}

TEST_F(TransferWindows, NamesTypedInSmallLettersBecomeCapitalsLetterForLetter)
{
    // ß becomes SS: the letters typed after it must still follow it.
    QString payee;
    QString payer;
    auto window = list([&](TransferRowForm& form) {
        // Each ß turns into two letters, so the capital text is longer than the typed one; the
        // expected texts show the letters after ß still in their place.
        type(form.field("EEmpf"), QStringLiteral("Gartenfreunde Müßig e.V."));
        type(form.field("meZPflichtiger"), QStringLiteral("Jürgen Größer"));
        // The texts are read inside the callback, while the form still exists.
        payee = qobject_cast<QLineEdit*>(form.field("EEmpf"))->text();
        payer = qobject_cast<QLineEdit*>(form.field("meZPflichtiger"))->text();
        form.CancelClick();
        return form.result();
    });
    window->NewRow();
    EXPECT_EQ(payee, QStringLiteral("GARTENFREUNDE MÜSSIG E.V."));
    EXPECT_EQ(payer, QStringLiteral("JÜRGEN GRÖSSER"));
}

TEST_F(TransferWindows, TheSepaTransferKeepsThePayersBicAndBankWithTheOwnAccount)
{
    qint64 id = 0;
    auto window = list([&](TransferRowForm& form) {
        id = form.binding().value("ID_UEBW").toInt64();
        // A member as payer brings the member's BIC into BIC_Z.
        choose(form.picker(Side::Payer, PartyKind::Member), "Müller", form, Side::Payer, PartyKind::Member);
        EXPECT_EQ(form.binding().value("BIC_Z").toString(), "COBADEFFXXX");
        // Ticking the own account for the payer replaces IBAN, BIC and bank with the club's, so no
        // member data stays beside the club's IBAN.
        form.cbZ()->setChecked(true);
        form.ownAccountClicked(Side::Payer);
        EXPECT_EQ(form.binding().value("BIC_Z").toString(), "BYLADEM1001") << "the own BIC beside the own IBAN";
        choose(form.picker(Side::Payee, PartyKind::Lessor), "Stadt", form, Side::Payee, PartyKind::Lessor);
        type(form.field("EBetrag"), "20");
        EXPECT_TRUE(form.OKClick());
        return form.result();
    });
    // The type is chosen before NewRow, so the transfer form opens; it is saved with TYP "G" and
    // LS "N", and the lessor number still lands in MANDANT_ID.
    window->TypBox()->setCurrentIndex(1);
    window->NewRow();
    EXPECT_EQ(column("TYP", id).toString(), "G");
    EXPECT_EQ(column("LS", id).toString(), "N");
    EXPECT_EQ(column("ZAHLPFL", id).toString(), "KGV Sonnenschein");
    EXPECT_EQ(column("IBAN_Z", id).toString(), "DE02120300000000202051");
    EXPECT_EQ(column("BANK_Z", id).toString(), "DKB");
    EXPECT_EQ(column("MANDANT_ID", id).toString(), "VP-5");
    EXPECT_EQ(column("EMPF", id).toString(), "Stadt,Leipzig");
}

// The other party's address comes with the payer of a debit and the payee of a transfer, and can
// be typed: a bank outside the EEA needs it in the file.
TEST_F(TransferWindows, TheOtherPartysAddressIsFilledByThePickerAndEditable)
{
    // The member gets a Swiss IBAN, BIC and full address with country; the lessor gets an address
    // without country.
    sql("update T_MITGL set IBAN = 'CH9300762011623852957', BIC = 'UBSWCHZH80A', STRASSE = 'Bahnhofstrasse 1', PLZ = '8001', "
        "ORT = 'Zürich', LKZ = 'CH' where ID_MG = 1");
    sql("update T_VERPACHT set STRASSE = 'Markt 1', PLZ = '04109', ORT = 'Leipzig' where ID_VP = 5");
    qint64 debit = 0;
    auto window = list([&](TransferRowForm& form) {
        debit = form.binding().value("ID_UEBW").toInt64();
        choose(form.picker(Side::Payer, PartyKind::Member), "Müller, Jörg", form, Side::Payer, PartyKind::Member);
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.field("EStrasse"))->text(), "Bahnhofstrasse 1");
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.field("EPLZ"))->text(), "8001");
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.field("EOrt"))->text(), "Zürich");
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.field("ELand"))->text(), "CH");
        // The payee is the club itself: its address does not replace the payer's.
        form.cbE()->setChecked(true);
        form.ownAccountClicked(Side::Payee);
        // Typed town and lowercase country overwrite the picked values; the street stays as
        // picked, and the country is saved in capitals.
        type(form.field("EOrt"), "Zürich-Oerlikon");
        type(form.field("ELand"), "li");
        type(form.field("EBetrag"), "10");
        EXPECT_TRUE(form.OKClick()) << context.scriptedPrompter().lastMessage().text.toStdString();
        return form.result();
    });
    window->NewRow();
    EXPECT_EQ(column("STRASSE", debit).toString(), "Bahnhofstrasse 1");
    EXPECT_EQ(column("ORT", debit).toString(), "Zürich-Oerlikon");
    EXPECT_EQ(column("LAND", debit).toString(), "LI");
    // Closed before the second window, which has its own callback and row.
    window->close();

    qint64 transfer = 0;
    auto transfers = list([&](TransferRowForm& form) {
        transfer = form.binding().value("ID_UEBW").toInt64();
        // On a transfer the lessor is the payee, and the picked address goes into the same address
        // fields.
        choose(form.picker(Side::Payee, PartyKind::Lessor), "Stadt", form, Side::Payee, PartyKind::Lessor);
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.field("EOrt"))->text(), "Leipzig");
        EXPECT_TRUE(qobject_cast<QLineEdit*>(form.field("ELand"))->text().isEmpty()) << "a lessor keeps no country";
        type(form.field("ELand"), "DE");
        type(form.field("EBetrag"), "20");
        EXPECT_TRUE(form.OKClick()) << context.scriptedPrompter().lastMessage().text.toStdString();
        return form.result();
    });
    // Index 1 again opens the transfer form.
    transfers->TypBox()->setCurrentIndex(1);
    transfers->NewRow();
    EXPECT_EQ(column("STRASSE", transfer).toString(), "Markt 1");
    EXPECT_EQ(column("PLZ", transfer).toString(), "04109");
    EXPECT_EQ(column("LAND", transfer).toString(), "DE");
}

TEST_F(TransferWindows, MarkingOpenRowsAndReleasingADate)
{
    const QDate sent(2024, 5, 2);
    // Six rows: odd ids are debits "L", even ids transfers "G"; ids 5 and 6 carry the export date,
    // ids 1 to 4 are open.
    for (int i = 1; i <= 6; ++i)
        sql("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, BETRAG, LS_DATUM) values (?, ?, 'X', 1, ?)",
            {i, i % 2 ? QStringLiteral("L") : QStringLiteral("G"), i > 4 ? Value(sent) : Value()});
    TfUebWList window(context);
    RecordSet& set = window.frTab()->CD();
    // Sorted, so the comparison does not depend on the grid's row order.
    const auto markedKeys = [&] {
        QList<qint64> keys = window.frTab()->markedKeys("ID_UEBW");
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // Only open debits are marked, so exported row 5 stays out; a second call gives the same
    // marks, and "G" leaves only the open transfers, so each call replaces the earlier marks.
    window.MarkOpen("L");
    EXPECT_EQ(markedKeys(), (QList<qint64>{1, 3})) << "row 5 was exported";
    window.MarkOpen("L");
    EXPECT_EQ(markedKeys(), (QList<qint64>{1, 3}));
    window.MarkOpen("G");
    EXPECT_EQ(markedKeys(), (QList<qint64>{2, 4}));

    // Colours: the payee cell by kind, an exported row silver in every column.
    set.clearMarks();
    GridTableModel* model = window.frTab()->model();
    const int empf = window.frTab()->ColumnByName("EMPF");
    const int betrag = window.frTab()->ColumnByName("BETRAG");
    for (int row = 0; row < set.rowCount(); ++row) {
        const qint64 id = set.value(row, set.fieldIndex("ID_UEBW")).toInt64();
        const QColor payee = model->data(model->index(row, empf), Qt::BackgroundRole).value<QColor>();
        const QColor amount = model->data(model->index(row, betrag), Qt::BackgroundRole).value<QColor>();
        // Exported rows (ids 5 and 6) have both cells grey; for open rows only the payee cell is
        // checked, with one colour for odd ids (debits) and another for even ids (transfers).
        if (id > 4) {
            EXPECT_EQ(payee, QColor(192, 192, 192)) << id;
            EXPECT_EQ(amount, QColor(192, 192, 192)) << id;
        } else {
            EXPECT_EQ(payee, id % 2 ? QColor(255, 128, 128) : QColor(255, 255, 128)) << id;
        }
    }
    // The debit flag is the one column typed into the grid.
    EXPECT_TRUE(model->flags(model->index(0, window.frTab()->ColumnByName("LS"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, empf)) & Qt::ItemIsEditable);

    // dateAnswer is the date the window gets when it asks for one: a date no row carries gives the
    // "keine Zeile" message, the export date reopens rows 5 and 6 with a count of 2 and the date
    // as dd.MM.yyyy, and row 5 then counts as an open debit again.
    context.dateAnswer = QDate(2024, 1, 1);
    window.ResetExportDate();
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains("keine Zeile"));
    context.dateAnswer = sent;
    window.ResetExportDate();
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, "2 Zeile(n) mit dem Datum 02.05.2024 sind wieder offen.");
    window.MarkOpen("L");
    EXPECT_EQ(markedKeys(), (QList<qint64>{1, 3, 5}));
}

// --- Prints ---------------------------------------------------------------------------------------

QString pdfText(const QString& pdf)
{
    // pdftotext with -layout writes the text to stdout ("-"); the wait is capped at 30 seconds,
    // and whatever output was read is returned, empty if the tool failed.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST_F(TransferWindows, TheListAndBothSlipsPrint)
{
    // Without pdftotext the prints cannot be read, so the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    // One transfer row with both IBANs, BIC_E and an amount of 1234.5.
    sql("insert into T_UEBWLIST (ID_UEBW, TYP, EMPF, IBAN_E, BIC_E, ZAHLPFL, IBAN_Z, BETRAG, VZWECK, REFNR, CURR) values "
        "(1, 'G', 'Gärtnerhof Süd', 'DE89370400440532013000', 'COBADEFFXXX', 'KGV Sonnenschein', 'DE02120300000000202051', "
        "1234.5, 'Rechn. 4711', 'Kd 12', 'EUR')");
    // The module is handed to the window through reportsOverride; its show handler collects each
    // prepared report in shown instead of showing it.
    context.state().conn.embedmode = true;
    TQELR module(db(), context.tempTables(), context.settings(), context.state());
    std::vector<reports::PreparedReport> shown;
    module.setShowHandler([&](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
    context.reportsOverride = &module;
    TfUebWList window(context);
    QTemporaryDir dir;
    // Puts the latest shown report back into the module's prepared pages, exports it as a PDF in
    // the temporary folder and returns its text; it reads shown.back(), so each call comes after
    // the ASSERT on shown.size().
    const auto pdf = [&](const char* name) {
        module.frxReport().preparedPages() = shown.back();
        const QString file = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        module.ExportPDF(file);
        return pdfText(file);
    };

    window.PrintList();
    ASSERT_EQ(shown.size(), 1u) << context.scriptedPrompter().lastMessage().text.toStdString();
    const QString list = pdf("liste");
    EXPECT_TRUE(list.contains("Überweisungsliste")) << list.toStdString();
    EXPECT_TRUE(list.contains("Gärtnerhof Süd"));
    // The list prints the IBAN in groups of four and the amount with German separators.
    EXPECT_TRUE(list.contains("DE89 3704 0044 0532 0130 00")) << list.toStdString();
    EXPECT_TRUE(list.contains("1.234,50"));

    window.PrintSlip();
    ASSERT_EQ(shown.size(), 2u) << context.scriptedPrompter().lastMessage().text.toStdString();
    const QString slip = pdf("a4u");
    EXPECT_TRUE(slip.contains("Gärtnerhof Süd")) << slip.toStdString();
    // The IBAN and the amount each appear twice on one slip: the slip and its receipt.
    EXPECT_EQ(slip.count("DE89 3704 0044 0532 0130 00"), 2) << "the slip and its receipt";
    EXPECT_TRUE(slip.contains("DE02 1203 0000 0000 2020 51"));
    EXPECT_EQ(slip.count("1.234,50"), 2);
    EXPECT_TRUE(slip.contains("COBADEFFXXX"));

    window.PrintDoubleSlip();
    ASSERT_EQ(shown.size(), 3u);
    const QString twice = pdf("a4_2x");
    // The double slip holds the one row twice.
    EXPECT_EQ(twice.count("Gärtnerhof Süd"), 2) << twice.toStdString();
    EXPECT_EQ(twice.count("DE89 3704 0044 0532 0130 00"), 2);
    EXPECT_EQ(twice.count("1.234,50"), 2);
    // None of the three prints showed a message.
    EXPECT_TRUE(context.scriptedPrompter().messages().isEmpty());
}

} // namespace
} // namespace qel
