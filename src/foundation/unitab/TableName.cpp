#include "foundation/unitab/TableName.h"

#include "foundation/core/Error.h"

#include <QRegularExpression>

namespace qel {

QString checkedTableName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("Ungültiger Tabellenname: %1").arg(name));
    return name;
}

} // namespace qel
