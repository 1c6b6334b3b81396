#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QProcess;

namespace qel::test {

// Work that is ended from outside (killed, or ended with the session) runs in a child: this test
// program started again on one test. Starts `child` on the test `filter` with the extra
// `environment` and reads its output into `output` until it prints `marker`, it ends, or
// `patienceMs` passes. True when the marker came; the child is still running then.
bool StartChildUntil(QProcess& child, const QString& filter, const QList<QPair<QString, QString>>& environment,
                     const QByteArray& marker, QByteArray& output, int patienceMs = 120000);

// In the child: prints `marker` for the parent and waits to be ended.
[[noreturn]] void TellParentAndWait(const char* marker);

} // namespace qel::test
