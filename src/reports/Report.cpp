/*
 * Holds one report's definition, datasets and variables and turns them into pages. Datasets and
 * variables are keyed by upper-case name, and prepare hands all of them to layoutReport.
 * readDefinition checks a text against placeholder rows built from its own dataset declarations,
 * so a faulty text is refused before it replaces the current definition. prepareReport keeps the
 * result or appends it to the pages from earlier runs.
 */
#include "reports/Report.h"

#include "reports/ReportLayout.h"

namespace qel::reports {

void Report::clear()
{
    m_definition = ReportDefinition();
    m_loaded = false;
}

void Report::loadFromText(const QString& text, const QString& reportName)
{
    // Parsing into a local first means a throw leaves m_definition and m_loaded as they were.
    ReportDefinition parsed = readDefinition(text, reportName);
    m_definition = std::move(parsed);
    m_loaded = true;
}

RecordData Report::declaredRows(const DatasetDecl& decl, bool withSample)
{
    RecordData data;
    VarArray sample;
    for (const DatasetDecl::Field& declared : decl.fields) {
        FieldDef field;
        field.name = declared.name;
        data.fields.push_back(field);
        // The sample value is the field's own name, e.g. a field NAME shows "NAME" in the preview.
        sample.push_back(Value(declared.name));
    }
    if (withSample)
        data.rows.push_back(std::move(sample));
    return data;
}

ReportDefinition Report::readDefinition(const QString& text, const QString& reportName)
{
    ReportDefinition parsed = parseReportDefinition(text, reportName);
    if (!reportName.isEmpty())
        parsed.name = reportName;
    // Expressions, bands and field names are checked against what the definition declares.
    std::vector<RecordData> rows;
    rows.reserve(parsed.datasets.size());
    for (const DatasetDecl& decl : parsed.datasets)
        rows.push_back(declaredRows(decl, false));
    std::vector<ReportDataset> datasets;
    // Pointers into rows are taken only once rows is complete, and rows lives until checkReport
    // has returned.
    for (size_t i = 0; i < parsed.datasets.size(); ++i)
        datasets.push_back(ReportDataset{parsed.datasets[i].name, &rows[i]});
    checkReport(LayoutInput{parsed, datasets, {}, {}});
    return parsed;
}

void Report::setDefinition(ReportDefinition definition)
{
    m_definition = std::move(definition);
    m_loaded = true;
}

void Report::setDataset(const QString& name, const RecordData* data)
{
    // Upper-case keys make "frxTab" and "FRXTAB" one dataset; m_datasetNames keeps the spelling
    // last given, which datasetList passes on to the layout.
    const QString key = name.toUpper();
    if (!data) {
        m_datasets.erase(key);
        m_datasetNames.remove(key);
        return;
    }
    m_datasets[key] = data;
    m_datasetNames[key] = name;
}

bool Report::hasDataset(const QString& name) const
{
    return m_datasets.count(name.toUpper()) > 0;
}

void Report::setVariable(const QString& name, const Value& value)
{
    m_variables[name.toUpper()] = value;
}

bool Report::setMemoText(const QString& name, const QString& text)
{
    ObjectDef* object = findObject(name);
    if (!object)
        return false;
    if (object->kind == ObjectKind::RichText) {
        object->richText = text;
    } else {
        object->text = text;
        object->textIsData = true;
    }
    return true;
}

namespace {

std::vector<ReportDataset> datasetList(const std::map<QString, const RecordData*>& sets,
                                       const QHash<QString, QString>& names)
{
    std::vector<ReportDataset> list;
    // The map yields the datasets in upper-case key order; a key without a recorded spelling is
    // passed on as the key itself.
    for (const auto& [key, data] : sets)
        list.push_back(ReportDataset{names.value(key, key), data});
    return list;
}

} // namespace

PreparedReport Report::prepare() const
{
    PreparedReport out;
    // Without a definition the result is a report with no pages.
    if (!m_loaded)
        return out;
    LayoutInput input{m_definition, datasetList(m_datasets, m_datasetNames), m_variables, m_baseFolder};
    return layoutReport(input);
}

void Report::prepareReport(bool clearPrevious)
{
    PreparedReport pages = prepare();
    // append keeps the earlier title when one is already set.
    if (clearPrevious)
        m_prepared = std::move(pages);
    else
        m_prepared.append(pages);
}

void Report::validate() const
{
    if (!m_loaded)
        return;
    LayoutInput input{m_definition, datasetList(m_datasets, m_datasetNames), m_variables, m_baseFolder};
    checkReport(input);
}

} // namespace qel::reports
