#pragma once
// The recorder side's steps around a burn: merging a disc's description file with the new one,
// copying the description file when a disc is full, and the clean-up after a successful burn.
// File failures are silent: what cannot be copied or deleted stays as it was.

#include <functional>
#include <string>

class KilnRegistry;

inline constexpr const char* kDescriptionLocalName = "descrpt_local.ini";
inline constexpr const char* kDescriptionMergeName = "descrptmerge.ini";

// Merges the sections of `newFile` after those of the disc's copy, renumbered to follow them
// (passing over numbers the disc's copy uses), in `workFolder` (created when missing).
// `fetchDiscCopy` writes the disc's copy to the given path and returns false when there is none.
// Sets `descriptionFilePath` to the work copy of the new file and returns the merged file's path.
std::string MergeDescriptionFiles(const std::string& workFolder, const std::string& newFile,
                                  const std::function<bool(const std::string& localPath)>& fetchDiscCopy,
                                  std::string& descriptionFilePath);

// Before the disc-full prompt: copies the description file to
// <backupFolder>/<SUID>/descrptcd.ini (panic 1) or .../descrptmulti.ini (panic 0).
void CopyDescriptionForFullDisc(const KilnRegistry& registry, const std::string& backupFolder,
                                const std::string& descriptionFilePath);

// After a successful burn: removes RunningPath's "ExportTemp" folder and the job files of the
// kind of backup that ran, and resets "backup". Does nothing when RunningPath is empty (a client
// installation), which would otherwise aim at the root of the file system.
void RecorderCleanUp(KilnRegistry& registry);

// Copies a file over another, first making an existing target writable.
bool CopyFileOver(const std::string& from, const std::string& to);
