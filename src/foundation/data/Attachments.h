#pragma once

#include <QString>
#include <functional>

namespace qel {

namespace db { class Database; }

// The attachment store: T_OBJECTS of the objects database holds the documents of plots
// ("PZ"), clubs ("VE") and members ("MG"); older versions kept them in T_PARZ_ATTACHMENTS,
// T_VE_ATTACHMENTS and T_MITGL_ATTACHMENTS of the main database. These move them over once.

// The progress of the move in percent, for the main window's progress bar.
using AttachmentProgress = std::function<void(int percent)>;

// At start-up: when the older tables hold rows, asks whether to move them now (after a
// backup) and on Yes runs the move. Anything but Yes leaves everything for the next start.
void Check_Attachments(db::Database& main, db::Database& objects, const AttachmentProgress& progress = {});

// The move. Asks first whether T_OBJECTS is to be emptied. Then each old row is copied into
// T_OBJECTS (committed there) and only then deleted from its old table; a row whose copy
// failed keeps its data and stays, to be moved by a later run. A row carrying the key of an
// earlier move's copy (same owner) updates that copy without blanking what the old row no
// longer has; a key that is free is used as it is; a key held by another attachment gets a
// new key. True when every row was moved; otherwise the rows left behind are reported
// through the prompter and the result is false.
bool Tranfer_Blobs_External(db::Database& main, db::Database& objects, const AttachmentProgress& progress = {});

} // namespace qel
