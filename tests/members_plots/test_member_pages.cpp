// The member form's pages, the attachment dialog and the bulk operations driven headless as a
// user would: rows shown and edited, what reaches the database, the questions and messages.

#include "MemberPagesTestSupport.h"
#include "MembersTestSupport.h"
#include "foundation/FormTestSupport.h"

#include "members_plots/AttachmentFile.h"
#include "members_plots/ui/AttachmentPage.h"
#include "members_plots/ui/ClubMembersPage.h"
#include "members_plots/ui/MemberBulkOperations.h"
#include "members_plots/ui/MemberDetailPages.h"
#include "members_plots/ui/TfArbLeistMask.h"
#include "members_plots/ui/TfAttMask.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace qel {
namespace {

using Answer = Prompter::Answer;
using test::MemberPagesTest;

class MemberPagesUi : public MemberPagesTest {
protected:
    // Member 10 is the one the page owner below reports and every query in these tests filters on,
    // so rows of other members, such as ID_MG 11, must stay out of the grids.
    void SetUp() override { member(10, 1, QStringLiteral("Gärtner"), 7); }

    // The owner answers 10 and 1 through callbacks, and Pages lists tab indexes 2 to 7; the tests
    // enter and leave by index: 2 children, 3 plots, 4 awards and functions, 5 newspapers, 6 work
    // hours.
    MemberFormPages pages{context, MemberPageOwner{[] { return qint64(10); }, [] { return 1; }},
                          MemberFormPages::Pages{2, 3, 4, 5, 6, 7}};
};

TEST_F(MemberPagesUi, ChildrenAwardsAndFunctionsAreShownAndWrittenWithTheirNumbers)
{
    exec("insert into T_MITGL_KINDER (ID_MG, LFD, NAME) values (10, 1, 'Jörg')");
    // A child of member 11 is stored too, so the row count below proves the grid keeps only the
    // owner's children.
    exec("insert into T_MITGL_KINDER (ID_MG, LFD, NAME) values (11, 1, 'Fremd')");
    pages.enter(2);
    RecordSet& children = pages.children()->grid()->CD();
    ASSERT_EQ(children.rowCount(), 1) << "only the member's own children";
    // The navigator's insert numbers the new child after the existing one, so LFD is 2, not 1.
    pages.children()->grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    EXPECT_EQ(children.value(QStringLiteral("LFD")).toInt(), 2);
    children.setValue(QStringLiteral("NAME"), QStringLiteral("Ännchen"));
    children.setValue(QStringLiteral("GDATUM"), QDate(2015, 2, 28));
    // post writes at once; the query below reads the database, not the grid's copy.
    children.post();
    EXPECT_EQ(value("select NAME from T_MITGL_KINDER where ID_MG = 10 and LFD = 2").toString(), QStringLiteral("Ännchen"));
    // Each page test ends by expecting leave to succeed, so no pending edit is left behind.
    EXPECT_TRUE(pages.leave(2));

    exec("insert into T_AUSZEICHNUNG (AUSZEICHNUNG) values ('Ehrennadel in Gold')");
    pages.enter(4);
    RecordSet& functions = pages.awards()->functions()->grid()->CD();
    // A function row appended directly starts with today's date in VON.
    functions.append();
    EXPECT_EQ(functions.value(QStringLiteral("VON")).toDate(), QDate::currentDate());
    functions.setValue(QStringLiteral("FUNKTION"), QStringLiteral("Fachberater"));
    functions.setValue(QStringLiteral("AKTIV"), QStringLiteral("x"));
    functions.post();
    functions.append();
    functions.setValue(QStringLiteral("FUNKTION"), QStringLiteral("Revisor"));
    functions.setValue(QStringLiteral("AKTIV"), QStringLiteral("n"));
    functions.post();
    // AKTIV takes "x" and "n", and the query shows them stored as J and N, with LFD counting 1 and
    // 2 for the member.
    EXPECT_EQ(column("select LFD || FUNKTION || AKTIV from T_MITGL_FUNKTION where ID_MG = 10 order by LFD"),
              (QStringList{"1FachberaterJ", "2RevisorN"}));
    RecordSet& awards = pages.awards()->awards()->grid()->CD();
    awards.append();
    awards.setValue(QStringLiteral("AUSZEICHNUNG"), QStringLiteral("Ehrennadel in Gold"));
    awards.setValue(QStringLiteral("DATUM"), QDate(2020, 5, 1));
    awards.post();
    // The member's first award gets LFD 1.
    EXPECT_EQ(value("select LFD from T_MITGL_AUSZEICHN where AUSZEICHNUNG = 'Ehrennadel in Gold'").toInt(), 1);
    // The award column offers the catalog and takes nothing else.
    TfrTabG* grid = pages.awards()->awards()->grid();
    const int column = grid->model()->columnOf(QStringLiteral("AUSZEICHNUNG"));
    ASSERT_GE(column, 0);
    const QStringList* offered = grid->model()->catalogOf(column);
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(*offered, QStringList{"Ehrennadel in Gold"});
    // A value outside the catalog is refused by the model, and the record keeps the award it had.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, column), QStringLiteral("Goldene Nadel"), Qt::EditRole));
    EXPECT_EQ(awards.value(QStringLiteral("AUSZEICHNUNG")).toString(), "Ehrennadel in Gold");
    // The FUNKTION column of the functions grid has a catalog as well; only its presence is
    // checked.
    EXPECT_NE(grid->model()->catalogOf(pages.awards()->functions()->grid()->model()->columnOf("FUNKTION")), nullptr);
    EXPECT_TRUE(pages.leave(4));
}

TEST_F(MemberPagesUi, NewspaperRowsStartWithEveryMonthAndCanBeSetAtOnce)
{
    pages.enter(5);
    RecordSet& rows = pages.newspapers()->grid()->CD();
    pages.newspapers()->grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    // A new newspaper row starts in 2024 and, as the query shows, with 1 in each of the twelve
    // month columns.
    EXPECT_EQ(rows.value(QStringLiteral("JAHR")).toInt(), 2024);
    rows.post();
    EXPECT_EQ(value("select M1||M2||M3||M4||M5||M6||M7||M8||M9||M10||M11||M12 from T_MITGL_ZEITUNG where ID_MG = 10 "
                    "and JAHR = 2024").toString(),
              QStringLiteral("111111111111"));
    pages.newspapers()->copies()->setValue(2);
    // With copies at 2, SetzeInJedemMonat puts 2 in every month, so the member's sum is 12 × 2 =
    // 24, which also shows only the one row exists.
    pages.newspapers()->SetzeInJedemMonat();
    EXPECT_EQ(value("select M1+M2+M3+M4+M5+M6+M7+M8+M9+M10+M11+M12 from T_MITGL_ZEITUNG where ID_MG = 10").toInt(), 24);
    EXPECT_TRUE(pages.leave(5));
}

TEST_F(MemberPagesUi, WorkHoursGoThroughTheDialogAndTheBalancesCountThePeriod)
{
    pages.enter(6);
    MemberWorkHoursGrid& hours = *pages.workHours();
    // Each entry sets the grid's dialogRunner so the insert action runs the hours dialog headless:
    // it fills STUNDEN and BEMERKUNG, presses OK or Cancel and returns the dialog's result.
    const auto enter = [&](const char* amount, bool ok) {
        hours.dialogRunner = [&](QDialog& d) {
            auto& dialog = static_cast<TfArbLeistMask&>(d);
            dialog.binding().setValue(QStringLiteral("STUNDEN"), *Money::parse(QString::fromLatin1(amount)));
            dialog.binding().setValue(QStringLiteral("BEMERKUNG"), QStringLiteral("Hecke geschnitten, Weg gefegt"));
            if (ok)
                dialog.okCancel()->ok();
            else
                dialog.okCancel()->cancel();
            return dialog.result();
        };
        hours.grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    };
    enter("2.5", true);
    enter("1", true);
    // The 9 hours are cancelled and must reach neither the table nor the grid.
    enter("9", false);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(column("select POS || ':' || STUNDEN from T_MITGL_ARBL where ID_MG = 10 and DATUM = ? order by POS", {today}),
              (QStringList{"1:2.5000", "2:1.0000"}));
    EXPECT_EQ(hours.grid()->CD().rowCount(), 2) << "the cancelled entry left the grid";
    // Giving POS 2 an RENR lets the second balance tell the two rows apart.
    exec("update T_MITGL_ARBL set RENR = 'Umbuchung' where POS = 2");

    // The period runs from yesterday to tomorrow, so both of today's rows fall inside it.
    context.periodAnswer = std::make_pair(today.addDays(-1), today.addDays(1));
    // Without the flag the sum is 2.5 + 1 = 3.5, shown with a decimal comma.
    hours.Balance(false);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Summe im Zeitraum: 3,5"));
    // With true the test expects 2.5, so the 1 hour carrying an RENR is left out.
    hours.Balance(true);
    EXPECT_EQ(context.scriptedPrompter().lastMessage().text, QStringLiteral("Summe im Zeitraum: 2,5"));
    EXPECT_TRUE(pages.leave(6));
}

TEST_F(MemberPagesUi, AFreePlotIsAssignedFromThePicker)
{
    exec("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN) values (5, 1, null, '12')");
    pages.enter(3);
    EXPECT_EQ(pages.plots()->grid()->CD().rowCount(), 0);
    // A picker returning -1 is taken as a cancelled choice; the plot must stay without a member.
    pages.plots()->pickFreePlot = [](int) { return qint64(-1); };
    pages.plots()->FreieParzelleZuordnen();
    EXPECT_TRUE(value("select ID_MG from T_PARZ where ID_PZ = 5").isEmpty()) << "cancelled: nothing changes";
    // The picker receives the club's id; for club 1 it chooses plot 5.
    pages.plots()->pickFreePlot = [](int idVe) { return idVe == 1 ? qint64(5) : qint64(0); };
    pages.plots()->FreieParzelleZuordnen();
    EXPECT_EQ(value("select ID_MG from T_PARZ where ID_PZ = 5").toInt(), 10);
    // A change of tenant like any other: the lease begins today and the plot knows the date.
    const QDate today = QDate::currentDate();
    // Assigning opens a lease for member 10 in club 1 that begins today and has no ENDE yet.
    EXPECT_EQ(value("select count(*) from T_PARZ_PACHT where ID_PZ = 5 and ID_MG = 10 and ID_VE = 1 and BEGINN = ? "
                    "and ENDE is null",
                    {today})
                  .toInt(),
              1);
    EXPECT_EQ(value("select LPACHTWECHSEL from T_PARZ where ID_PZ = 5").toDate(), today);
    ASSERT_EQ(pages.plots()->grid()->CD().rowCount(), 1);
    // The plots grid is read again and shows the new tenant's NAME.
    EXPECT_EQ(pages.plots()->grid()->CD().value(QStringLiteral("NAME")).toString(), QStringLiteral("Gärtner"));
    EXPECT_TRUE(pages.leave(3));
}

// --- Attachments ----------------------------------------------------------------------------------

class AttachmentUi : public MemberPagesTest {
protected:
    // Writes the sample files into the temporary directory: three pictures in accepted formats
    // with differently cased extensions, a PNG, a one-page PDF, and a text file named with a .jpg
    // extension.
    void SetUp() override
    {
        member(10, 1, QStringLiteral("Gärtner"), 7);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(dir.filePath("Laube.jpg"), "JPEG"));
        ASSERT_TRUE(image.save(dir.filePath("Plan.Jpeg"), "JPEG"));
        ASSERT_TRUE(image.save(dir.filePath("Zaun.bmp"), "BMP"));
        ASSERT_TRUE(image.save(dir.filePath("Beet.png"), "PNG"));
        {
            // The inner scope ends painter and writer before any test reads the PDF, so the file
            // is complete on disk.
            QPdfWriter pdf(dir.filePath("Pachtvertrag.pdf"));
            QPainter painter(&pdf);
            painter.drawText(100, 100, QStringLiteral("Pachtvertrag Parzelle 12"));
        }
        QFile text(dir.filePath("Notiz.jpg"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Das ist kein Bild, nur eine umbenannte Textdatei.\n");
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    // Attachments live in their own test database built from the Objects template; the page is
    // pointed at it with setObjectsDatabase.
    test::TestDatabase objects{test::Template::Objects};
};

TEST_F(AttachmentUi, PicturesAndPdfsAreCheckedByExtensionAndContent)
{
    // Each case names the file, whether ReadAttachmentFile accepts it, the upper-case extension it
    // then reports and a piece of the refusal text; fehlt.pdf is never created, so it stands for
    // an unreadable path.
    const struct { const char* name; bool accepted; const char* ext; const char* message; } cases[] = {
        {"Laube.jpg", true, "JPG", ""},
        {"Plan.Jpeg", true, "JPEG", ""},
        {"Zaun.bmp", true, "BMP", ""},
        {"Pachtvertrag.pdf", true, "PDF", ""},
        {"Notiz.jpg", false, "", "Inhalt passt nicht zur Endung"},
        {"Beet.png", false, "", "Zulässig sind hier nur BMP- oder JPG- oder PDF-Dateien"},
        {"fehlt.pdf", false, "", "kann nicht gelesen werden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // error is filled only on refusal; on success the reported ext is checked instead.
        const auto read = ReadAttachmentFile(file(c.name), &error);
        ASSERT_EQ(read.has_value(), c.accepted) << error.toStdString();
        if (read)
            EXPECT_EQ(read->ext, QString::fromLatin1(c.ext));
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
    // A renamed BMP is no JPEG.
    QFile bmp(file("Zaun.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // ContentMatches judges the bytes against an extension, so BMP content does not pass as JPG.
    EXPECT_FALSE(ContentMatches(QStringLiteral("JPG"), bmp.readAll()));
}

TEST_F(AttachmentUi, TheMembersPageLoadsShowsAndClearsDocuments)
{
    // The page works on BEZUG "MG" and member 10; the stored rows carry both, as "MG10" in the
    // query below shows.
    AttachmentPage page(context, QStringLiteral("MG"), [] { return qint64(10); });
    page.setObjectsDatabase(&objects.db());
    page.enter();
    int shownPages = -1;
    // load drives one full insert: the prompter hands out the file when LadenClick asks, TITEL is
    // set, AnzeigenClick runs the viewer through viewerRunner, which records its page count or 0,
    // and OK saves.
    const auto load = [&](const char* name, const char* title) {
        page.dialogRunner = [&, name, title](QDialog& d) {
            auto& dialog = static_cast<TfAttMask&>(d);
            context.scriptedPrompter().expectFile(file(name));
            dialog.LadenClick();
            dialog.binding().setValue(QStringLiteral("TITEL"), QString::fromUtf8(title));
            dialog.viewerRunner = [&](QDialog& v) {
                auto& viewer = static_cast<AttachmentViewer&>(v);
                shownPages = viewer.isShowing() ? viewer.pageCount() : 0;
                return 0;
            };
            dialog.AnzeigenClick();
            dialog.okCancel()->ok();
            return dialog.result();
        };
        page.grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    };
    load("Laube.jpg", "Laube von Süden");
    EXPECT_EQ(shownPages, 1);
    load("Zaun.bmp", "Zaun");
    EXPECT_EQ(shownPages, 1);
    load("Pachtvertrag.pdf", "Pachtvertrag");
    // JPG, BMP and PDF each show one page in the viewer.
    EXPECT_EQ(shownPages, 1) << "the PDF opens in the program's viewer";

    // A renamed text file is refused and the row stays as it was.
    shownPages = -1;
    page.dialogRunner = [&](QDialog& d) {
        auto& dialog = static_cast<TfAttMask&>(d);
        context.scriptedPrompter().expectFile(file("Notiz.jpg"));
        dialog.LadenClick();
        dialog.okCancel()->ok();
        return dialog.result();
    };
    // The refused file brings a message naming it; the query below shows a fourth row is still
    // stored, with neither EXT nor TITEL.
    page.grid()->navigatorAction(QStringLiteral("insert"))->trigger();
    EXPECT_TRUE(context.scriptedPrompter().lastMessage().text.contains(QStringLiteral("Notiz.jpg")));

    db::Database& o = objects.db();
    // Reads the first column of every row from the objects database in a read-only transaction,
    // committed after the last row.
    const auto objectsColumn = [&](const QString& sql) {
        QStringList list;
        db::Transaction t(o, db::Transaction::Mode::ReadOnly);
        db::Statement s(t, sql);
        db::ResultSet rows = s.open();
        while (rows.next())
            list << rows.value(0).toString();
        t.commit();
        return list;
    };
    // Rows come in ID_B order, and coalesce turns a null EXT or TITEL into "-".
    EXPECT_EQ(objectsColumn("select BEZUG || ID_BEZ || ':' || coalesce(EXT, '-') || ':' || coalesce(TITEL, '-') "
                            "from T_OBJECTS order by ID_B"),
              (QStringList{"MG10:JPG:Laube von Süden", "MG10:BMP:Zaun", "MG10:PDF:Pachtvertrag", "MG10:-:-"}));

    // "Löschen" and OK: the row keeps no file and no type.
    ASSERT_TRUE(page.grid()->CD().locate(QStringLiteral("TITEL"), QStringLiteral("Zaun")));
    page.dialogRunner = [&](QDialog& d) {
        auto& dialog = static_cast<TfAttMask&>(d);
        EXPECT_FALSE(dialog.picture()->pixmap().isNull()) << "the stored picture is previewed";
        // LoeschenClick clears the preview; after OK the row keeps neither EXT nor any OBJECT
        // bytes, so coalesce over octet_length gives 0.
        dialog.LoeschenClick();
        EXPECT_TRUE(dialog.picture()->pixmap().isNull());
        dialog.okCancel()->ok();
        return dialog.result();
    };
    page.editAttachment();
    EXPECT_EQ(objectsColumn("select coalesce(EXT, '-') || ':' || coalesce(octet_length(OBJECT), 0) from T_OBJECTS "
                            "where TITEL = 'Zaun'"),
              QStringList{"-:0"});

    // A PDF shows its sign instead of a picture.
    ASSERT_TRUE(page.grid()->CD().locate(QStringLiteral("TITEL"), QStringLiteral("Pachtvertrag")));
    page.dialogRunner = [&](QDialog& d) {
        auto& dialog = static_cast<TfAttMask&>(d);
        // For a PDF the dialog shows pdfIcon and no pixmap; the dialog is left with Cancel.
        EXPECT_FALSE(dialog.pdfIcon()->isHidden());
        EXPECT_TRUE(dialog.picture()->pixmap().isNull());
        dialog.okCancel()->cancel();
        return dialog.result();
    };
    page.editAttachment();
    EXPECT_TRUE(page.leave());
}

// --- The member form with its pages -----------------------------------------------------------------

class MemberFormPagesUi : public test::MembersTest {};

TEST_F(MemberFormPagesUi, ThePagesOpenWhenEnteredAndWriteWhenLeft)
{
    const qint64 id = insertMember({1, "Amsel", "Anna", 1});
    ExecuteIBSQL(db(), "insert into T_MITGL_KINDER (ID_MG, LFD, NAME) values (?, 1, 'Jörg')", {id});
    TfMitglieder list(context);
    ASSERT_TRUE(list.frTab()->CD().locate("ID_MG", id));
    int shown = 0;
    // The mask runner takes the place of the modal member form opened by the double click; shown
    // proves it ran exactly once.
    list.setMaskRunner([&](TfMitgliedMask& form) {
        ++shown;
        form.setActivePage(TfMitgliedMask::Familie);
        RecordSet& children = form.detailPages().children()->grid()->CD();
        EXPECT_EQ(children.rowCount(), 1);
        children.append();
        children.setValue(QStringLiteral("NAME"), QStringLiteral("Lütte"));
        // Moving from Familie to Zeitungen closes the children data set and opens the newspapers
        // one; after OK the count finds Lütte stored with LFD 2 after Jörg.
        form.setActivePage(TfMitgliedMask::Zeitungen);
        EXPECT_FALSE(children.isOpen()) << "left: closed";
        EXPECT_TRUE(form.detailPages().newspapers()->grid()->CD().isOpen());
        form.OKClick();
        return form.result();
    });
    list.frTabGridDblClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL_KINDER where ID_MG=? and LFD=2 and NAME='Lütte'", {id}), 1);
}

// --- Bulk operations through the menu's slots ---------------------------------------------------------

class BulkUi : public test::MembersTest {
protected:
    void SetUp() override
    {
        // a gets group list "A," and an email, b "AB,", c an email only; group lists end each
        // entry with a comma.
        a = insertMember({1, "Amsel", "Anna", 1, {{"UGRUPPE", "A,"}, {"EMAIL", "anna@example.org"}}});
        b = insertMember({1, "Buchfink", "Bert", 2, {{"UGRUPPE", "AB,"}}});
        c = insertMember({1, "Crusoe", "Carla", 3, {{"EMAIL", "carla@example.org"}}});
        list = std::make_unique<TfMitglieder>(context);
        // chooseGroup and toClipboard are replaced so the group comes from the field group and
        // copied text lands in clipboard, whose starting value shows whether anything was copied.
        list->bulk().chooseGroup = [this] { return group; };
        list->bulk().toClipboard = [this](const QString& text) { clipboard = text; };
    }
    RecordSet& rows() { return list->frTab()->CD(); }
    // Clears all marks, then marks the given members one by one after locating them; a member not
    // found fails the test.
    void markOnly(std::initializer_list<qint64> members)
    {
        rows().clearMarks();
        for (qint64 m : members) {
            ASSERT_TRUE(rows().locate("ID_MG", m));
            rows().setMarked(rows().currentId(), true);
        }
    }

    qint64 a = 0, b = 0, c = 0;
    QString group = QStringLiteral("A");
    QString clipboard = QStringLiteral("unberührt");
    std::unique_ptr<TfMitglieder> list;
};

TEST_F(BulkUi, NewspapersOfTheMarkedMembersWithTheInputChecked)
{
    markOnly({a, c});
    // Each input follows a Yes to the question: a count above 12, text that is no number and an
    // eleven-digit pattern are refused; 12 and a twelve-digit 0/1 pattern write a 2024 row for
    // both marked members.
    const struct { const char* input; bool written; const char* message; } cases[] = {
        {"13", false, "Es sind max. 12 Zeitungen möglich!"},
        {"x", false, "weder eine Anzahl"},
        {"01010101010", false, "genau 12 Ziffern"},
        {"12", true, "bei 2 Mitgliedern gesetzt"},
        {"010101010101", true, "bei 2 Mitgliedern gesetzt"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.input);
        // The table is emptied before each case, so the count of 2024 rows belongs to that case
        // alone.
        ExecuteIBSQL(db(), "delete from T_MITGL_ZEITUNG");
        prompter.expectQuestion(Answer::Yes);
        prompter.expectText(QString::fromLatin1(k.input));
        list->bulk().SetZeitungMarkierte();
        EXPECT_TRUE(prompter.lastMessage().text.contains(QString::fromUtf8(k.message))) << prompter.lastMessage().text.toStdString();
        EXPECT_EQ(count("select count(*) as ANZ from T_MITGL_ZEITUNG where JAHR = 2024"), k.written ? 2 : 0);
    }
    // The last case stays: "010101010101" gives M1, M2, M3, M12 = 0, 1, 0, 1 and six ones over the
    // year.
    EXPECT_EQ(GetIBSQLResult(db(), "M", "select M1||M2||M3||M12 as M from T_MITGL_ZEITUNG where ID_MG = ?", {a}).toString(),
              QStringLiteral("0101"));
    // b is not marked, so b gets no row at all.
    EXPECT_EQ(count("select count(*) as ANZ from T_MITGL_ZEITUNG where ID_MG = ?", {b}), 0);
    // Cleared for the marked members after the question.
    markOnly({c});
    prompter.expectQuestion(Answer::Yes);
    // Only c is marked, so c's months drop to 0 while a keeps its 6.
    list->bulk().ResetZeitungMarkierte();
    EXPECT_EQ(count("select (M1+M2+M3+M4+M5+M6+M7+M8+M9+M10+M11+M12) as ANZ from T_MITGL_ZEITUNG where ID_MG = ?", {c}), 0);
    EXPECT_EQ(count("select (M1+M2+M3+M4+M5+M6+M7+M8+M9+M10+M11+M12) as ANZ from T_MITGL_ZEITUNG where ID_MG = ?", {a}), 6);
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(BulkUi, GroupsMarksAndEmailsOfTheMarkedMembers)
{
    markOnly({a, b, c});
    // a already has A, so only b, becoming "A,AB,", and c, becoming "A,", are changed; the message
    // counts 2.
    list->bulk().AddUGruppeMarkierte();
    EXPECT_EQ(column(b, "UGRUPPE").toString(), QStringLiteral("A,AB,"));
    EXPECT_EQ(column(c, "UGRUPPE").toString(), QStringLiteral("A,"));
    EXPECT_TRUE(prompter.lastMessage().text.contains(QStringLiteral("bei 2 Mitgliedern gesetzt")));
    ASSERT_TRUE(rows().locate("ID_MG", b));
    EXPECT_EQ(rows().value("UGRUPPE").toString(), QStringLiteral("A,AB,")) << "the grid shows what was written";
    // The grid row shows the written value without holding pending changes.
    EXPECT_FALSE(rows().hasChanges());

    markOnly({b});
    // Only the exact entry A is taken from b, leaving "AB,"; a is not marked and keeps "A,".
    list->bulk().DelUGruppeMarkierte();
    EXPECT_EQ(column(b, "UGRUPPE").toString(), QStringLiteral("AB,"));
    EXPECT_EQ(column(a, "UGRUPPE").toString(), QStringLiteral("A,"));

    group = QStringLiteral("A");
    // Only whole entries count: after the removal a and c hold A, while b's AB does not match, so
    // 2 are marked.
    EXPECT_EQ(list->bulk().MarkUGruppe(), 2) << "Anna and Carla, not Bert's AB";

    prompter.expectQuestion(Answer::Yes);
    markOnly({c, b, a});
    list->bulk().CopyEMailAdressen();
    // b has no EMAIL and is left out; the addresses are joined by semicolons, Carla's first as
    // expected here.
    EXPECT_EQ(clipboard, QStringLiteral("carla@example.org;anna@example.org"));

    rows().clearMarks();
    list->bulk().AddUGruppeMarkierte();
    // With no member marked the operation stops with this message.
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Nichts ausgewählt!"));
}

TEST_F(BulkUi, MandateReferencesAfterTheQuestion)
{
    // c is archived and already holds the reference ALT.
    ExecuteIBSQL(db(), "update T_MITGL set ARCHIVSATZ = 'J', MANDATS_REF = 'ALT' where ID_MG = ?", {c});
    prompter.expectQuestion(Answer::No);
    // Answer No leaves every MANDATS_REF empty; after Yes, a and b take their MNR 1 and 2 while
    // archived c keeps ALT, so the message counts 2.
    list->bulk().SetMandatsRefAusMNR();
    EXPECT_TRUE(column(a, "MANDATS_REF").isEmpty());
    prompter.expectQuestion(Answer::Yes);
    list->bulk().SetMandatsRefAusMNR();
    EXPECT_EQ(column(a, "MANDATS_REF").toString(), QStringLiteral("1"));
    EXPECT_EQ(column(b, "MANDATS_REF").toString(), QStringLiteral("2"));
    EXPECT_EQ(column(c, "MANDATS_REF").toString(), QStringLiteral("ALT"));
    EXPECT_TRUE(prompter.lastMessage().text.contains(QStringLiteral("bei 2 Mitgliedern")));
}

// --- The club form's members page -----------------------------------------------------------------

class ClubMembersUi : public test::MembersTest {};

TEST_F(ClubMembersUi, TheClubsMembersTheArchiveAndStepping)
{
    // Club 1 has a, b and archived Carla; Eva belongs to club 2 and never appears.
    const qint64 a = insertMember({1, "Amsel", "Anna", 1});
    const qint64 b = insertMember({1, "Buchfink", "Bert", 2});
    insertMember({2, "Elster", "Eva", 1});
    const qint64 archived = insertMember({1, "Crusoe", "Carla", 3, {{"ARCHIVSATZ", "J"}}});
    ClubMembersPage page(context);
    page.setClub(1);
    page.enter();
    RecordSet& rows = page.frTabMg()->CD();
    // Without the archive button only the two current members of club 1 are listed.
    EXPECT_EQ(rows.rowCount(), 2);
    // Checking UB(1) and calling its click handler lists the archived members, here only Carla;
    // unchecking and clicking again returns to the current ones.
    page.frTabMg()->UB(1)->setChecked(true);
    page.frTabMgUB1Click();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value("ID_MG").toInt64(), archived);
    page.frTabMg()->UB(1)->setChecked(false);
    page.frTabMgUB1Click();

    // The form steps to the next member on the same page.
    QList<qint64> opened;
    // The first form goes to Zeitungen and presses NextClick; the second must open on that same
    // page and is closed with OK.
    page.setMaskRunner([&](TfMitgliedMask& form) {
        opened << form.aIDMG();
        if (opened.size() == 1) {
            form.setActivePage(TfMitgliedMask::Zeitungen);
            form.NextClick();
        } else {
            EXPECT_EQ(form.activePage(), int(TfMitgliedMask::Zeitungen));
            form.OKClick();
        }
        return form.result();
    });
    ASSERT_TRUE(rows.locate("ID_MG", a));
    page.frTabMgGridDblClick();
    // NextClick leaves the page's timer running; firing it by hand opens the next member in the
    // list, b, and the timer stops.
    EXPECT_TRUE(page.MgTimer()->isActive());
    page.MgTimerTimer();
    EXPECT_EQ(opened, (QList<qint64>{a, b}));
    EXPECT_FALSE(page.MgTimer()->isActive());

    // A second status V in the club is refused.
    ExecuteIBSQL(db(), "update T_MITGL set STATUS = 'V' where ID_MG = ?", {archived});
    ASSERT_TRUE(rows.locate("ID_MG", a));
    rows.edit();
    rows.setValue("STATUS", "v");
    // Archived Carla already holds V in club 1, so setting a lowercase v for Anna makes post throw
    // with this message.
    EXPECT_ANY_THROW(rows.post());
    EXPECT_EQ(prompter.lastMessage().text, QStringLiteral("Status V darf nur einmal vergeben werden"));
    EXPECT_TRUE(page.leave());
}

// A member added or changed through the club form's page is saved as through the member list:
// the number drawn at the save, the journal lines with the rows.
TEST_F(ClubMembersUi, AMemberIsSavedAsThroughTheMemberList)
{
    const qint64 a = insertMember({1, "Amsel", "Anna", 4});
    ClubMembersPage page(context);
    page.setClub(1);
    page.enter();
    RecordSet& rows = page.frTabMg()->CD();
    // Finds the line edit bound to a field of the form, or null if the editor is no QLineEdit.
    const auto edit = [](TfMitgliedMask& form, const char* field) {
        return qobject_cast<QLineEdit*>(form.editorFor(QString::fromLatin1(field)));
    };
    page.setMaskRunner([&](TfMitgliedMask& form) {
        // A new member shows no MNR; it is drawn when saved, here 5 after Anna's 4.
        EXPECT_TRUE(edit(form, "MNR")->text().isEmpty()) << "drawn when the member is saved";
        test::typeText(edit(form, "NAME"), QStringLiteral("Zeisig"));
        test::typeText(edit(form, "VORNAME"), QStringLiteral("Zora"));
        EXPECT_TRUE(form.OKClick()) << prompter.lastMessage().text.toStdString();
        return form.result();
    });
    // NewMember runs the form for a new record; afterwards the grid's current row is the new
    // member with the drawn number.
    page.NewMember();
    ASSERT_EQ(rows.rowCount(), 2);
    ASSERT_EQ(rows.value("NAME").toString(), QStringLiteral("Zeisig"));
    const qint64 id = rows.value("ID_MG").toInt64();
    EXPECT_EQ(column(id, "MNR").toInt(), 5);
    EXPECT_EQ(rows.value("MNR").toInt(), 5) << "the grid shows the number drawn";
    // The journal gets one insert line with the id, the name and the drawn MNR.
    EXPECT_EQ(journal(), QStringList{"I|" + QString::number(id) + "|Zeisig, Zora, MNR=5"});

    // A change of another member: its journal line, and only its row is read again.
    insertMember({1, "Dohle", "Dora", 6});  // another seat, meanwhile
    // Dohle with MNR 6 is written straight to the database; editing Anna must refresh only her
    // row, so the grid still counts 2.
    page.setMaskRunner([&](TfMitgliedMask& form) {
        test::typeText(edit(form, "BERUF"), QStringLiteral("Floristin"));
        EXPECT_TRUE(form.OKClick());
        return form.result();
    });
    ASSERT_TRUE(rows.locate("ID_MG", a));
    page.frTabMgGridDblClick();
    EXPECT_EQ(column(a, "BERUF").toString(), QStringLiteral("Floristin"));
    // The change line carries id, name and MNR followed by the changed field, here
    // BERUF:n>Floristin.
    EXPECT_EQ(journal().last(), "C|" + QString::number(a) + "|Amsel, Anna, MNR=4 BERUF:n>Floristin");
    EXPECT_EQ(rows.rowCount(), 2) << "the list is not read again";
    EXPECT_EQ(rows.value("ID_MG").toInt64(), a);
    EXPECT_TRUE(page.leave());
}

} // namespace
} // namespace qel
