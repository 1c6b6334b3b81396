#include "foundation/db/DbError.h"

#include "foundation/db/FbClient.h"

#include <ibase.h>

#include <algorithm>

namespace qel {

DbError::DbError(const QString& message, std::vector<long> gdsCodes, int sqlCode)
    : Error(message), m_gdsCodes(std::move(gdsCodes)), m_sqlCode(sqlCode)
{
}

bool DbError::hasCode(long code) const noexcept
{
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), code) != m_gdsCodes.end();
}

DbError DbError::fromStatus(const Firebird::IStatus* status, const QString& context)
{
    char buffer[2048] = {};
    db::fb::util()->formatStatus(buffer, sizeof buffer - 1, const_cast<Firebird::IStatus*>(status));
    QString message = QString::fromUtf8(buffer).trimmed();
    if (!context.isEmpty())
        message = context + QLatin1Char('\n') + message;

    std::vector<long> codes;
    const intptr_t* v = const_cast<Firebird::IStatus*>(status)->getErrors();
    const int sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v));
    // The vector is a sequence of (argument kind, value) pairs ending with isc_arg_end.
    while (v && *v != isc_arg_end) {
        const intptr_t kind = *v++;
        if (kind == isc_arg_cstring) {
            v += 2;
            continue;
        }
        if (kind == isc_arg_gds)
            codes.push_back(long(*v));
        ++v;
    }
    return DbError(message, std::move(codes), sqlCode);
}

} // namespace qel
