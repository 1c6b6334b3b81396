#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qel {

// One mailbox: the shown name (may be empty) and the address.
struct MailAddress {
    QString name;
    QString address;
    bool operator==(const MailAddress&) const = default;
};

// The addresses of recipient lines (a package's mailing list, a list of recipients):
// "Name;address" gives the text after the first ";", a line with "@" is the address as it
// stands, any other line is ignored, and so is an address that is empty after cutting
// trailing blanks.
QStringList recipientAddresses(const QStringList& lines);

// Addresses typed into one field, separated by "," or ";", each either a bare address or
// "Name <address>". Empty entries are skipped. Throws qel::Error naming the first entry that
// is not a usable address.
QList<MailAddress> parseAddressText(const QString& text);

// A bare address that can go into a mail envelope and header: one "@" with text on both
// sides, no blanks, control characters or the separators <>,;"()[]\.
bool isUsableMailAddress(const QString& address);

// Throws qel::Error("Ungültige E-Mail-Adresse: ...") unless isUsableMailAddress.
void requireUsableMailAddress(const QString& address);

} // namespace qel
