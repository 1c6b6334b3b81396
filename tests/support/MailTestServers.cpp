#include "MailTestServers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel::test {

namespace {

constexpr int kStartSeconds = 10;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A port that was free a moment ago.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Python with the aiosmtpd package: Debian's interpreter first, it is where the package lives.
QString pythonWithAiosmtpd()
{
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

const char* const kSmtpServerScript = R"PY(
import argparse, asyncio, email, json, os, ssl, sys
from email import policy
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument("--folder", required=True)
p.add_argument("--mode", choices=["plain", "starttls", "implicit"], default="plain")
p.add_argument("--cert")
p.add_argument("--key")
p.add_argument("--user")
p.add_argument("--password")
p.add_argument("--refuse", action="append", default=[])
args = p.parse_args()

class Filing:
    def __init__(self):
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        target = os.path.join(args.folder, "mail%d" % self.count)
        work = target + ".part"
        os.makedirs(work)
        raw = envelope.content
        with open(os.path.join(work, "raw.eml"), "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=policy.default)
        body = msg.get_body(preferencelist=("plain",))
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data if isinstance(session.auth_data, str) else None,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "subject": str(msg["subject"]),
            "from": str(msg.get("from", "")),
            "to": str(msg.get("to", "")),
            "cc": str(msg.get("cc", "")),
            "bcc_header": msg.get("bcc") is not None,
            "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
            "attachments": [],
        }
        for i, part in enumerate(msg.iter_attachments()):
            name = "attachment%d" % (i + 1)
            with open(os.path.join(work, name), "wb") as f:
                f.write(part.get_payload(decode=True))
            info["attachments"].append({"filename": part.get_filename(), "file": name,
                                        "content_type": part.get_content_type(),
                                        "encoding": str(part.get("content-transfer-encoding", ""))})
        with open(os.path.join(work, "info.json"), "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.rename(work, target)
        return "250 OK"

def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login.decode("utf-8") == args.user
          and auth_data.password.decode("utf-8") == args.password)
    return AuthResult(success=ok, handled=False, auth_data=auth_data.login.decode("utf-8") if ok else None)

async def main():
    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    handler = Filing()

    def factory():
        with open(os.path.join(args.folder, "connections.log"), "a") as f:
            f.write("connect\n")
        options = {}
        if args.user:
            options.update(authenticator=authenticate, auth_required=True,
                           auth_require_tls=(args.mode == "starttls"))
        if args.mode == "starttls":
            options.update(tls_context=context, require_starttls=True)
        return SMTP(handler, **options)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0,
                                      ssl=context if args.mode == "implicit" else None)
    print("ready %d" % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

const char* const kFloodingPop3Script = R"PY(
import argparse, asyncio

p = argparse.ArgumentParser()
p.add_argument("--kind", choices=["endless", "huge", "listing", "header", "barelf", "smtp", "silent", "lflisting",
                                  "parts"], required=True)
p.add_argument("--log", required=True)
p.add_argument("--flood", type=int, required=True)
args = p.parse_args()

SIZE = 524288000 if args.kind == "huge" else 2000
HEADER = (b"From: Verband <verband@example.org>\r\n"
          b"To: kassierer@gartenverein.example\r\n"
          b"Subject: QEL_XML_DP\r\n"
          b"MIME-Version: 1.0\r\n"
          b"Content-Type: multipart/mixed; boundary=\"g\"\r\n\r\n")
ATTACHMENT = (b"--g\r\nContent-Type: application/zip\r\n"
              b"Content-Disposition: attachment; filename=\"QELP1_250101.zip\"\r\n"
              b"Content-Transfer-Encoding: base64\r\n\r\n")
LINES = (b"UEsDBBQAAAAIAAAAIQBQSwMEFAAAAAgAAAAhAFBLAwQUAAAACAAAACEAUEsDBBQAAAAIAAAAIQ\r\n") * 1000

# "parts": a package mail of 400,000 empty parts (36 bytes each) and one of one archive.
def many_parts():
    head = (b"From: Verband <verband@example.org>\r\nTo: kassierer@gartenverein.example\r\n"
            b"Subject: QEL_XML_DP\r\nMIME-Version: 1.0\r\n"
            b"Content-Type: multipart/mixed; boundary=\"gg\"\r\n\r\n")
    return head + b"--gg\r\nContent-Type: text/plain\r\n\r\n\r\n" * 400000 + b"--gg--\r\n"

def one_archive():
    return (b"From: Kreis <kreis@example.org>\r\nTo: kassierer@gartenverein.example\r\n"
            b"Subject: QEL_XML_DP\r\nMIME-Version: 1.0\r\n"
            b"Content-Type: multipart/mixed; boundary=\"g\"\r\n\r\n"
            b"--g\r\nContent-Type: text/plain\r\n\r\nPaket anbei.\r\n"
            b"--g\r\nContent-Type: application/zip\r\n"
            b"Content-Disposition: attachment; filename=\"QELP2_250101.zip\"\r\n"
            b"Content-Transfer-Encoding: base64\r\n\r\nUEstSW5oYWx0\r\n--g--\r\n")

MAILS = [many_parts(), one_archive()] if args.kind == "parts" else []

def header_of(mail):
    return mail[:mail.index(b"\r\n\r\n") + 4]

def note(text):
    with open(args.log, "a") as f:
        f.write(text + "\n")

async def flood(writer, lines):
    sent = 0
    while sent < args.flood:
        writer.write(lines)
        await writer.drain()
        sent += len(lines)
    note("flood sent")

async def session(reader, writer):
    # "barelf" ends every line it sends with a bare line feed.
    def out(data):
        writer.write(data.replace(b"\r\n", b"\n") if args.kind == "barelf" else data)
    if args.kind == "smtp":
        out(b"220 mail.example.org ESMTP Postfix\r\n")
    elif args.kind != "silent":
        out(b"+OK bereit\r\n")
    try:
        while True:
            line = await reader.readline()
            if not line:
                break
            command = line.decode("latin-1").strip()
            verb = command.split(" ")[0].upper()
            note("PASS" if verb == "PASS" else command)
            if args.kind in ("smtp", "silent"):
                if args.kind == "smtp":
                    out(b"502 5.5.2 Error: command not recognized\r\n")
            elif args.kind == "parts" and verb == "LIST":
                out(b"+OK 2 Mails\r\n" + b"".join(b"%d %d\r\n" % (i + 1, len(m)) for i, m in enumerate(MAILS)) + b".\r\n")
            elif args.kind == "parts" and verb == "STAT":
                out(b"+OK 2 %d\r\n" % sum(len(m) for m in MAILS))
            elif args.kind == "parts" and verb in ("TOP", "RETR"):
                mail = MAILS[int(command.split(" ")[1]) - 1]
                out(b"+OK\r\n" + (header_of(mail) if verb == "TOP" else mail) + b".\r\n")
            elif args.kind == "lflisting" and verb == "LIST":
                out(b"+OK 1 Mail\r\n1 %d\n.\n" % SIZE)
            elif verb == "CAPA":
                out(b"+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n")
            elif verb in ("USER", "PASS", "NOOP", "DELE", "RSET"):
                out(b"+OK\r\n")
            elif verb == "STAT":
                out(b"+OK 1 %d\r\n" % SIZE)
            elif verb == "LIST" and args.kind == "listing":
                writer.write(b"+OK 1 Mail\r\n1 %d\r\n" % SIZE)
                await flood(writer, b"1 2000\r\n" * 10000)
            elif verb == "LIST":
                out(b"+OK 1 Mail\r\n1 %d\r\n.\r\n" % SIZE)
            elif verb == "TOP" and args.kind == "header":
                writer.write(b"+OK\r\n" + HEADER[:-2])
                await flood(writer, b"X-Zeile: " + LINES[:1000])
            elif verb == "TOP":
                out(b"+OK\r\n" + HEADER + b".\r\n")
            elif verb == "RETR":
                writer.write(b"+OK\r\n" + HEADER + ATTACHMENT)
                await flood(writer, LINES)
            elif verb == "QUIT":
                out(b"+OK\r\n")
                await writer.drain()
                break
            else:
                out(b"-ERR unbekannt\r\n")
            await writer.drain()
    except (ConnectionError, BrokenPipeError):
        note("client gone")
    finally:
        writer.close()

async def main():
    server = await asyncio.start_server(session, "127.0.0.1", 0)
    print("ready %d" % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

// Reads the "ready <port>" line a server script prints; 0 when it did not come.
int readyPort(QProcess& process)
{
    QDeadlineTimer deadline(kStartSeconds * 1000);
    QByteArray output;
    while (!deadline.hasExpired() && !output.contains('\n')) {
        if (!process.waitForReadyRead(200) && process.state() == QProcess::NotRunning)
            break;
        output += process.readAllStandardOutput();
    }
    return output.startsWith("ready ") ? output.mid(6).trimmed().toInt() : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------

std::optional<TestCertificate> testCertificate(QString* why)
{
    static QTemporaryDir dir;
    static std::optional<TestCertificate> made;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            failure = QStringLiteral("openssl-Programm fehlt / openssl tool missing");
        } else {
            TestCertificate cert{dir.filePath(QStringLiteral("cert.pem")), dir.filePath(QStringLiteral("key.pem"))};
            QProcess process;
            process.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                    QStringLiteral("-keyout"), cert.keyFile, QStringLiteral("-out"), cert.certFile,
                                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                                    QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
            if (process.waitForFinished(20000) && process.exitCode() == 0 && QFile::exists(cert.certFile)) {
                made = cert;
            } else {
                failure = QStringLiteral("Testzertifikat nicht erzeugt / test certificate not made: ")
                          + QString::fromLocal8Bit(process.readAllStandardError());
            }
        }
    }
    if (!made && why)
        *why = failure;
    return made;
}

// ---------------------------------------------------------------------------------------

SmtpTestServer::~SmtpTestServer()
{
    stop(m_process);
}

QString SmtpTestServer::start(const Options& options)
{
    const QString python = pythonWithAiosmtpd();
    if (python.isEmpty())
        return QStringLiteral("python3-aiosmtpd nicht installiert / not installed");
    if (!m_dir.isValid())
        return QStringLiteral("kein Temp-Ordner / no temporary folder");

    const QString script = m_dir.filePath(QStringLiteral("smtp_server.py"));
    const QString folder = m_dir.filePath(QStringLiteral("mails"));
    QDir().mkpath(folder);
    writeFile(script, kSmtpServerScript);

    QStringList arguments{script, QStringLiteral("--folder"), folder};
    if (options.security != Security::Plain) {
        QString why;
        const std::optional<TestCertificate> cert = testCertificate(&why);
        if (!cert)
            return why;
        m_caFile = cert->certFile;
        arguments << QStringLiteral("--mode")
                  << (options.security == Security::StartTls ? QStringLiteral("starttls") : QStringLiteral("implicit"))
                  << QStringLiteral("--cert") << cert->certFile << QStringLiteral("--key") << cert->keyFile;
    }
    if (!options.user.isEmpty())
        arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    for (const QString& refused : options.refusedRecipients)
        arguments << QStringLiteral("--refuse") << refused;

    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(python, arguments);
    m_port = readyPort(m_process);
    if (m_port == 0) {
        const QString error = QString::fromLocal8Bit(m_process.readAllStandardError());
        stop(m_process);
        return QStringLiteral("SMTP-Testserver startet nicht / does not start: ") + error;
    }
    return {};
}

void SmtpTestServer::shutDown()
{
    stop(m_process);
}

int SmtpTestServer::connectionCount() const
{
    return static_cast<int>(readFile(m_dir.filePath(QStringLiteral("mails/connections.log"))).count('\n'));
}

int SmtpTestServer::mailCount() const
{
    int count = 0;
    while (QFileInfo::exists(m_dir.filePath(QStringLiteral("mails/mail%1").arg(count + 1))))
        ++count;
    return count;
}

QJsonObject SmtpTestServer::mail(int index) const
{
    return QJsonDocument::fromJson(readFile(m_dir.filePath(QStringLiteral("mails/mail%1/info.json").arg(index))))
        .object();
}

QByteArray SmtpTestServer::attachmentBytes(int index, const QString& file) const
{
    return readFile(m_dir.filePath(QStringLiteral("mails/mail%1/%2").arg(index).arg(file)));
}

QByteArray SmtpTestServer::rawMail(int index) const
{
    return readFile(m_dir.filePath(QStringLiteral("mails/mail%1/raw.eml").arg(index)));
}

// ---------------------------------------------------------------------------------------

Pop3TestServer::~Pop3TestServer()
{
    stop(m_process);
}

QString Pop3TestServer::maildir() const
{
    return m_dir.filePath(QStringLiteral("home/Maildir"));
}

void Pop3TestServer::deliver(const QByteArray& raw)
{
    for (const char* sub : {"new", "cur", "tmp"})
        QDir().mkpath(maildir() + QLatin1Char('/') + QLatin1String(sub));
    // Maildir files hold the mail with plain line feeds.
    QByteArray text = raw;
    text.replace("\r\n", "\n");
    ++m_delivered;
    const QString name = QStringLiteral("%1.M%2P%3.test").arg(1700000000 + m_delivered).arg(m_delivered).arg(getpid());
    writeFile(maildir() + QStringLiteral("/new/") + name, text);
}

int Pop3TestServer::storedMailCount() const
{
    int count = 0;
    for (const char* sub : {"new", "cur"})
        count += static_cast<int>(
            QDir(maildir() + QLatin1Char('/') + QLatin1String(sub)).entryList(QDir::Files).size());
    return count;
}

QString Pop3TestServer::start()
{
    const QString dovecot = QStandardPaths::findExecutable(QStringLiteral("dovecot"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (dovecot.isEmpty())
        return QStringLiteral("dovecot (dovecot-pop3d) nicht installiert / not installed");
    if (!m_dir.isValid())
        return QStringLiteral("kein Temp-Ordner / no temporary folder");
    QString why;
    const std::optional<TestCertificate> cert = testCertificate(&why);
    if (!cert)
        return why;
    m_caFile = cert->certFile;

    for (const char* sub : {"new", "cur", "tmp"})
        QDir().mkpath(maildir() + QLatin1Char('/') + QLatin1String(sub));
    QDir().mkpath(m_dir.filePath(QStringLiteral("run")));

    // Another test may take the free port between looking and binding: try a few.
    QString failure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        failure = tryStart(dovecot, freePort());
        if (failure.isEmpty())
            return {};
    }
    return failure;
}

QString Pop3TestServer::tryStart(const QString& dovecot, int port)
{
    const QString dir = m_dir.path();
    const bool root = ::geteuid() == 0;
    QString internalUser;
    QString loginUser;
    QString mailUser;
    QString loginChroot;
    if (root) {
        // Dovecot refuses to run its login and mail processes as root: they run as its own
        // service users, which must reach the mailbox below the test folder.
        const passwd* service = ::getpwnam("dovecot");
        if (!service)
            return QStringLiteral("Benutzer dovecot fehlt / user dovecot missing");
        internalUser = QStringLiteral("root");
        loginUser = QStringLiteral("dovenull");
        mailUser = QStringLiteral("uid=%1 gid=%2").arg(service->pw_uid).arg(service->pw_gid);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                       | QFile::ExeOther);
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(service->pw_uid).arg(service->pw_gid),
                                              m_dir.filePath(QStringLiteral("home"))});
        chown.waitForFinished(10000);
    } else {
        const passwd* self = ::getpwuid(::geteuid());
        if (!self)
            return QStringLiteral("eigener Benutzer unbekannt / own user unknown");
        internalUser = loginUser = QString::fromLocal8Bit(self->pw_name);
        mailUser = QStringLiteral("uid=%1 gid=%2").arg(self->pw_uid).arg(self->pw_gid);
        loginChroot = QStringLiteral("  chroot =\n");
    }

    writeFile(m_dir.filePath(QStringLiteral("passwd")),
              (user() + QStringLiteral(":{PLAIN}") + password() + QLatin1Char('\n')).toUtf8());

    const QString config = QStringLiteral(
        "base_dir = %1/run\n"
        "state_dir = %1/run\n"
        "log_path = %1/dovecot.log\n"
        "protocols = pop3\n"
        "listen = 127.0.0.1\n"
        "ssl = required\n"
        "ssl_cert = <%2\n"
        "ssl_key = <%3\n"
        "default_internal_user = %4\n"
        "default_internal_group = %4\n"
        "default_login_user = %5\n"
        "first_valid_uid = 1\n"
        "auth_mechanisms = plain login\n"
        "auth_failure_delay = 0\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
        "userdb {\n  driver = static\n  args = %6 home=%1/home\n}\n"
        "mail_location = maildir:~/Maildir\n"
        "service pop3-login {\n%7"
        "  inet_listener pop3 {\n    port = 0\n  }\n"
        "  inet_listener pop3s {\n    port = %8\n    ssl = yes\n  }\n"
        "}\n")
        .arg(dir, m_caFile, testCertificate(nullptr)->keyFile, internalUser, loginUser, mailUser, loginChroot)
        .arg(port);
    const QString configFile = m_dir.filePath(QStringLiteral("dovecot.conf"));
    writeFile(configFile, config.toUtf8());

    m_process.start(dovecot, {QStringLiteral("-F"), QStringLiteral("-c"), configFile});
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("dovecot startet nicht / does not start");
    QDeadlineTimer deadline(kStartSeconds * 1000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        if (accepts(port)) {
            m_port = port;
            return {};
        }
        QThread::msleep(50);
    }
    stop(m_process);
    return QStringLiteral("dovecot startet nicht / does not start: ")
           + QString::fromLocal8Bit(readFile(m_dir.filePath(QStringLiteral("dovecot.log"))).right(2000));
}

// ---------------------------------------------------------------------------------------

FloodingPop3Server::~FloodingPop3Server()
{
    stop(m_process);
}

QString FloodingPop3Server::start(Kind kind)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 nicht installiert / not installed");
    if (!m_dir.isValid())
        return QStringLiteral("kein Temp-Ordner / no temporary folder");
    const QString script = m_dir.filePath(QStringLiteral("pop3_flood.py"));
    writeFile(script, kFloodingPop3Script);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    static const char* const kinds[] = {"endless", "huge", "listing", "header", "barelf", "smtp", "silent", "lflisting",
                                        "parts"};
    m_process.start(python, {script, QStringLiteral("--kind"), QString::fromLatin1(kinds[int(kind)]),
                             QStringLiteral("--log"), m_dir.filePath(QStringLiteral("commands.log")),
                             QStringLiteral("--flood"), QString::number(FloodBytes)});
    m_port = readyPort(m_process);
    if (m_port == 0) {
        const QString error = QString::fromLocal8Bit(m_process.readAllStandardError());
        stop(m_process);
        return QStringLiteral("POP3-Testserver startet nicht / does not start: ") + error;
    }
    return {};
}

QStringList FloodingPop3Server::commands() const
{
    return QString::fromLatin1(readFile(m_dir.filePath(QStringLiteral("commands.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace qel::test
