/*
 * Wires every subsystem into the main window: each register function adds its windows and commands
 * to the window's registry, and the menu entries are enabled only after all of them have
 * registered.
 */
#include "app/Subsystems.h"

#include "billing/ui/BillingWindows.h"
#include "billing/ui/InvoiceWindows.h"
#include "bookkeeping/BookkeepingWindows.h"
#include "exchange/ui/ExchangeWindows.h"
#include "federation_clubs/ui/ClubWindows.h"
#include "federation_clubs/ui/FederationWindows.h"
#include "members_plots/ui/MemberWindows.h"
#include "members_plots/ui/ParcelWindows.h"
#include "payments/ui/PaymentWindows.h"
#include "reports/ui/ReportWindows.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ShellWindows.h"

namespace qel {

void registerSubsystems(TfMain& main)
{
    WindowRegistry& registry = main.registry();
    AppContext& context = main.context();

    // One line per subsystem: its windows and commands under the keys of the main menu.
    registerShellWindows(registry, main);
    // Apart from the shell, which gets the window itself, the subsystems receive only the shared
    // context through which they reach the modules.
    registerBookkeepingWindows(registry, context);
    registerClubWindows(registry, context);
    registerMemberWindows(registry, context);
    registerParcelWindows(registry, context);
    registerFederationWindows(registry, context);
    registerReportWindows(registry, context);
    registerBillingWindows(registry, context);
    registerInvoiceWindows(registry, context);
    registerExchangeWindows(registry, context);
    registerPaymentWindows(registry, context);

    // Called last, so that the entries of every subsystem above are already registered when
    // enabling runs.
    main.enableRegisteredEntries();
}

} // namespace qel
