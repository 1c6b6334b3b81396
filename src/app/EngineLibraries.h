#pragma once

#include <string>

namespace qel {

// The file the embedded database engine is given when it asks for a library by bare name:
// an ICU library ("libicuuc.so.72") is looked for in `icuFolder` (the folder of the ICU this
// process runs with, ending in '/') alone; any other name, a name with a folder, or an empty
// folder gives an empty result (the loader searches as usual).
std::string IcuLibraryFile(const char* name, const std::string& icuFolder);

// The folder of the ICU library loaded into this process (with Qt), ending in '/'; empty when
// none is loaded.
std::string LoadedIcuFolder();

} // namespace qel
