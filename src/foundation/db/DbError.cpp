#include "foundation/db/DbError.h"

#include "foundation/db/FbClient.h"

#include <QLocale>
#include <QStringList>

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <initializer_list>

namespace qel {

namespace {

const QString FirebirdPrefix = QStringLiteral("Firebird: ");

// Where Firebird's own text begins in a message (a line of its own), or -1.
qsizetype firebirdTextAt(const QString& message)
{
    if (message.startsWith(FirebirdPrefix))
        return 0;
    const qsizetype at = message.indexOf(QLatin1Char('\n') + FirebirdPrefix);
    return at < 0 ? -1 : at + 1;
}

bool any(const std::vector<long>& codes, std::initializer_list<long> wanted)
{
    return std::any_of(wanted.begin(), wanted.end(), [&](long code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    });
}

// What the user reads first: the kind of failure in German. Firebird's own text follows as
// detail. Empty when the codes say nothing more specific than "refused".
QString germanLead(const std::vector<long>& codes, const QString& exceptionText)
{
    if (!exceptionText.isEmpty())
        return exceptionText;  // a message of the database's own procedures
    if (any(codes, {isc_lock_conflict, isc_update_conflict, isc_deadlock}))
        return QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet "
                              "oder wurde dort inzwischen geändert.");
    if (any(codes, {isc_unique_key_violation, isc_no_dup}))
        return QStringLiteral("Ein Wert, der nur einmal vorkommen darf, ist bereits vorhanden.");
    if (any(codes, {isc_foreign_key}))
        return QStringLiteral("Der Datensatz verweist auf einen Eintrag, den es nicht (mehr) gibt, "
                              "oder andere Daten verweisen noch auf ihn.");
    if (any(codes, {isc_not_valid, isc_check_constraint}))
        return QStringLiteral("Eine Pflichtangabe fehlt oder ein Wert ist nicht zulässig.");
    if (any(codes, {isc_string_truncation, isc_arith_except, isc_numeric_out_of_range}))
        return QStringLiteral("Ein Wert ist zu lang oder zu groß für sein Feld.");
    if (any(codes, {isc_shutdown, isc_shutinprog}))
        return QStringLiteral("Die Datenbank ist heruntergefahren (Wartungszustand).");
    // The server ended this attachment: the database was shut down under it (a restore at
    // another seat), or the attachment was ended through the monitoring tables.
    if (any(codes, {isc_att_shutdown}))
        return QStringLiteral("Der Datenbankserver hat die Verbindung beendet.");
    if (any(codes, {isc_bad_db_handle}))
        return QStringLiteral("Es besteht keine Verbindung zur Datenbank.");
    if (any(codes, {isc_login, isc_no_priv}))
        return QStringLiteral("Die Datenbank verweigert den Zugriff (Benutzer, Paßwort oder Rechte).");
    if (any(codes, {isc_network_error, isc_net_connect_err, isc_net_read_err, isc_net_write_err, isc_lost_db_connection}))
        return QStringLiteral("Die Verbindung zum Datenbankserver ist gestört.");
    // Another process's engine holds the file (a second seat on the same files, a server): the
    // lock fails with an I/O error, but the file is sound.
    if (any(codes, {isc_already_opened}))
        return QStringLiteral("Die Datenbankdatei ist gerade von einem anderen Programm geöffnet (etwa dem "
                              "Programm an einem zweiten Arbeitsplatz oder einem Datenbankserver) und kann erst "
                              "benutzt werden, wenn dieses sie freigibt.");
    if (any(codes, {isc_io_error, isc_bad_db_format, isc_badodsver, isc_db_corrupt}))
        return QStringLiteral("Die Datenbankdatei kann nicht gelesen werden oder ist beschädigt.");
    return {};
}

} // namespace

DbError::DbError(const QString& message, std::vector<long> gdsCodes, int sqlCode)
    : Error(message), m_gdsCodes(std::move(gdsCodes)), m_sqlCode(sqlCode)
{
}

bool DbError::hasCode(long code) const noexcept
{
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), code) != m_gdsCodes.end();
}

bool DbError::isConflict() const noexcept
{
    return any(m_gdsCodes, {isc_lock_conflict, isc_update_conflict, isc_deadlock});
}

bool DbError::isTakenMeanwhile() const noexcept
{
    return isConflict() || any(m_gdsCodes, {isc_unique_key_violation, isc_no_dup});
}

bool DbError::isConnectionLost() const noexcept
{
    return any(m_gdsCodes, {isc_net_read_err, isc_net_write_err, isc_lost_db_connection})
           || (hasCode(isc_network_error) && !hasCode(isc_net_connect_err));
}

bool DbError::isAttachmentGone() const noexcept
{
    return isConnectionLost() || hasCode(isc_att_shutdown);
}

bool DbError::hasFirebirdText() const
{
    return firebirdTextAt(message()) >= 0;
}

DbError DbError::withDetail(const QStringList& lines) const
{
    if (lines.isEmpty())
        return *this;
    const QString detail = lines.join(QLatin1Char('\n'));
    return DbError(message() + QLatin1Char('\n') + (hasFirebirdText() ? detail : FirebirdPrefix + detail), m_gdsCodes,
                   m_sqlCode);
}

DbError DbError::withLead(const QString& lead) const
{
    const qsizetype at = firebirdTextAt(message());
    return DbError(at < 0 ? lead : lead + QLatin1Char('\n') + message().mid(at), m_gdsCodes, m_sqlCode);
}

DbError DbError::fromStatus(const Firebird::IStatus* status, const QString& context)
{
    char buffer[2048] = {};
    db::fb::util()->formatStatus(buffer, sizeof buffer - 1, const_cast<Firebird::IStatus*>(status));
    const QString firebird = QString::fromUtf8(buffer).trimmed();

    std::vector<long> codes;
    QString exceptionText;
    const intptr_t* v = const_cast<Firebird::IStatus*>(status)->getErrors();
    const int sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v));
    // The vector is a sequence of (argument kind, value) pairs ending with isc_arg_end. A
    // procedure's exception is isc_except followed by isc_random strings: its stored text alone,
    // or its name and then the text given where it was raised; the last one is the text.
    bool inException = false;
    long last = 0;
    QStringList exceptionStrings;
    while (v && *v != isc_arg_end) {
        const intptr_t kind = *v++;
        if (kind == isc_arg_cstring) {
            if (inException && last == isc_random)
                exceptionStrings << QString::fromUtf8(reinterpret_cast<const char*>(v[1]), int(v[0])).trimmed();
            v += 2;
            continue;
        }
        if (kind == isc_arg_string && inException && last == isc_random)
            exceptionStrings << QString::fromUtf8(reinterpret_cast<const char*>(*v)).trimmed();
        if (kind == isc_arg_gds) {
            codes.push_back(long(*v));
            last = long(*v);
            if (last == isc_except)
                inException = true;
            else if (last != isc_random)
                inException = false;
        }
        ++v;
    }
    if (!exceptionStrings.isEmpty())
        exceptionText = exceptionStrings.last();

    // The German part first, Firebird's own text as detail below it.
    QStringList parts;
    if (!context.isEmpty())
        parts << context;
    const QString lead = germanLead(codes, exceptionText);
    if (!lead.isEmpty())
        parts << lead;
    else if (context.isEmpty())
        parts << QStringLiteral("Die Datenbank hat die Anweisung abgelehnt.");
    if (!firebird.isEmpty())
        parts << FirebirdPrefix + firebird;
    return DbError(parts.join(QLatin1Char('\n')), std::move(codes), sqlCode);
}

namespace {

// "65.536 Bytes, höchstens 32.765 Bytes"
QString tooLongSizes(qint64 length, qint64 limit, ValueTooLong::Unit unit)
{
    const QLocale german(QLocale::German);
    return QStringLiteral("%1 %3, höchstens %2 %3")
        .arg(german.toString(length), german.toString(limit),
             unit == ValueTooLong::Unit::Bytes ? QStringLiteral("Bytes") : QStringLiteral("Zeichen"));
}

QString tooLongLead(int parameter, qint64 length, qint64 limit, ValueTooLong::Unit unit)
{
    return QStringLiteral("Der Wert für Parameter %1 ist zu lang für sein Feld (%2).")
        .arg(parameter + 1)
        .arg(tooLongSizes(length, limit, unit));
}

} // namespace

ValueTooLong::ValueTooLong(int parameter, qint64 length, qint64 limit, Unit unit, const DbError* refused)
    : DbError(refused ? refused->withLead(tooLongLead(parameter, length, limit, unit)).message()
                      : tooLongLead(parameter, length, limit, unit),
              refused ? refused->gdsCodes() : std::vector<long>{isc_arith_except, isc_string_truncation},
              refused ? refused->sqlCode() : 0),
      m_parameter(parameter), m_length(length), m_limit(limit), m_unit(unit)
{
}

QString ValueTooLong::forField(const QString& field) const
{
    return QStringLiteral("Der Wert für das Feld %1 ist zu lang (%2).").arg(field, tooLongSizes(m_length, m_limit, m_unit));
}

} // namespace qel
