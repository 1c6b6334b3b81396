/*
 * Carries out settings-dialog work on the main database and the home folder: an invoice lookup per
 * business year, clearing both change journals, reading and writing the DEFAULT user's TESTENV
 * parameter, and copying a federal-state icon with prompts.
 */
#include "shell/options/OptionsActions.h"

#include "foundation/config/Paths.h"
#include "foundation/data/UserValues.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/SystemUtils.h"
#include "shell/options/FederalStates.h"

#include <QFile>

namespace qel {

namespace {

const QString kDefaultUser = QStringLiteral("DEFAULT");
const QString kTestEnv = QStringLiteral("TESTENV");

} // namespace

bool InvoicesExistInYear(db::Database& database, bool federation, int businessYear)
{
    const QString table = federation ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
    // For 2024 the pattern is "24%", which matches invoice numbers beginning with 24.
    const QString prefix = QString::number(businessYear - 2000) + QLatin1Char('%');
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from ") + table + QStringLiteral(" where RENR like ?"),
                          {prefix})
               .toInt()
           > 0;
}

void ClearChangeJournals(db::Database& database)
{
    // commit is reached only after both deletes ran without throwing.
    db::Transaction transaction(database);
    db::Statement(transaction, QStringLiteral("delete from T_MITGL_JOUR")).execute();
    db::Statement(transaction, QStringLiteral("delete from T_PARZ_JOUR")).execute();
    transaction.commit();
}

bool ReadTestEnvironment(db::Database& database)
{
    // An unset parameter reads as "F"; anything but "J" means off.
    return ReadUsrParam(database, kDefaultUser, kTestEnv, QStringLiteral("F")) == QStringLiteral("J");
}

bool WriteTestEnvironment(db::Database& database, bool on)
{
    return WriteUsrParam(database, kDefaultUser, kTestEnv, on ? QStringLiteral("J") : QStringLiteral("N"));
}

bool SetStateIcon(const AppPaths& paths, const QString& state)
{
    // The state becomes part of a file name: only the known ones.
    if (!FederalStates().contains(state))
        return false;
    const QString source = paths.InstallDir + QStringLiteral("ICONS/") + state + QStringLiteral(".ico");
    // A state without an icon in the installation returns false and shows no message.
    if (!QFile::exists(source))
        return false;
    const QString target = paths.HomeDir + QStringLiteral("programm.ico");
    if (QFile::exists(target)) {
        // Declining leaves the existing programm.ico in place and sets nothing.
        if (!prompter().confirm(QStringLiteral("Altes Icon löschen?")))
            return false;
        QFile::remove(target);
    }
    // Any result other than kCopyDone is reported and returns false. By then an existing
    // programm.ico has already been removed.
    if (SafeCopyFile(source, target) != kCopyDone) {
        prompter().error(QStringLiteral("Das Icon konnte nicht nach %1 kopiert werden.").arg(target));
        return false;
    }
    prompter().information(QStringLiteral("Icon erst nach Programmneustart gültig"));
    return true;
}

} // namespace qel
