/*
 * Checks an update address, fetches a short text from it in a nested event loop, takes a version
 * number from that text and words the comparison with the running program's version.
 * CheckUpdateUrl gates QueryDownloadVersion, which passes the answer's body to ParseVersionText.
 * VersionComparisonMessage formats the result for the user.
 */
#include "shell/mainwindow/VersionQuery.h"

#include "shell/mainwindow/ProgramInfo.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace qel {

QString ParseVersionText(const QByteArray& answer)
{
    // A digit first, then up to 19 digits or dots, so at most 20 characters: "1.4.2" matches,
    // "v1.4" does not.
    static const QRegularExpression version(QStringLiteral("^[0-9][0-9.]{0,19}$"));
    const QList<QByteArray> lines = answer.split('\n');
    for (const QByteArray& line : lines) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty())
            continue;
        // Only the first non-empty line counts: "\n 2.1 \nx" gives "2.1", but "x\n2.1" gives an
        // empty result.
        return version.match(text).hasMatch() ? text : QString();
    }
    return {};
}

QString CheckUpdateUrl(const QString& url)
{
    if (url.trimmed().isEmpty())
        return QStringLiteral("Für die Suche nach Updates ist keine Adresse eingestellt (Einstellung QEL/UPDATEURL).");
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0
        || parsed.host().isEmpty())
        return QStringLiteral("Die Adresse für die Suche nach Updates muss mit https:// beginnen.");
    return {};
}

std::optional<QString> QueryDownloadVersion(const QString& url, int timeoutMs)
{
    if (!CheckUpdateUrl(url).isEmpty())
        return std::nullopt;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url.trimmed())};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The answer is a short text; anything larger is not a version.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > 4096)
            reply->abort();
    });
    // The timer bounds the whole request. The transfer timeout alone starts again whenever data
    // arrives.
    timer.start(timeoutMs);
    // User input is excluded, so the user cannot act on the window while the query waits.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::optional<QString> result;
    // If the reply is not finished here, the timer ran out. An abort above 4096 bytes finishes the
    // reply with an error. Both cases give std::nullopt.
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        const QString version = ParseVersionText(reply->read(4096));
        if (!version.isEmpty())
            result = version;
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

QString VersionComparisonMessage(const QString& downloadVersion, const QString& url)
{
    // This is an exact text comparison, so "1.2" and "1.2.0" count as different versions.
    if (downloadVersion == ProgramVersionText)
        return QStringLiteral("Ihre Programmversion entspricht der aktuellen Downloadversion.");
    return QStringLiteral("Ihre Programm-Version unterscheidet sich von der aktuellen Downloadversion!\n")
           + QStringLiteral("Downloadversion: (") + url + QStringLiteral(") ") + downloadVersion + u'\n'
           + QStringLiteral("Sie arbeiten momentan mit der Version ") + ProgramVersionText;
}

} // namespace qel
