// The real credential store against a private gnome-keyring on a private D-Bus session bus, so the
// test neither needs nor touches the developer's own keyring.
#include "app/FixedText.h"
#include "connection/ServerListFile.h"
#include "credentials/CredentialStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs a credential store against a throwaway keyring: the environment redirects the home, data
// and runtime folders into a temporary directory, then starts a bus and a keyring daemon on it.
// The order matters, because child processes inherit the variables set before they start, and the
// daemon finds its bus through the address taken from the bus's output. The tests share this one
// keyring. The first removes what it wrote; the second saves a server list and loads it again
// through fresh objects.
class PrivateKeyring : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        for (const char* sub : {"data", "run", "home"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(sub)));
        // The runtime folder must be accessible to its owner alone, as the XDG base directory
        // specification demands.
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", home.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toLocal8Bit());

        QProcess bus;
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--print-pid=1")});
        // With --fork the launched process exits once the daemon is in the background, so its end
        // means that the address and pid have been printed.
        ASSERT_TRUE(bus.waitForFinished(10000)) << "dbus-daemon did not start";
        const QStringList lines =
            QString::fromLocal8Bit(bus.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Output of "address\npid\n" splits into three parts, the last empty; fewer than two would
        // make lines[1] out of range.
        ASSERT_GE(lines.size(), 2);
        busPid = lines[1].trimmed().toLongLong();
        qputenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed().toLocal8Bit());

        QProcess keyring;
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        ASSERT_TRUE(keyring.waitForStarted(10000));
        keyring.write("test-unlock-password");
        // The daemon reads the unlock password from standard input up to end of file, so it would
        // keep waiting if the channel stayed open.
        keyring.closeWriteChannel();
        ASSERT_TRUE(keyring.waitForFinished(20000)) << "gnome-keyring-daemon did not start";
    }

    void TearDown() override {
        // The keyring daemon ends with its bus.
        if (busPid > 0)
            ::kill(static_cast<pid_t>(busPid), SIGTERM);
    }

private:
    QTemporaryDir home;
    // Stays 0 if setup stops early or the pid does not parse. TearDown must then skip the kill,
    // since pid 0 would signal the test's own process group.
    qint64 busPid = 0;
};

// Registered during static initialisation, before the tests run; GoogleTest takes ownership and
// deletes the object.
const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new PrivateKeyring);

TEST(KeyringTest, WriteReadRemove) {
    KeychainCredentialStore store(QStringLiteral("Ubo Remote test"));
    QString secret;
    ASSERT_EQ(store.Write(QStringLiteral("Gate@10.0.0.1"), QStringLiteral("1234")),
              ICredentialStore::Result::Ok)
        << store.LastError().toStdString();
    ASSERT_EQ(store.Read(QStringLiteral("Gate@10.0.0.1"), secret), ICredentialStore::Result::Ok);
    EXPECT_EQ(secret, QStringLiteral("1234"));
    EXPECT_EQ(store.Remove(QStringLiteral("Gate@10.0.0.1")), ICredentialStore::Result::Ok);
    // An absent entry is reported as NotFound, distinct from a successful read of an empty secret.
    EXPECT_EQ(store.Read(QStringLiteral("Gate@10.0.0.1"), secret), ICredentialStore::Result::NotFound);
}

TEST(KeyringTest, ServerListPasswordsSurviveARestartThroughTheKeyring) {
    QTemporaryDir dir;
    const QString path = ServerListPath(dir.path());
    {
        // This scope destroys the store and the entries before loading, so "4321" can't come back
        // from their memory.
        KeychainCredentialStore store(QStringLiteral("Ubo Remote test"));
        RecorderSlots entries;
        entries[0] = std::make_unique<RecorderEntry>(NewRecorderEntry());
        SetField(entries[0]->name, QStringLiteral("Depot"));
        SetField(entries[0]->address, QStringLiteral("127.0.0.1"));
        SetField(entries[0]->password, QStringLiteral("4321"));
        const ServerListSave save = SaveServerList(path, entries, &store);
        ASSERT_TRUE(save.written);
        ASSERT_FALSE(save.keyringUnavailable) << save.keyringError.toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the file for the password as it was typed.
    EXPECT_FALSE(file.readAll().contains("4321"));

    // The same name as the saving store's, so that the entries written under it are found.
    KeychainCredentialStore store(QStringLiteral("Ubo Remote test"));
    RecorderSlots loaded;
    const ServerListLoad load = LoadServerList(path, ServerRecordFormat::Current, loaded, &store);
    ASSERT_EQ(load.count, 1);
    EXPECT_EQ(Field(loaded[0]->password), QStringLiteral("4321"));
}

} // namespace
