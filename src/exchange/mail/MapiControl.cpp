#include "exchange/mail/MapiControl.h"

#include "exchange/mail/MailAddress.h"

#include <QFileInfo>
#include <QProcess>

namespace qel {

TMapiControl::TMapiControl(QObject* parent)
    : QObject(parent),
      m_launcher([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      })
{
}

void TMapiControl::Reset()
{
    Subject.clear();
    Body.clear();
    FromName.clear();
    FromAdress.clear();
    Recipients.clear();
    CopyTo.clear();
    BlindCopyTo.clear();
    AttachedFiles.clear();
    DisplayFileName.clear();
}

void TMapiControl::Sendmail()
{
    DisplayFileName.clear();
    QStringList files;
    for (const QString& attachment : AttachedFiles) {
        const QFileInfo info(attachment);
        DisplayFileName.append(info.fileName());
        files.append(info.absoluteFilePath());
    }
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile()) {
            emit OnMapiError(kAttachmentNotFound);
            return;
        }
    }
    const QStringList arguments = xdgEmailArguments(Subject, Body, Recipients, CopyTo, BlindCopyTo, files);
    if (m_launcher(QStringLiteral("xdg-email"), arguments))
        emit OnSuccess();
    else
        emit OnMapiError(kFailure);
}

QStringList xdgEmailArguments(const QString& subject, const QString& body, const QStringList& to,
                              const QStringList& cc, const QStringList& bcc, const QStringList& attachments)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // xdg-email refuses an option with an empty value.
    auto add = [&arguments](const char* option, const QString& value) {
        if (!value.trimmed().isEmpty())
            arguments << QString::fromLatin1(option) << value;
    };
    add("--subject", subject);
    add("--body", body);
    for (const QString& address : to)
        add("--to", address.trimmed());
    for (const QString& address : cc)
        add("--cc", address.trimmed());
    for (const QString& address : bcc)
        add("--bcc", address.trimmed());
    for (const QString& file : attachments)
        add("--attach", file);
    return arguments;
}

void MySendMailsToRecipients(TMapiControl& mc, const QString& subject, const QString& body,
                             const QStringList& recipientLines)
{
    mc.Reset();
    mc.Subject = subject;
    mc.Body = body;
    mc.Recipients = recipientAddresses(recipientLines);
    mc.ShowDialog = true;
    if (!mc.Recipients.isEmpty())
        mc.Sendmail();
}

} // namespace qel
