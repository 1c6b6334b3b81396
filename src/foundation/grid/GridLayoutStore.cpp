#include "foundation/grid/GridLayoutStore.h"

#include "foundation/data/UserValues.h"

#include <exception>

namespace qel {

namespace {
QString key(const QString& user, const QString& module)
{
    return user.toUpper() + QLatin1Char('\n') + module.toUpper();
}
} // namespace

QString MemoryGridLayoutStore::read(const QString& user, const QString& module)
{
    return m_values.value(key(user, module));
}

bool MemoryGridLayoutStore::write(const QString& user, const QString& module, const QString& layout)
{
    m_values.insert(key(user, module), layout);
    ++m_writes;
    return true;
}

QString DbGridLayoutStore::read(const QString& user, const QString& module)
{
    try {
        return ReadUsrParam(m_db, user.toUpper(), module.toUpper(), QString());
    } catch (const std::exception&) {
        return {};
    }
}

bool DbGridLayoutStore::write(const QString& user, const QString& module, const QString& layout)
{
    try {
        return WriteUsrParam(m_db, user.toUpper(), module.toUpper(), layout);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace qel
