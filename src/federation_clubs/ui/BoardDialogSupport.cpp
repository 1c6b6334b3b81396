/*
 * Helpers shared by the board and office dialogs build a remark page, fill choice boxes from fixed
 * entries or from T_WFUNKTIONEN, add the member picker and the function and position rows to a
 * FormFields layout, and compose a member's contact text. Reads run through UnitOfWork::read.
 * FillFunctionBox and OpenPickerBox show a failing read through the prompter, while MemberSummary
 * answers it with empty text. The boxes from AddBoardRoleRows get the caller's event filter, which
 * can test key presses with IsTypingIntoChoiceBox.
 */
#include "federation_clubs/ui/BoardDialogSupport.h"

#include "foundation/app/UnitOfWork.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/SqlComboBoxBase.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qel {

QWidget* RemarkPage(FormBinding& binding)
{
    auto* remark = new QWidget;
    auto* remarkLayout = new QVBoxLayout(remark);
    remarkLayout->addWidget(binding.bind(new QPlainTextEdit, QStringLiteral("BEM")));
    return remark;
}

void FillPositionBox(QComboBox& box, const QStringList& entries)
{
    box.clear();
    // The item data is the first character with blanks trimmed, while the visible text stays the
    // whole entry: "Xyz" stores "X", and an entry starting with a blank stores an empty string.
    for (const QString& entry : entries)
        box.addItem(entry, entry.left(1).trimmed());
}

void FillFunctionBox(QComboBox& box, db::Database& database)
{
    // The box is cleared before the read, so a second fill replaces the list rather than appending
    // to it.
    box.clear();
    try {
        UnitOfWork::read(database, [&](db::Transaction& transaction) {
            db::Statement select(transaction, QStringLiteral("select FUNKTION from T_WFUNKTIONEN order by FUNKTION"));
            db::ResultSet rows = select.open();
            while (rows.next())
                box.addItem(rows.value(0).toString());
        });
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void OpenPickerBox(SqlComboBoxBase& box)
{
    try {
        box.Open();
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

QString MemberSummary(db::Database& database, qint64 idMg)
{
    // Zero or a negative key means no member and is answered without touching the database.
    if (idMg <= 0)
        return {};
    try {
        return UnitOfWork::read(database, [&](db::Transaction& transaction) -> QString {
            db::Statement select(transaction,
                                 QStringLiteral("select M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, M.TEL_P, M.TEL_D, "
                                                "M.TEL_FUNK, M.FAX, M.EMAIL, V.VEREIN from T_MITGL M "
                                                "left join T_VEREINE V on V.ID_VE = M.ID_VE where M.ID_MG = ?"));
            db::ResultSet row = select.open({idMg});
            if (!row.next())
                return {};
            auto text = [&row](int column) { return row.value(column).toString().trimmed(); };
            QStringList lines;
            // Name and first name are joined with ", ", so an empty first name still leaves the
            // line "Name, ".
            const QString name = QStringList{text(0), text(1)}.join(QStringLiteral(", "));
            lines << name;
            lines << text(2);
            // Trimmed so that an empty postcode and an empty town give an empty line, which
            // removeAll drops below.
            lines << (text(3) + u' ' + text(4)).trimmed();
            // A labelled line is added only for a non-empty column, so absent phones leave no bare
            // label; the club line uses the same rule.
            auto phone = [&](const QString& label, int column) {
                if (!text(column).isEmpty())
                    lines << label + text(column);
            };
            phone(QStringLiteral("Tel. privat: "), 5);
            phone(QStringLiteral("Tel. dienstl.: "), 6);
            phone(QStringLiteral("Mobil: "), 7);
            phone(QStringLiteral("Fax: "), 8);
            phone(QStringLiteral("Email: "), 9);
            phone(QStringLiteral("Verein: "), 10);
            lines.removeAll(QString());
            return lines.join(u'\n');
        });
    } catch (const Error&) {
        return {};  // the data shown beside the row; the row itself is not affected
    }
}

TNSQLComboBox* AddMemberPicker(FormFields& fields, db::Database& database, QObject* receiver,
                               std::function<void(qint64 idMg)> chosen)
{
    auto* picker = new TNSQLComboBox;
    picker->setObjectName(QStringLiteral("cbMitglied"));
    picker->setSQLDataBase(&database);
    picker->setLinkField(QStringLiteral("ID_MG"));
    picker->setDisplayedFields(QStringLiteral("GNAME;VEREIN"));
    fields.add(QStringLiteral("Mitglied:"), picker, QStringLiteral("ID_MG"));
    // A cleared picker reports an empty key, which is not passed on; any other key reaches
    // `chosen` as a 64-bit integer.
    QObject::connect(picker, &TNSQLComboBox::keyChosen, receiver, [chosen = std::move(chosen)](const Value& key) {
        if (!key.isEmpty())
            chosen(key.toInt64());
    });
    return picker;
}

BoardRoleBoxes AddBoardRoleRows(FormFields& fields, const QStringList& positions, QObject* filter)
{
    BoardRoleBoxes boxes;
    boxes.function = new QComboBox;
    boxes.function->setObjectName(QStringLiteral("cbFunktion"));
    fields.add(QStringLiteral("Funktion:"), boxes.function, QStringLiteral("FUNKTION"));
    boxes.position = new QComboBox;
    boxes.position->setObjectName(QStringLiteral("cbVPos"));
    FillPositionBox(*boxes.position, positions);
    // Bound with ComboStores::Data, so VPOS receives the item data (the first character) rather
    // than the shown text.
    fields.binding().bind(boxes.position, QStringLiteral("VPOS"), ComboStores::Data);
    fields.layout()->addRow(QStringLiteral("Position:"), boxes.position);
    boxes.function->installEventFilter(filter);
    boxes.position->installEventFilter(filter);
    return boxes;
}

bool IsTypingIntoChoiceBox(QObject* watched, QEvent* event, const QList<QComboBox*>& boxes)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only key presses into one of the given boxes are considered; every other object passes.
    bool isBox = false;
    for (QComboBox* box : boxes)
        isBox = isBox || watched == box;
    if (!isBox)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::AltModifier)
        return false;  // Alt+Down opens the list
    // Focus moves, Space and F4 (which open the list), Escape and Return pass. Every other key
    // answers true, so the filter can swallow it and the box keeps a value from its list.
    switch (key->key()) {
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        return false;
    default:
        return true;
    }
}

} // namespace qel
