#pragma once

#include <QString>

// The way a backup reaches a disc: its files are written into a staging folder of their own under
// the program's "Backup" folder, the job goes into the disc job file beside the program, and the
// burner is started beside the client. Nothing comes back from the burner.
//
// Each job keeps its own staging folder until the burner has burnt (and deleted) its files, so a
// second backup never wipes a first one that is still waiting for its disc. User-interface thread.
namespace DiscHandOff {

inline const QString kLiveDiscFolder = QStringLiteral("Live_Backup\\");
inline const QString kSearchDiscFolder = QStringLiteral("Backup\\");

// "<program folder>/Backup".
QString StagingRoot();
// Where the next job's staging folder will be made, for checking that names fit before any is.
QString NextStagingFolderPattern();

// A new, empty staging folder for one job. Staging folders that hold no file and that the disc
// job file does not name are removed first. Empty when no folder could be made.
QString NewStagingFolder();

// Whether the folder (or one below it) holds a file.
bool HoldsFile(const QString& folder);

// Writes the disc job file: the jobs already in it whose files still wait to be burnt, then this
// one. A DiscJobResult code; the client shows nothing when it fails.
int WriteDiscJob(const QString& sourceFolder, const QString& discPath, bool deleteAfterBurn);

// Starts the burner ("kiln" beside the program) without a shell and without arguments, and
// does not wait for it. False when it could not be started.
bool StartBurner();
// Tests start a program of their own in its place; an empty path restores "kiln".
void SetBurnerForTests(const QString& program);

// A finished backup's hand-off: the job and the burner, only when the folder holds a file.
// True when the burner was started.
bool HandOff(const QString& stagingFolder, const QString& discPath);

} // namespace DiscHandOff
