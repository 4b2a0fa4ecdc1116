#pragma once

#include "app/FixedText.h"
#include "app/ProgramFolder.h"
#include "connection/ServerListFile.h"

#include <QDir>
#include <QString>
#include <memory>
#include <vector>

// Writes the server list a started main window loads: recorders on loopback with the user ADMIN and
// password 1234 (into the given keyring), in slots 0, 1, ... of the program folder's
// Configuration. False when the list could not be written.
struct SeedRecorder {
    const char* name;
    int port;
};

// One recorder on loopback, user ADMIN, password 1234, in no slot yet.
inline RecorderEntry LoopbackEntry(const char* name, int port) {
    RecorderEntry entry = NewRecorderEntry();
    SetField(entry.name, QString::fromLatin1(name));
    SetField(entry.address, QStringLiteral("127.0.0.1"));
    SetField(entry.port, QString::number(port));
    SetField(entry.userName, QStringLiteral("ADMIN"));
    SetField(entry.password, QStringLiteral("1234"));
    return entry;
}

inline bool SeedServerList(const std::vector<SeedRecorder>& recorders, ICredentialStore& keyring) {
    if (!QDir(ProgramFolder::Path()).mkpath(QStringLiteral("Configuration")))
        return false;
    RecorderSlots entries;
    for (std::size_t i = 0; i < recorders.size(); ++i)
        entries[i] = std::make_unique<RecorderEntry>(LoopbackEntry(recorders[i].name, recorders[i].port));
    return SaveServerList(ServerListPath(ProgramFolder::Configuration()), entries, &keyring).written;
}
