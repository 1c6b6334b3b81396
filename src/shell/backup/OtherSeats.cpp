#include "shell/backup/OtherSeats.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

namespace qel {

QList<OtherSeat> OtherSeats(db::Database& connection)
{
    // A client program sends its process; the attachment a service of the server makes (a
    // backup) has none.
    return UnitOfWork::read(connection, [](db::Transaction& t) {
        db::Statement select(t, QStringLiteral(
            "select coalesce(MON$REMOTE_OS_USER, MON$USER), MON$REMOTE_HOST, MON$REMOTE_ADDRESS, MON$TIMESTAMP "
            "from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 and MON$ATTACHMENT_ID <> current_connection "
            "and (MON$REMOTE_PID is not null or MON$REMOTE_PROCESS is not null) order by MON$TIMESTAMP"));
        db::ResultSet rows = select.open();
        QList<OtherSeat> seats;
        while (rows.next()) {
            OtherSeat seat;
            seat.user = rows.value(0).toString().trimmed();
            seat.computer = rows.value(1).toString().trimmed();
            if (seat.computer.isEmpty()) {
                // "address/port": the address names the computer.
                const QString address = rows.value(2).toString().trimmed();
                seat.computer = address.left(address.lastIndexOf(QLatin1Char('/')) < 0 ? address.size()
                                                                                        : address.lastIndexOf(QLatin1Char('/')));
            }
            if (seat.computer.isEmpty())
                seat.computer = QStringLiteral("diesem Rechner");
            seat.since = rows.value(3).toDateTime();
            seats << seat;
        }
        return seats;
    });
}

QString OtherSeatsQuestion(const QList<OtherSeat>& seats)
{
    QStringList named;
    for (const OtherSeat& seat : seats)
        named << QStringLiteral("%1 an %2 seit %3").arg(seat.user, seat.computer, seat.since.toString(QStringLiteral("HH:mm")));
    return QStringLiteral("Mit der Datenbank sind noch verbunden: %1.\nDiese Arbeitsplätze werden getrennt; ungespeicherte "
                          "Eingaben gehen dort verloren. Fortsetzen?")
        .arg(named.join(QStringLiteral(", ")));
}

} // namespace qel
