#include "members_plots/ui/MemberUiSupport.h"

#include "foundation/data/UserValues.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/db/Database.h"
#include "foundation/interaction/Prompter.h"

#include <QItemSelectionModel>
#include <QLabel>

namespace qel {

namespace {

QString shortName(const QLabel& label)
{
    return label.objectName().mid(1, 2);
}

const QString Default = QStringLiteral("DEFAULT");

} // namespace

void SetFreeFieldCaption(db::Database& database, QLabel& label, const QString& suffix)
{
    if (!database.isConnected())
        return;
    const QString name = shortName(label);
    const QString meaning = ReadUsrParam(database, Default, name + suffix, name);
    label.setText(meaning != name ? meaning + QStringLiteral(" (") + name + u')' : name);
}

void StoreFreeFieldCaption(db::Database& database, QLabel& label, const QString& suffix)
{
    if (!database.isConnected())
        return;
    const QString name = shortName(label);
    const QString meaning = ReadUsrParam(database, Default, name + suffix, name);
    const std::optional<QString> answer =
        prompter().askText(QStringLiteral("Feldinhalt:"), meaning, QStringLiteral("Bedeutung Feldinhalt"));
    if (!answer || answer->isEmpty() || *answer == name)
        return;
    if (WriteUsrParam(database, Default, name + suffix, *answer))
        label.setText(*answer + QStringLiteral(" (") + name + u')');
}

void CancelGridRow(TfrTabG& frame, FormBinding* binding)
{
    RecordSet& set = frame.CD();
    if (binding)
        binding->cancel();
    else if (set.isEditing())
        set.cancel();
}

} // namespace qel
