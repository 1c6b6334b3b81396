#pragma once

// A club's bookkeeping year 2024 with what a treasurer books: contributions paid against an
// invoice, cash expenses and a donation, a repair with input tax, a transfer from the bank to
// the cash box, a lawn mower bought and depreciated against the clearing account, and a
// savings account with an opening balance and no booking. The report module records what it
// would show.

#include "BookkeepingWindowTestSupport.h"

#include "bookkeeping/ChartOfAccounts.h"
#include "bookkeeping/FibuEvaluationPrints.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Money.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/PreparedReport.h"
#include "reports/TQELR.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qel::test {

class FibuEvaluationTest : public BookkeepingWindowTest {
protected:
    void SetUp() override
    {
        BookkeepingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        UnitOfWork::run(fb(), [](db::Transaction& t) { CreateChartForYear(t, QStringLiteral("VE"), Year); });
        opening("1000", "500.00");
        opening("1200", "10000.00");
        opening("1210", "2500.00");
        ASSERT_TRUE(ExecuteIBSQL(m_dm->IB(), QStringLiteral("insert into T_VE_REKOPF (ID_RE, RENR, NAME, VORNAME, DATUM, SUMME, "
                                                            "OSUMME, STATUS) values (7, 'R-2024-0007', 'Müller', 'Jörg', "
                                                            "'2024-01-02', 120, 0, 'B')")));
        book("B0001", "2024-01-10", "2000", "1200", "120.00", "Beitrag 2024", 0, 7);
        book("K0001", "2024-01-12", "2300", "1000", "35.50", "Porto");
        book("K0002", "2024-01-14", "2100", "1000", "50.00", "Spende Gartenfest");
        book("K0003", "2024-01-20", "2300", "1000", "12.34", "Briefmarken");
        book("B0002", "2024-02-29", "2400", "1200", "200.00", "Reparatur Tor");
        book("B0002", "2024-02-29", "1610", "1200", "38.00", "VST: Reparatur Tor");
        book("U0001", "2024-03-05", "1000", "1200", "300.00", "Bargeld abgehoben");
        book("B0003", "2024-04-01", "0500", "1200", "1200.00", "Rasenmäher", 1);
        book("B0003", "2024-12-31", "0500", "1400", "-240.00", "Rasenmäher- AfA per 31.12.2024", 1);
        book("B0003", "2024-12-31", "2500", "1400", "240.00", "Rasenmäher- AfA per 31.12.2024", 1);

        m_context->state().conn.embedmode = true;
        m_reports = std::make_unique<TQELR>(m_dm->IB(), m_context->tempTables(), m_context->settings(), m_context->state());
        m_reports->setShowHandler([this](const reports::PreparedReport& pages, TQELR&) { shown.push_back(pages); });
        m_context->reportsOverride = m_reports.get();
    }

    void opening(const char* account, const char* amount)
    {
        ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("update T_KONTEN set ANFSTAND = ? where KONTO = ? and JAHR = ?"),
                                 {money(amount), QString::fromLatin1(account), Year}));
    }

    void book(const char* voucher, const char* day, const char* account, const char* moneyAccount, const char* amount,
              const char* text, int asset = 0, int invoice = 0)
    {
        ASSERT_TRUE(ExecuteIBSQL(fb(), QStringLiteral("execute procedure P_F_WRITE_BUCHUNG(0, ?, ?, ?, ?, 'H', ?, ?, null, ?, null, ?, ?)"),
                                 {QString::fromLatin1(voucher), QDate::fromString(QString::fromLatin1(day), Qt::ISODate),
                                  QString::fromLatin1(account), Year, money(amount), QString::fromUtf8(text),
                                  QString::fromLatin1(moneyAccount), asset, invoice}));
    }

    static Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    Money saldoVom(const QString& account, const QDate& date) { return m_bu->GetSaldoVom(account, date); }

    FibuPrintContext printContext()
    {
        return FibuPrintContext{*m_reports, fb(), InvoiceSource{m_dm->IB(), false}, m_bu->aMandant, Year};
    }

    TADBs& temp() { return m_context->tempTables(); }
    RecordData tempRows(const QString& sql = QStringLiteral("select * from TEMP")) { return temp().readQuery(sql); }
    static int column(const RecordData& data, const char* name)
    {
        for (size_t i = 0; i < data.fields.size(); ++i)
            if (data.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // The last preview as text read back from its PDF; empty when pdftotext is missing.
    QString pdfText(const QString& name)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() || shown.empty())
            return {};
        const QString folder = qEnvironmentVariable("QEL_REPORT_SAMPLES", m_pdfFolder.path());
        const QString file = QDir(folder).filePath(name + QStringLiteral(".pdf"));
        m_reports->frxReport().preparedPages() = shown.back();
        m_reports->ExportPDF(file);
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!tool.waitForFinished(60000))
            return {};
        return QString::fromUtf8(tool.readAllStandardOutput()).simplified();
    }

    static const QDate& yearEnd()
    {
        static const QDate end(Year, 12, 31);
        return end;
    }

    std::unique_ptr<TQELR> m_reports;
    std::vector<reports::PreparedReport> shown;
    QTemporaryDir m_pdfFolder;
};

} // namespace qel::test
