#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qel {

// The main menu and the two toolbars as data: captions, shortcuts, hints and the key each
// entry runs. The main window builds its menus from this and enables an entry exactly when
// something is registered under its key (WindowRegistry).
//
// Keys:
// - Windows and dialogs of other subsystems use their class name: "TfMitglieder",
//   "TfVerband", "TfOptions", "TAboutBox", ...
// - Commands of other subsystems without a window of their own: "cmd:<Name>" (database
//   maintenance, bookkeeping years, ...), "template:<Table>" (fill a catalog from the
//   template), "print:<Routine>[:<arg>...]" (a list print of the report module with its
//   arguments in order, "-" for an empty text), "fibu:<Routine>[:<arg>]" (bookkeeping
//   evaluations).
// - The main window's own entries: "main:<Name>"; the main window registers them itself.
// - Submenus and separators may carry an id ("menu:...", "sep:...") so that the start-up can
//   show or hide them.
struct MenuNode {
    QString caption;
    QString key;      // empty: an entry without function (always disabled)
    QString shortcut; // QKeySequence text, e.g. "Ctrl+X"
    QString hint;     // "short|long" or one text for both
    bool separator = false;
    bool bookkeeping = false; // opens the bookkeeping database of the current client first
    bool hidden = false;      // hidden from the start
    std::vector<MenuNode> children; // a submenu when not empty
};

// The top-level menus in order: "&Dateien", "&Bearbeiten", "B&uchhaltung", "Auswertungen",
// "&Recherchen", "&Extras", "Test" (hidden), "&Hilfe" and the entry "Beenden".
std::vector<MenuNode> MainMenuTree();
// The general toolbar and the bookkeeping toolbar (a node with children is a drop-down button).
std::vector<MenuNode> GeneralToolbar();
std::vector<MenuNode> BookkeepingToolbar();

// Every key of the menus and toolbars (items only, each once), in menu order.
QStringList AllMenuKeys();

// Keys the main window uses itself.
namespace MainKeys {
inline const QString Exit = QStringLiteral("main:Beenden");
inline const QString Cut = QStringLiteral("main:Ausschneiden");
inline const QString Copy = QStringLiteral("main:Kopieren");
inline const QString Paste = QStringLiteral("main:Einfuegen");
inline const QString Delete = QStringLiteral("main:Loeschen");
inline const QString CurrentClub = QStringLiteral("main:AktuellerVerein");
inline const QString OpenSqlMain = QStringLiteral("main:OpenSQL");
inline const QString OpenSqlBookkeeping = QStringLiteral("main:OpenSQL_F");
inline const QString OpenSqlObjects = QStringLiteral("main:OpenSQL_O");
inline const QString Backup = QStringLiteral("main:Backup");
inline const QString TempPrintData = QStringLiteral("main:TempDruckdaten");
inline const QString DefaultSettings = QStringLiteral("main:StandardEinstellungen");
inline const QString SystemVersion = QStringLiteral("main:WindowsVersion");
inline const QString ConnectionFile = QStringLiteral("main:QEL_DB_INI");
inline const QString Protocol = QStringLiteral("main:Protokoll");
inline const QString Manual = QStringLiteral("main:Handbuch");
inline const QString UpdateInfo = QStringLiteral("main:UpdateInfos");
inline const QString UpdateQuery = QStringLiteral("main:NachUpdatesSuchen");
inline const QString Contacts = QStringLiteral("main:WerKannHelfen");
inline const QString RemoteSupport = QStringLiteral("main:Fernwartung");
inline const QString Cascade = QStringLiteral("main:Ueberlappend");
inline const QString TileHorizontal = QStringLiteral("main:HorizontalAnordnen");
inline const QString TileVertical = QStringLiteral("main:VertikalAnordnen");
inline const QString BookkeepingFile = QStringLiteral("cmd:Buchhaltungsdatei");
} // namespace MainKeys

// Ids of entries the start-up shows or hides.
namespace MenuIds {
inline const QString AttendanceClubs = QStringLiteral("menu:AnwesenheitslisteVereine");
inline const QString PassiveWorkedSeparator = QStringLiteral("sep:PflichtstundenPassivG");
inline const QString PassiveMissingSeparator = QStringLiteral("sep:PflichtstundenPassivF");
inline const QString TestMenu = QStringLiteral("menu:Test");
inline const QString Bookkeeping = QStringLiteral("menu:Buchhaltung");
inline const QString TableAccess = QStringLiteral("cmd:Tabellenzugriff");
inline const QString Journals = QStringLiteral("TfJournal");
} // namespace MenuIds

// The list prints the start-up hides by edition, and the work-hour entries for passive members.
QStringList InsuranceFromChargesKeys(); // hidden in the federation edition
QStringList PassiveWorkHourKeys();      // shown only with QEL/PFLICHST_PASSIV

// The kinds of list window that follow the current club (they receive the club change).
QStringList ClubSyncKinds();

} // namespace qel
