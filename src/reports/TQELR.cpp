/*
 * Loads named report definitions, either from files of the report folder or from database rows
 * (fileMode picks by the embedded-connection flag), and parses them into a Report. It binds the
 * temporary tables ATAB and ATAB2 as the datasets frxTab and frxTab1, prepares pages and passes
 * them to the show, print and design handlers that the windows install. The load functions set
 * reportname and PDF_Name, which prepareBound and suggestedPdfPath read later, so a load must come
 * before preparing. While a DefinitionReuse lives, m_reuseDepth is positive and parsed file
 * definitions are cached by path in m_loadedDefinitions. Settings lookups fall back to defaults
 * when a key is not registered.
 */
#include "reports/TQELR.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Database.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/settings/Storage.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/Placeholders.h"
#include "reports/ReportFileNames.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportStore.h"
#include "reports/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qel {

QString tGiroCode::TEXT() const
{
    // Each of the eleven fields gives one line, an empty field an empty line, so every field keeps
    // its position: with BIC empty the fifth line is empty and NAMEZE is still sixth.
    return QStringList{BCD, Version, Zeichencode, SCT, BIC, NAMEZE, IBANZE, EUR, ZWECK, REF, HINWEIS}.join(QChar(10));
}

namespace {

const char* const EmptyPageDefinition =
    "<report name=\"EMPTYPAGE\"><page paper=\"A4\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\"/></report>";

} // namespace

TQELR::TQELR(db::Database& mainDatabase, TADBs& tempTables, TStorage& settings, const AppState& state)
    : m_db(mainDatabase), m_temp(tempTables), m_settings(settings), m_state(state)
{
    // Parsed once here from the fixed definition; Prepare_Duplex only prepares it again.
    m_emptyPage.loadFromText(QString::fromUtf8(EmptyPageDefinition), QStringLiteral("EMPTYPAGE"));
}

TQELR::~TQELR() = default;

QString TQELR::reportFolder() const
{
    return m_state.paths.F_ReportPath;
}

QString TQELR::shippedFolder() const
{
    return QDir(m_state.paths.InstallDir).filePath(QStringLiteral("REPORTS"));
}

bool TQELR::fileMode() const
{
    return m_state.conn.embedmode;
}

bool TQELR::readSetting(const QString& key, bool fallback) const
{
    try {
        // Reads the key from the section QEL; any Error from the store yields the caller's
        // fallback.
        return m_settings.readBool(QStringLiteral("QEL"), key);
    } catch (const Error&) {
        return fallback; // not registered (a store without the program's keys)
    }
}

QString TQELR::exportFolder() const
{
    QString folder;
    try {
        // A missing key (Error) and a blank value both lead to the home folder below.
        folder = m_settings.readString(Settings::EXPORTDIR).trimmed();
    } catch (const Error&) {
    }
    return folder.isEmpty() ? m_state.paths.HomeDir : folder;
}

void TQELR::closeATAB()
{
    m_temp.ATAB().close();
}

bool TQELR::loadDefinitionText(reports::Report& fr, const QString& text, const QString& repname)
{
    try {
        // The definition is registered under the upper-cased name, e.g. "liste" becomes "LISTE".
        fr.loadFromText(text, repname.toUpper());
        fr.setBaseFolder(reportFolder());
        return true;
    } catch (const Error& e) {
        // A definition that cannot be read is refused; the report keeps nothing of it.
        fr.clear();
        prompter().error(e.message());
        return false;
    }
}

bool TQELR::Load_Report(reports::Report& fr, const QString& repname)
{
    // The embedded flag alone decides; there is no fallback from one source to the other.
    return fileMode() ? Load_F_Report(fr, repname) : Load_DB_Report(fr, repname);
}

bool TQELR::Load_F_Report(reports::Report& fr, const QString& repname)
{
    // Cleared first, so a failed load leaves reportname empty, and through the assignments below
    // PDF_Name as well.
    reportname.clear();
    bool loaded = false;
    QString fileName = repname.trimmed();
    QString definition;
    // When a database row exists under this name, the file name comes from it (its fileName, else
    // its repName); otherwise the requested name, trimmed, is used. The row's definition is kept
    // both for seeding a missing file and for the reuse check.
    if (const int key = reports::reportKey(m_db, repname); key > 0) {
        if (auto row = reports::readStoredReport(m_db, key)) {
            fileName = row->fileName.trimmed().isEmpty() ? row->repName.trimmed() : row->fileName.trimmed();
            definition = row->definition;
        }
    }
    QString fullName;
    if (!fileName.isEmpty()) {
        const QString name = reports::reportFileName(fileName);
        fullName = QDir(reportFolder()).filePath(name);
        if (!QFileInfo::exists(fullName)) {
            // First use: the definition of the database row, else the one shipped with the program.
            const QString shipped = QDir(shippedFolder()).filePath(name);
            // Seeding order: the row's definition, written with a trailing line feed, else a copy
            // of the shipped file; with neither, the file stays missing and the error below
            // reports it.
            if (!definition.trimmed().isEmpty()) {
                Write_Reportfile(reportFolder(), name, definition + u'\n');
            } else if (QFileInfo::exists(shipped)) {
                QDir().mkpath(reportFolder());
                QFile::copy(shipped, fullName);
                // Gives the owner read and write and everyone else read, whatever permissions the
                // copy came with.
                QFile(fullName).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            }
        }
        const QFileInfo info(fullName);
        const QString loadedName = repname.toUpper();
        // The cache is consulted only while a DefinitionReuse is alive; otherwise `reused` is
        // end() and the file is always read.
        const auto reused = m_reuseDepth > 0 ? m_loadedDefinitions.find(fullName) : m_loadedDefinitions.end();
        // A cached entry is used only if size, modification time, the row's stored definition and
        // the upper-cased name all still match; any difference re-reads and re-parses the file.
        if (info.exists() && reused != m_loadedDefinitions.end() && reused->second.size == info.size()
            && reused->second.modified == info.lastModified() && reused->second.stored == definition
            && reused->second.name == loadedName) {
            fr.setDefinition(reused->second.definition);
            fr.setBaseFolder(reportFolder());
            loaded = true;
            reportname = repname.trimmed();
        } else if (info.exists()) {
            QFile file(fullName);
            if (!file.open(QIODevice::ReadOnly)) {
                prompter().error(QStringLiteral("Report %1 kann nicht gelesen werden").arg(fullName));
            } else if (loadDefinitionText(fr, QString::fromUtf8(file.readAll()), repname)) {
                loaded = true;
                reportname = repname.trimmed();
                // Stored only while reuse is active, so nothing accumulates outside a run; the
                // destructor of the last DefinitionReuse empties the map.
                if (m_reuseDepth > 0)
                    m_loadedDefinitions[fullName] = {info.size(), info.lastModified(), definition, loadedName,
                                                     fr.definition()};
            } else {
                // loadDefinitionText has already shown the parse error, so this path returns
                // without the "nicht gefunden" message.
                PDF_Name = reportname;
                return false;
            }
        }
    }
    if (!loaded)
        prompter().error(QStringLiteral("Report %1 nicht gefunden").arg(fullName.isEmpty() ? repname : fullName));
    PDF_Name = reportname;
    return loaded;
}

bool TQELR::Load_DB_Report(reports::Report& fr, const QString& repname)
{
    const int key = reports::reportKey(m_db, repname);
    // A key of zero or below makes this function fail without a message of its own.
    if (key <= 0)
        return false;
    const auto row = reports::readStoredReport(m_db, key);
    // A row that cannot be read, or whose definition is blank, is reported as faulty.
    if (!row || row->definition.trimmed().isEmpty()) {
        prompter().error(QStringLiteral("Reportdefinition fehlerhaft."));
        return false;
    }
    if (!loadDefinitionText(fr, row->definition, repname))
        return false;
    reportname = repname.trimmed();
    PDF_Name = reportname;
    return true;
}

void TQELR::SetMemoText(const QString& memoname, const QString& text)
{
    // A name the definition lacks is passed over without a word.
    m_report.setMemoText(memoname, text);
}

void TQELR::SetLogo(const QString& picturename, const QString& filename)
{
    reports::ObjectDef* picture = m_report.findObject(picturename);
    if (!picture)
        return;
    QFile file(filename);
    // A missing or unreadable file leaves the picture with empty image data instead of its
    // previous image; its text is cleared as well.
    picture->imageData = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    picture->text.clear();
}

void TQELR::SetRichText(const QString& memoname, const QStringList& lines)
{
    reports::ObjectDef* object = m_report.findObject(memoname);
    if (!object)
        return;
    // Lines are joined with line feeds; a rich-text object receives them as its raw stored text
    // (RTF or plain), any other object receives them as memo text.
    if (object->kind == reports::ObjectKind::RichText)
        object->richText = lines.join(u'\n');
    else
        m_report.setMemoText(memoname, lines.join(u'\n'));
}

QString TQELR::Fill_Platzhalter(const QString& text, const QString& bic, const QString& iban, const QString& glaeubigerId,
                                const QString& mandatsRef, const QString& gaerten, const QDate& datum) const
{
    // RE_BANK_X counts as true when the setting is not registered.
    return reports::Fill_Platzhalter(text, {bic, iban, glaeubigerId, mandatsRef, gaerten, datum},
                                     readSetting(QStringLiteral("RE_BANK_X"), true));
}

void TQELR::bindTempTables(reports::Report& fr)
{
    // Copies the table's rows into a member, so the pointer handed to the report stays valid after
    // the lambda returns. An unnamed or non-existing table gives nullptr (dataset unbound) unless
    // it is still open, in which case its current rows are used; an existing table is opened
    // first.
    auto rowsOf = [](TempTable& table, RecordData& target) -> const RecordData* {
        if (table.tableName().isEmpty() || !table.exists()) {
            target = RecordData();
            return table.isOpen() ? (target = table.data().data(), &target) : nullptr;
        }
        table.open();
        target = table.data().data();
        return &target;
    };
    fr.setDataset(QStringLiteral("frxTab"), rowsOf(m_temp.ATAB(), m_tabRows));
    fr.setDataset(QStringLiteral("frxTab1"), rowsOf(m_temp.ATAB2(), m_tab1Rows));
}

bool TQELR::PrepareReport(bool clear)
{
    if (!m_report.isLoaded())
        return false;
    try {
        bindTempTables(m_report);
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
    return prepareBound(clear);
}

bool TQELR::PrepareReport(RecordData rows, bool clear)
{
    if (!m_report.isLoaded())
        return false;
    // The rows are moved into the member because the report keeps only a pointer to them; frxTab1
    // is unbound and its rows are dropped.
    m_tabRows = std::move(rows);
    m_tab1Rows = RecordData();
    m_report.setDataset(QStringLiteral("frxTab"), &m_tabRows);
    m_report.setDataset(QStringLiteral("frxTab1"), nullptr);
    return prepareBound(clear);
}

bool TQELR::prepareBound(bool clear)
{
    try {
        WaitCursor wait;
        // The memo is written only when the definition has it, e.g. report "liste" shows
        // "Reportname: LISTE".
        if (m_report.findObject(QStringLiteral("mReportname")))
            m_report.setMemoText(QStringLiteral("mReportname"), QStringLiteral("Reportname: ") + reportname.toUpper());
        m_report.prepareReport(clear);
        // An appending prepare keeps a title that is already set; a clearing one always retitles,
        // with PDF_Name, else reportname.
        if (m_report.preparedPages().title.isEmpty() || clear)
            m_report.preparedPages().title = PDF_Name.isEmpty() ? reportname : PDF_Name;
        return true;
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
}

bool TQELR::ShowReport()
{
    // Always prepares with clear, so pages prepared before are discarded.
    if (!PrepareReport(true))
        return false;
    ShowPreparedReport();
    return true;
}

void TQELR::ShowPreparedReport()
{
    // Without an installed handler the pages stay prepared and nothing is shown.
    if (m_show)
        m_show(m_report.preparedPages(), *this);
}

bool TQELR::PrintPreparedReport(bool dialog)
{
    // Without a print handler nothing is printed and false is returned.
    if (!m_print)
        return false;
    return m_print(m_report.preparedPages(), dialog);
}

bool TQELR::ChoosePrinter()
{
    // With no chooser installed this counts as confirmed.
    return !m_choosePrinter || m_choosePrinter();
}

void TQELR::ExportPDF(const QString& fileName)
{
    reports::writePdf(m_report.preparedPages(), fileName, PDF_Name);
}

bool TQELR::Print_Report_from_ATAB(const QString& Repname, const std::function<void()>& setMemos)
{
    // A failed load returns before ATAB is touched; after a successful load ATAB is closed on
    // every path, and the exception path rethrows.
    if (!Load_Report(m_report, Repname))
        return false;
    bool shown = false;
    try {
        if (setMemos)
            setMemos();
        shown = ShowReport();
    } catch (...) {
        closeATAB();
        throw;
    }
    closeATAB();
    return shown;
}

bool TQELR::Print_Report_from_ATAB_NewPage(const QString& Repname, const std::function<void()>& setMemos)
{
    // Read before loading; an unregistered NEWPAGEV means no page break per group.
    const bool newPage = readSetting(QStringLiteral("NEWPAGEV"), false);
    if (!Load_Report(m_report, Repname))
        return false;
    bool shown = false;
    try {
        WaitCursor wait;
        // Only a band named VGroup is affected; a definition without one is prepared unchanged.
        if (reports::BandDef* group = m_report.findBand(QStringLiteral("VGroup")))
            group->startNewPage = newPage;
        if (setMemos)
            setMemos();
        shown = ShowReport();
    } catch (...) {
        closeATAB();
        throw;
    }
    closeATAB();
    return shown;
}

void TQELR::Apply_Selection(const QString& tbez, const QString& key)
{
    if (tbez.trimmed().isEmpty())
        return;
    // Table and column names come from the program; anything else is refused.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Both names are pasted into the SQL text, so each must be a plain identifier; an empty key
    // fails the pattern and throws.
    if (!identifier.match(tbez.trimmed()).hasMatch() || !identifier.match(key.trimmed()).hasMatch())
        throw Error(QStringLiteral("Ungültige Auswahltabelle %1 / %2").arg(tbez, key));
    // E.g. tbez "SELX" and key "NR" give "select T.* from TEMP T, SELX TE where (TE.NR=T.NR) order
    // by TE.Pos_int": the rows of TEMP joined to the selection table in its Pos_int order, handed
    // to CreateAbsSQLResult under the name TEMP.
    m_temp.CreateAbsSQLResult(QStringLiteral("TEMP"),
                              QStringLiteral("select T.* from TEMP T, %1 TE where (TE.%2=T.%2)  order by TE.Pos_int")
                                  .arg(tbez.trimmed(), key.trimmed()));
}

void TQELR::Prepare_Duplex()
{
    // E.g. 3 prepared pages: the empty page is prepared and appended, giving 4; an even count, 0
    // included, is left alone.
    if (m_report.preparedPages().pageCount() % 2 == 0)
        return;
    m_emptyPage.prepareReport(true);
    m_report.preparedPages().append(m_emptyPage.preparedPages());
}

void TQELR::Designfile(const QString& fn)
{
    // A missing file and a missing design handler both end the call without effect.
    if (!QFileInfo::exists(fn))
        return;
    if (m_design)
        m_design(fn, *this);
}

QString TQELR::designerTemplate()
{
    const QString name = QStringLiteral("template.fr3");
    QFile file(QDir(reportFolder()).filePath(name));
    // A readable, non-blank file wins; a blank or unreadable one leads to the built-in template
    // below.
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.trimmed().isEmpty())
            return text;
    }
    const QString text = reports::builtInTemplate();
    try {
        Write_Reportfile(reportFolder(), name, text);
    } catch (const Error&) {
        // The designer still starts from the program's template.
    }
    return text;
}

QString TQELR::suggestedPdfPath() const
{
    // A blank PDF_Path falls back to exportFolder(). E.g. PDF_Name "Rechnung 7" gives "Rechnung
    // 7.pdf", while "a.PDF" is kept as it is because the check ignores case.
    const QString folder = PDF_Path.trimmed().isEmpty() ? exportFolder() : PDF_Path;
    QString name = PDF_Name.trimmed().isEmpty() ? reportname : PDF_Name.trimmed();
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return reports::safeFilePath(folder, name);
}

} // namespace qel
