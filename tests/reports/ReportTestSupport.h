#pragma once

#include "foundation/dataset/FieldDef.h"
#include "reports/Report.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace qel::test {

// A dataset of the given columns (names) and rows of values.
inline RecordData makeRows(const QStringList& names, const std::vector<VarArray>& rows)
{
    RecordData data;
    for (const QString& name : names) {
        FieldDef f;
        f.name = name;
        data.fields.push_back(f);
    }
    data.rows = rows;
    return data;
}

// The definition with the fields of `rows` declared as "frxTab" (on the line of <report>, so
// that line numbers stay), unless it declares its datasets itself.
inline QString declaring(const QString& xml, const RecordData* rows)
{
    if (!rows || xml.contains(QStringLiteral("<dataset")))
        return xml;
    const qsizetype open = xml.indexOf(QStringLiteral("<report"));
    if (open < 0)
        return xml;
    const qsizetype close = xml.indexOf(u'>', open);
    if (close < 0 || xml[close - 1] == u'/')
        return xml;
    QString fields;
    for (const FieldDef& f : rows->fields)
        fields += QStringLiteral("<field name=\"%1\"/>").arg(f.name);
    return xml.left(close + 1) + QStringLiteral("<dataset name=\"frxTab\">") + fields + QStringLiteral("</dataset>")
         + xml.mid(close + 1);
}

// The pages of a definition over one dataset "frxTab".
inline reports::PreparedReport layout(const QString& xml, const RecordData* rows = nullptr,
                                      const QString& name = QStringLiteral("TEST"))
{
    reports::Report report;
    report.loadFromText(declaring(xml, rows), name);
    if (rows)
        report.setDataset(QStringLiteral("frxTab"), rows);
    return report.prepare();
}

// Output of a command-line tool (poppler, zbar); empty when it fails.
inline QByteArray runTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

} // namespace qel::test
