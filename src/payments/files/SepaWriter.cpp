/*
 * Serialises a SepaDocument as ISO 20022 XML: pain.008 for debits and pain.001 for transfers, each
 * in a current and a 2009 variant. WriteSepaXml works out the message name, namespace, transaction
 * count and control sum once, writes the Document root, and then calls groupHeader and either
 * debitPayment or transferPayment for the single PmtInf block. Each helper opens and closes its
 * own elements, so the calls must follow the schema order. The format decides the element names,
 * such as BICFI versus BIC and ReqdExctnDt/Dt versus ReqdExctnDt.
 */
#include "payments/files/SepaWriter.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include <cstdlib>

namespace qel {

namespace {

const QString XsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool isDebit(const SepaDocument& document)
{
    return document.kind == SepaKind::Debit;
}

bool isCurrent(const SepaDocument& document)
{
    return document.format == SepaFormat::Current;
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Writes the nested elements of a path ("FinInstnId/BICFI") around a text.
void element(QXmlStreamWriter& xml, const QString& path, const QString& text)
{
    // Example: "CdtrAcct/Id/IBAN" opens CdtrAcct and Id, writes IBAN with the text, then closes Id
    // and CdtrAcct; a path without "/" writes one text element.
    const QStringList names = path.split(u'/');
    for (int i = 0; i < names.size() - 1; ++i)
        xml.writeStartElement(names.at(i));
    xml.writeTextElement(names.last(), text);
    for (int i = 0; i < names.size() - 1; ++i)
        xml.writeEndElement();
}

// An agent: its BIC in the element of the version, or, without one, "NOTPROVIDED".
void agent(QXmlStreamWriter& xml, const QString& name, const QString& bic, bool current)
{
    xml.writeStartElement(name);
    xml.writeStartElement(QStringLiteral("FinInstnId"));
    // Without a BIC the agent is written as FinInstnId/Othr/Id "NOTPROVIDED" instead of an empty
    // BIC element.
    if (bic.isEmpty())
        element(xml, QStringLiteral("Othr/Id"), QStringLiteral("NOTPROVIDED"));
    else
        xml.writeTextElement(current ? QStringLiteral("BICFI") : QStringLiteral("BIC"), bic);
    xml.writeEndElement();
    xml.writeEndElement();
}

void amount(QXmlStreamWriter& xml, const QString& name, Money value)
{
    xml.writeStartElement(name);
    // The currency is fixed at EUR because SepaRowProblem and SepaInitiatorProblem refuse any
    // other.
    xml.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    xml.writeCharacters(SepaAmountText(value));
    xml.writeEndElement();
}

void purpose(QXmlStreamWriter& xml, const QString& text)
{
    if (!text.isEmpty())
        element(xml, QStringLiteral("RmtInf/Ustrd"), text);
}

// A party: its name and, when it has one, its structured address in the schema's order.
void partyElement(QXmlStreamWriter& xml, const QString& role, const QString& name,
                  const std::optional<SepaPostalAddress>& address)
{
    xml.writeStartElement(role);
    xml.writeTextElement(QStringLiteral("Nm"), name);
    // Street and postcode are left out when empty, but TwnNm and Ctry are always written. The
    // export's address checks require the town and country before a document gets an address.
    if (address) {
        const SepaPostalAddress& a = *address;
        xml.writeStartElement(QStringLiteral("PstlAdr"));
        if (!a.street.isEmpty())
            xml.writeTextElement(QStringLiteral("StrtNm"), a.street);
        if (!a.postcode.isEmpty())
            xml.writeTextElement(QStringLiteral("PstCd"), a.postcode);
        xml.writeTextElement(QStringLiteral("TwnNm"), a.town);
        xml.writeTextElement(QStringLiteral("Ctry"), a.country);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// The same count and sum are used in the group header and in the single PmtInf, because the file
// holds one payment block.
void groupHeader(QXmlStreamWriter& xml, const SepaDocument& d, const QString& count, const QString& sum)
{
    xml.writeStartElement(QStringLiteral("GrpHdr"));
    xml.writeTextElement(QStringLiteral("MsgId"), d.msgId);
    xml.writeTextElement(QStringLiteral("CreDtTm"), SepaDateTimeText(d.created));
    xml.writeTextElement(QStringLiteral("NbOfTxs"), count);
    xml.writeTextElement(QStringLiteral("CtrlSum"), sum);
    element(xml, QStringLiteral("InitgPty/Nm"), d.initiator.name);
    xml.writeEndElement();
}

void paymentHead(QXmlStreamWriter& xml, const SepaDocument& d, const QString& count, const QString& sum)
{
    xml.writeTextElement(QStringLiteral("PmtInfId"), d.pmtInfId);
    xml.writeTextElement(QStringLiteral("PmtMtd"), isDebit(d) ? QStringLiteral("DD") : QStringLiteral("TRF"));
    xml.writeTextElement(QStringLiteral("BtchBookg"), d.batchBooking ? QStringLiteral("true") : QStringLiteral("false"));
    xml.writeTextElement(QStringLiteral("NbOfTxs"), count);
    xml.writeTextElement(QStringLiteral("CtrlSum"), sum);
    xml.writeStartElement(QStringLiteral("PmtTpInf"));
    element(xml, QStringLiteral("SvcLvl/Cd"), QStringLiteral("SEPA"));
    if (isDebit(d)) {
        element(xml, QStringLiteral("LclInstrm/Cd"), QStringLiteral("CORE"));
        // The sequence type comes from the request, for example the default "FRST".
        xml.writeTextElement(QStringLiteral("SeqTp"), d.sequenceType);
    }
    xml.writeEndElement();
}

void debitPayment(QXmlStreamWriter& xml, const SepaDocument& d, const QString& count, const QString& sum)
{
    const bool current = isCurrent(d);
    xml.writeStartElement(QStringLiteral("PmtInf"));
    paymentHead(xml, d, count, sum);
    xml.writeTextElement(QStringLiteral("ReqdColltnDt"), dateText(d.date));
    element(xml, QStringLiteral("Cdtr/Nm"), d.initiator.name);
    element(xml, QStringLiteral("CdtrAcct/Id/IBAN"), d.initiator.iban);
    agent(xml, QStringLiteral("CdtrAgt"), d.initiator.bic, current);
    xml.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    // The creditor id is nested in CdtrSchmeId/Id/PrvtId/Othr together with SchmeNm/Prtry "SEPA";
    // the four end elements below close those four.
    xml.writeStartElement(QStringLiteral("CdtrSchmeId"));
    xml.writeStartElement(QStringLiteral("Id"));
    xml.writeStartElement(QStringLiteral("PrvtId"));
    xml.writeStartElement(QStringLiteral("Othr"));
    xml.writeTextElement(QStringLiteral("Id"), d.initiator.creditorId);
    element(xml, QStringLiteral("SchmeNm/Prtry"), QStringLiteral("SEPA"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    for (const SepaPayment& p : d.payments) {
        xml.writeStartElement(QStringLiteral("DrctDbtTxInf"));
        element(xml, QStringLiteral("PmtId/EndToEndId"), p.endToEndId);
        amount(xml, QStringLiteral("InstdAmt"), p.amount);
        xml.writeStartElement(QStringLiteral("DrctDbtTx"));
        xml.writeStartElement(QStringLiteral("MndtRltdInf"));
        xml.writeTextElement(QStringLiteral("MndtId"), p.mandateId);
        // The signature date comes from the row's SEPA-Datum, which the row check requires to be
        // valid and not after the day the file is made.
        xml.writeTextElement(QStringLiteral("DtOfSgntr"), dateText(p.mandateDate));
        xml.writeTextElement(QStringLiteral("AmdmntInd"), QStringLiteral("false"));
        xml.writeEndElement();
        xml.writeEndElement();
        agent(xml, QStringLiteral("DbtrAgt"), p.bic, current);
        partyElement(xml, QStringLiteral("Dbtr"), p.name, p.address);
        element(xml, QStringLiteral("DbtrAcct/Id/IBAN"), p.iban);
        purpose(xml, p.purpose);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void transferPayment(QXmlStreamWriter& xml, const SepaDocument& d, const QString& count, const QString& sum)
{
    const bool current = isCurrent(d);
    xml.writeStartElement(QStringLiteral("PmtInf"));
    paymentHead(xml, d, count, sum);
    // In the current format the execution date is wrapped in a Dt child; in 2009 it is the
    // element's own text.
    element(xml, current ? QStringLiteral("ReqdExctnDt/Dt") : QStringLiteral("ReqdExctnDt"), dateText(d.date));
    // The initiator's address is written only when BuildSepaDocument set it, which happens for a
    // payee abroad in the current format.
    partyElement(xml, QStringLiteral("Dbtr"), d.initiator.name, d.initiator.address);
    element(xml, QStringLiteral("DbtrAcct/Id/IBAN"), d.initiator.iban);
    agent(xml, QStringLiteral("DbtrAgt"), d.initiator.bic, current);
    xml.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    for (const SepaPayment& p : d.payments) {
        xml.writeStartElement(QStringLiteral("CdtTrfTxInf"));
        element(xml, QStringLiteral("PmtId/EndToEndId"), p.endToEndId);
        xml.writeStartElement(QStringLiteral("Amt"));
        amount(xml, QStringLiteral("InstdAmt"), p.amount);
        xml.writeEndElement();
        // The current version takes a transfer by IBAN alone; the 2009 one needs the BIC
        // (the export refuses a row without it).
        if (!p.bic.isEmpty() || !current)
            agent(xml, QStringLiteral("CdtrAgt"), p.bic, current);
        partyElement(xml, QStringLiteral("Cdtr"), p.name, p.address);
        element(xml, QStringLiteral("CdtrAcct/Id/IBAN"), p.iban);
        purpose(xml, p.purpose);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

SepaFormat SepaFormatFromSetting(const QString& value)
{
    // Any value other than SepaFormat2009 after trimming, including an empty setting, selects the
    // current format.
    return value.trimmed() == SepaFormat2009 ? SepaFormat::Version2009 : SepaFormat::Current;
}

QString SepaMessageName(SepaKind kind, SepaFormat format)
{
    if (kind == SepaKind::Debit)
        return format == SepaFormat::Current ? QStringLiteral("pain.008.001.08") : QStringLiteral("pain.008.001.02");
    return format == SepaFormat::Current ? QStringLiteral("pain.001.001.09") : QStringLiteral("pain.001.002.03");
}

QString SepaAmountText(Money amount)
{
    // Rounded to cents and written with 2 decimals and "." as the separator, as the schema's
    // amount type expects.
    return amount.roundedToCents().toString(2, u'.');
}

Money SepaControlSum(const std::vector<SepaPayment>& payments)
{
    Money sum;
    // Each amount is rounded before it is added, so the control sum equals the sum of the InstdAmt
    // texts written.
    for (const SepaPayment& p : payments)
        sum += p.amount.roundedToCents();
    return sum;
}

QString SepaDateTimeText(const QDateTime& moment)
{
    const QString stamp = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // UTC gets "Z"; any other moment gets its offset as ±hh:mm. Example: an offset of 3600 seconds
    // gives 60 minutes and "+01:00", and one of -16200 gives 270 minutes and "-04:30".
    if (moment.timeSpec() == Qt::UTC)
        return stamp + u'Z';
    const int offset = moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return stamp + (offset < 0 ? u'-' : u'+') + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QByteArray WriteSepaXml(const SepaDocument& document)
{
    const QString message = SepaMessageName(document.kind, document.format);
    // Example: a current debit gets the namespace "urn:iso:std:iso:20022:tech:xsd:pain.008.001.08"
    // and the schemaLocation "… pain.008.001.08.xsd".
    const QString space = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:") + message;
    const QString count = QString::number(document.payments.size());
    const QString sum = SepaAmountText(SepaControlSum(document.payments));

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    // Namespace declarations written before writeStartElement are attached to the next element, so
    // both land on Document.
    xml.writeDefaultNamespace(space);
    xml.writeNamespace(XsiNamespace, QStringLiteral("xsi"));
    xml.writeStartElement(space, QStringLiteral("Document"));
    xml.writeAttribute(XsiNamespace, QStringLiteral("schemaLocation"), space + u' ' + message + QStringLiteral(".xsd"));
    xml.writeStartElement(isDebit(document) ? QStringLiteral("CstmrDrctDbtInitn") : QStringLiteral("CstmrCdtTrfInitn"));
    groupHeader(xml, document, count, sum);
    if (isDebit(document))
        debitPayment(xml, document, count, sum);
    else
        transferPayment(xml, document, count, sum);
    // These close the initiation element and Document; writeEndDocument then closes anything still
    // open.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace qel
