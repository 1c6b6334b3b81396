/*
 * Hands out one function-local static instance, created on the first call.
 */
#include "shell/mainwindow/Globals.h"

namespace qel {

Globals& globals()
{
    static Globals instance;
    return instance;
}

} // namespace qel
