#pragma once

#include "foundation/config/ConnectionFile.h"
#include "foundation/config/DatabaseNames.h"
#include "foundation/config/Paths.h"

#include <QString>
#include <QStringList>

namespace qel {

// The state the main window shares with all forms: edition, business year, current
// entities, connection mode, folders and database names. A plain object, so that the
// logic can be tested without a window; the main window owns the one instance.
struct AppState {
    // Edition and business year.
    bool vVerband = false; // federation edition (version.ini: VB)
    int gjahr = 0;

    // Current entities: pID_VE -1 = no club chosen since the start, 0 = none chosen
    // (empty entry or federation level), otherwise the club's ID_VE.
    int pID_VE = -1;
    int pID_VB = 0;
    int pID_MG = 0;
    int pID_VP = 0;
    int pID_FL = 0;

    // Settings-related fields of the main window.
    bool DeleteIni = false;
    int f_scale = 100;
    int POP_Modus = 0;
    int POP_Interval = 0;
    // Program and bookkeeping password: the stored salted hashes (settings X$1, X$2), and the
    // hashes the user has proven to know in this run.
    QString PW1, PWf, PW1i, PWfi;

    // Start-up flags.
    bool db_ok = true;
    bool first_act = true;
    bool Activated = false;
    bool initialisiert = false;
    bool backuped = false;
    bool Supress_Msg = false;
    // "Admin-Funktionen": switched on in the settings for maintenance, off at every start;
    // the repairs that change every club's rows are offered only while it is on.
    bool adminFunctions = false;

    // Identity.
    QString Computername;
    QString MachineName;
    QString CurrentUser;  // login name, upper case
    QString anwendername; // the same, set at the first activation

    ConnectionSettings conn;
    AppPaths paths;
    QString ObjDBFileName = QStringLiteral("QEL_OBJECTS.FDB");
    QString UserDBFileName = QStringLiteral("QEL_USER.FDB");
    DatabaseNames names;

    QStringList Parameters;

    // What the main window's creation sets, without a window: folders, the connection file
    // (written with the embedded defaults when missing, then read), the edition, the
    // database names and the business year. Empty roots take the defaults (installation
    // folder of the program, $QEL_HOME or ~/.local/share/qel, ~/.config/qel).
    // False when the connection file could not be read (reported; nothing will connect).
    // A CurrentUser set before (tests, a login of its own) is kept; otherwise the login name.
    bool create(const QString& installDir = {}, const QString& homeDir = {}, const QString& userDir = {});

    // The settings files by edition: the generic one in the home folder, or on a mounted
    // data folder VEqelgeneric.ini (club edition) / qelgeneric.ini (federation edition) there;
    // the user's qeluser.ini (federation) or VEqeluser.ini (club) in the user's folder.
    QString genericSettingsFile() const;
    QString userSettingsFile() const;
};

} // namespace qel
