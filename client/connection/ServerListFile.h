#pragma once

#include "connection/RecorderEntry.h"
#include "settings/LocalSettings.h"

#include <QString>
#include <array>
#include <memory>

class ICredentialStore;

// The recorder list as stored in User.cfg: 160-byte records of the occupied recorders in slot order,
// with the password field left zero. Passwords live in a credential store under the entry's name
// and address; the in-memory entries hold them.

using RecorderSlots = std::array<std::unique_ptr<RecorderEntry>, 16>;

struct ServerListLoad {
    enum class Status {
        Ok,        // read (a missing file is an empty list)
        ReadError, // the file exists but could not be read: nothing may be written over it
    };
    Status status = Status::Ok;
    int count = 0;                // entries placed in recorders 0 to count-1
    bool hadOldPasswords = false; // some record still held its password as text
    bool converted = false;       // an earlier release's records were rewritten
    bool keyringUnavailable = false;
    QString keyringError;
};

QString ServerListPath(const QString& configurationFolder);

// The credential key of an entry: its name and address.
QString CredentialKey(const RecorderEntry& entry);

// Reads the list into empty recorders. At most 16 records are kept; further records stay in the file
// until the next save. Records of an earlier release (128 or 132 bytes) are converted and the file
// rewritten in the current format.
ServerListLoad LoadServerList(const QString& path, ServerRecordFormat format, RecorderSlots& recorders,
                              ICredentialStore* credentials);

struct ServerListSave {
    bool written = false;
    bool keyringUnavailable = false;
    QString keyringError;
};

// Writes every occupied slot, with zero passwords, replacing the file as a whole; the passwords go
// to the credential store. With onlyIfKeyringTakesPasswords the file is left as it is when the
// store cannot take them (a file still holding text passwords would otherwise lose them).
ServerListSave SaveServerList(const QString& path, const RecorderSlots& recorders,
                              ICredentialStore* credentials, bool onlyIfKeyringTakesPasswords = false);

// A new entry as Add offers it.
RecorderEntry NewRecorderEntry();
