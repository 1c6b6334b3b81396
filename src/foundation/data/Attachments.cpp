/*
 * Moves attachments from three keyless legacy tables of the main database into T_OBJECTS of the
 * objects database. Check_Attachments counts the legacy rows and, on confirmation, calls
 * Tranfer_Blobs_External, which may first empty T_OBJECTS and then calls moveTable for each table
 * in turn. moveTable reads each row; copyAttachment copies it and commits that copy in its own
 * transaction on the objects database. Only then is the row deleted, inside one main-database
 * transaction per table. Rows that fail are counted in MoveResult, and the first message is kept
 * for the report.
 */
#include "foundation/data/Attachments.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

namespace qel {

namespace {

struct LegacyTable {
    QString table;
    QString ownerColumn;
    QString kind;
};

// The order is matched index by index with the progress steps in Tranfer_Blobs_External. kind is
// written to BEZUG and names the owner type.
const LegacyTable LegacyTables[] = {
    {QStringLiteral("T_PARZ_ATTACHMENTS"), QStringLiteral("ID_PZ"), QStringLiteral("PZ")},
    {QStringLiteral("T_VE_ATTACHMENTS"), QStringLiteral("ID_VE"), QStringLiteral("VE")},
    {QStringLiteral("T_MITGL_ATTACHMENTS"), QStringLiteral("ID_MG"), QStringLiteral("MG")},
};

// One legacy row. idB is the T_OBJECTS key an earlier move may have written back; 0 or less means
// none. bild holds the BILD column, which goes into OBJECT.
struct Attachment {
    qint64 idB = 0;
    Value owner;
    Value ext;
    Value titel;
    Value text;
    Value datum;
    Value bild;
};

// An empty text and an empty byte array count as no content, as does Empty. Such values neither
// overwrite an earlier copy nor fill OBJECT.
bool hasContent(const Value& v)
{
    return !v.isEmpty() && !(v.type() == Value::Type::Text && v.toString().isEmpty())
        && !(v.type() == Value::Type::Bytes && v.toBytes().isEmpty());
}

// Copies one attachment into T_OBJECTS and commits it there; returns its key there.
qint64 copyAttachment(db::Database& objects, const QString& kind, const Attachment& a)
{
    // One transaction per attachment, so each copy is committed on its own and does not depend on
    // the others.
    db::Transaction transaction(objects);
    qint64 key = 0;
    bool update = false;
    {
        if (a.idB > 0) {
            db::Statement find(transaction, QStringLiteral("select BEZUG, ID_BEZ from T_OBJECTS where ID_B = ?"));
            db::ResultSet rows = find.open({a.idB});
            if (!rows.next()) {
                key = a.idB;  // the copy of an earlier move is gone: the key is free
            } else if (rows.value(0).toString() == kind && rows.value(1) == a.owner) {
                key = a.idB;  // the copy of an earlier move of this very row
                update = true;
            }
        }
        if (key == 0) {
            db::Statement next(transaction, QStringLiteral("select ID from P_GETNEXT_ID_B"));
            db::ResultSet rows = next.open();
            if (!rows.next())
                throw Error(QStringLiteral("P_GETNEXT_ID_B lieferte keinen Schlüssel."));
            key = rows.value(0).toInt64();
        }
        // TITEL and DATUM are always overwritten, even when empty. EXT, TEXT and OBJECT only
        // replace the earlier copy when the old row holds something.
        if (update) {
            // What the old row no longer holds stays as the earlier copy has it.
            QStringList assignments{QStringLiteral("TITEL = ?"), QStringLiteral("DATUM = ?")};
            db::Params params{a.titel, a.datum};
            const std::pair<QString, Value> optional[] = {
                {QStringLiteral("EXT"), a.ext}, {QStringLiteral("TEXT"), a.text}, {QStringLiteral("OBJECT"), a.bild}};
            for (const auto& [column, value] : optional) {
                if (hasContent(value)) {
                    assignments << column + QStringLiteral(" = ?");
                    params.push_back(value);
                }
            }
            // The key goes last, to match the placeholder in the where clause.
            params.emplace_back(key);
            db::Statement(transaction, QStringLiteral("update T_OBJECTS set ") + assignments.join(QStringLiteral(", "))
                                           + QStringLiteral(" where ID_B = ?"))
                .execute(params);
        } else {
            // Eight values for the eight columns. OBJECT stays NULL unless the picture has
            // content.
            db::Params params{Value(key), Value(kind), a.owner, a.ext, a.titel, a.text, a.datum, Value()};
            if (hasContent(a.bild))
                params.back() = a.bild;
            db::Statement(transaction, QStringLiteral(
                "insert into T_OBJECTS (ID_B, BEZUG, ID_BEZ, EXT, TITEL, TEXT, DATUM, OBJECT) "
                "values (?, ?, ?, ?, ?, ?, ?, ?)"))
                .execute(params);
        }
    }
    transaction.commit();
    return key;
}

struct MoveResult {
    int moved = 0;
    int failed = 0;
    QString firstError;
};

// Moves the rows of one old table; each row is deleted there only after its copy committed.
void moveTable(db::Database& main, db::Database& objects, const LegacyTable& legacy, MoveResult& result)
{
    // All deletes of this table commit together at the end. If an exception escapes before then,
    // every row of the table stays, while copies already committed in T_OBJECTS remain.
    db::Transaction transaction(main);
    {
        // The old tables have no key: a row is addressed by its record position.
        db::Statement select(transaction, QStringLiteral(
            "select RDB$DB_KEY, ID_B, %1, EXT, TITEL, TEXT, DATUM, BILD from %2").arg(legacy.ownerColumn, legacy.table));
        db::Statement remove(transaction,
                             QStringLiteral("delete from %1 where RDB$DB_KEY = ?").arg(legacy.table));
        db::ResultSet rows = select.open();
        while (rows.next()) {
            const Attachment a{rows.value(1).toInt64(), rows.value(2), rows.value(3), rows.value(4),
                               rows.value(5), rows.value(6), rows.value(7)};
            try {
                copyAttachment(objects, legacy.kind, a);
            } catch (const Error& e) {
                ++result.failed;
                if (result.firstError.isEmpty())
                    result.firstError = e.message();
                continue;
            }
            // The delete runs only after the copy committed; a failed row has hit continue above.
            remove.execute({rows.value(0)});
            ++result.moved;
        }
    }
    transaction.commit();
}

} // namespace

void Check_Attachments(db::Database& main, db::Database& objects, const AttachmentProgress& progress)
{
    // GetIBSQLResult reads the ANZ column; the rows of all three tables are summed.
    qint64 count = 0;
    for (const LegacyTable& legacy : LegacyTables)
        count += GetIBSQLResult(main, QStringLiteral("ANZ"),
                                QStringLiteral("select count(*) as ANZ from ") + legacy.table).toInt64();
    // With nothing to move, there is no prompt and no wait cursor.
    if (count == 0)
        return;
    if (!prompter().confirm(QStringLiteral(
            "A C H T U N G !\nEine Datenbankanpassung ist erforderlich.\n"
            "Es werden alle Anhänge (Bilder,PDF usw.) in eine externe Datenbank ausgelagert.\n"
            "Anschließend werden die ausgelagerten Anhänge in der Stammdatenbank gelöscht!\n"
            "Bitte machen Sie unbedingt vorher eine Datensicherung der Stammdatenbank!\n"
            "Wenn Sie eine aktuelle Datensicherung haben, klicken Sie auf Ja,\n"
            "ansonsten auf Nein. Machen Sie dann eine Datensicherung und starten das Programm dann neu\n"
            "Anpassen?")))
        return;
    WaitCursor wait;
    // The result is not used here; failed rows have already been reported through the prompter.
    Tranfer_Blobs_External(main, objects, progress);
}

bool Tranfer_Blobs_External(db::Database& main, db::Database& objects, const AttachmentProgress& progress)
{
    // A missing progress callback is allowed; reports are then dropped.
    const auto report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    report(0);
    WaitCursor wait;
    // Yes deletes every row of T_OBJECTS, copies of earlier moves included. Keys carried by the
    // old rows are then free again and are reused.
    if (prompter().confirm(QStringLiteral(
            "Soll die externe Objekt-Datenbank vorher geleert werden?\n"
            "(Normalerweise bei Erstübertragung \"ja\", nur bei Wiederholungsübertragung nach Fehlern evtl. \"nein\")\n"
            "(Wenn \"nein\", könnten die Anhänge doppelt übernommen werden!)\n"
            "Vorher leeren?")))
        ExecuteIBSQL(objects, QStringLiteral("delete from T_OBJECTS"));

    MoveResult result;
    // Progress after each table: 30, 60, then 0 to reset the bar after the last table.
    const int after[] = {30, 60, 0};
    try {
        for (size_t i = 0; i < std::size(LegacyTables); ++i) {
            moveTable(main, objects, LegacyTables[i], result);
            report(after[i]);
        }
    } catch (...) {
        report(0);
        throw;
    }
    if (result.failed == 0)
        return true;
    prompter().error(QStringLiteral("%1 Anhänge konnten nicht übertragen werden und bleiben in der Stammdatenbank "
                                    "erhalten; sie werden beim nächsten Start erneut angeboten.\n%2")
                         .arg(result.failed).arg(result.firstError));
    return false;
}

} // namespace qel
