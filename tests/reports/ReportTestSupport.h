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

// The pages of a definition over one dataset "frxTab".
inline reports::PreparedReport layout(const QString& xml, const RecordData* rows = nullptr,
                                      const QString& name = QStringLiteral("TEST"))
{
    reports::Report report;
    report.loadFromText(xml, name);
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
