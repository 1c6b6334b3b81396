#include "foundation/app/WindowRegistry.h"

#include "foundation/core/Error.h"

namespace qel {

void WindowRegistry::registerWindow(const QString& key, WindowFactory factory)
{
    if (key.isEmpty() || !factory)
        throw Error(QStringLiteral("Fenster ohne Schlüssel oder ohne Erzeugung kann nicht registriert werden."));
    m_commands.remove(key);
    m_windows.insert(key, std::move(factory));
}

void WindowRegistry::registerCommand(const QString& key, Command command)
{
    if (key.isEmpty() || !command)
        throw Error(QStringLiteral("Befehl ohne Schlüssel oder ohne Ausführung kann nicht registriert werden."));
    m_windows.remove(key);
    m_commands.insert(key, std::move(command));
}

void WindowRegistry::registerStartNotice(Command notice)
{
    if (notice)
        m_startNotices.append(std::move(notice));
}

const WindowRegistry::WindowFactory* WindowRegistry::window(const QString& key) const
{
    const auto it = m_windows.constFind(key);
    return it == m_windows.constEnd() ? nullptr : &it.value();
}

const WindowRegistry::Command* WindowRegistry::command(const QString& key) const
{
    const auto it = m_commands.constFind(key);
    return it == m_commands.constEnd() ? nullptr : &it.value();
}

QStringList WindowRegistry::keys() const
{
    QStringList all = m_windows.keys() + m_commands.keys();
    all.sort();
    return all;
}

} // namespace qel
