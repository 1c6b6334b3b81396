// The manual the build makes from its text in the repository lies beside the program and
// opens from "Handbuch".

#include "ProgramTestSupport.h"

#include "shell/mainwindow/MainMenu.h"
#include "shell/ui/MainWindow.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(Manual, TheBuiltManualLiesBesideTheProgramAndOpensFromHandbuch)
{
    QFile manual(test::installDir() + QStringLiteral("qel_handbuch.pdf"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << "the build made no qel_handbuch.pdf";
    const QByteArray pdf = manual.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_GT(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), 2) << "a few pages of text";

    test::FreshProgram fresh;
    fresh.start();
    fresh.prompter.setDocumentsOpen(true);
    ASSERT_TRUE(fresh.main().runEntry(MainKeys::Manual));
    ASSERT_EQ(fresh.prompter.openedDocuments().size(), 1);
    EXPECT_TRUE(fresh.prompter.openedDocuments().first().endsWith(QStringLiteral("/qel_handbuch.pdf")));
    EXPECT_TRUE(test::errorsOf(fresh.prompter).isEmpty()) << qPrintable(test::errorsOf(fresh.prompter).join(u'\n'));
}

} // namespace
} // namespace qel
