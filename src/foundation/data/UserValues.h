#pragma once

#include <QRect>
#include <QString>

class QMdiSubWindow;
class QWidget;

namespace qel {

namespace db { class Database; }

// Window positions (T_FORM_KOORD) and named per-user values (T_USR_PAR) in the main database,
// so that a user finds them again on any workstation. Keys are upper-cased; users are the
// login name in upper case, or DEFAULT for installation-wide values.

// Restores position and size stored for the window; without a row nothing changes. A stored
// width or height smaller than the window's current one is not applied (a window never gets
// smaller than designed). Database errors propagate.
void ReadFormKoord(db::Database& database, const QString& form, const QString& name, QWidget& window);
// The same for a window that opens whatever happens: a place that cannot be read leaves the
// window at its designed one (the place is a convenience, not worth a message).
void RestoreFormKoord(db::Database& database, const QString& form, const QString& name, QWidget& window);
// Stores position and size; a maximised window is first made 40 pixels narrower and 60 lower
// than maximised and moved to 0,0. Errors are ignored.
void WriteFormKoord(db::Database& database, const QString& form, const QString& name, QWidget& window);
// The same on a connection of the database tools: all four values restored; no maximised step.
void ReadFormKoordDB(db::Database& database, const QString& form, const QString& name, QWidget& window);
void WriteFormKoordDB(db::Database& database, const QString& form, const QString& name, QWidget& window);

// A child window of the work area is placed by its frame there: WriteFormKoord stores the
// frame's position in the work area and its outer size, ReadFormKoord (which runs before the
// window has its frame) keeps the stored frame with the window, and the work area hands it
// to the new frame with this, once the frame has been placed (no stored frame: nothing).
void RestoreFrameGeometry(QMdiSubWindow& frame);

// What WriteFormKoord stores for a window of that geometry.
QRect StoredFormGeometry(const QRect& geometry, bool maximised);

// The stored value; the default when there is none, it is empty, or reading fails.
QString ReadUsrParam(db::Database& database, const QString& user, const QString& param, const QString& defaultValue);
// Inserts or updates the value; user and name are stored as passed. True on success. Two
// seats of the same login write the same row: while the other seat holds it, the write is
// tried again a few times and then given up (false), never reported as an error.
bool WriteUsrParam(db::Database& database, const QString& user, const QString& param, const QString& value);
// The same for a value remembered after the real work (the last member or club saved): any
// failure is dropped, so that it can never turn that work into an error.
void RememberUsrParam(db::Database& database, const QString& user, const QString& param, const QString& value);

} // namespace qel
