#pragma once

#include <QString>
#include <QVector>

namespace qel {

namespace db { class Database; }

// A board member the club form offers as the recipient of the federation's invoices.
struct RecipientCandidate {
    QString function;
    QString anrede, name, vorname, strasse, plz, ort, email;
    qint64 idMg = 0;
    // "Name;Vorname;Funktion", as the box shows it.
    QString entryText() const;
};

// The active board members of the club, sorted by the entry text.
QVector<RecipientCandidate> ReadRecipientCandidates(db::Database& database, int idVe);

// The recipient columns of the club row and the member values they take (in that order):
// RANREDE, RNAME, RVORNAME, RPLZ, RSTRASSE, RORT, REMAIL, RID_MG.
struct RecipientValue {
    QString field;
    QString text;       // for the text columns
    qint64 key = 0;     // for RID_MG
};
QVector<RecipientValue> RecipientValuesOf(const RecipientCandidate& candidate);

} // namespace qel
