#include "foundation/db/Services.h"

#include "foundation/db/DbError.h"
#include "foundation/db/FbClient.h"

#include <QElapsedTimer>
#include <QThread>

#include <ibase.h>

#include <algorithm>

namespace qel::db {

namespace {

// How many of a service's last output lines a failure keeps.
constexpr qsizetype KeptServiceLines = 3;

void appendLength16(QByteArray& bytes, qsizetype length)
{
    bytes.append(char(length & 0xff));
    bytes.append(char((length >> 8) & 0xff));
}

} // namespace

ServiceRequest::ServiceRequest(unsigned char action)
{
    m_bytes.append(char(action));
}

ServiceRequest& ServiceRequest::text(unsigned char tag, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    m_bytes.append(char(tag));
    appendLength16(m_bytes, utf8.size());
    m_bytes.append(utf8);
    return *this;
}

ServiceRequest& ServiceRequest::integer(unsigned char tag, quint32 value)
{
    m_bytes.append(char(tag));
    for (int i = 0; i < 4; ++i)
        m_bytes.append(char((value >> (8 * i)) & 0xff));
    return *this;
}

ServiceRequest& ServiceRequest::byte(unsigned char tag, unsigned char value)
{
    m_bytes.append(char(tag));
    m_bytes.append(char(value));
    return *this;
}

ServiceRequest& ServiceRequest::flag(unsigned char tag)
{
    m_bytes.append(char(tag));
    return *this;
}

ServiceManager::ServiceManager(const ServiceTarget& target)
{
    const QByteArray name = target.embedded || target.host.isEmpty()
        ? QByteArray("service_mgr")
        : (target.host + QStringLiteral(":service_mgr")).toUtf8();
    const QString context = QStringLiteral("Verbindung zum Datenbankdienst %1 fehlgeschlagen.").arg(QString::fromUtf8(name));
    m_service = fb::call([&](fb::Status& st) {
        auto* spb = fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
        struct Dispose { Firebird::IXpbBuilder* b; ~Dispose() { b->dispose(); } } guard{spb};
        spb->insertString(&st, isc_spb_user_name, target.user.toUtf8().constData());
        if (!target.password.isEmpty())
            spb->insertString(&st, isc_spb_password, target.password.toUtf8().constData());
        if (!target.role.isEmpty())
            spb->insertString(&st, isc_spb_sql_role_name, target.role.toUtf8().constData());
        spb->insertTag(&st, isc_spb_utf8_filename);
        return fb::provider()->attachServiceManager(&st, name.constData(), spb->getBufferLength(&st),
                                                    spb->getBuffer(&st));
    }, context);
}

ServiceManager::~ServiceManager()
{
    if (!m_service)
        return;
    try {
        fb::call([&](fb::Status& st) { m_service->detach(&st); });
    } catch (...) {
        m_service->release();
    }
}

void ServiceManager::run(const ServiceRequest& request, const std::function<void(const QString&)>& onLine)
{
    const QByteArray& spb = request.bytes();
    // The service's last lines: where it stopped, when its failure's status tells nothing of it.
    QStringList lastLines;
    fb::Status st;
    try {
        m_service->start(&st, unsigned(spb.size()), reinterpret_cast<const unsigned char*>(spb.constData()));
        // The service is finished once it has no more output: an empty line with nothing pending.
        const unsigned char items[] = {isc_info_svc_line};
        unsigned char buffer[4096];
        for (;;) {
            m_service->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
            const unsigned char* p = buffer;
            bool more = false;
            while (*p != isc_info_end && p < buffer + sizeof buffer) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    const unsigned length = unsigned(p[0]) | (unsigned(p[1]) << 8);
                    p += 2;
                    if (length > 0) {
                        more = true;
                        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(p), int(length));
                        if (!line.trimmed().isEmpty()) {
                            lastLines << line.trimmed();
                            if (lastLines.size() > KeptServiceLines)
                                lastLines.removeFirst();
                        }
                        if (onLine)
                            onLine(line);
                    }
                    p += length;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                    more = true;
                } else {
                    break;
                }
            }
            if (!more)
                break;
        }
    } catch (const Firebird::FbException& e) {
        const DbError failure = DbError::fromStatus(e.getStatus());
        if (!failure.hasFirebirdText() || failure.isConnectionLost())
            throw failure.withDetail(lastLines);
        throw failure;
    }
}

void ServiceManager::shutdown(const QString& database, int waitSeconds)
{
    run(ServiceRequest(isc_action_svc_properties)
            .text(isc_spb_dbname, database)
            .byte(isc_spb_prp_shutdown_mode, isc_spb_prp_sm_multi)
            .integer(isc_spb_prp_force_shutdown, quint32(waitSeconds)));
}

void ServiceManager::bringOnline(const QString& database)
{
    run(ServiceRequest(isc_action_svc_properties)
            .text(isc_spb_dbname, database)
            .byte(isc_spb_prp_online_mode, isc_spb_prp_sm_normal));
}

QString ServiceManager::serverVersion()
{
    QString version;
    fb::call([&](fb::Status& st) {
        const unsigned char items[] = {isc_info_svc_server_version};
        unsigned char buffer[512] = {};
        m_service->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
        if (buffer[0] != isc_info_svc_server_version)
            return;
        const unsigned length = std::min(unsigned(buffer[1]) | (unsigned(buffer[2]) << 8), unsigned(sizeof buffer - 3));
        version = QString::fromUtf8(reinterpret_cast<const char*>(buffer + 3), int(length));
    });
    return version;
}

QStringList ServiceManager::databasesInUse()
{
    QStringList names;
    fb::call([&](fb::Status& st) {
        const unsigned char items[] = {isc_info_svc_svr_db_info};
        unsigned char buffer[16384];
        m_service->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
        const unsigned char* p = buffer;
        const unsigned char* const end = buffer + sizeof buffer;
        if (p >= end || *p++ != isc_info_svc_svr_db_info)
            return;
        // The counts of attachments and databases, then each name, then a closing flag.
        while (p < end && *p != isc_info_flag_end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if ((tag == isc_spb_num_att || tag == isc_spb_num_db) && p + 4 <= end) {
                p += 4;
            } else if (tag == isc_spb_dbname && p + 2 <= end) {
                const unsigned length = unsigned(p[0]) | (unsigned(p[1]) << 8);
                p += 2;
                if (p + length > end)
                    break;
                names << QString::fromUtf8(reinterpret_cast<const char*>(p), int(length));
                p += length;
            } else {
                break;
            }
        }
    });
    return names;
}

bool ServiceManager::waitUntilReleased(const QString& database, std::chrono::milliseconds limit)
{
    // The server names each database as it expanded it; a Windows server may spell the path
    // with other separators or case than the program.
    const auto same = [](QString a, QString b) {
        return a.replace(QLatin1Char('\\'), QLatin1Char('/')).compare(b.replace(QLatin1Char('\\'), QLatin1Char('/')),
                                                                   Qt::CaseInsensitive) == 0;
    };
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QStringList open = databasesInUse();
        if (std::none_of(open.cbegin(), open.cend(), [&](const QString& name) { return same(name, database); }))
            return true;
        if (std::chrono::milliseconds(waited.elapsed()) >= limit)
            return false;
        QThread::msleep(100);
    }
}

} // namespace qel::db
