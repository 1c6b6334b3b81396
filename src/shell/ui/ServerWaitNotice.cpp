#include "shell/ui/ServerWaitNotice.h"

#include "foundation/db/ServerCallNotice.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>

namespace qel {

QString ServerWaitNotice::text()
{
    return QStringLiteral("Warte auf den Datenbankserver …");
}

ServerWaitNotice::ServerWaitNotice(QLabel* field, QObject* parent)
    : QObject(parent), m_field(field)
{
    m_clear.setSingleShot(true);
    connect(&m_clear, &QTimer::timeout, this, &ServerWaitNotice::clearText);
    db::setServerCallNotice([this](const QString& wanted) { beforeCall(wanted); });
}

ServerWaitNotice::~ServerWaitNotice()
{
    db::setServerCallNotice({});
    if (m_cursorShown)
        QGuiApplication::restoreOverrideCursor();
}

void ServerWaitNotice::beforeCall(const QString& wanted)
{
    m_lastCall.start();
    if (!m_cursorShown) {
        m_cursorShown = true;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QTimer::singleShot(0, this, [this] {
            m_cursorShown = false;
            QGuiApplication::restoreOverrideCursor();
        });
    }
    if (!m_field || (m_textShown && (wanted.isEmpty() || wanted == m_shown)))
        return;
    if (!m_textShown) {
        m_textShown = true;
        m_before = m_field->text();
        m_clear.start(LingerMs);
    }
    m_shown = wanted.isEmpty() ? text() : wanted;
    m_field->setText(m_shown);
    // Painted now: the call that follows may keep the event loop from painting for long.
    m_field->repaint();
}

void ServerWaitNotice::clearText()
{
    const qint64 since = m_lastCall.elapsed();
    if (since < LingerMs) {
        m_clear.start(int(LingerMs - since));
        return;
    }
    m_textShown = false;
    // A hint that came meanwhile stays.
    if (m_field && m_field->text() == m_shown)
        m_field->setText(m_before);
}

} // namespace qel
