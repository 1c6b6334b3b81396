/*
 * Holds one Firebird attachment and the state around it. attach and create both go through
 * connect, which opens or creates the file and, only on success, records the parameters, clears
 * the lost flag, advances the generation and reads the creation date. A gone attachment, noted by
 * noteFailure or cutConnection, sets the lost flag and tells the keeper, and recoverIfLost asks
 * the keeper to reconnect. detach ends the connection on purpose and clears the flag, rethrowing a
 * failed detach, while dropAttachment swallows such a failure.
 */
#include "foundation/db/Database.h"

#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"
#include "foundation/db/PageCache.h"

#include <ibase.h>
#include <iberror.h>

#include <QRegularExpression>

#include <utility>

namespace qel::db {

// Replaces the quoted literal after each PASSWORD keyword, in any letter case, with '***' and
// keeps the keyword and its spacing. Doubled quotes inside the literal are matched as part of it,
// so PASSWORD 'a''b' becomes PASSWORD '***'. Text without such a literal comes back unchanged.
QString maskSecrets(const QString& sql)
{
    static const QRegularExpression password(QStringLiteral("(PASSWORD\\s+)'(?:[^']|'')*'"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString masked = sql;
    return masked.replace(password, QStringLiteral("\\1'***'"));
}

Database::~Database()
{
    if (m_keeper)
        m_keeper->forget(*this);
    try {
        detach();
    } catch (...) {
        // A failing detach at destruction has nobody left to tell.
    }
}

void Database::attach(const ConnectParams& params)
{
    connect(params, false, 0);
}

void Database::create(const ConnectParams& params, int pageSize)
{
    connect(params, true, pageSize);
}

void Database::connect(const ConnectParams& params, bool createNew, int pageSize)
{
    // An existing attachment is detached before a new one is made; if that detach throws, connect
    // ends with the old handle already released.
    if (m_attachment)
        detach();

    const QByteArray path = fb::utf8(params.database);
    const QString context = QStringLiteral("Verbindung zur Datenbank %1 fehlgeschlagen.").arg(params.database);
    // The server sizes a database's cache from its header when it opens it and disregards a
    // size asked for by an attachment; so the size is set in the header, which the engine
    // takes at once when this is the first attachment, else the next time it opens the file.
    const auto open = [&](int pageBuffers) {
        return fb::call([&](fb::Status& st) {
            auto* dpb = fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
            struct Dispose { Firebird::IXpbBuilder* b; ~Dispose() { b->dispose(); } } guard{dpb};
            dpb->insertString(&st, isc_dpb_user_name, fb::utf8(params.user).constData());
            if (!params.password.isEmpty())
                dpb->insertString(&st, isc_dpb_password, fb::utf8(params.password).constData());
            if (!params.role.isEmpty())
                dpb->insertString(&st, isc_dpb_sql_role_name, fb::utf8(params.role).constData());
            dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
            dpb->insertTag(&st, isc_dpb_utf8_filename);
            if (createNew) {
                dpb->insertInt(&st, isc_dpb_page_size, pageSize);
                dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
                dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
                return fb::provider()->createDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                                      dpb->getBuffer(&st));
            }
            if (pageBuffers > 0)
                dpb->insertInt(&st, isc_dpb_set_page_buffers, pageBuffers);
            return fb::provider()->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                                  dpb->getBuffer(&st));
        }, context);
    };
    const int pageBuffers = createNew ? 0 : BoundedPageBuffers(params.pageBuffers);
    try {
        m_attachment = open(pageBuffers);
    } catch (const DbError& e) {
        // Only a refusal for lacking rights is retried, and only when a page-buffer setting was
        // sent; the second open leaves it out, so the database keeps its own cache size.
        if (pageBuffers == 0 || !e.hasCode(isc_adm_task_denied))
            throw;
        m_attachment = open(0);
    }
    m_params = params;
    m_lost = false;
    ++m_generation;
    readCreationTime();
}

void Database::readCreationTime()
{
    m_createdAt = QDateTime();
    const unsigned char item = isc_info_creation_date;
    unsigned char answer[32] = {};
    try {
        fb::call([&](fb::Status& st) { m_attachment->getInfo(&st, 1, &item, sizeof answer, answer); });
    } catch (const DbError&) {
        return;  // an older server: a restore then goes unnoticed, nothing else
    }
    // The answer must start with the requested item and a two-byte length of 8, the size of a date
    // plus a time; anything else leaves the creation time invalid.
    if (answer[0] != isc_info_creation_date || isc_portable_integer(answer + 1, 2) != 8)
        return;
    ISC_TIMESTAMP stamp;
    stamp.timestamp_date = ISC_DATE(isc_portable_integer(answer + 3, 4));
    stamp.timestamp_time = ISC_TIME(isc_portable_integer(answer + 7, 4));
    unsigned year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, fractions = 0;
    fb::util()->decodeDate(stamp.timestamp_date, &year, &month, &day);
    // Time fractions come in ten-thousandths of a second, hence the division by 10 to get
    // milliseconds.
    fb::util()->decodeTime(stamp.timestamp_time, &hours, &minutes, &seconds, &fractions);
    m_createdAt = QDateTime(QDate(int(year), int(month), int(day)),
                            QTime(int(hours), int(minutes), int(seconds), int(fractions / 10)));
}

void Database::noteFailure(const DbError& failure)
{
    if (m_attachment && failure.isAttachmentGone())
        markLost();
}

void Database::markLost()
{
    // m_lost is cleared again only by a successful connect or by detach, so the keeper hears of
    // each loss once.
    if (m_lost)
        return;
    m_lost = true;
    if (m_keeper)
        m_keeper->connectionLost(*this);
}

void Database::recoverIfLost()
{
    if (m_lost && m_keeper)
        m_keeper->reconnect();
}

void Database::dropAttachment()
{
    if (!m_attachment)
        return;
    // The member is cleared before the call so that, whether detach succeeds or fails, no later
    // code reaches the old handle.
    Firebird::IAttachment* attachment = std::exchange(m_attachment, nullptr);
    try {
        fb::call([&](fb::Status& st) { attachment->detach(&st); });
    } catch (const DbError&) {
        attachment->release();  // broken: the server has let go of it already
    }
}

void Database::reattach()
{
    dropAttachment();
    // A local copy is passed because connect takes its parameters by reference and assigns them to
    // m_params itself.
    const ConnectParams params = m_params;
    connect(params, false, 0);
}

void Database::abandon()
{
    dropAttachment();
    m_lost = true;
}

bool Database::isRemote() const
{
    // A path starting with a slash counts as local even if it contains a colon; any other string
    // with a colon counts as a server address.
    return !m_params.database.startsWith(QLatin1Char('/')) && m_params.database.contains(QLatin1Char(':'));
}

void Database::cutConnection()
{
    if (!m_attachment)
        return;
    try {
        fb::call([&](fb::Status& st) { m_attachment->cancelOperation(&st, fb_cancel_abort); });
    } catch (const DbError&) {
        // Broken already: the server has let go of it.
    }
    markLost();
}

void Database::detach()
{
    m_lost = false;  // let go of on purpose: nothing to connect again
    if (!m_attachment)
        return;
    Firebird::IAttachment* attachment = m_attachment;
    m_attachment = nullptr;
    try {
        fb::call([&](fb::Status& st) { attachment->detach(&st); });
    } catch (...) {
        // The handle is gone either way: a broken connection cannot be detached cleanly.
        attachment->release();
        throw;
    }
}

bool Database::isUsable()
{
    if (!m_attachment || m_lost)
        return false;
    try {
        // callOn lets a ping that finds the attachment gone mark the connection lost, besides
        // returning false.
        fb::callOn(*this, [&](fb::Status& st) { m_attachment->ping(&st); });
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Database::trace(const TraceEvent& event) const
{
    if (m_trace)
        m_trace(event);
}

Firebird::IAttachment* Database::handle() const
{
    if (!m_attachment)
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return m_attachment;
}

} // namespace qel::db
