#pragma once

#include <QString>

namespace qel {

// What the settings dialog changes in the running main window at once. The main window
// implements it; each function does nothing by default, so a host overrides what it has.
// The dialog itself sets the shared state (AppState: edition, form factor, manual backup
// folder, mailbox mode and interval, passwords) and the shared grid colours.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;

    // The main menu "Admin-Funktionen": the dialog's admin box shows it and is loaded from it.
    virtual bool adminMenuVisible() const { return false; }
    virtual void setAdminMenuVisible(bool visible) {}
    // The main menu entry "Tabellenzugriff" (service mode).
    virtual void setTableAccessVisible(bool visible) {}
    // The main menu entry "Journale" (change journals of members and plots switched on).
    virtual void setJournalsVisible(bool visible) {}
    // The export folder in use (EXPORTDIR).
    virtual void setExportDir(const QString& folder) {}
    // The display time of hints in milliseconds (HINTHIDE).
    virtual void setHintHideTime(int milliseconds) {}
    // The form factor in percent (FORMFAKTOR; AppState::f_scale is already set).
    virtual void setFormFactor(int percent) {}
    // The mailbox timer: its interval in milliseconds, or disabled (MailTimerInterval).
    virtual void setMailTimer(bool enabled, int milliseconds) {}
};

} // namespace qel
