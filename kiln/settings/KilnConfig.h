#pragma once
// kiln's own settings in kiln.ini, read once at start:
//   [drives]   files=       file drives, "stdio:/absolute/path.iso", several separated by ';'
//              capacity_mb= capacity enforced on file drives, in MiB (default 700)
//   [recorder] backup_folder= folder that receives a full disc's description file, one
//              sub-folder per recorder SUID (empty: no copy is made)

#include <QString>
#include <string>
#include <vector>

struct KilnConfig {
    static constexpr int kDefaultCapacityMb = 700;

    std::vector<std::string> fileDrives; // libburn addresses, "stdio:/..."
    int capacityMb = kDefaultCapacityMb;
    std::string recorderBackupFolder;

    static KilnConfig Load(const QString& iniPath);
    // "<kiln folder>/kiln.ini".
    static QString IniPath();
};
