/*
 * Builds the German subject and bodies of package mails: one text for a package the user sends
 * from his own mail program, and one for a mail sent by SMTP that a person reads only when he
 * fetched it before the program could. Both bodies end in the same contact block, and their lines
 * are joined with CR LF, the line ending of mail text.
 */
#include "exchange/packages/PackageMail.h"

#include <QStringList>

namespace qel {

namespace {

// The contact block is the sender's address between two rules of 50 hyphens; an empty address
// still gives all three lines.
QStringList contactLines(const QString& myEmail)
{
    const QString rule(50, u'-');
    return {rule, QStringLiteral("Rückfragen an: \t\t") + myEmail, rule};
}

} // namespace

QString PackageClientMailSubject()
{
    return QStringLiteral("Datenaustauschpaket QEL-Programm");
}

QString PackageClientMailBody(const QString& myEmail)
{
    QStringList lines = {QStringLiteral("Sehr geehrte Damen und Herren,"), QString(),
                         QStringLiteral("Im Anhang finden Sie ein Datenaustauschpaket des QEL-Programms."), QString(),
                         QStringLiteral("Zwecks Weiterverarbeitung speichern Sie das Paket bitte im XML-Ordner des QEL-Programms."),
                         QStringLiteral("Anschließend müssen Sie es noch in die Datenbank importieren"), QString()};
    // The empty QStrings in the list become blank lines once joined, so the greeting stands apart
    // from the first sentence.
    return (lines + contactLines(myEmail)).join(QStringLiteral("\r\n"));
}

QString PackageSmtpMailBody(const QString& myEmail)
{
    QStringList lines = {
        QStringLiteral("Sehr geehrte Damen und Herren,"), QString(),
        QStringLiteral("Dies ist eine automatisch erzeugte Mail zum Datenaustausch innerhalb des QEL-Programms."),
        QStringLiteral("Normalerweise wird sie innerhalb des Programms auch automatisch weiterverarbeitet."), QString(),
        QStringLiteral("Wenn Sie diese Mail lesen, haben Sie vermutlich die Mail mit Ihrem Mailclient abgeholt,"),
        QStringLiteral("bevor das QEL-Programm die Mail verarbeiten konnte."),
        QStringLiteral("Eine automatische Verarbeitung ist deshalb jetzt nicht mehr möglich."),
        QStringLiteral("Zwecks Weiterverarbeitung speichern Sie das angehängte Paket bitte im XML-Ordner des QEL-Programms."),
        QStringLiteral("Anschließend müssen Sie es noch manuell in die Datenbank importieren"), QString()};
    return (lines + contactLines(myEmail)).join(QStringLiteral("\r\n"));
}

} // namespace qel
