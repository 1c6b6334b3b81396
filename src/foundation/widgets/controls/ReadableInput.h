#pragma once

#include "foundation/interaction/Prompter.h"

#include <initializer_list>

namespace qel {

// Whether every edit's text can be read (an empty one can). The first that cannot is named
// through the prompter and gets the focus, so the user corrects it where it stands. For the
// edits that keep their last readable value while a typed text is refused (DateEdit,
// MoneyEdit): a dialog checks them before it takes their values. Null edits are skipped.
template <typename Edit>
bool InputReadable(Prompter& prompter, std::initializer_list<Edit*> edits)
{
    for (Edit* edit : edits) {
        if (edit && !edit->hasValidInput()) {
            prompter.error(edit->inputError());
            edit->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace qel
