#include "settings/LocalSettings.h"
#include "app/FixedText.h"
#include "volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class LocalSettingsTest : public ::testing::Test {
protected:
    QString Path() const { return LocalSettingsPath(dir.path()); }
    void Write(const QByteArray& bytes) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    qint64 Size() const { return QFileInfo(Path()).size(); }

    // An old settings file with the switches at bytes 0-3 and the audio channel and display mode
    // at the given offsets.
    static QByteArray Old(int size, int audioAt, int audio, int displayAt, int display) {
        QByteArray b(size, '\0');
        b[0] = 1, b[1] = 0, b[2] = 1, b[3] = 0;
        std::memcpy(b.data() + audioAt, &audio, 4);
        if (displayAt >= 0)
            std::memcpy(b.data() + displayAt, &display, 4);
        return b;
    }

    QTemporaryDir dir;
};

TEST_F(LocalSettingsTest, FirstStartWritesTheDefaults) {
    const LocalSettingsLoad load = LoadLocalSettings(Path());
    EXPECT_TRUE(load.rewritten);
    EXPECT_EQ(load.serverFormat, ServerRecordFormat::Current);
    EXPECT_STREQ(load.settings.version, "2.0");
    EXPECT_EQ(load.settings.osdName + load.settings.osdDate + load.settings.osdResolution +
                  load.settings.osdServerName,
              4);
    EXPECT_EQ(SavingFolderOf(load.settings), DefaultSavingFolder());
    EXPECT_EQ(load.settings.displayMode, 0);
    EXPECT_EQ(load.settings.audioChannel4, 0);
    EXPECT_EQ(load.settings.audioChannel16, 0);
    EXPECT_EQ(Size(), 232);
}

TEST_F(LocalSettingsTest, EarlierReleasesAreConvertedAndNameTheirServerRecords) {
    struct Case {
        QByteArray file;
        ServerRecordFormat format;
        int display;
    };
    const Case cases[] = {
        {Old(212, 204, 2, 208, 1), ServerRecordFormat::Release132, 1},
        {Old(136, 132, 3, -1, 0), ServerRecordFormat::Release128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.size());
        Write(c.file);
        const LocalSettingsLoad load = LoadLocalSettings(Path());
        EXPECT_EQ(load.serverFormat, c.format);
        EXPECT_EQ(load.settings.osdName, 1);
        EXPECT_EQ(load.settings.osdDate, 0);
        EXPECT_EQ(load.settings.osdResolution, 1);
        EXPECT_EQ(load.settings.osdServerName, 0);
        EXPECT_EQ(load.settings.audioChannel4, c.file.size() == 212 ? 2 : 3);
        EXPECT_EQ(load.settings.displayMode, c.display);
        EXPECT_STREQ(load.settings.version, "2.0");
        EXPECT_EQ(Size(), 232);
        // Converted once: the next start reads the current layout.
        EXPECT_EQ(LoadLocalSettings(Path()).serverFormat, ServerRecordFormat::Current);
    }
}

TEST_F(LocalSettingsTest, ALongerFileIsReadAsItsFirstRecordAndNotRewritten) {
    LocalSettings s = DefaultLocalSettings();
    s.displayMode = 1;
    s.audioChannel16 = 1;
    SetSavingFolder(s, dir.path());
    QByteArray bytes(reinterpret_cast<const char*>(&s), sizeof s);
    bytes.append(QByteArray(68, 'z'));
    Write(bytes);

    const LocalSettingsLoad load = LoadLocalSettings(Path());
    EXPECT_FALSE(load.rewritten);
    EXPECT_EQ(load.settings.displayMode, 1);
    EXPECT_EQ(load.settings.audioChannel16, 1);
    EXPECT_EQ(SavingFolderOf(load.settings), dir.path());
    EXPECT_EQ(Size(), 300);
}

TEST_F(LocalSettingsTest, AnUnusableFolderBecomesTheDefaultUnlessItIsOnADisc) {
    LocalSettings s = DefaultLocalSettings();
    const QString gone = dir.filePath(QStringLiteral("removed"));
    SetSavingFolder(s, gone);
    Write(QByteArray(reinterpret_cast<const char*>(&s), sizeof s));
    LocalSettingsLoad load = LoadLocalSettings(Path());
    EXPECT_TRUE(load.rewritten);
    EXPECT_EQ(SavingFolderOf(load.settings), DefaultSavingFolder());

    Volumes::DeclareOpticalForTests(dir.filePath(QStringLiteral("cdrom")));
    SetSavingFolder(s, dir.filePath(QStringLiteral("cdrom/Snapshots")));
    Write(QByteArray(reinterpret_cast<const char*>(&s), sizeof s));
    load = LoadLocalSettings(Path());
    Volumes::DeclareOpticalForTests(QString());
    EXPECT_FALSE(load.rewritten);
    EXPECT_EQ(SavingFolderOf(load.settings), dir.filePath(QStringLiteral("cdrom/Snapshots")));
}

TEST(IsUsableFolderTest, Cases) {
    QTemporaryDir dir;
    EXPECT_TRUE(IsUsableFolder(dir.path()));
    EXPECT_FALSE(IsUsableFolder(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsUsableFolder(QString()));
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(IsUsableFolder(file.fileName()));
}

} // namespace

namespace {

// A record from the disk is not trusted: texts without their end, choices the page cannot show and
// a saving folder that is a file.
TEST_F(LocalSettingsTest, AFileOfAnyContentGivesARecordThePageCanShow) {
    QTemporaryDir saving;
    const QString file = QDir(saving.path()).filePath(QStringLiteral("plain"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        std::int32_t display, audio4, audio16;
        QString folder;
        std::int32_t wantDisplay, wantAudio4, wantAudio16;
        bool wantDefaultFolder;
    };
    const Case cases[] = {
        {"too high", 7, 9, 5, saving.path(), 1, 3, 1, false},
        {"negative", -3, -1, -8, saving.path(), 0, 0, 0, false},
        {"a file for a folder", 1, 2, 1, file, 1, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalSettings raw{};
        std::memset(&raw, 'x', sizeof raw); // no terminator anywhere
        raw.displayMode = c.display;
        raw.audioChannel4 = c.audio4;
        raw.audioChannel16 = c.audio16;
        const QByteArray folder = c.folder.toUtf8();
        std::memcpy(raw.savingFolder, folder.constData(), folder.size() + 1);
        Write(QByteArray(reinterpret_cast<const char*>(&raw), sizeof raw));

        const LocalSettings s = LoadLocalSettings(Path()).settings;
        EXPECT_EQ(s.version[sizeof s.version - 1], '\0');
        EXPECT_EQ(s.savingFolder[sizeof s.savingFolder - 1], '\0');
        EXPECT_EQ(s.displayMode, c.wantDisplay);
        EXPECT_EQ(s.audioChannel4, c.wantAudio4);
        EXPECT_EQ(s.audioChannel16, c.wantAudio16);
        EXPECT_EQ(SavingFolderOf(s), c.wantDefaultFolder ? DefaultSavingFolder() : c.folder);
    }
}

TEST_F(LocalSettingsTest, AWriteThatFailsIsReported) {
    // A folder in place of the file: nothing can be written there.
    ASSERT_TRUE(QDir().mkpath(Path()));
    const LocalSettingsLoad load = LoadLocalSettings(Path());
    EXPECT_TRUE(load.rewritten);
    EXPECT_TRUE(load.writeFailed);
    EXPECT_FALSE(SaveLocalSettings(Path(), load.settings));
}

} // namespace
