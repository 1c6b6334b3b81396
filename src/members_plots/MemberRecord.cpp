/*
 * Applies the member form's rules as plain functions over a RowView of the member row, reading and
 * writing fields by their MemberFields names. They cover the partner's salutation, clearing or
 * filling the partner fields, the status protocol line and the direct-debit IBAN rule. No function
 * shows anything: CheckDirectDebitIban returns its message for the form to show.
 */
#include "members_plots/MemberRecord.h"

#include "members_plots/MemberFields.h"
#include "members_plots/MemberMessages.h"

namespace qel {

QString PartnerSalutation(const QString& anrede)
{
    // A substring test, and "Herr" is tested first, so "Herrn" gives "Frau" and "Herr und Frau"
    // also gives "Frau".
    if (anrede.contains(QLatin1String("Herr")))
        return QStringLiteral("Frau");
    if (anrede.contains(QLatin1String("Frau")))
        return QStringLiteral("Herr");
    return anrede;
}

QString ProposedPartnerSalutation(const QString& anrede)
{
    const QString upper = anrede.trimmed().toUpper();
    // An exact match after trimming and upper-casing: " herr " gives "Frau", but "Herrn" gives an
    // empty string.
    if (upper == QLatin1String("HERR"))
        return QStringLiteral("Frau");
    if (upper == QLatin1String("FRAU"))
        return QStringLiteral("Herr");
    return {};
}

void ClearPartnerLink(RowView m)
{
    using namespace MemberFields;
    m.clear(PID_MG);
    m.set(P_NAME, m.value(NAME));
    m.clear(P_VORNAME);
    m.clear(P_HANDY);
    const QString salutation = PartnerSalutation(m.text(ANREDE));
    // An empty salutation is stored as a null Value, not as an empty string.
    m.set(P_ANREDE, salutation.isEmpty() ? Value() : Value(salutation));
    m.clear(P_EMAIL);
    m.clear(P_GEBDATUM);
    m.clear(H_DATUM);
}

void LinkPartner(RowView m, const PartnerRow& p)
{
    using namespace MemberFields;
    m.set(PID_MG, p.idMg);
    m.set(P_NAME, p.name);
    m.set(P_VORNAME, p.vorname);
    m.set(P_HANDY, p.handy);
    m.set(P_ANREDE, p.anrede);
    m.set(P_EMAIL, p.email);
    m.set(P_GEBDATUM, p.gebdatum);
}

void ClearPartnerWhenSingle(RowView m)
{
    using namespace MemberFields;
    // Nothing is cleared when the member is married or no partner name is present.
    if (m.value(VERHEIRATET).toBool() || m.text(P_NAME).isEmpty())
        return;
    m.clear(P_NAME);
    m.clear(P_VORNAME);
    m.clear(P_GEBDATUM);
    m.clear(H_DATUM);
    m.clear(P_ANREDE);
}

QString StatusProtocolLine(const QDate& today, const QString& statusText)
{
    // The leading "\n" makes the line start on its own when appended to the existing protocol
    // text.
    return QStringLiteral("\nAm ") + today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" Status auf ")
         + statusText + QStringLiteral(" geändert");
}

bool IsDirectDebit(const QString& zahlart)
{
    return zahlart.trimmed() == QLatin1String("Lastschrift");
}

std::optional<QString> CheckDirectDebitIban(RowView m)
{
    using namespace MemberFields;
    // The rule fails only for direct debit with an IBAN that is blank after trimming.
    if (!IsDirectDebit(m.text(ZAHLART)) || !m.text(IBAN).trimmed().isEmpty())
        return std::nullopt;
    // The payment kind is changed on the row before returning, so the form already shows "Ü" while
    // the message is displayed.
    m.set(ZAHLART, QStringLiteral("Ü"));
    return QString(MemberMessages::DirectDebitNeedsIban);
}

} // namespace qel
