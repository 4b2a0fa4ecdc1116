/*
 * Checks how the recorder list is stored on disk and read back, with the passwords kept apart in a
 * keyring. Saving writes the used slots one after another as fixed-size records with a blank
 * password field and hands the passwords to the credential store; loading joins the two again. The
 * tests write files by hand, load them and compare the bytes afterwards, because a load may itself
 * rewrite the file. Older record layouts, unreadable files, an unavailable keyring and an
 * abandoned write are covered too.
 */
#include "connection/ServerListFile.h"
#include "FakeCredentialStore.h"
#include "app/FixedText.h"
#include "connection/RecordIo.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Starts from NewRecorderEntry, so fields not set here keep that function's defaults. The camera
// count of 16 differs from the 4 that converted records get, which lets a reload prove that the
// count was stored.
RecorderEntry MakeEntry(const QString& name, const QString& address, const QString& port,
                        const QString& password) {
    RecorderEntry e = NewRecorderEntry();
    SetField(e.name, name);
    SetField(e.address, address);
    SetField(e.port, port);
    SetField(e.password, password);
    e.cameraCount = 16;
    e.accountGroup = 1;
    return e;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves this helper but not the calling
// test.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ServerListFileTest : public ::testing::Test {
protected:
    QString Path() const { return ServerListPath(dir.path()); }
    QTemporaryDir dir;
    FakeCredentialStore keyring;
    RecorderSlots entries;
};

TEST(RecordIoTest, ComplementFlagAndShortReads) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const unsigned char data[4] = {0x00, 0x0F, 0xF0, 0xFF};
    ASSERT_EQ(zk_fwrite(data, 4, f, 1), 1);
    EXPECT_EQ(data[1], 0x0F) << "the caller's buffer is never changed";
    std::rewind(f);
    unsigned char back[4] = {};
    // Reading with flag 0 shows the stored bytes: flag 1 wrote the complement, so 0x00 is held as
    // 0xFF and 0xFF as 0x00. Reading again with flag 1 undoes it.
    ASSERT_EQ(zk_fread(back, 4, f, 0), 1);
    EXPECT_EQ(back[0], 0xFF);
    EXPECT_EQ(back[3], 0x00);
    std::rewind(f);
    ASSERT_EQ(zk_fread(back, 4, f, 1), 1);
    EXPECT_EQ(std::memcmp(back, data, 4), 0);
    EXPECT_EQ(zk_fread(back, 1, f, 0), 0) << "nothing left";
    std::fclose(f);
}

TEST_F(ServerListFileTest, SavedListHasNoPasswordsAndReloadsPackedInSlotOrder) {
    // Slots 0, 2 and 5 are filled so that the reload can show them closing up to 0, 1 and 2 in the
    // same order.
    entries[0] = std::make_unique<RecorderEntry>(MakeEntry("North", "10.0.0.1", "6100", "1234"));
    entries[2] = std::make_unique<RecorderEntry>(MakeEntry("South", "10.0.0.2", "6100", "4321"));
    entries[5] = std::make_unique<RecorderEntry>(MakeEntry("East", "10.0.0.3", "6101", ""));
    const ServerListSave save = SaveServerList(Path(), entries, &keyring);
    ASSERT_TRUE(save.written);

    const QByteArray bytes = ReadAll(Path());
    // A record is 160 bytes with the password at offsets 117 to 124, so three entries take 480
    // bytes and empty slots take none.
    ASSERT_EQ(bytes.size(), 3 * 160);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(bytes.mid(r * 160 + 117, 8), QByteArray(8, '\0')) << "record " << r;
    EXPECT_FALSE(bytes.contains("1234"));
    EXPECT_EQ(keyring.secrets.value(QStringLiteral("North@10.0.0.1")), QStringLiteral("1234"));

    RecorderSlots loaded;
    const ServerListLoad load = LoadServerList(Path(), ServerRecordFormat::Current, loaded, &keyring);
    ASSERT_EQ(load.status, ServerListLoad::Status::Ok);
    ASSERT_EQ(load.count, 3);
    const char* names[] = {"North", "South", "East"};
    const char* passwords[] = {"1234", "4321", ""};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(loaded[i]);
        EXPECT_EQ(Field(loaded[i]->name), QString::fromLatin1(names[i]));
        EXPECT_EQ(Field(loaded[i]->password), QString::fromLatin1(passwords[i]));
        EXPECT_EQ(loaded[i]->slot, i);
        EXPECT_EQ(loaded[i]->sdkHandle, -1);
        EXPECT_EQ(loaded[i]->ordinal, -1);
        EXPECT_EQ(loaded[i]->cameraCount, 16);
    }
}

TEST_F(ServerListFileTest, MissingFileIsAnEmptyListButAnUnreadableOneIsAnError) {
    ServerListLoad load = LoadServerList(Path(), ServerRecordFormat::Current, entries, &keyring);
    EXPECT_EQ(load.status, ServerListLoad::Status::Ok);
    EXPECT_EQ(load.count, 0);

    // A directory under the list's file name exists but cannot be read as a file, which gives a
    // read error without relying on permissions.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("User.cfg")));
    load = LoadServerList(Path(), ServerRecordFormat::Current, entries, &keyring);
    EXPECT_EQ(load.status, ServerListLoad::Status::ReadError);
}

TEST_F(ServerListFileTest, KeepsSixteenRecordsIgnoresAPartialOneAndLeavesTheFileAlone) {
    QByteArray bytes;
    // 17 records and half of another make 17 * 160 + 80 = 2800 bytes. The passwords are empty, so
    // the load has no text password to move to the keyring and no cause to rewrite the file.
    for (int i = 0; i < 17; ++i) {
        RecorderEntry e =
            MakeEntry(QStringLiteral("R%1").arg(i), QStringLiteral("10.0.1.%1").arg(i), "6100", "");
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    bytes.append(QByteArray(80, 'x'));
    WriteAll(Path(), bytes);

    const ServerListLoad load = LoadServerList(Path(), ServerRecordFormat::Current, entries, &keyring);
    EXPECT_EQ(load.count, 16);
    EXPECT_EQ(Field(entries[15]->name), QStringLiteral("R15"));
    EXPECT_EQ(ReadAll(Path()), bytes) << "records beyond the sixteenth stay until the next save";
}

// Builds a record of an earlier release with its field offsets.
QByteArray OldRecord(int size, const char* name, const char* address, const char* user, const char* password,
                     const char* port, std::int32_t group) {
    // The layouts differ by one byte in each text field up to the password: name, address and user
    // take 30 bytes each in the 128-byte record and 31 in the other, the password 7 against 8.
    // That puts the port at 3 * 30 + 7 = 97 or 3 * 31 + 8 = 101.
    const bool r128 = size == 128;
    QByteArray r(size, '\0');
    // Copies no terminator; the zero-filled array supplies it, as long as the text is shorter than
    // its field.
    auto put = [&](int at, const char* text) { std::memcpy(r.data() + at, text, std::strlen(text)); };
    put(0, name);
    put(r128 ? 30 : 31, address);
    put(r128 ? 60 : 62, user);
    put(r128 ? 90 : 93, password);
    put(r128 ? 97 : 101, port);
    std::memcpy(r.data() + (r128 ? 108 : 112), &group, 4);
    return r;
}

TEST_F(ServerListFileTest, EarlierReleasesAreConvertedAndRewrittenWithoutPasswords) {
    struct Case {
        int size;
        ServerRecordFormat format;
    };
    for (const Case c :
         {Case{128, ServerRecordFormat::Release128}, Case{132, ServerRecordFormat::Release132}}) {
        SCOPED_TRACE(c.size);
        QByteArray file = OldRecord(c.size, "Gate", "192.168.1.20", "ADMIN", "1234", "6100", 1) +
                          OldRecord(c.size, "Yard", "192.168.1.21", "GUEST", "22", "6200", 2);
        WriteAll(Path(), file);
        // A fresh store per format keeps the secrets of the first pass from satisfying the checks
        // of the second.
        FakeCredentialStore store;
        RecorderSlots loaded;
        const ServerListLoad load = LoadServerList(Path(), c.format, loaded, &store);
        ASSERT_EQ(load.count, 2);
        EXPECT_TRUE(load.converted);
        EXPECT_EQ(Field(loaded[1]->name), QStringLiteral("Yard"));
        EXPECT_EQ(Field(loaded[1]->address), QStringLiteral("192.168.1.21"));
        EXPECT_EQ(Field(loaded[1]->userName), QStringLiteral("GUEST"));
        EXPECT_EQ(Field(loaded[1]->password), QStringLiteral("22"));
        EXPECT_EQ(Field(loaded[1]->port), QStringLiteral("6200"));
        EXPECT_EQ(loaded[1]->accountGroup, 2);
        // The old record built here sets no camera count; the loaded entry gets 4, and the
        // rewritten file keeps it.
        EXPECT_EQ(loaded[0]->cameraCount, 4);

        // The load itself has replaced the file: two records of 128 or 132 bytes are now two of
        // 160.
        const QByteArray rewritten = ReadAll(Path());
        ASSERT_EQ(rewritten.size(), 2 * 160);
        EXPECT_FALSE(rewritten.contains("1234"));
        EXPECT_EQ(store.secrets.value(QStringLiteral("Gate@192.168.1.20")), QStringLiteral("1234"));

        // And the next start reads the current layout with the passwords from the keyring.
        RecorderSlots again;
        ASSERT_EQ(LoadServerList(Path(), ServerRecordFormat::Current, again, &store).count, 2);
        EXPECT_EQ(Field(again[0]->password), QStringLiteral("1234"));
        EXPECT_EQ(again[0]->cameraCount, 4);
    }
}

TEST_F(ServerListFileTest, TextPasswordsOfTheCurrentLayoutLeaveTheFileOnlyWhenTheKeyringTakesThem) {
    RecorderEntry e = MakeEntry("Old", "10.0.0.9", "6100", "3333");
    const QByteArray original(reinterpret_cast<const char*>(&e), sizeof e);
    WriteAll(Path(), original);

    // The unavailable store goes first, since the later load with a working one strips the text
    // from the file and would leave nothing to test.
    FakeCredentialStore down;
    down.available = false;
    RecorderSlots a;
    ServerListLoad load = LoadServerList(Path(), ServerRecordFormat::Current, a, &down);
    EXPECT_EQ(Field(a[0]->password), QStringLiteral("3333"));
    EXPECT_EQ(ReadAll(Path()), original) << "without a keyring the old file is not rewritten";

    RecorderSlots b;
    load = LoadServerList(Path(), ServerRecordFormat::Current, b, &keyring);
    EXPECT_EQ(Field(b[0]->password), QStringLiteral("3333"));
    EXPECT_FALSE(ReadAll(Path()).contains("3333"));
    EXPECT_EQ(keyring.secrets.value(QStringLiteral("Old@10.0.0.9")), QStringLiteral("3333"));
}

TEST_F(ServerListFileTest, UnreachableKeyringStillWritesNoPassword) {
    keyring.available = false;
    entries[0] = std::make_unique<RecorderEntry>(MakeEntry("North", "10.0.0.1", "6100", "1234"));
    const ServerListSave save = SaveServerList(Path(), entries, &keyring);
    EXPECT_TRUE(save.written);
    EXPECT_TRUE(save.keyringUnavailable);
    EXPECT_FALSE(ReadAll(Path()).contains("1234"));
}

TEST_F(ServerListFileTest, AWriteAbandonedHalfWayLeavesThePreviousList) {
    entries[0] = std::make_unique<RecorderEntry>(MakeEntry("Keep", "10.0.0.1", "6100", ""));
    ASSERT_TRUE(SaveServerList(Path(), entries, &keyring).written);
    const QByteArray before = ReadAll(Path());

    const bool written = WriteFileAtomically(Path(), [](std::FILE* f) {
        std::fwrite("half", 1, 4, f);
        // Returning false abandons the write after four bytes; the list keeps its old content and
        // the neighbouring .tmp file is gone.
        return false; // the disk filled up
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(Path()), before);
    EXPECT_FALSE(QFile::exists(Path() + QStringLiteral(".tmp")));
}

} // namespace
