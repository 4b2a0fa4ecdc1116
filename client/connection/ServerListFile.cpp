#include "connection/ServerListFile.h"

#include "app/FixedText.h"
#include "connection/RecordIo.h"
#include "credentials/CredentialStore.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Field offsets of the records of earlier releases.
struct OldLayout {
    int size;
    int nameSize, addressAt, userAt, textSize, passwordAt, passwordSize, portAt, groupAt;
};
constexpr OldLayout kRelease128{128, 30, 30, 60, 30, 90, 7, 97, 108};
constexpr OldLayout kRelease132{132, 31, 31, 62, 31, 93, 8, 101, 112};

QString OldText(const unsigned char* record, int at, int size) {
    return LoadFixedText(reinterpret_cast<const char*>(record) + at, static_cast<std::size_t>(size));
}

RecorderEntry FromOldRecord(const unsigned char* record, const OldLayout& l) {
    RecorderEntry e = NewRecorderEntry();
    SetField(e.name, OldText(record, 0, l.nameSize));
    SetField(e.address, OldText(record, l.addressAt, l.textSize));
    SetField(e.userName, OldText(record, l.userAt, l.textSize));
    SetField(e.password, OldText(record, l.passwordAt, l.passwordSize));
    SetField(e.port, OldText(record, l.portAt, 11));
    std::memcpy(&e.accountGroup, record + l.groupAt, sizeof e.accountGroup);
    e.cameraCount = 4;
    return e;
}

// The file may hold anything: every text ends inside its field, as the records this program
// writes do, since the connection hands the address, user and password on as C strings.
template <std::size_t N> void EndInField(char (&field)[N]) {
    field[N - 1] = '\0';
}
void EndTextsInFields(RecorderEntry& e) {
    EndInField(e.name);
    EndInField(e.address);
    EndInField(e.userName);
    EndInField(e.password);
    EndInField(e.port);
}

} // namespace

QString ServerListPath(const QString& configurationFolder) {
    return QDir(configurationFolder).filePath(QStringLiteral("User.cfg"));
}

QString CredentialKey(const RecorderEntry& entry) {
    return QStringLiteral("%1@%2").arg(Field(entry.name), Field(entry.address));
}

RecorderEntry NewRecorderEntry() {
    RecorderEntry e{};
    SetField(e.address, QStringLiteral("0.0.0.0"));
    SetField(e.userName, QStringLiteral("ADMIN"));
    SetField(e.port, QStringLiteral("6100"));
    e.sdkHandle = -1;
    e.ordinal = -1;
    e.slot = -1;
    return e;
}

ServerListLoad LoadServerList(const QString& path, ServerRecordFormat format, RecorderSlots& recorders,
                              ICredentialStore* credentials) {
    ServerListLoad load;
    File f{std::fopen(QFile::encodeName(path).constData(), "rb")};
    if (!f) {
        if (errno != ENOENT)
            load.status = ServerListLoad::Status::ReadError;
        return load;
    }

    const OldLayout* old = format == ServerRecordFormat::Release128   ? &kRelease128
                           : format == ServerRecordFormat::Release132 ? &kRelease132
                                                                      : nullptr;
    const std::size_t recordSize = old ? static_cast<std::size_t>(old->size) : sizeof(RecorderEntry);
    unsigned char record[sizeof(RecorderEntry)];
    while (load.count < static_cast<int>(recorders.size()) && zk_fread(record, recordSize, f.get(), 0)) {
        RecorderEntry e;
        if (old)
            e = FromOldRecord(record, *old);
        else
            std::memcpy(&e, record, sizeof e);
        EndTextsInFields(e);
        e.slot = load.count;
        e.connected = 0;
        e.ordinal = -1;
        e.sdkHandle = -1;

        if (e.password[0] != '\0') {
            load.hadOldPasswords = true;
        } else if (credentials) {
            QString secret;
            switch (credentials->Read(CredentialKey(e), secret)) {
            case ICredentialStore::Result::Ok:
                SetField(e.password, secret);
                break;
            case ICredentialStore::Result::NotFound:
                break;
            case ICredentialStore::Result::Unavailable:
                load.keyringUnavailable = true;
                load.keyringError = credentials->LastError();
                break;
            }
        }
        recorders[load.count] = std::make_unique<RecorderEntry>(e);
        ++load.count;
    }
    if (std::ferror(f.get())) {
        load.status = ServerListLoad::Status::ReadError;
        return load;
    }
    f.reset();

    // An earlier release's file is rewritten in the current layout at once; text passwords leave
    // the file as soon as the keyring can take them.
    if (old || load.hadOldPasswords) {
        const ServerListSave save = SaveServerList(path, recorders, credentials, old == nullptr);
        load.converted = old != nullptr && save.written;
        if (save.keyringUnavailable) {
            load.keyringUnavailable = true;
            load.keyringError = save.keyringError;
        }
    }
    return load;
}

ServerListSave SaveServerList(const QString& path, const RecorderSlots& recorders,
                              ICredentialStore* credentials, bool onlyIfKeyringTakesPasswords) {
    ServerListSave save;
    if (credentials) {
        for (const auto& e : recorders) {
            if (!e || save.keyringUnavailable)
                continue;
            const QString password = Field(e->password);
            const auto result = password.isEmpty() ? credentials->Remove(CredentialKey(*e))
                                                   : credentials->Write(CredentialKey(*e), password);
            if (result == ICredentialStore::Result::Unavailable) {
                save.keyringUnavailable = true;
                save.keyringError = credentials->LastError();
            }
        }
    }
    if (onlyIfKeyringTakesPasswords && (!credentials || save.keyringUnavailable))
        return save;
    save.written = WriteFileAtomically(path, [&](std::FILE* f) {
        for (const auto& e : recorders) {
            if (!e)
                continue;
            RecorderEntry stored = *e;
            std::memset(stored.password, 0, sizeof stored.password);
            if (zk_fwrite(&stored, sizeof stored, f, 0) != 1)
                return false;
        }
        return true;
    });
    return save;
}
