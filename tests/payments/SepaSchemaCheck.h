#pragma once

// SEPA files checked as the banks check them: with libxml2 and with xmllint against the schemas
// of the kind and format in the shared test data.

#include "TestDatabase.h"

#include "payments/files/SepaWriter.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

namespace qel::test {

inline QString sepaSchemaPath(const QString& name)
{
    return testDataPath(QStringLiteral("sepa/") + name);
}

inline void collectSchemaError(void* context, const xmlError* error)
{
    static_cast<QStringList*>(context)->append(QString::fromUtf8(error->message).trimmed()
                                               + QStringLiteral(" (Zeile %1)").arg(error->line));
}

// The schema's complaints about the document; empty when it is valid.
inline QStringList schemaErrors(const QByteArray& xml, const QString& schema)
{
    QStringList errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QFile::encodeName(schema).constData());
    xmlSchemaPtr parsed = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!parsed)
        return {QStringLiteral("Schema nicht lesbar: ") + schema};
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(parsed);
    xmlSchemaSetValidStructuredErrors(validator, reinterpret_cast<xmlStructuredErrorFunc>(collectSchemaError), &errors);
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "sepa.xml", nullptr, XML_PARSE_NONET);
    if (!doc)
        errors << QStringLiteral("kein XML");
    else if (xmlSchemaValidateDoc(validator, doc) != 0 && errors.isEmpty())
        errors << QStringLiteral("ungültig");
    if (doc)
        xmlFreeDoc(doc);
    xmlSchemaFreeValidCtxt(validator);
    xmlSchemaFree(parsed);
    return errors;
}

// The schemas a file of the kind and format must pass: the current versions both the banks'
// GBIC_5 subset and ISO.
inline QStringList sepaSchemasOf(SepaKind kind, SepaFormat format)
{
    const QString message = SepaMessageName(kind, format);
    if (format == SepaFormat::Version2009)
        return {message + QStringLiteral(".xsd")};
    return {message + QStringLiteral("_GBIC_5.xsd"), message + QStringLiteral(".xsd")};
}

inline void expectValid(const QByteArray& xml, SepaKind kind, SepaFormat format)
{
    for (const QString& schema : sepaSchemasOf(kind, format))
        EXPECT_EQ(schemaErrors(xml, sepaSchemaPath(schema)), QStringList()) << schema << "\n" << xml.toStdString();
}

// The file as the banks' own tool checks it: xmllint against each schema of the kind.
inline void expectLintPassesFile(const QString& file, SepaKind kind, SepaFormat format)
{
    for (const QString& schema : sepaSchemasOf(kind, format)) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), sepaSchemaPath(schema), file});
        ASSERT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << schema << ": " << lint.readAllStandardError().toStdString();
    }
}

} // namespace qel::test
