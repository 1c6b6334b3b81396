/*
 * Supplies the position lists and the chair rule for board rows, the phone and mail line shown for
 * a board member, and the select texts that the board grids and member pickers open. The select
 * builders only assemble strings, and the caller binds one club or federation key wherever the
 * text holds a "?". ClearFormerChairHolder writes inside the caller's transaction, while
 * ReadBoardInfo opens a read-only transaction of its own.
 */
#include "federation_clubs/BoardRules.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

QStringList FederationBoardPositions()
{
    // The federation's catch-all entry starts with '4', while the club list's starts with blanks,
    // so the two boards store different values for "sonstiges".
    return {QStringLiteral("1 = 1. Vorsitzender"), QStringLiteral("2 = 2. Vorsitzender"),
            QStringLiteral("3 = Kassenwart/ Schatzmeister"), QStringLiteral("4 = sonstiges")};
}

QStringList ClubBoardPositions()
{
    return {QStringLiteral("1 = 1. Vorsitzender"), QStringLiteral("2 = 2. Vorsitzender"),
            QStringLiteral("3 = Kassenwart/ Schatzmeister"), QStringLiteral("   = sonstiges")};
}

bool IsChairPosition(const QString& vpos)
{
    // Trimming first makes " 1" a chair; "4", a blank and an empty value are not.
    const QString p = vpos.trimmed();
    return p == u"1" || p == u"2" || p == u"3";
}

QString BoardInfoText(const QString& privatePhone, const QString& mobilePhone, const QString& email)
{
    // The mobile number is used only when the private one is empty after trimming.
    QString phone = privatePhone.trimmed();
    if (phone.isEmpty())
        phone = mobilePhone.trimmed();
    const QString phonePart = phone.isEmpty() ? QString() : QStringLiteral(" Tel: ") + phone;
    const QString mail = email.trimmed();
    const QString mailPart = mail.isEmpty() ? QString() : QStringLiteral(" Mail: ") + mail;
    // Example: private " 0301 " and mail "a@b" give " Tel: 0301,  Mail: a@b", with two blanks
    // after the comma because mailPart begins with one.
    if (!phonePart.isEmpty() && !mailPart.isEmpty())
        return phonePart + QStringLiteral(", ") + mailPart;
    return phonePart + mailPart;
}

QString ReadBoardInfo(db::Database& database, qint64 idMg)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    // Columns are read by position, so the select's order (private, mobile, mail) must match the
    // arguments of BoardInfoText.
    db::Statement select(transaction, QStringLiteral("select TEL_P, TEL_FUNK, EMAIL from T_MITGL where ID_MG = ?"));
    db::ResultSet row = select.open({idMg});
    // An unknown member gives the same empty text as a member with no phone and no mail.
    if (!row.next())
        return {};
    return BoardInfoText(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
}

void ClearFormerChairHolder(db::Transaction& transaction, int idVe, qint64 idMg, const QString& vpos)
{
    // Other positions return before any statement is prepared.
    if (!IsChairPosition(vpos))
        return;
    db::Statement clear(transaction,
                        QStringLiteral("update T_VE_VORSTAND set VPOS = '' where ID_VE = ? and ID_MG <> ? "
                                       "and AKTIV = 'J' and VPOS = ?"));
    // The bound position is trimmed, so " 2" also clears rows holding "2". Inactive rows, other
    // clubs' rows and idMg's own rows stay as they are.
    clear.execute({idVe, idMg, vpos.trimmed()});
}

QString ClubBoardSql(bool activeOnly)
{
    // The member's club comes from M.ID_VE and can differ from the board's club VE.ID_VE. The left
    // joins keep board rows whose member row is missing.
    return QStringLiteral("select VE.*, M.NAME || ', ' || M.VORNAME as NAME, M.ORT, M.STRASSE, M.PLZ, M.TEL_P, "
                          "M.TEL_D, M.TEL_FUNK, M.EMAIL, M.FAX, V.VEREIN, M.ARCHIVSATZ "
                          "from T_VE_VORSTAND VE left join T_MITGL M on M.ID_MG = VE.ID_MG "
                          "left join T_VEREINE V on M.ID_VE = V.ID_VE where VE.ID_VE = ?")
           + (activeOnly ? QStringLiteral(" and VE.AKTIV = 'J'") : QStringLiteral(" and VE.AKTIV <> 'J'"));
}

QString ClubBoardMemberSql(bool ofOneClub)
{
    // With ofOneClub false the text has no "?", so no value may be bound.
    return QStringLiteral("select M.NAME || ', ' || M.VORNAME as GNAME, M.ID_MG, V.VEREIN from T_MITGL M "
                          "left join T_VEREINE V on V.ID_VE = M.ID_VE where (M.ARCHIVSATZ <> 'J')")
           + (ofOneClub ? QStringLiteral(" and (M.ID_VE = ?)") : QString())
           + QStringLiteral(" order by M.NAME || ', ' || M.VORNAME, V.VEREIN");
}

namespace {

QString activeCondition(bool activeOnly)
{
    // Both federation selects use the alias VB, so this one condition fits either table.
    return activeOnly ? QStringLiteral(" and VB.AKTIV = 'J'") : QStringLiteral(" and VB.AKTIV <> 'J'");
}

} // namespace

QString FederationBoardSql(bool activeOnly)
{
    // This select differs from FederationOfficeSql only in the table it reads.
    return QStringLiteral("select VB.* from T_VB_VORSTAND VB where VB.ID_VB = ?") + activeCondition(activeOnly)
           + QStringLiteral(" order by VB.FUNKTION");
}

QString FederationOfficeSql(bool activeOnly)
{
    return QStringLiteral("select VB.* from T_VB_GSTELLE VB where VB.ID_VB = ?") + activeCondition(activeOnly)
           + QStringLiteral(" order by VB.FUNKTION");
}

QString FederationPersonMemberSql()
{
    // Has no parameter and lists non-archived members of all clubs.
    return QStringLiteral("select M.NAME || ', ' || M.VORNAME as GNAME, M.ID_MG, V.VEREIN, M.NAME, M.VORNAME, M.PLZ, "
                          "M.ORT, M.STRASSE, M.TEL_FUNK, M.EMAIL, M.TEL_D from T_MITGL M "
                          "left join T_VEREINE V on V.ID_VE = M.ID_VE where (M.ARCHIVSATZ <> 'J') "
                          "order by M.NAME || ', ' || M.VORNAME, V.VEREIN");
}

} // namespace qel
