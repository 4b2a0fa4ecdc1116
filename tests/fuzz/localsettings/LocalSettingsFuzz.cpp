// Fuzz target: the local settings file (GlobalSetup.cfg), current or of an earlier release (212
// or 136 bytes), or anything else found under its name.
//
// Beyond reading safely, the loader promises the settings page and the display threads settings
// they can use as they are: texts that end inside their fields, a display mode and audio channels
// in their ranges, a saving folder that can be used; and a file it wrote reads back the same
// without being written again.

#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "settings/LocalSettings.h"

#include <QString>
#include <cstring>

namespace {

void CheckUsable(const LocalSettings& s) {
    FUZZ_CHECK(std::memchr(s.version, '\0', sizeof s.version) != nullptr, "the version runs past its field");
    FUZZ_CHECK(std::memchr(s.savingFolder, '\0', sizeof s.savingFolder) != nullptr,
               "the saving folder runs past its field");
    FUZZ_CHECK(s.displayMode >= 0 && s.displayMode <= 1, "display mode out of range");
    FUZZ_CHECK(s.audioChannel4 >= 0 && s.audioChannel4 <= 3 && s.audioChannel16 >= 0 && s.audioChannel16 <= 1,
               "audio channel out of range");
    FUZZ_CHECK(IsUsableFolder(SavingFolderOf(s)), "the saving folder cannot be used");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The default saving folder is made in the user's Videos folder: a private one here.
    const std::string home = FuzzSandbox() + "/home";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = FuzzSandbox() + "/GlobalSetup.cfg";
    if (!WriteWholeFile(file, {data, size}))
        return 0;
    const QString path = QString::fromStdString(file);
    const LocalSettingsLoad first = LoadLocalSettings(path);
    CheckUsable(first.settings);
    FUZZ_CHECK(!first.writeFailed, "the settings could not be written back");

    const LocalSettingsLoad again = LoadLocalSettings(path);
    FUZZ_CHECK(!again.rewritten, "settings the loader wrote were rewritten on the next start");
    FUZZ_CHECK(std::memcmp(&first.settings, &again.settings, sizeof(LocalSettings)) == 0,
               "the settings read back changed");
    return 0;
}
