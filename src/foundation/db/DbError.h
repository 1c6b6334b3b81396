#pragma once

#include "foundation/core/Error.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Firebird { class IStatus; }

namespace qel {

// A failure reported by Firebird: its formatted message (shown to the user as it stands),
// the ISC status codes and the SQLCODE.
class DbError : public Error {
public:
    DbError(const QString& message, std::vector<long> gdsCodes = {}, int sqlCode = 0);

    static DbError fromStatus(const Firebird::IStatus* status, const QString& context = {});

    const std::vector<long>& gdsCodes() const noexcept { return m_gdsCodes; }
    // The first ISC error code (isc_lock_conflict, isc_unique_key_violation, ...), 0 if none.
    long gdsCode() const noexcept { return m_gdsCodes.empty() ? 0 : m_gdsCodes.front(); }
    bool hasCode(long code) const noexcept;
    // Another seat holds the row (its open transaction) or changed it since it was read.
    bool isConflict() const noexcept;
    // A conflict, or another seat took the same key (a number, a name) first.
    bool isTakenMeanwhile() const noexcept;
    int sqlCode() const noexcept { return m_sqlCode; }
    // The connection to the server broke off (not: could not be made). Whatever the server was
    // doing for it may still be running there.
    bool isConnectionLost() const noexcept;
    // The attachment is of no use any more: its connection broke off, or the server ended it
    // (killed through the monitoring tables, or the database shut down under it). Work goes
    // on only through a new attachment.
    bool isAttachmentGone() const noexcept;
    // Whether Firebird gave a text of its own (the "Firebird: " line).
    bool hasFirebirdText() const;
    // The same failure with `lines` as further detail below Firebird's text, or as that text
    // when Firebird gave none.
    DbError withDetail(const QStringList& lines) const;
    // The same failure told by `lead` instead of the German text, Firebird's text kept below it.
    DbError withLead(const QString& lead) const;

private:
    std::vector<long> m_gdsCodes;
    int m_sqlCode;
};

// A text or byte value too long for the parameter it was given to: refused before it is sent
// when no string field could hold it, or named after the server refused it as too long for its
// field. Firebird names no column for a parameter: callers that know it name it (forField).
class ValueTooLong : public DbError {
public:
    enum class Unit { Bytes, Characters };
    // `parameter` from 0; `refused` the server's refusal, when it was the server that refused.
    ValueTooLong(int parameter, qint64 length, qint64 limit, Unit unit, const DbError* refused = nullptr);

    int parameter() const noexcept { return m_parameter; }
    qint64 length() const noexcept { return m_length; }
    qint64 limit() const noexcept { return m_limit; }
    // The refusal naming the field the parameter stands for.
    QString forField(const QString& field) const;

private:
    int m_parameter;
    qint64 m_length;
    qint64 m_limit;
    Unit m_unit;
};

} // namespace qel
