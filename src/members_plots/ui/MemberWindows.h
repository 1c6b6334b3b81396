#pragma once

#include "members_plots/MemberServices.h"

#include <QString>

#include <functional>

class QWidget;

namespace qel {

// Registers a child window under a main-menu key: the factory creates it (parent none; the
// main window adopts it) or returns nullptr when it cannot open (its error shown).
using MemberWindowRegistrar = std::function<void(const QString& key, std::function<QWidget*()> factory)>;
// The services as they are when a window opens (the pickers, say, may come later than the
// registration). What they point to must outlive the window.
using MemberServicesSource = std::function<MemberServices()>;

// The member windows the main window opens: "TfMitglieder" (member list) and "TfJournal"
// (change journals). MemberWindowsMain.h does this for the program's main window.
void registerMemberWindows(const MemberWindowRegistrar& registerWindow, MemberServicesSource services);

// The status choice "Auswahl Status" for the main window's status lists: the chosen letters.
QString ChooseMemberStatuses(const MemberServices& services, QWidget* parent = nullptr);

} // namespace qel
