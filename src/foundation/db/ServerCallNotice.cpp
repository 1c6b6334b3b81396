#include "foundation/db/ServerCallNotice.h"

#include "foundation/db/Database.h"

#include <QCoreApplication>
#include <QThread>

namespace qel::db {

namespace {

std::function<void()>& installedNotice()
{
    static std::function<void()> notice;
    return notice;
}

} // namespace

void setServerCallNotice(std::function<void()> notice)
{
    installedNotice() = std::move(notice);
}

void noticeServerCall(const Database& database)
{
    if (!database.keeper() || !installedNotice())
        return;
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        installedNotice()();
}

} // namespace qel::db
