#pragma once

#include "reports/Report.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace qel {

namespace db { class Database; }
struct AppState;
class TADBs;
class TStorage;

// The fields of the payment QR code of an invoice or reminder (EPC credit transfer).
struct tGiroCode {
    QString BCD = QStringLiteral("BCD");
    QString Version = QStringLiteral("002");
    QString Zeichencode = QStringLiteral("1");
    QString SCT = QStringLiteral("SCT");
    QString BIC, NAMEZE, IBANZE, EUR, ZWECK, REF, HINWEIS;
    // The code's content: the eleven fields in order, separated by line feeds (none after
    // the last).
    QString TEXT() const;
};

// The report module: loads report definitions by name, hands the temporary tables to them
// ("frxTab" over ATAB, "frxTab1" over ATAB2), fills named texts, and shows, prints or exports
// the prepared pages. One instance lives from start to exit (AppContext::reports()).
//
// Where definitions come from: with the databases embedded, the file of the report folder
// (written from the database row, or copied from the installation, when it is missing); in
// server mode the database row only, read into memory (no file shared between seats).
//
// Showing, printing and the designer are windows: the report windows install them
// (registerReportWindows); without them a show only prepares the pages.
class TQELR {
public:
    TQELR(db::Database& mainDatabase, TADBs& tempTables, TStorage& settings, const AppState& state);
    ~TQELR();
    TQELR(const TQELR&) = delete;
    TQELR& operator=(const TQELR&) = delete;

    // --- Report objects --------------------------------------------------------------------
    reports::Report& frxReport() { return m_report; }
    // One empty A4 page with 10 mm margins, appended to pad a duplex print.
    reports::Report& frxEmptyPage() { return m_emptyPage; }

    // --- Loading ------------------------------------------------------------------------------
    bool Load_Report(reports::Report& fr, const QString& repname);
    bool Load_Report(const QString& repname) { return Load_Report(m_report, repname); }
    bool Load_F_Report(reports::Report& fr, const QString& repname);
    bool Load_DB_Report(reports::Report& fr, const QString& repname);
    // True when definitions come from the report folder (embedded databases).
    bool fileMode() const;

    // While one lives, a definition file of the report folder is read and checked once and
    // handed out again as long as its file (path, size, modification time) and its database
    // row are unchanged: for a run that loads the same definition for every letter. Which
    // definition is chosen is decided as without it.
    class DefinitionReuse {
    public:
        explicit DefinitionReuse(TQELR& reports) : m_reports(reports) { ++m_reports.m_reuseDepth; }
        ~DefinitionReuse()
        {
            if (--m_reports.m_reuseDepth == 0)
                m_reports.m_loadedDefinitions.clear();
        }
        DefinitionReuse(const DefinitionReuse&) = delete;
        DefinitionReuse& operator=(const DefinitionReuse&) = delete;

    private:
        TQELR& m_reports;
    };

    // --- Named objects -----------------------------------------------------------------------
    void SetMemoText(const QString& memoname, const QString& text);
    void SetLogo(const QString& picturename, const QString& filename);
    void SetRichText(const QString& memoname, const QStringList& lines);
    // The placeholders of an invoice or reminder text replaced (first occurrence each), the
    // bank data masked as the setting RE_BANK_X says. The result is then set as it stands.
    QString Fill_Platzhalter(const QString& text, const QString& bic, const QString& iban, const QString& glaeubigerId,
                             const QString& mandatsRef, const QString& gaerten, const QDate& datum) const;

    // --- Data and output ---------------------------------------------------------------------
    // Binds frxTab and frxTab1 to the rows of ATAB and ATAB2 as they are now.
    void bindTempTables(reports::Report& fr);
    // Prepares frxReport over the temporary tables (appending unless `clear`). False after
    // the engine's error was shown.
    bool PrepareReport(bool clear = true);
    // The same over rows the caller read ("frxTab"; no "frxTab1") instead of the temporary
    // tables: a run of letters spares itself a copy into the temporary database per letter.
    bool PrepareReport(RecordData rows, bool clear);
    // Prepares anew and shows the preview.
    bool ShowReport();
    // Shows the pages prepared before.
    void ShowPreparedReport();
    // Prints the prepared pages; with `dialog` the print dialog asks first.
    bool PrintPreparedReport(bool dialog);
    // The printer dialog before anything is prepared (a run that writes while it prepares asks
    // first); false when it was cancelled. The printer chosen is the one later prints without
    // a dialog go to.
    bool ChoosePrinter();
    // Writes the prepared pages as PDF.
    void ExportPDF(const QString& fileName);

    // Both return true when the definition loaded and the preview was prepared; `setMemos`
    // runs between loading and showing (the list prints fill their named texts there).
    bool Print_Report_from_ATAB(const QString& Repname, const std::function<void()>& setMemos = {});
    bool Print_Report_from_ATAB_NewPage(const QString& Repname, const std::function<void()>& setMemos = {});
    // The tables their callers filled: the recipients of an invoice mail run (TEMPRE,
    // "MAIL_EMPFAENGER_RE") and the partial-payment list (TEMP, "VE_RE_TEILZAHLUNG_1").
    void Print_Mailempfaenger_RE();
    void Print_RE_TZ_1();
    // Restricts and orders TEMP by a selection table of the temporary database.
    void Apply_Selection(const QString& tbez, const QString& key);
    void Prepare_Duplex();
    // Opens the designer on a definition file; a missing file does nothing.
    void Designfile(const QString& fn);
    // The text a new report starts from: "template.fr3" of the report folder, written there
    // from the program's own template when it is missing.
    QString designerTemplate();

    // The folder and name a PDF export from the preview proposes (PDF_Path, else the export
    // folder; PDF_Name, else reportname), as a safe path inside that folder.
    QString suggestedPdfPath() const;

    // --- State between calls ------------------------------------------------------------------
    QString reportname;
    QString formfile;
    QString PDF_Name;
    QString PDF_Path;
    QStringList absender;
    QDate RechDruckDatum;
    bool ShowPrintdialog = false;
    bool Sammeldruck = false;
    bool PrepareNew = true;
    tGiroCode GC;

    // --- Windows (installed by the report windows; tests record) -----------------------------
    using ShowHandler = std::function<void(const reports::PreparedReport&, TQELR&)>;
    using PrintHandler = std::function<bool(const reports::PreparedReport&, bool withDialog)>;
    using PrinterChooser = std::function<bool()>;
    using DesignHandler = std::function<void(const QString& fileName, TQELR&)>;
    void setShowHandler(ShowHandler handler) { m_show = std::move(handler); }
    void setPrintHandler(PrintHandler handler) { m_print = std::move(handler); }
    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }
    void setDesignHandler(DesignHandler handler) { m_design = std::move(handler); }

    // The folders: the report folder (writable) and the shipped definitions (installation).
    QString reportFolder() const;
    QString shippedFolder() const;
    // The export folder of the settings (EXPORTDIR), else the home folder.
    QString exportFolder() const;
    db::Database& database() { return m_db; }
    const AppState& state() const { return m_state; }
    TADBs& tempTables() { return m_temp; }
    TStorage& settings() { return m_settings; }

private:
    // A definition as read from its file, with what it was read under.
    struct LoadedDefinition {
        qint64 size = 0;
        QDateTime modified;
        QString stored; // the database row's definition at the time
        QString name;   // the report name it was loaded under
        reports::ReportDefinition definition;
    };

    bool loadDefinitionText(reports::Report& fr, const QString& text, const QString& repname);
    // Prepares frxReport over the datasets bound now.
    bool prepareBound(bool clear);
    bool readSetting(const QString& key, bool fallback) const;
    void closeATAB();

    db::Database& m_db;
    TADBs& m_temp;
    TStorage& m_settings;
    const AppState& m_state;
    reports::Report m_report;
    reports::Report m_emptyPage;
    RecordData m_tabRows;
    RecordData m_tab1Rows;
    ShowHandler m_show;
    PrintHandler m_print;
    PrinterChooser m_choosePrinter;
    DesignHandler m_design;
    int m_reuseDepth = 0;
    std::map<QString, LoadedDefinition> m_loadedDefinitions; // by file path, while reused
};

} // namespace qel
