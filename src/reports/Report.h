#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"
#include "reports/PreparedReport.h"
#include "reports/ReportDefinition.h"

#include <QHash>
#include <QString>

#include <map>

namespace qel::reports {

// One report: a definition, the datasets it reads and the pages prepared from them.
// The report module keeps one as `frxReport`; windows and tests may make their own.
//
//   Report report;
//   report.loadFromText(xml, "MITGLIEDER_SCHMAL");   // throws qel::Error with the line
//   report.setDataset("frxTab", &rows);
//   report.setMemoText("mTitel", "Mitglieder 2024");
//   report.prepareReport();                          // throws for an unknown dataset or field
//   writePdf(report.preparedPages(), "liste.pdf");
class Report {
public:
    Report() = default;

    // Forgets the definition (and keeps datasets and prepared pages).
    void clear();
    // Reads a definition strictly: an unknown element, attribute or value, an expression that
    // does not compile or a field the definition does not declare throws qel::Error with the
    // German message naming the report and the line; the report then keeps what it had.
    void loadFromText(const QString& text, const QString& reportName);
    // The same check without a report (the definition mask before it stores a text).
    static ReportDefinition readDefinition(const QString& text, const QString& reportName);
    // The fields a definition declares for a dataset; with `withSample` one row that shows
    // each field's name (the designer's preview without live data).
    static RecordData declaredRows(const DatasetDecl& decl, bool withSample);
    // The definition as a value (a definition loaded elsewhere).
    void setDefinition(ReportDefinition definition);
    bool isLoaded() const { return m_loaded; }
    const QString& name() const { return m_definition.name; }
    ReportDefinition& definition() { return m_definition; }
    const ReportDefinition& definition() const { return m_definition; }

    // Datasets by name ("frxTab", "frxTab1"); the rows are not copied and must outlive the
    // next prepare. A null pointer removes the dataset.
    void setDataset(const QString& name, const RecordData* data);
    void clearDatasets() { m_datasets.clear(); }
    bool hasDataset(const QString& name) const;

    // Report variables readable in expressions by name; "Page" sets the first page number.
    void setVariable(const QString& name, const Value& value);
    Value variable(const QString& name) const { return m_variables.value(name.toUpper()); }

    // Objects and bands by name, case-insensitive; nullptr when the definition lacks them.
    ObjectDef* findObject(const QString& name) { return m_loaded ? m_definition.findObject(name) : nullptr; }
    BandDef* findBand(const QString& name) { return m_loaded ? m_definition.findBand(name) : nullptr; }
    // Sets the text of a text object; false when there is none of that name. The text is
    // printed as it stands: brackets in it are not expressions.
    bool setMemoText(const QString& name, const QString& text);

    // Lays out the pages. With `clearPrevious` false they are appended to those prepared
    // before (several documents in one preview). Throws qel::Error naming the report and the
    // line for a dataset, field or band the definition names but the run does not have.
    void prepareReport(bool clearPrevious = true);
    // The same, returned instead of kept.
    PreparedReport prepare() const;
    PreparedReport& preparedPages() { return m_prepared; }
    const PreparedReport& preparedPages() const { return m_prepared; }

    // Checks the expressions against the datasets set now (the designer's syntax check).
    void validate() const;

    // The folder that relative picture files of the definition are read from.
    void setBaseFolder(const QString& folder) { m_baseFolder = folder; }
    const QString& baseFolder() const { return m_baseFolder; }

private:
    ReportDefinition m_definition;
    bool m_loaded = false;
    std::map<QString, const RecordData*> m_datasets; // by upper-case name, in name order
    QHash<QString, QString> m_datasetNames;          // upper → as given
    QHash<QString, Value> m_variables;
    PreparedReport m_prepared;
    QString m_baseFolder;

};

} // namespace qel::reports
