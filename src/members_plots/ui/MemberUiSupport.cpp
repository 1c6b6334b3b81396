#include "members_plots/ui/MemberUiSupport.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"

namespace qel {

void CancelGridRow(TfrTabG& frame, FormBinding* binding)
{
    RecordSet& set = frame.CD();
    if (binding)
        binding->cancel();
    else if (set.isEditing())
        set.cancel();
}

} // namespace qel
