#pragma once

#include "members_plots/ui/AttachmentPage.h"

#include <functional>

namespace qel {

// The club form's page "Anhänge": the club's attachments ("VE") with the attachment dialog
// the plot and member forms use.
class ClubAttachmentPage : public AttachmentPage {
    Q_OBJECT
public:
    ClubAttachmentPage(AppContext& context, std::function<int()> clubKey, QWidget* parent = nullptr)
        : AttachmentPage(context, QStringLiteral("VE"), [clubKey] { return qint64(clubKey()); }, parent)
    {
    }
};

} // namespace qel
