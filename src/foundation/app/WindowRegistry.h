#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qel {

// What the main window can open: child windows (one instance per key, shown inside the main
// window) and commands (modal dialogs and other actions). Each subsystem registers its own
// under the keys of the main menu with one function of its own, called from main(); a menu
// entry whose key has nothing registered stays disabled. Factories and commands capture the
// application context they were registered with.
class WindowRegistry {
public:
    // Creates the child window (parent: none; the main window adopts it). May return nullptr
    // when the window cannot be opened (its error shown).
    using WindowFactory = std::function<QWidget*()>;
    // Runs the command (shows a modal dialog, starts a run, ...).
    using Command = std::function<void()>;

    void registerWindow(const QString& key, WindowFactory factory);
    void registerCommand(const QString& key, Command command);
    // What a subsystem tells the user once the program has started, its databases connected
    // and their structure checked (a run of its own that was cut off, say). Run in the order
    // registered.
    void registerStartNotice(Command notice);
    const QList<Command>& startNotices() const { return m_startNotices; }

    bool hasWindow(const QString& key) const { return m_windows.contains(key); }
    bool hasCommand(const QString& key) const { return m_commands.contains(key); }
    bool has(const QString& key) const { return hasWindow(key) || hasCommand(key); }
    const WindowFactory* window(const QString& key) const;
    const Command* command(const QString& key) const;
    QStringList keys() const;

private:
    QHash<QString, WindowFactory> m_windows;
    QHash<QString, Command> m_commands;
    QList<Command> m_startNotices;
};

} // namespace qel
