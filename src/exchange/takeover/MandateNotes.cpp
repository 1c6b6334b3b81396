/*
 * Gathers the unfit mandate references of the holder in the context's transaction, then reports
 * each as an error line through the view's error callback, prefixed with "Mandatsreferenz: ".
 */
#include "exchange/takeover/MandateNotes.h"

#include "exchange/takeover/TakeoverContext.h"

namespace qel::exchange {

void ListUnfitMandates(TakeoverContext& context, MandateHolder holder)
{
    const QStringList lines = UnfitMandateReferences(context.transaction(), holder);
    // The references are gathered even without an error callback; in that case nothing is
    // reported.
    if (!context.view().error)
        return;
    for (const QString& line : lines)
        context.view().error(errorLine(QStringLiteral("Mandatsreferenz: ") + line));
}

} // namespace qel::exchange
