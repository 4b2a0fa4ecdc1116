// Fuzz target: the server list file (User.cfg) in each of its layouts, the current 160-byte
// records and the 128- and 132-byte records of earlier releases. The first byte picks the layout
// the settings file would have named; the rest is the file.
//
// Beyond reading safely, the loader promises what the rest of the client builds on: at most 16
// entries in the first slots, every text ending inside its field (the connection hands the
// address, user and password on as C strings), and a list that reads back the same once saved,
// which is what a converted file and every later save rely on.

#include "FakeCredentialStore.h"
#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "app/FixedText.h"
#include "connection/ServerListFile.h"

#include <QFile>
#include <QString>
#include <cstring>

namespace {

template <std::size_t N> bool EndsInField(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

bool IsUtf8(const char* field, std::size_t size) {
    const QByteArray bytes(field, static_cast<qsizetype>(qstrnlen(field, size)));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

void CheckEntries(const ServerListLoad& load, const RecorderSlots& entries) {
    FUZZ_CHECK(load.count >= 0 && load.count <= 16, "entry count outside 0..16");
    for (int i = 0; i < 16; ++i) {
        FUZZ_CHECK((entries[i] != nullptr) == (i < load.count), "entries not in the first slots");
        if (!entries[i])
            continue;
        const RecorderEntry& e = *entries[i];
        FUZZ_CHECK(EndsInField(e.name) && EndsInField(e.address) && EndsInField(e.userName) &&
                       EndsInField(e.password) && EndsInField(e.port),
                   "a text of an entry runs past its field");
        FUZZ_CHECK(e.slot == i && e.connected == 0 && e.sdkHandle == -1, "a loaded entry is not idle");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    static constexpr ServerRecordFormat kFormats[] = {
        ServerRecordFormat::Current, ServerRecordFormat::Release132, ServerRecordFormat::Release128};
    const ServerRecordFormat format = kFormats[in.U8() % 3];
    const std::string file = FuzzSandbox() + "/User.cfg";
    const std::string copy = FuzzSandbox() + "/User-saved.cfg";
    if (!WriteWholeFile(file, in.Rest()))
        return 0;

    FakeCredentialStore keyring;
    RecorderSlots first;
    const ServerListLoad load = LoadServerList(QString::fromStdString(file), format, first, &keyring);
    FUZZ_CHECK(load.status == ServerListLoad::Status::Ok, "a readable file reported unreadable");
    CheckEntries(load, first);

    // What every view of the list reads.
    for (int i = 0; i < load.count; ++i) {
        const RecorderEntry& e = *first[i];
        (void)CredentialKey(e);
        (void)Field(e.userName);
        (void)Field(e.port);
    }

    // The list saved and read again in the current layout is the same list.
    const ServerListSave save = SaveServerList(QString::fromStdString(copy), first, &keyring);
    FUZZ_CHECK(save.written, "the list could not be saved");
    RecorderSlots second;
    const ServerListLoad again =
        LoadServerList(QString::fromStdString(copy), ServerRecordFormat::Current, second, &keyring);
    CheckEntries(again, second);
    FUZZ_CHECK(again.count == load.count, "a saved list reads back with another number of entries");
    for (int i = 0; i < load.count; ++i) {
        const RecorderEntry& a = *first[i];
        const RecorderEntry& b = *second[i];
        FUZZ_CHECK(Field(a.name) == Field(b.name) && Field(a.address) == Field(b.address) &&
                       Field(a.userName) == Field(b.userName) && Field(a.port) == Field(b.port) &&
                       a.accountGroup == b.accountGroup && a.cameraCount == b.cameraCount,
                   "a saved entry reads back changed");
        // The keyring holds one password per name and address, and the texts it takes are
        // characters: only a password of its own key, in UTF-8, comes back as it was.
        bool ownKey = true;
        for (int j = 0; j < load.count; ++j)
            ownKey = ownKey && (j == i || CredentialKey(*first[j]) != CredentialKey(a));
        if (ownKey && IsUtf8(a.password, sizeof a.password))
            FUZZ_CHECK(Field(a.password) == Field(b.password), "a saved password reads back changed");
    }
    QFile::remove(QString::fromStdString(copy));
    return 0;
}
