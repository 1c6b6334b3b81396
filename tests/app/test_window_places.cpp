// Window places over a restart of the real program: a window the user left maximised comes
// back at the top left, 40 pixels narrower and 60 lower than maximised; the invoice list (a
// child window of the work area) and the club form (a modal form) alike.

#include "ProgramTestSupport.h"

#include "federation_clubs/ui/TfVereinsMask.h"
#include "shell/ui/MainWindow.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace qel {
namespace {

QMdiSubWindow* frameOf(TfMain& main, const QString& key)
{
    QWidget* window = main.GetPtrToForm(key);
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

TEST(WindowPlaces, WindowsClosedMaximisedComeBackAtTheTopLeftALittleSmaller)
{
    test::FreshProgram fresh;
    fresh.start();
    fresh.chooseClubWithBookkeeping();
    const QString invoices = QStringLiteral("TfRechnungen");
    ASSERT_TRUE(fresh.main().runEntry(invoices));
    QMdiSubWindow* frame = frameOf(fresh.main(), invoices);
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();

    QSize fullForm, designForm;
    {
        test::ModalCloser closer;
        closer.answer<TfVereinsMask>([&fullForm, &designForm](TfVereinsMask& form) {
            if (!form.isMaximized()) {
                designForm = form.size();
                form.showMaximized();
                return;
            }
            fullForm = form.size();
            form.reject();
        });
        ASSERT_TRUE(fresh.main().runEntry(QStringLiteral("main:AktuellerVerein")));
    }
    ASSERT_TRUE(fullForm.isValid());

    // The list as the user leaves it: still maximised when the program ends.
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->isMaximized());
    const QSize fullList = frame->size();
    fresh.restart();
    fresh.context().setCurrentClub(1);
    ASSERT_TRUE(fresh.main().runEntry(invoices));
    frame = frameOf(fresh.main(), invoices);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isMaximized());
    // Never smaller than the window can be (the test's screen is small).
    EXPECT_EQ(frame->geometry(),
              QRect(QPoint(0, 0), QSize(fullList.width() - 40, fullList.height() - 60).expandedTo(frame->minimumSizeHint())));

    QRect formPlace;
    {
        test::ModalCloser closer;
        closer.answer<TfVereinsMask>([&formPlace](TfVereinsMask& form) {
            formPlace = QRect(form.pos(), form.size());
            form.reject();
        });
        ASSERT_TRUE(fresh.main().runEntry(QStringLiteral("main:AktuellerVerein")));
    }
    EXPECT_EQ(formPlace, QRect(QPoint(0, 0), QSize(fullForm.width() - 40, fullForm.height() - 60).expandedTo(designForm)));
}

} // namespace
} // namespace qel
