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

inline bool SeedServerList(const std::vector<SeedRecorder>& recorders, ICredentialStore& keyring) {
    if (!QDir(ProgramFolder::Path()).mkpath(QStringLiteral("Configuration")))
        return false;
    RecorderSlots entries;
    for (std::size_t i = 0; i < recorders.size(); ++i) {
        entries[i] = std::make_unique<RecorderEntry>(NewRecorderEntry());
        SetField(entries[i]->name, QString::fromLatin1(recorders[i].name));
        SetField(entries[i]->address, QStringLiteral("127.0.0.1"));
        SetField(entries[i]->port, QString::number(recorders[i].port));
        SetField(entries[i]->userName, QStringLiteral("ADMIN"));
        SetField(entries[i]->password, QStringLiteral("1234"));
    }
    return SaveServerList(ServerListPath(ProgramFolder::Configuration()), entries, &keyring).written;
}
