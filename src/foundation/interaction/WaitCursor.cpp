/*
 * Sets the wait cursor as an application override only under a GUI application, and restores only
 * a cursor it set itself.
 */
#include "foundation/interaction/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace qel {

WaitCursor::WaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace qel
