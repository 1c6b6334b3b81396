#include "foundation/db/ServerCallNotice.h"

#include "foundation/db/Database.h"

#include <QCoreApplication>
#include <QThread>

namespace qel::db {

namespace {

std::function<void(const QString&)>& installedNotice()
{
    static std::function<void(const QString&)> notice;
    return notice;
}

void giveNotice(const Database& database, const QString& text)
{
    if (!database.keeper() || !installedNotice())
        return;
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        installedNotice()(text);
}

} // namespace

void setServerCallNotice(std::function<void(const QString&)> notice)
{
    installedNotice() = std::move(notice);
}

void noticeServerCall(const Database& database)
{
    giveNotice(database, QString());
}

void noticeSeatWait(const Database& database, const QString& text)
{
    giveNotice(database, text);
}

} // namespace qel::db
