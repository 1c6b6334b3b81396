// The embedded Firebird engine finds its ICU libraries by trying one version after another
// (4.0 to 7.9, three spellings each, some 470 names) until one loads. Each name the loader
// searches maps and unmaps its cache of library names, which takes milliseconds on a busy
// machine: the first attach of a start waited 0.7 s and more for it. This program already runs
// with one ICU (Qt's), so the engine's tries are answered from that ICU's folder: one look at
// the file system per name, no search. Every other library is loaded as the caller asked.

#include "app/EngineLibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace qel {

std::string IcuLibraryFile(const char* name, const std::string& icuFolder)
{
    if (!name || icuFolder.empty() || std::strncmp(name, "libicu", 6) != 0 || std::strchr(name, '/'))
        return {};
    return icuFolder + name;
}

std::string LoadedIcuFolder()
{
    std::string folder;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* path = info->dlpi_name;
            const char* slash = path ? std::strrchr(path, '/') : nullptr;
            if (!slash || std::strncmp(slash + 1, "libicuuc.so.", 12) != 0)
                return 0;
            *static_cast<std::string*>(data) = std::string(path, size_t(slash - path) + 1);
            return 1;
        },
        &folder);
    return folder;
}

} // namespace qel

// Takes the place of the C library's dlopen for the whole process (the executable exports it).
extern "C" void* dlopen(const char* file, int mode)
{
    using Open = void* (*)(const char*, int);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && std::strncmp(file, "libicu", 6) == 0) {
        static const std::string folder = qel::LoadedIcuFolder();
        const std::string direct = qel::IcuLibraryFile(file, folder);
        if (!direct.empty())
            return next(direct.c_str(), mode);
    }
    return next(file, mode);
}
