/*
 * Keeps the current club in step across three places: the club box, the current-club object and
 * AppState::pID_VE. Box entries have the form "name | key". choose, selectLast and clubForForm
 * change the club, and choose and selectLast end by calling the synchro callback. selectLast needs
 * both setStorage and setDatabase to have been called; without them it only resets pID_VE to -1.
 */
#include "shell/mainwindow/ClubSelection.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/db/Database.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

int ClubKeyOfEntry(const QString& entry)
{
    const qsizetype bar = entry.lastIndexOf(u'|');
    if (bar < 0)
        return -1;
    bool ok = false;
    // Skips the bar and the space after it. In "Verein A | 12" the bar is at 9, so the text from
    // 11, "12", gives key 12. Text that is no number gives -1.
    const int key = entry.mid(bar + 2).trimmed().toInt(&ok);
    return ok ? key : -1;
}

int ClubEntryIndex(const QStringList& entries, int key)
{
    if (key <= 0)
        return 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (ClubKeyOfEntry(entries.at(i)) == key)
            return i;
    }
    return 0;
}

ClubSelection::ClubSelection(AppState& state, TVEREIN& verein) : m_state(state), m_verein(verein)
{
}

void ClubSelection::setStorage(TStorage* vars)
{
    m_vars = vars;
    m_verein.setStorage(vars);
}

void ClubSelection::choose(const QString& entry)
{
    // The empty entry leaves pID_VE at 0, while the current-club object is given -1.
    int key = 0;
    if (!entry.isEmpty()) {
        key = ClubKeyOfEntry(entry);
        m_verein.setID_VE(key);
    } else {
        m_verein.setID_VE(-1);
    }
    m_state.pID_VE = key;
    if (m_synchro)
        m_synchro();
}

bool ClubSelection::selectLast()
{
    if (!m_vars || !m_db || !m_db->isConnected()) {
        m_state.pID_VE = -1;
        return false;
    }
    const int key = m_vars->readInt(Settings::LID_VE);
    int count = 0;
    try {
        count = GetIBSQLResult(*m_db, QStringLiteral("ANZ"),
                               QStringLiteral("select count(*) as ANZ from T_VEREINE where ID_VE = ?"), {key})
                    .toInt();
    } catch (const Error&) {
        // A failed query counts as no such club, so the start goes on without one.
        count = 0;
    }
    if (count != 1) {
        m_state.pID_VE = -1;
        return false;
    }
    m_verein.setID_VE(key);
    m_state.pID_VE = key;
    if (m_synchro)
        m_synchro();
    return true;
}

int ClubSelection::setByKey(const QStringList& entries, int key)
{
    m_state.pID_VE = key;
    for (int i = 0; i < entries.size(); ++i) {
        if (ClubKeyOfEntry(entries.at(i)) == key)
            return i;
    }
    return entries.isEmpty() ? -1 : int(entries.size()) - 1;
}

int ClubSelection::clubForForm()
{
    if (m_verein.ID_VE() <= 0 && m_db && m_db->isConnected()) {
        int first = 0;
        try {
            // There is no order clause, so which club counts as first is up to the server.
            first = GetIBSQLResult(*m_db, QStringLiteral("ID_VE"), QStringLiteral("select first 1 ID_VE from T_VEREINE"))
                        .toInt();
        } catch (const Error&) {
            first = 0;
        }
        if (first > 0)
            m_verein.setID_VE(first);
    }
    const int key = m_verein.ID_VE();
    if (key <= 0) {
        prompter().error(QStringLiteral("Kein aktueller Verein bekannt"));
        return 0;
    }
    return key;
}

} // namespace qel
