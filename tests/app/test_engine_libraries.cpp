// The engine's tries for ICU libraries by bare name go to the folder of the ICU the process
// runs with; every other library is loaded as asked.

#include "app/EngineLibraries.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(EngineLibraries, OnlyBareIcuNamesAreDirectedToTheIcuFolder)
{
    const std::string folder = "/usr/lib/x86_64-linux-gnu/";
    struct Case { const char* name; std::string folder; std::string expected; };
    const Case cases[] = {
        {"libicuuc.so.72", folder, folder + "libicuuc.so.72"},
        {"libicui18n.so.4_19", folder, folder + "libicui18n.so.4_19"},
        {"libicuuc.so.72", "", ""},                      // no ICU loaded: the loader searches
        {"/opt/icu/libicuuc.so.72", folder, ""},         // a path stays the caller's
        {"libfbintl.so", folder, ""},
        {"libQt6Core.so.6", folder, ""},
        {nullptr, folder, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IcuLibraryFile(c.name, c.folder), c.expected) << (c.name ? c.name : "(null)");
}

TEST(EngineLibraries, TheProcesssIcuIsFoundAndLoadsByBareNameWhileOtherVersionsFailWithAReason)
{
    const std::string folder = LoadedIcuFolder();
    ASSERT_FALSE(folder.empty()) << "Qt runs with ICU, so one is loaded";
    EXPECT_EQ(folder.back(), '/');

    void* qtCore = dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(qtCore, nullptr) << "libraries by other names load as before";
    dlclose(qtCore);
    // The version the process runs with, as the engine spells it when it finds it.
    std::string loaded;
    for (int major = 50; major < 100 && loaded.empty(); ++major) {
        const std::string name = "libicuuc.so." + std::to_string(major);
        if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            loaded = name;
            dlclose(handle);
        }
    }
    ASSERT_FALSE(loaded.empty());
    void* icu = dlopen(loaded.c_str(), RTLD_LAZY);
    EXPECT_NE(icu, nullptr);
    if (icu)
        dlclose(icu);

    EXPECT_EQ(dlopen("libicuuc.so.4_19", RTLD_LAZY), nullptr);
    const char* reason = dlerror();
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find("libicuuc.so.4_19"), std::string::npos) << reason;
}

} // namespace
} // namespace qel
