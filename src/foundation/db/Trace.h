#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace qel::db {

// What the SQL monitor sees of one statement sent to the server. Passwords in the SQL text
// and parameters marked secret are already masked.
struct TraceEvent {
    enum class Kind { Execute, Open };
    Kind kind = Kind::Execute;
    QString sql;
    QStringList parameters;
    QDateTime time;
};

using TraceHook = std::function<void(const TraceEvent&)>;

// Masks the literal after every PASSWORD keyword ("... password 'geheim'" → "'***'").
QString maskSecrets(const QString& sql);

} // namespace qel::db
