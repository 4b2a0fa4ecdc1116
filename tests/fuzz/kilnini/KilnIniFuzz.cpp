// Fuzz target: kiln.ini, which holds kiln's own settings ([drives], [recorder]) and the values of a
// recorder-side installation ([KMS4], [KMS4/SETTINGS]) in one file.
//
// Beyond reading safely: file drives are absolute "stdio:" addresses, the capacity is positive, and
// kiln's own writes into the file (the flags it resets after a burn) change nothing else it reads.

#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "KilnConfig.h"
#include "KilnRegistry.h"

#include <QString>

namespace {

struct Read {
    KilnConfig config;
    int panic = 0;
    QString suid, runningPath;
    bool operator==(const Read& o) const {
        return config.fileDrives == o.config.fileDrives && config.capacityMb == o.config.capacityMb &&
               config.recorderBackupFolder == o.config.recorderBackupFolder && panic == o.panic &&
               suid == o.suid && runningPath == o.runningPath;
    }
};

Read ReadAll(const QString& path, KilnRegistry& registry) {
    Read r;
    r.config = KilnConfig::Load(path);
    r.panic = registry.Panic();
    r.suid = registry.Suid();
    r.runningPath = registry.RunningPath();
    (void)registry.Backup();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = FuzzSandbox() + "/kiln.ini";
    if (!WriteWholeFile(file, {data, size}))
        return 0;
    const QString path = QString::fromStdString(file);
    KilnRegistry registry(path);
    const Read before = ReadAll(path, registry);
    FUZZ_CHECK(before.config.capacityMb > 0, "a capacity that is not positive");
    for (const std::string& drive : before.config.fileDrives)
        FUZZ_CHECK(drive.rfind("stdio:/", 0) == 0, "a file drive that is not an absolute stdio: address");

    // After a burn kiln resets "backup" (and, after an abort, "panic").
    registry.Write(QString::fromLatin1(KilnRegistry::kKms4), QStringLiteral("backup"), QStringLiteral("0"));
    FUZZ_CHECK(registry.Backup() == QLatin1String("0"), "the flag written does not read back");
    const Read after = ReadAll(path, registry);
    FUZZ_CHECK(after == before, "writing one flag changed other settings");
    registry.AbortReset();
    FUZZ_CHECK(registry.Panic() == 0 &&
                   registry.ReadInt(QString::fromLatin1(KilnRegistry::kKms4), QStringLiteral("backup")) == 0,
               "the flags did not reset");
    return 0;
}
