#include "KilnLauncher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

TEST(KilnLauncherTest, StartsKilnBesideTheGivenFolderWithoutArguments) {
    fs::path dir = fs::temp_directory_path() / ("kiln-launch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path marker = dir / "started";
    {
        // The inner scope closes the script before it is started, as a file open for writing can't
        // be executed.
        std::ofstream script(dir / "kiln");
        // Writing to tmp and renaming keeps the polling loop from seeing a half-written marker.
        script << "#!/bin/sh\necho \"$#\" > '" << (dir / "tmp").string() << "'\nmv '"
               << (dir / "tmp").string() << "' '" << marker.string() << "'\n";
    }
    fs::permissions(dir / "kiln", fs::perms::owner_all);

    ASSERT_TRUE(StartKiln(dir.string()));
    // Hang guard only: the started program writes its marker and ends.
    for (int i = 0; i < 600 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(marker));
    std::ifstream in(marker);
    int argc = -1;
    in >> argc;
    EXPECT_EQ(argc, 0);

    EXPECT_FALSE(StartKiln((dir / "missing").string()));
    fs::remove_all(dir);
}
