#include "members_plots/ui/MemberWindows.h"

#include "members_plots/ui/TfJournal.h"
#include "members_plots/ui/TfMitglieder.h"
#include "members_plots/ui/TfStatusSelect.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

template <typename Window>
std::function<QWidget*()> factory(const MemberServicesSource& services)
{
    return [services]() -> QWidget* {
        try {
            const MemberServices s = services();
            if (!s.db || !s.state)
                return nullptr;  // no main database yet
            return new Window(s);
        } catch (const Abort&) {
        } catch (const Error& e) {
            prompter().error(e.message());
        }
        return nullptr;
    };
}

} // namespace

void registerMemberWindows(const MemberWindowRegistrar& registerWindow, MemberServicesSource services)
{
    registerWindow(QStringLiteral("TfMitglieder"), factory<TfMitglieder>(services));
    registerWindow(QStringLiteral("TfJournal"), factory<TfJournal>(services));
}

QString ChooseMemberStatuses(const MemberServices& services, QWidget* parent)
{
    if (!services.db)
        return {};
    try {
        return TfStatusSelect::choose(*services.db, parent);
    } catch (const Error& e) {
        prompter().error(e.message());
        return {};
    }
}

} // namespace qel
