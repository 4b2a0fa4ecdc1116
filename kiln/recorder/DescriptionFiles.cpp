/*
 * Merges backup description files section by section, copies one aside for a full disc, and
 * deletes job files after a burn. In a merge the new file is copied into the work folder, the
 * disc's copy is fetched beside it, and the sections of the first are appended to the second under
 * free numbers. The full-disc copy and the clean-up both choose their files by the registry's
 * panic value.
 */
#include "DescriptionFiles.h"

#include "BurnJobList.h"
#include "CIniFile.h"
#include "CKTime.h"
#include "KilnRegistry.h"

#include <QFile>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// Adds owner read and write to the mode bits already there; a missing file is left alone. The
// error code keeps the filesystem calls from throwing.
void MakeWritable(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec))
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

// Append mode creates a missing file but leaves the content of an existing one as it is, should
// the read have failed for another reason.
void ReadOrCreate(CIniFile& ini) {
    if (!ini.ReadFile())
        std::ofstream(ini.Path(), std::ios::app);
}

} // namespace

bool CopyFileOver(const std::string& from, const std::string& to) {
    MakeWritable(to);
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

std::string MergeDescriptionFiles(const std::string& workFolder, const std::string& newFile,
                                  const std::function<bool(const std::string& localPath)>& fetchDiscCopy,
                                  std::string& descriptionFilePath) {
    std::error_code ec;
    fs::create_directories(workFolder, ec);
    const std::string localPath = InFolder(workFolder, kDescriptionLocalName);
    const std::string mergePath = InFolder(workFolder, kDescriptionMergeName);
    descriptionFilePath = localPath;

    MakeWritable(localPath);
    MakeWritable(mergePath);
    CopyFileOver(newFile, localPath);
    // A merge file left from an earlier merge must not stand in for a disc that has no copy.
    fs::remove(mergePath, ec);
    if (fetchDiscCopy)
        fetchDiscCopy(mergePath);

    CIniFile local(localPath);
    CIniFile merge(mergePath);
    ReadOrCreate(local);
    ReadOrCreate(merge);

    // The new sections are numbered after the disc's. A disc's copy need not number its own from
    // 0 without a gap: a number it uses already is passed over, so none of its sections is
    // overwritten.
    std::set<std::string> taken;
    // GetNumKeys serves as the number of sections here, since its range is what SectionName is
    // indexed with.
    for (int i = 0; i < merge.GetNumKeys(); ++i)
        taken.insert(ToLowerAscii(merge.SectionName(i)));
    // With disc sections 0, 1 and 3 the count is 3, which is taken, so the first new section
    // becomes 4 and the next 5.
    int number = merge.GetNumKeys();
    for (int i = 0; i < local.GetNumKeys(); ++i) {
        const std::string from = local.SectionName(i);
        // Passing through CKTime normalises the pair: startday 10 with startsec 90000 is written
        // as day 11, second 3600.
        CKTime start(local.GetValueI(from, "startday"), local.GetValueI(from, "startsec"));
        CKTime end(local.GetValueI(from, "endday"), local.GetValueI(from, "endsec"));
        while (taken.count(std::to_string(number)))
            ++number;
        const std::string to = std::to_string(number++);
        merge.SetValueI(to, "startday", start.GetTotalDay());
        merge.SetValueI(to, "startsec", start.GetCSecPDay());
        merge.SetValueI(to, "endday", end.GetTotalDay());
        merge.SetValueI(to, "endsec", end.GetCSecPDay());
        for (const char* key : {"sitecode", "location", "ip", "history", "camera"})
            merge.SetValue(to, key, local.GetValue(from, key));
        merge.WriteFile();
    }
    return mergePath;
}

void CopyDescriptionForFullDisc(const KilnRegistry& registry, const std::string& backupFolder,
                                const std::string& descriptionFilePath) {
    const std::string suid = QFile::encodeName(registry.Suid()).toStdString();
    const int panic = registry.Panic();
    // The SUID names one folder below the backup folder and nothing else.
    if (backupFolder.empty() || descriptionFilePath.empty() || suid.empty() || suid == "." || suid == ".." ||
        suid.find('/') != std::string::npos)
        return;
    const fs::path target = fs::path(backupFolder) / suid;
    // Any other panic value, such as 2, copies nothing.
    if (panic == 1)
        CopyFileOver(descriptionFilePath, (target / "descrptcd.ini").string());
    else if (panic == 0)
        CopyFileOver(descriptionFilePath, (target / "descrptmulti.ini").string());
}

void RecorderCleanUp(KilnRegistry& registry) {
    // Trimming makes a path of blanks count as empty, so the early return covers it too.
    const QString runningPath = registry.RunningPath().trimmed();
    if (runningPath.isEmpty())
        return;
    const fs::path root(QFile::encodeName(runningPath).toStdString());
    std::error_code ec;
    // remove_all does not follow links out of the folder.
    fs::remove_all(root / "ExportTemp", ec);
    registry.Write(KilnRegistry::kKms4, QStringLiteral("backup"), QStringLiteral("0"));
    const int panic = registry.Panic();
    if (panic == 1) {
        fs::remove(root / "panic.dat", ec);
        fs::remove(root / "data" / "panic.ini", ec);
    } else if (panic == 2) {
        fs::remove(root / "exportCD.dat", ec);
    } else {
        // Panic 0 and every value besides 1 and 2 end here, including a missing entry, which reads
        // as 0.
        fs::remove(root / "cdlist.dat", ec);
        fs::remove(root / "data" / "multi.ini", ec);
    }
}
