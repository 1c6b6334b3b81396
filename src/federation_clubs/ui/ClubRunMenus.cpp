/*
 * Fills the four run menus of the club form's preset grid: the club's own charges and invoices
 * towards the federation, and the runs over the club's members. Each Fill function copies the host
 * into a shared_ptr that every action lambda captures, so the callbacks stay valid after the
 * caller's ClubRunHost is gone; the menu is each action's context object, so the actions go with
 * it. Most actions first call host.save() and stop when it returns false, then run a billing
 * operation and call host.refresh() so the grid reads the presets again. Marked and shown row
 * lists come from the host at click time.
 */
#include "federation_clubs/ui/ClubRunMenus.h"

#include "billing/BillingSettings.h"
#include "billing/ClubCharges.h"
#include "billing/ui/ChargeRuns.h"
#include "billing/ui/TfSollDlg_VE.h"
#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/TDM_QEL_SEL.h"

#include <QAction>
#include <QDate>
#include <QMenu>

#include <memory>

namespace qel {

namespace {

// Default warning when no preset row is marked; one invoice entry passes its own text instead.
const QString kNothing = QStringLiteral("Nichts ausgewählt!");

using Host = std::shared_ptr<const ClubRunHost>;

// The marked rows; "Nichts ausgewählt!" (or the given warning) and empty when none is marked.
QList<qint64> markedOrWarn(AppContext& context, const ClubRunHost& host, const QString& warning = kNothing)
{
    // The marks are read at call time, so a warning is shown and an empty list returned only when
    // nothing is marked at the moment of the click.
    const QList<qint64> keys = host.marked();
    if (keys.isEmpty())
        context.prompter().warning(warning);
    return keys;
}

// The member charge computation needs the club's settings of the year: without them it says
// so before its question, and the marks stay.
bool hasClubSettings(AppContext& context, const ClubRunHost& host)
{
    bool found = false;
    // found is only set by a lookup that ran without error; a failed lookup returns false here
    // without the missing-settings message.
    if (!runGuarded([&] { found = HasClubSettings(context.mainDatabase(), host.clubKey(), host.year()); },
                    context.prompter()))
        return false;
    if (!found)
        context.prompter().error(NoClubSettingsMessage());
    return found;
}

void recompute(AppContext& context, const ClubRunHost& host, bool markedOnly)
{
    // A failed save ends the run before the marks or rows are even read.
    if (!host.save())
        return;
    // markedOnly takes the marked rows in marking order; otherwise every shown row, which the
    // cost-group tab may have filtered. An empty shown list still runs.
    const QList<qint64> keys = markedOnly ? host.marked() : host.shown();
    if (markedOnly && keys.isEmpty()) {
        // Asked first, as the form always did; then told that nothing is marked.
        if (context.prompter().confirm(QStringLiteral("Sie überschreiben hiermit evtl. vorhandene Mengen, Preise und Texte \n"
                                                      "mit den Daten, die aus der Datenbank resultieren.\nWeiter?")))
            context.prompter().warning(kNothing);
        return;
    }
    // The protocol is reset only once a run really starts, so a cancelled or empty run leaves the
    // previous protocol readable.
    context.resetProtocol();
    // The grid is read again only when the recomputation reports success.
    if (RunClubRowRecomputation(context, keys))
        host.refresh();
}

void invoiceClub(AppContext& context, const ClubRunHost& host, const QList<qint64>& keys, std::optional<int> idRe)
{
    // The invoice date is today's date while the billing year comes from the host; idRe without a
    // value goes with the "new invoice" entries, a value with the "existing invoice" entry.
    InvoiceChargesOf(context, InvoiceLevel::Club, host.clubKey(), keys, QDate::currentDate(), host.year(), idRe);
    host.refresh();
}

} // namespace

void FillClubChargeCalcMenu(QMenu& menu, AppContext& context, const ClubRunHost& hostIn)
{
    // Shared copy of the host's functions, captured by every lambda below.
    const Host host = std::make_shared<const ClubRunHost>(hostIn);
    menu.addAction(QStringLiteral("Berechne beim Verein Sollst. aller ausgewählten Kostenarten "), &menu,
                   [&context, host] { recompute(context, *host, true); });
    // Over every shown row only where the federation bills its clubs.
    if (context.state().vVerband)
        menu.addAction(QStringLiteral("Berechne beim Verein Sollst. aller angezeigten Kostenarten "), &menu,
                       [&context, host] { recompute(context, *host, false); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Für vorhandene Soll-Positionen Werte aus Mitgliederdaten ermitteln"), &menu, [&context, host] {
        // Pending grid edits are written before the dialog reads the club's data.
        if (!host->save())
            return;
        OpenClubBasisDialog(context, host->clubKey(), host->year(), host->parent);
        host->refresh();
    });
}

void FillClubInvoiceMenu(QMenu& menu, AppContext& context, const ClubRunHost& hostIn)
{
    const Host host = std::make_shared<const ClubRunHost>(hostIn);
    menu.addAction(QStringLiteral("Markierte Sollpositionen in neue Rechnung an den Verein"), &menu, [&context, host] {
        if (!host->save())
            return;
        // save() runs before the marks are checked, so the grid's edits are written even when
        // nothing is marked.
        const QList<qint64> keys = markedOrWarn(context, *host);
        if (!keys.isEmpty())
            invoiceClub(context, *host, keys, std::nullopt);
    });
    menu.addAction(QStringLiteral("Markierte Sollpositionen in vorhandene Rechnung an den Verein"), &menu, [&context, host] {
        if (!host->save())
            return;
        const QList<qint64> keys = markedOrWarn(context, *host, QStringLiteral("Nicht ausgewählt"));
        // Without pickers there is no way to choose an invoice, so the entry then does nothing and
        // says nothing.
        if (keys.isEmpty() || !context.pickers())
            return;
        const qint64 idRe = context.pickers()->Get_RE_ID_VE(host->clubKey());
        // Only a positive ID from the picker is used; any other result skips the run. The ID is
        // narrowed to int for the optional.
        if (idRe > 0)
            invoiceClub(context, *host, keys, int(idRe));
    });
    menu.addAction(QStringLiteral("Rechnungslegung aller angezeigten Sollpositionen in neue Rechnung an Verein"), &menu,
                   [&context, host] {
                       // No mark check here: all shown rows go into one new invoice, even when
                       // that list is empty.
                       if (host->save())
                           invoiceClub(context, *host, host->shown(), std::nullopt);
                   });
}

void FillMemberCalcMenu(QMenu& menu, AppContext& context, const ClubRunHost& hostIn)
{
    const Host host = std::make_shared<const ClubRunHost>(hostIn);
    menu.addAction(QStringLiteral("Berechne Sollst. für alle Kostenarten bei allen Mitgliedern"), &menu, [&context, host] {
        // Unlike recompute, this entry resets the protocol before saving, so even a failed save
        // clears it.
        context.resetProtocol();
        // The order is save, then the settings check that reports a missing year itself, then the
        // overwrite question; the empty type list is what this all-cost-types entry passes.
        if (!host->save() || !hasClubSettings(context, *host)
            || !context.prompter().confirm(
                QStringLiteral("Es werden für alle Mitglieder alle Kostenarten neu berechnet.\nSie überschreiben hiermit "
                               "evtl. vorhandene Mengen, Preise und Texte \nmit den Daten, die aus der Datenbank "
                               "resultieren.\nWeiter?")))
            return;
        RunMemberChargeComputation(context, host->clubKey(), host->year(), {}, host->parent);
        host->refresh();
    });
    menu.addAction(QStringLiteral("Berechne Sollst. für ausgewählte Kostenarten bei allen Mitgliedern"), &menu,
                   [&context, host] {
                       context.resetProtocol();
                       if (!host->save())
                           return;
                       // The marks are checked before the settings, so with nothing marked the
                       // user sees only the warning.
                       const QList<int> types = host->markedCostTypes();
                       if (types.isEmpty()) {
                           context.prompter().warning(kNothing);
                           return;
                       }
                       if (!hasClubSettings(context, *host))
                           return;
                       if (!context.prompter().confirm(QStringLiteral(
                               "Es werden für alle Mitglieder die ausgewählten Kostenarten neu berechnet.\nAusführen?")))
                           return;
                       RunMemberChargeComputation(context, host->clubKey(), host->year(), types, host->parent);
                       host->refresh();
                   });
}

void FillMemberInvoiceMenu(QMenu& menu, AppContext& context, const ClubRunHost& hostIn)
{
    const Host host = std::make_shared<const ClubRunHost>(hostIn);
    // Shared by both invoice entries; only the scope differs: Year takes the current year's open
    // presets, UpToYear also those of earlier years.
    auto run = [&context, host](ChargeScope scope) {
        if (!host->save())
            return;
        RunMemberInvoices(context, host->clubKey(), host->year(), scope, host->parent);
        host->refresh();
    };
    menu.addAction(QStringLiteral("Rechnungen f. Sollp. des akt. Gesch.-Jahres für alle Mitglieder erstellen"), &menu,
                   [run] { run(ChargeScope::Year); });
    QAction* all = menu.addAction(QStringLiteral("Rechnungen f. alle off. Sollp. für alle Mitglieder erstellen (auch Vorjahre)"),
                                  &menu, [run] { run(ChargeScope::UpToYear); });
    all->setToolTip(QStringLiteral("Es werden alle(!) offenen Sollpositionen berechnet, auch die der Vorjahre"));
    // QMenu hides action tooltips unless this is set, so the tooltip on the "alle" entry would not
    // show without it.
    menu.setToolTipsVisible(true);
    QMenu* preview = menu.addMenu(QStringLiteral("Vorschau Rechnungslegung als Kreuztabelle ..."));
    // Each preview entry pairs its caption with the grouping column and whether only the host's
    // year counts.
    const std::pair<const char*, std::pair<const char*, bool>> entries[] = {
        {"über Kosten&arten (lfd. Jahr)", {"ID_KA", true}},
        {"über K&onten  (lfd. Jahr)", {"KONTO", true}},
        {"über Kosten&arten (alle offenen)", {"ID_KA", false}},
        {"über K&onten  (alle offenen)", {"KONTO", false}},
    };
    for (const auto& [caption, what] : entries) {
        const QString column = QString::fromLatin1(what.first);
        const bool yearOnly = what.second;
        // Column and year flag are captured by value per entry; the year itself is read from the
        // host at click time.
        preview->addAction(QString::fromUtf8(caption), &menu, [&context, host, column, yearOnly] {
            // A true flag passes the host's year, false passes no year so all open presets are
            // shown.
            ShowMemberChargeCrosstab(context, host->clubKey(), yearOnly ? std::optional<int>(host->year()) : std::nullopt,
                                     column);
        });
    }
}

} // namespace qel
