/*
 * TVEREIN keeps the club list read from T_VEREINE and the current club. setID_VE looks the key up
 * and refreshes the list once on a miss. Then it sets name, key and flag, the shared AppState's
 * pID_VE, the stored QEL/LID_VE setting and the bookkeeping switch, and emits currentChanged.
 * clear undoes these for "no club".
 */
#include "foundation/data/CurrentClub.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Storage.h"

namespace qel {

namespace {

const QString kSection = QStringLiteral("QEL");

} // namespace

TVEREIN::TVEREIN(AppState& state, TStorage* vars, QObject* parent) : QObject(parent), m_state(state), m_vars(vars)
{
}

void TVEREIN::Refresh()
{
    // The list is emptied first, so with no connection it ends up empty; listRefreshed is still
    // emitted.
    m_clubs.clear();
    if (m_db && m_db->isConnected()) {
        try {
            db::Transaction transaction(*m_db, db::Transaction::Mode::ReadOnly);
            db::Statement select(transaction, QStringLiteral("select ID_VE,VEREIN,MITFIBU from T_VEREINE order by verein"));
            db::ResultSet rows = select.open();
            while (rows.next()) {
                TVEKombi club;
                club.ID = rows.value(0).toInt();
                club.Name = rows.value(1).toString();
                const QString flag = rows.value(2).toString().trimmed();
                // An empty flag becomes "N". Other values are kept as read; setMitFibu normalizes
                // them only when the club becomes current.
                club.MitFiBu = flag.isEmpty() ? QStringLiteral("N") : flag;
                m_clubs.push_back(club);
            }
            transaction.commit();
        } catch (const Error&) {
            // The list keeps the clubs read so far.
        }
    }
    emit listRefreshed();
}

const TVEKombi* TVEREIN::findClub(int id) const
{
    for (const TVEKombi& club : m_clubs) {
        if (club.ID == id)
            return &club;
    }
    return nullptr;
}

void TVEREIN::setMitFibu(const QString& flag)
{
    // "j" becomes "J"; "Y" and anything else become "N".
    m_mitFibu = flag.toUpper() == QLatin1String("J") ? QStringLiteral("J") : QStringLiteral("N");
}

void TVEREIN::remember(int id)
{
    if (!m_vars)
        return;
    m_vars->WriteItem(kSection, QStringLiteral("LID_VE"), id);
    m_vars->Store();
}

void TVEREIN::clear(int remembered)
{
    m_verein.clear();
    m_idVe = -1;
    m_state.pID_VE = -1;
    // Clearing through a key of 0 or less remembers that key; an unknown club remembers -1.
    remember(remembered);
    emit currentChanged(-1);
}

bool TVEREIN::setID_VE(int id)
{
    if (id <= 0) {
        clear(id);
        return false;
    }
    const TVEKombi* club = findClub(id);
    if (!club) {
        // Refresh emits listRefreshed before currentChanged follows.
        Refresh();
        club = findClub(id);
    }
    if (!club) {
        clear(-1);
        return false;
    }
    m_verein = club->Name;
    m_idVe = club->ID;
    setMitFibu(club->MitFiBu);
    remember(id);
    m_state.pID_VE = id;
    const bool perClub = m_vars && m_vars->readBool(kSection, QStringLiteral("VE_FIBU"));
    // With QEL/VE_FIBU off, or no settings store, bookkeeping is enabled for every club.
    m_bookkeeping = !perClub || m_mitFibu == QLatin1String("J");
    emit currentChanged(id);
    return true;
}

QStringList TVEREIN::comboEntries() const
{
    // The leading empty entry stands for "no club".
    QStringList entries{QString()};
    for (const TVEKombi& club : m_clubs)
        entries << club.Name + QStringLiteral(" | ") + QString::number(club.ID);
    return entries;
}

QString TVEREIN::comboText() const
{
    if (m_idVe <= 0)
        return {};
    return m_verein + QStringLiteral(" | ") + QString::number(m_idVe);
}

} // namespace qel
