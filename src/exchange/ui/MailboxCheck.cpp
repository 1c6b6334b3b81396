#include "exchange/ui/MailboxCheck.h"

#include "exchange/packages/PackagePickup.h"
#include "exchange/ui/TfXMLImport.h"
#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QStringList>

namespace qel {

void CheckForXMLDP(AppContext& context, const MailServerSettings& pop3, bool startedByUser)
{
    static bool running = false;
    if (running)
        return;
    running = true;
    struct Reset {
        ~Reset() { running = false; }
    } reset;

    PackagePickup pickup;
    {
        WaitCursor wait;
        pickup = CollectPackageMails(pop3, context.state().paths.XMLDir);
    }
    if (startedByUser && !pickup.serverFault.isEmpty())
        context.prompter().warning(pickup.serverFault);
    if (!pickup.problems.isEmpty())
        context.prompter().warning(pickup.problems.join(QStringLiteral("\n\n")));
    const std::vector<ReceivedPackage>& received = pickup.packages;
    if (received.empty())
        return;
    QStringList lines{QStringLiteral("Folgende Pakete wurden empfangen:")};
    QStringList names;
    for (const ReceivedPackage& p : received) {
        lines << p.file + QStringLiteral(" von ") + p.sender;
        names << p.file;
    }
    lines << QStringLiteral("Pakete jetzt importieren?");
    if (context.prompter().askYesNo(lines.join(u'\n')) == Prompter::Answer::Yes)
        OpenXmlImport(context, names);
}

} // namespace qel
