#include "foundation/app/UnitOfWork.h"

#include "foundation/dataset/RecordSet.h"

#include <QDialog>

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/ConnectionGroup.h"
#include "foundation/db/DbError.h"
#include "foundation/interaction/Prompter.h"

#include <ibase.h>
#include <iberror.h>

#include <chrono>
#include <future>

namespace qel {

namespace {

// The German sentence for the database failures a user can meet in normal work.
QString databaseSentence(const DbError& e)
{
    if (e.isConflict())
        return QStringLiteral("Die Daten werden gerade an einem anderen Arbeitsplatz geändert. "
                              "Bitte versuchen Sie es in einem Augenblick noch einmal.");
    if (e.hasCode(isc_unique_key_violation) || e.hasCode(isc_no_dup))
        return QStringLiteral("Ein Datensatz mit diesem Schlüssel ist schon vorhanden.");
    if (e.hasCode(isc_foreign_key))
        return QStringLiteral("Der Datensatz hängt mit anderen Daten zusammen, die fehlen oder noch auf ihn verweisen.");
    if (e.hasCode(isc_not_valid) || e.hasCode(isc_check_constraint))
        return QStringLiteral("Ein Wert ist für dieses Feld nicht zulässig.");
    if (e.hasCode(isc_network_error) || e.hasCode(isc_net_read_err) || e.hasCode(isc_net_write_err)
        || e.hasCode(isc_conn_lost) || e.hasCode(isc_shutdown) || e.hasCode(isc_att_shutdown))
        return QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.");
    if (e.hasCode(isc_bad_db_handle))
        return QStringLiteral("Die Datenbank ist nicht verbunden, etwa weil sie heruntergefahren wurde. Extras – "
                              "SQL-Datenbank... – „Datenbank hochfahren“ bringt sie wieder in Betrieb.");
    return QStringLiteral("Die Datenbank hat die Aktion abgelehnt.");
}

QString lostConnectionText(const DbError& e)
{
    return QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen. Was eben ausgeführt werden sollte, wurde "
                          "nicht ausgeführt; nichts davon ist gespeichert. Eingaben in offenen Formularen bleiben "
                          "erhalten: sobald die Verbindung wieder besteht, speichert ein erneutes OK sie.\n\n"
                          "Meldung der Datenbank:\n")
           + e.message();
}

} // namespace

bool ReportLostConnection(const std::exception& failure, Prompter& prompter)
{
    const auto* lost = dynamic_cast<const DbError*>(&failure);
    if (!lost || !lost->isAttachmentGone())
        return false;
    db::ConnectionGroup* connections = db::programConnections();
    QString text = lostConnectionText(*lost);
    if (!connections || !connections->isLost()) {
        prompter.error(text);
        return true;
    }
    const QString caption = QStringLiteral("Verbindung unterbrochen");
    for (;;) {
        if (prompter.askYesNo(text + QStringLiteral("\n\nErneut verbinden?"), caption) != Prompter::Answer::Yes)
            return true;
        try {
            connections->reconnect();
            prompter.information(QStringLiteral("Die Verbindung zur Datenbank ist wiederhergestellt. Was nicht ausgeführt "
                                                "wurde, wiederholen Sie bitte (etwa OK im Formular)."),
                                 caption);
            return true;
        } catch (const DbError& again) {
            if (!again.isAttachmentGone()) {
                prompter.error(userMessage(again));
                return true;
            }
            text = lostConnectionText(again);
        } catch (const std::exception& other) {
            prompter.error(userMessage(other));  // back, but the database was restored meanwhile
            return true;
        }
    }
}

QString userMessage(const std::exception& failure)
{
    if (const auto* database = dynamic_cast<const DbError*>(&failure))
        return databaseSentence(*database) + QStringLiteral("\n\nMeldung der Datenbank:\n") + database->message();
    if (const auto* error = dynamic_cast<const Error*>(&failure))
        return error->message();
    return QStringLiteral("Unerwarteter Fehler: ") + QString::fromUtf8(failure.what());
}

void reportFailure(const std::exception& failure, Prompter& prompter)
{
    if (dynamic_cast<const Abort*>(&failure))
        return;
    if (ReportLostConnection(failure, prompter))
        return;
    prompter.error(userMessage(failure));
}

void UnitOfWork::runCommittingAside(db::Database& database, const std::function<void(db::Transaction&)>& work,
                                    const std::function<void()>& waiting, int intervalMs)
{
    db::Transaction transaction(database);
    work(transaction);
    std::future<void> committed = std::async(std::launch::async, [&transaction] { transaction.commit(); });
    while (committed.wait_for(std::chrono::milliseconds(intervalMs)) != std::future_status::ready)
        if (waiting)
            waiting();
    committed.get(); // a failed commit throws here; the transaction then rolls back on the way out
}

bool UnitOfWork::runReported(db::Database& database, const std::function<void(db::Transaction&)>& work)
{
    return runReported(database, work, qel::prompter());
}

bool UnitOfWork::runReported(db::Database& database, const std::function<void(db::Transaction&)>& work,
                             Prompter& prompter)
{
    return runGuarded([&] { run(database, work); }, prompter);
}

bool runGuarded(const std::function<void()>& work)
{
    return runGuarded(work, prompter());
}

bool runGuarded(const std::function<void()>& work, Prompter& prompter)
{
    try {
        work();
        return true;
    } catch (const std::exception& failure) {
        reportFailure(failure, prompter);
        return false;
    }
}

bool runRowDialog(RecordSet& set, bool& dialogOpen, Prompter& prompter, const std::function<int()>& run)
{
    if (dialogOpen)
        return false;
    dialogOpen = true;
    int result = QDialog::Rejected;
    runGuarded([&] { result = run(); }, prompter);
    dialogOpen = false;
    if (result == QDialog::Accepted)
        return true;
    if (set.isEditing())
        set.cancel();
    return false;
}

} // namespace qel
