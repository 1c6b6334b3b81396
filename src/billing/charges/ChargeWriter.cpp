/*
 * Finishes each computed charge row and hands it to a ChargeStore. The year may be appended to the
 * text, the locked attachment text is put in front of the attachment, and a zero quantity is noted
 * in the protocol. The record is then stored and its per-row fields are emptied.
 */
#include "billing/charges/ChargeWriter.h"

namespace qel::charges {

ChargeWriter::ChargeWriter(ChargeStore& store, Protocol protocol, bool appendYear, QString lockedText,
                           QString signature)
    : m_store(store), m_protocol(std::move(protocol)), m_appendYear(appendYear),
      m_locked(std::move(lockedText)), m_signature(std::move(signature))
{
}

QString ChargeWriter::lockedText(const QString& anhang)
{
    // Example: "Paid   *** rest" gives "Paid ***". Both "*** rest" and a text without "***" give
    // an empty string.
    const qsizetype at = anhang.indexOf(QStringLiteral("***"));
    if (at < 0)
        return {};
    QString kept = anhang.left(at);
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    if (kept.isEmpty())
        return {};
    return kept + QStringLiteral(" ***");
}

void ChargeWriter::write(ChargeRecord& record)
{
    const QString year = QString::number(record.jahr);
    // With jahr 2024, "Beitrag" becomes "Beitrag, 2024", while a text already ending in "2024"
    // stays as it is.
    if (m_appendYear && record.txt.right(4) != year)
        record.txt += QStringLiteral(", ") + year;
    if (!m_locked.isEmpty())
        record.anhang = record.anhang.isEmpty() ? m_locked : m_locked + QStringLiteral("\r\n") + record.anhang;
    if (record.bm.isZero() && m_protocol)
        m_protocol(QStringLiteral("Bezugsmenge f. Mitglied ID %1 und Kostenart %2 ist 0").arg(record.idMg).arg(record.ka));
    m_store.store(record, m_signature);
    // Counted only after store returns, so a store that throws leaves the count unchanged.
    ++m_written;
    record.anhang.clear();
    record.parzellen.clear();
    record.garten.clear();
    record.att.clear();
}

void ChargeWriter::deleteOpenPlotCharges(const ChargeRecord& record, int idPz)
{
    m_store.deleteOpenPlotCharges(record.idMg, record.jahr, record.ka, idPz);
}

} // namespace qel::charges
