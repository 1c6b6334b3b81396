#include "foundation/app/AppContext.h"

#include "foundation/config/AppState.h"

namespace qel {

int AppContext::businessYear()
{
    return state().gjahr;
}

} // namespace qel
