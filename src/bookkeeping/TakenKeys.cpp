#include "bookkeeping/TakenKeys.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"

namespace qel {

bool KeyTaken(db::Database& books, const QString& table, const QStringList& fields, const VarArray& values)
{
    if (fields.isEmpty() || values.size() != size_t(fields.size()))
        throw Error(QStringLiteral("Die Schlüsselprüfung für %1 hat nicht die Werte ihrer Felder.").arg(table));
    QStringList conditions;
    db::Params params;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Value& value = values[size_t(i)];
        if (value.isEmpty())
            return false;
        conditions << fields[i] + QStringLiteral(" = ?");
        params.push_back(value);
    }
    const QString sql = QStringLiteral("select first 1 1 from %1 where %2").arg(table, conditions.join(QStringLiteral(" and ")));
    return UnitOfWork::read(books, [&](db::Transaction& t) {
        db::Statement select(t, sql);
        db::ResultSet rows = select.open(params);
        const bool taken = rows.next();
        rows.close();
        return taken;
    });
}

namespace TakenKeyMessages {

QString Account(const QString& account, int year)
{
    return QStringLiteral("Das Konto %1 gibt es im Jahr %2 schon.\n"
                          "Bitte geben Sie eine andere Kontonummer ein.")
        .arg(account.trimmed())
        .arg(year);
}

QString AccountGroup(const QString& group, int year)
{
    return QStringLiteral("Die Kontengruppe %1 gibt es im Jahr %2 schon.\n"
                          "Bitte geben Sie eine andere Gruppe ein.")
        .arg(group.trimmed())
        .arg(year);
}

QString TemplateAccount(const QString& account)
{
    return QStringLiteral("Das Konto %1 gibt es im Kontenrahmen schon.\n"
                          "Bitte geben Sie eine andere Kontonummer ein.")
        .arg(account.trimmed());
}

QString TemplateGroup(const QString& group)
{
    return QStringLiteral("Die Kontengruppe %1 gibt es im Kontenrahmen schon.\n"
                          "Bitte geben Sie eine andere Gruppe ein.")
        .arg(group.trimmed());
}

QString VoucherCircle(const QString& prefix, int year)
{
    const QString name = prefix.trimmed().isEmpty() ? QStringLiteral("ohne Kürzel") : QStringLiteral("„%1“").arg(prefix.trimmed());
    return QStringLiteral("Den Belegnummernkreis %1 gibt es im Jahr %2 schon.\n"
                          "Bitte ändern Sie den vorhandenen Kreis, statt einen zweiten anzulegen.")
        .arg(name)
        .arg(year);
}

QString ListEntry(const QString& area, const QString& kind, const QString& position)
{
    return QStringLiteral("Den Listeneintrag Bereich %1, Art %2, Position %3 gibt es schon.\n"
                          "Bitte geben Sie eine andere Position ein.")
        .arg(area.trimmed(), kind.trimmed(), position.trimmed());
}

QString ListAccount(const QString& account)
{
    return QStringLiteral("Das Konto %1 gehört schon zu diesem Listeneintrag.\n"
                          "Bitte wählen Sie ein anderes Konto.")
        .arg(account.trimmed());
}

} // namespace TakenKeyMessages

} // namespace qel
