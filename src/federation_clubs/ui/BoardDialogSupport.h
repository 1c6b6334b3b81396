#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QEvent;
class QObject;
class QWidget;

namespace qel {

namespace db { class Database; }
class FormBinding;
class FormFields;
class SqlComboBoxBase;
class TNSQLComboBox;

// What the board and office dialogs of the federation and the clubs share.

// The page "Bemerkung" of the dialogs: the row's remark (BEM).
QWidget* RemarkPage(FormBinding& binding);

// The position entries; each entry's item data is its first character (blank: empty), the
// value the row keeps.
void FillPositionBox(QComboBox& box, const QStringList& entries);
// The elected functions of T_WFUNKTIONEN; a failing select is shown and leaves the box empty.
void FillFunctionBox(QComboBox& box, db::Database& database);
// Opens a picker box; a failing select is shown and leaves it empty.
void OpenPickerBox(SqlComboBoxBase& box);
// A member's name, address, phones and mail as lines (empty for no member).
QString MemberSummary(db::Database& database, qint64 idMg);
// The row "Mitglied:" (ID_MG) of a person dialog: a picker over members showing their name and
// club, its select set by the dialog; `chosen` gets the key of the member the user picks.
TNSQLComboBox* AddMemberPicker(FormFields& fields, db::Database& database, QObject* receiver,
                               std::function<void(qint64 idMg)> chosen);
// The rows "Funktion:" (FUNKTION, an elected function) and "Position:" (VPOS, one of
// `positions`) of a board dialog. Both boxes offer their list only: `filter` watches them
// (IsTypingIntoChoiceBox).
struct BoardRoleBoxes {
    QComboBox* function = nullptr;
    QComboBox* position = nullptr;
};
BoardRoleBoxes AddBoardRoleRows(FormFields& fields, const QStringList& positions, QObject* filter);
// True for a key press into one of the boxes that offer a choice from their list only (the
// keys that move the focus or end the dialog pass).
bool IsTypingIntoChoiceBox(QObject* watched, QEvent* event, const QList<QComboBox*>& boxes);

} // namespace qel
