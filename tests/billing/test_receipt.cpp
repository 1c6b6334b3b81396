// The receipt dialog headless: a typed amount is spelled, a text that is no amount is named,
// and "Drucken" prints "QUITTUNG" with all five texts.

#include "InvoiceRunFixture.h"

#include "billing/ui/TfQuittung.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qel {
namespace {

class Receipt : public test::InvoiceRunFixture {};

TEST_F(Receipt, TypedAmountIsSpelledAndPrinted)
{
    TfQuittung dialog(context);
    dialog.betrag = Money::fromCents(4550);
    dialog.von = QStringLiteral("Jörg Müller");
    dialog.fuer = QStringLiteral("Rechnung: 2400012301");
    dialog.FormActivate();
    EXPECT_EQ(dialog.EBetrag()->text(), QStringLiteral("45,50 €"));
    EXPECT_EQ(dialog.EWorte()->text(), QStringLiteral("-fünfundvierzig 50/100-"));

    dialog.EBetrag()->setText(QStringLiteral("1.234,50 €"));
    EXPECT_EQ(dialog.EWorte()->text(), QStringLiteral("-eintausendzweihundertvierunddreißig 50/100-"));
    EXPECT_EQ(dialog.betrag, Money::fromCents(123450));

    // A thousands point without decimals is thousands, as in every amount field.
    dialog.EBetrag()->setText(QStringLiteral("1.234 €"));
    EXPECT_EQ(dialog.betrag, Money::fromCents(123400));
    dialog.EBetrag()->setText(QStringLiteral("1.234,50 €"));

    dialog.EBetrag()->setText(QStringLiteral("zwölf €"));
    EXPECT_EQ(dialog.amountHint()->text(), QStringLiteral("Kein gültiger Betrag"));
    EXPECT_EQ(dialog.EWorte()->text(), QStringLiteral("-eintausendzweihundertvierunddreißig 50/100-")) << "words unchanged";
    dialog.EBetrag()->setText(QStringLiteral("1.234,50 €"));

    dialog.Drucken();
    ASSERT_EQ(shownNames, QStringList{QStringLiteral("QUITTUNG")});
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is needed";
    const QString file = m_outDir.filePath(QStringLiteral("quittung.pdf"));
    module->ExportPDF(file);
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    for (const QString& expected : {QStringLiteral("1.234,50 €"), QStringLiteral("eintausendzweihundertvierunddreißig"),
                                    QStringLiteral("Jörg Müller"), QStringLiteral("Rechnung: 2400012301"),
                                    dialog.EDatum()->text(), QStringLiteral("Quittung")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

} // namespace
} // namespace qel
