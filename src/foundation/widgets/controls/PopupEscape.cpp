/*
 * Installs one application-wide event filter. While a popup widget is active, the filter claims
 * Escape in the ShortcutOverride phase, so Qt delivers it to the popup as a key press instead of
 * firing a window shortcut.
 */
#include "foundation/widgets/controls/PopupEscape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qel {
namespace {

class PopupEscapeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !QApplication::activePopupWidget())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape)
            return false;
        // Taken as a key press: the popup that has the keyboard closes itself.
        key->accept();
        return true;
    }
};

} // namespace

void KeepEscapeInPopups()
{
    static QPointer<QObject> installed;
    // The static pointer turns null when the filter is destroyed together with qApp. Without an
    // application object there is nothing to filter.
    if (installed || !qApp)
        return;
    installed = new PopupEscapeFilter(qApp);
    qApp->installEventFilter(installed);
}

} // namespace qel
