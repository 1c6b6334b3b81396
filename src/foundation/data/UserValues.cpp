/*
 * Saves and restores window positions in T_FORM_KOORD, keyed by form and name in upper case, and
 * reads and writes per-user parameters through stored procedures. For a window inside a work-area
 * frame, the frame's geometry is written. On reading, the value is carried in a dynamic property
 * until RestoreFrameGeometry applies it to the frame, after which the property is cleared. A
 * maximised window is saved, and left, in a normal state with a size derived from its maximised
 * one. Failures while saving or restoring are swallowed; WriteUsrParam instead retries a write
 * that another transaction got in the way of.
 */
#include "foundation/data/UserValues.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <QThread>
#include <QWidget>

#include <QMdiSubWindow>
#include <QVariant>

namespace qel {

namespace {

struct Koord {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

std::optional<Koord> readKoord(db::Database& database, const QString& form, const QString& name)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(transaction, QStringLiteral("select T, L, W, H from T_FORM_KOORD where FORM = ? and NAME = ?"));
    // Form and name are upper-cased so lookups do not depend on case. Only the first matching row
    // is used.
    db::ResultSet rows = select.open({form.toUpper(), name.toUpper()});
    std::optional<Koord> koord;
    if (rows.next())
        koord = Koord{rows.value(0).toInt(), rows.value(1).toInt(), rows.value(2).toInt(), rows.value(3).toInt()};
    transaction.commit();
    return koord;
}

void writeKoord(db::Database& database, const QString& form, const QString& name, const QRect& geometry)
{
    try {
        ExecuteIBSQL(database, QStringLiteral("execute procedure P_WRITE_FORMKOORD(?, ?, ?, ?, ?, ?)"),
                     {form.toUpper(), name.toUpper(), geometry.top(), geometry.left(), geometry.width(),
                      geometry.height()});
    } catch (const Error&) {
        // A position that cannot be saved is not worth a message while the window closes.
    }
}

// The name of the dynamic property that holds a stored frame until a work area applies it.
const char* const kStoredFrame = "qelStoredFrame";

QRect windowGeometry(const QWidget& window)
{
    return QRect(window.pos(), window.size());
}

// The frame of a child window of the work area, or null for a window of its own.
QMdiSubWindow* workAreaFrame(const QWidget& window)
{
    return qobject_cast<QMdiSubWindow*>(window.parentWidget());
}

} // namespace

QRect StoredFormGeometry(const QRect& geometry, bool maximised)
{
    if (!maximised)
        return geometry;
    // A maximised geometry becomes one at the origin, 40 wide and 60 high smaller. 1200×900 is
    // stored as (0, 0, 1160, 840).
    return QRect(0, 0, geometry.width() - 40, geometry.height() - 60);
}

void ReadFormKoord(db::Database& database, const QString& form, const QString& name, QWidget& window)
{
    const std::optional<Koord> koord = readKoord(database, form, name);
    if (!koord)
        return;
    // The columns are read top first, but QRect takes left first.
    const QRect stored(koord->left, koord->top, koord->width, koord->height);
    if (QMdiSubWindow* frame = workAreaFrame(window)) {
        window.setProperty(kStoredFrame, stored);
        // Inside a frame the property is set and used at once, so the frame gets the stored
        // geometry immediately.
        RestoreFrameGeometry(*frame);
        return;
    }
    // Until a work area takes the window, the stored frame waits with it.
    window.setProperty(kStoredFrame, stored);
    window.move(koord->left, koord->top);
    // Outside a work area the stored size only ever enlarges the window. A stored width of 300 for
    // a window 400 wide leaves it at 400.
    const int width = koord->width >= window.width() ? koord->width : window.width();
    const int height = koord->height >= window.height() ? koord->height : window.height();
    window.resize(width, height);
}

void RestoreFrameGeometry(QMdiSubWindow& frame)
{
    QWidget* window = frame.widget();
    if (!window)
        return;
    const QRect stored = window->property(kStoredFrame).toRect();
    // An unset property converts to an empty rect, so a frame without a stored geometry is left
    // alone.
    if (stored.isEmpty())
        return;
    // The property is cleared before the geometry is applied, so each stored value is applied only
    // once.
    window->setProperty(kStoredFrame, QVariant());
    const QSize least = frame.minimumSizeHint();
    // The size is never below the frame's minimum size hint, so a small stored frame still shows
    // its contents.
    frame.setGeometry(QRect(stored.topLeft(), stored.size().expandedTo(least)));
}

void ReadFormKoordDB(db::Database& database, const QString& form, const QString& name, QWidget& window)
{
    const std::optional<Koord> koord = readKoord(database, form, name);
    if (!koord)
        return;
    window.move(koord->left, koord->top);
    // Unlike ReadFormKoord, the stored size is applied exactly, with no frame handling and no
    // lower bound.
    window.resize(koord->width, koord->height);
}

void RestoreFormKoord(db::Database& database, const QString& form, const QString& name, QWidget& window)
{
    try {
        ReadFormKoord(database, form, name, window);
    } catch (const Error&) {
        // The window keeps its designed place.
    }
}

void WriteFormKoord(db::Database& database, const QString& form, const QString& name, QWidget& window)
{
    if (QMdiSubWindow* frame = workAreaFrame(window)) {
        // Saving a maximised frame also takes it out of the maximised state and gives it the
        // geometry that is written, so the next read restores what is on screen.
        if (frame->isMaximized()) {
            const QRect stored = StoredFormGeometry(windowGeometry(*frame), true);
            frame->showNormal();
            frame->setGeometry(stored);
            writeKoord(database, form, name, stored);
            return;
        }
        writeKoord(database, form, name, windowGeometry(*frame));
        return;
    }
    if (window.isMaximized()) {
        const QRect stored = StoredFormGeometry(windowGeometry(window), true);
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
        window.move(stored.topLeft());
        window.resize(stored.size());
        writeKoord(database, form, name, stored);
        return;
    }
    writeKoord(database, form, name, windowGeometry(window));
}

void WriteFormKoordDB(db::Database& database, const QString& form, const QString& name, QWidget& window)
{
    // The position and size are written as they are, even for a maximised window or one inside a
    // frame.
    writeKoord(database, form, name, windowGeometry(window));
}

QString ReadUsrParam(db::Database& database, const QString& user, const QString& param, const QString& defaultValue)
{
    try {
        const QString value = GetIBSQLResult(database, QStringLiteral("WERT"),
                                             QStringLiteral("select WERT from P_READ_USR_PARAM(?, ?)"),
                                             {user.toUpper(), param.toUpper()})
                                  .toString();
        // An empty value counts as unset, so the default is returned, as it is for any Error.
        return value.isEmpty() ? defaultValue : value;
    } catch (const Error&) {
        return defaultValue;
    }
}

bool WriteUsrParam(db::Database& database, const QString& user, const QString& param, const QString& value)
{
    constexpr int Attempts = 4;
    for (int attempt = 1;; ++attempt) {
        try {
            return ExecuteIBSQL(database, QStringLiteral("execute procedure P_WRITE_USR_PARAM(?, ?, ?)"),
                                {user, param, value});
        } catch (const DbError& e) {
            // Only a write that another transaction got in the way of is retried; every other
            // database error propagates.
            if (!e.isTakenMeanwhile())
                throw;
            if (attempt == Attempts)
                return false;
            // The waits are 40, 80 and 120 ms, 240 ms in all. After the fourth attempt the
            // function returns false.
            QThread::msleep(40UL * unsigned(attempt));
        }
    }
}

void RememberUsrParam(db::Database& database, const QString& user, const QString& param, const QString& value)
{
    try {
        // A false result is ignored as well as any Error.
        WriteUsrParam(database, user, param, value);
    } catch (const Error&) {
        // Only a convenience for the next time; the work it follows is done.
    }
}

} // namespace qel
