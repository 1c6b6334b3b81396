// The manual the build makes from its text in the repository lies beside the program and
// opens from "Handbuch"; its text names what a new treasurer would otherwise miss.

#include "ProgramTestSupport.h"

#include "shell/mainwindow/MainMenu.h"
#include "shell/ui/MainWindow.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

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

// The text of the built manual as a reader gets it (pdftotext), every run of white space one
// blank: a phrase reads the same wherever its lines break.
TEST(Manual, TheYearsSetUpNamesTheBillingPeriodAndTheRemindersSayWhatTheyAsk)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        GTEST_SKIP() << "pdftotext ist nicht installiert.";
    QProcess run;
    run.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), test::installDir() + QStringLiteral("qel_handbuch.pdf"),
                     QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QString text = QString::fromUtf8(run.readAllStandardOutput());
    // The font's ligatures ("ﬀ" in "offenen") read as their letters.
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i].unicode() >= 0xFB00 && text[i].unicode() <= 0xFB06)
            text.replace(i, 1, QString(text[i]).normalized(QString::NormalizationForm_KC));
    text = text.simplified();
    const char* phrases[] = {
        // Where the charges are set up: the billing period the consumption charges need.
        "Abrechnungszeitraum für Wasser und Strom: Wird nach Verbrauch abgerechnet",
        "unter „Wasserabrechnung“ und „Energieabrechnung“ jeweils „Abrechnungszeitraum von:“ und „bis:“ ein.",
        "„Kein korrekter Abrechnungszeitraum für Strom und Abrechnungsjahr eingegeben“",
        // The new year keeps the old period until it is changed.
        "Die Abrechnungszeiträume für Wasser und Strom werden dabei unverändert übernommen",
        // Marking asks only about debits; printing asks about invoices not yet due.
        "„Hilfs-Funktionen › 1. Mahnung markieren“ (bzw. „2. Mahnung markieren“) markiert nur die fälligen offenen Rechnungen",
        "Sind darunter Rechnungen, die schon per Lastschrift eingezogen wurden, fragt das Programm, ob es sie trotzdem markieren soll",
        "solche, die zum Mahndatum noch nicht fällig sind (auch von Hand markierte) oder schon per Lastschrift eingezogen wurden, "
        "fragt das Programm vorher, ob es sie trotzdem mahnen soll",
    };
    for (const char* phrase : phrases)
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase).simplified())) << phrase;
    EXPECT_FALSE(text.contains(QStringLiteral("Sind darunter Rechnungen, die noch nicht fällig sind")))
        << "marking never meets an invoice not yet due";
}

} // namespace
} // namespace qel
