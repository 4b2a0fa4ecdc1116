#pragma once

#include "backup/BackupNames.h"
#include "backup/BackupRequest.h"

#include <QStringList>

// A search backup as the window hands it to the recorder's connection thread with
// WM_SEARCH_BACKUP_START: the thread's own copy of the request (it marks each camera done in it),
// the recorder library's entries and the file names of the included cameras.
struct SearchBackupOrder {
    BackupRequest request;
    BackupNames::SearchEntries entries{};
    QStringList names;
};
