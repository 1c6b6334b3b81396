#pragma once

#include <QIcon>

namespace qel {

// The program's own icon, drawn here so that it needs no file: a garden house on a green
// plot under the sun. The main window, its child windows and dialogs show it unless the
// installation brings "Programm.ico".
QIcon ProgramIcon();

} // namespace qel
