#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace qel {

namespace db { class Database; }

// Another seat attached to a database: the user of its computer, the computer, since when.
struct OtherSeat {
    QString user;
    QString computer;
    QDateTime since;
};

// The other attachments to the database `connection` is attached to, as the server lists them
// (MON$ATTACHMENTS): the program at other seats (or another program), not this connection, not
// the server's own attachments and not those of its services (a backup running meanwhile).
// Throws qel::DbError when the list cannot be read.
QList<OtherSeat> OtherSeats(db::Database& connection);

// "Mit der Datenbank sind noch verbunden: <Benutzer> an <Rechner> seit <Uhrzeit>, … Diese
// Arbeitsplätze werden getrennt; ungespeicherte Eingaben gehen dort verloren. Fortsetzen?"
QString OtherSeatsQuestion(const QList<OtherSeat>& seats);

} // namespace qel
