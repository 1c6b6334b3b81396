/*
 * Helpers that turn recipient text into mail addresses and check them. recipientAddresses picks
 * addresses out of stored lines. parseAddressText splits a typed field with splitAddressEntries,
 * separates name from address and cleans the name. Each address then goes through
 * requireUsableMailAddress, so one bad entry fails the whole field.
 */
#include "exchange/mail/MailAddress.h"

#include "foundation/core/Error.h"
#include "foundation/util/StringUtils.h"

namespace qel {

QStringList recipientAddresses(const QStringList& lines)
{
    QStringList addresses;
    for (const QString& line : lines) {
        QString address;
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            address = line.mid(semicolon + 1);
        else if (line.contains(QLatin1Char('@')))
            address = line;
        else
            continue;
        if (TrimBlanksRight(address).isEmpty())
            continue;
        addresses.append(address);
    }
    return addresses;
}

bool isUsableMailAddress(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // at <= 0 rejects a missing "@" and a leading one, the lastIndexOf test rejects a second one,
    // and the last test a trailing one: "@x.de" and "a@b@c" fail, "a@b" passes.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    static const QString forbidden = QStringLiteral("<>,;\"()[]\\");
    for (const QChar ch : address) {
        if (ch.isSpace() || ch.category() == QChar::Other_Control || forbidden.contains(ch))
            return false;
    }
    return true;
}

void requireUsableMailAddress(const QString& address)
{
    if (!isUsableMailAddress(address))
        throw Error(QStringLiteral("Ungültige E-Mail-Adresse: \"%1\"").arg(address));
}

namespace {

// Cuts at "," and ";" outside double quotes, so that "Meier, Hans" <h@m.de> stays whole.
QStringList splitAddressEntries(const QString& text)
{
    QStringList entries;
    QString current;
    bool quoted = false;
    for (const QChar ch : text) {
        // Quote marks toggle the state and are kept in the entry, so cleanName can strip them
        // later; an empty text yields one empty entry.
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (ch == QLatin1Char(',') || ch == QLatin1Char(';'))) {
            entries.append(current);
            current.clear();
        } else {
            current.append(ch);
        }
    }
    entries.append(current);
    return entries;
}

// A shown name never carries line breaks or other control characters into a header.
QString cleanName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    QString clean;
    for (const QChar ch : name)
        clean.append(ch.category() == QChar::Other_Control ? QLatin1Char(' ') : ch);
    return clean.trimmed();
}

} // namespace

QList<MailAddress> parseAddressText(const QString& text)
{
    QList<MailAddress> result;
    for (QString entry : splitAddressEntries(text)) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        MailAddress mailbox;
        const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && entry.endsWith(QLatin1Char('>'))) {
            mailbox.address = entry.mid(open + 1, entry.size() - open - 2).trimmed();
            mailbox.name = cleanName(entry.left(open));
        } else {
            mailbox.address = entry;
        }
        requireUsableMailAddress(mailbox.address);
        result.append(mailbox);
    }
    return result;
}

} // namespace qel
