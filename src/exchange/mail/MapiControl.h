#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace qel {

// Hands a mail to the user's own mail program, which shows it for editing and sending.
// On this system that is xdg-email, started with an argument list (never through a shell).
// The mail program always shows its mail window, so ShowDialog changes nothing here, and it
// sends from its own account, so FromName and FromAdress are kept but not passed on.
class TMapiControl : public QObject {
    Q_OBJECT
public:
    // Error codes given with OnMapiError.
    static constexpr int kFailure = 2;            // the mail program could not be started
    static constexpr int kAttachmentNotFound = 11; // an attached file does not exist

    // Starts program with arguments, detached; false when it could not be started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    explicit TMapiControl(QObject* parent = nullptr);

    QString Subject;
    QString Body;
    QString FromName;
    QString FromAdress;
    QStringList Recipients;
    QStringList CopyTo;
    QStringList BlindCopyTo;
    QStringList AttachedFiles;  // full file names
    QStringList DisplayFileName; // filled by Sendmail: the attachments' names without folder
    bool ShowDialog = false;
    bool UseAppHandle = false;

    // Empties subject, body, sender and all five lists.
    void Reset();
    // Hands the mail over and signals exactly one of OnSuccess, OnUserAbort, OnMapiError.
    void Sendmail();

    // Replaces the detached start of xdg-email (tests).
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

signals:
    void OnUserAbort();
    void OnMapiError(int code);
    void OnSuccess();

private:
    Launcher m_launcher;
};

// The xdg-email arguments for a mail: --utf8, then --subject and --body when not empty, one
// --to, --cc or --bcc per non-empty address and one --attach per file, each value as its own
// argument so that no text can turn into an option.
QStringList xdgEmailArguments(const QString& subject, const QString& body, const QStringList& to,
                              const QStringList& cc, const QStringList& bcc, const QStringList& attachments);

// Hands a mail to the user's mail program for the addresses of the recipient lines
// ("Name;address" or an address); nothing happens when no line gives an address.
void MySendMailsToRecipients(TMapiControl& mc, const QString& subject, const QString& body,
                             const QStringList& recipientLines);

} // namespace qel
