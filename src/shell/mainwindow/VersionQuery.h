#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qel {

// "Nach Updates suchen": asks an HTTPS address (setting QEL/UPDATEURL; empty until an
// administrator sets it) for the current download version of the program. Nothing is
// downloaded besides that short text, and nothing runs before the user asks.

inline const QString UpdateUrlKey = QStringLiteral("UPDATEURL");

// The version text of the answer: its first non-empty line, trimmed, when it consists of
// digits and dots only (at most 20 characters); empty otherwise.
QString ParseVersionText(const QByteArray& answer);

// Why an address cannot be asked (empty when it can): no address set, or not https://.
QString CheckUpdateUrl(const QString& url);

// Asks the address (certificates checked); the version text, or std::nullopt when there is no
// answer in time, the answer is an error or it holds no version text.
std::optional<QString> QueryDownloadVersion(const QString& url, int timeoutMs = 10000);

// The message after a successful query.
QString VersionComparisonMessage(const QString& downloadVersion, const QString& url);

} // namespace qel
