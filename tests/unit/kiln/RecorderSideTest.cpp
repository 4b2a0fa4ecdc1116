// The recorder side's files: hex-encoded INI lines, day-and-second times, description merging,
// the full-disc copy, the clean-up, the registry stand-in and kiln's settings in kiln.ini.
#include "CIniFile.h"
#include "CKTime.h"
#include "CLogHome.h"
#include "DescriptionFiles.h"
#include "KilnConfig.h"
#include "KilnFolder.h"
#include "KilnRegistry.h"
#include "support/KilnTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using kilntest::ReadFile;
using kilntest::ScratchDir;

namespace {

// Each test gets its own scratch folder, which stands in for the program's folder, so kiln.ini and
// Logs are looked for there.
class RecorderSideTest : public ::testing::Test {
protected:
    RecorderSideTest() : dir_("recorder") {}
    void SetUp() override { KilnFolder::SetForTests(QString::fromStdString(dir_.Path().string())); }
    // The folder is set through a static call and would outlive the fixture, so it is cleared
    // after each test.
    void TearDown() override { KilnFolder::SetForTests({}); }

    QString Ini() const { return QString::fromStdString((dir_ / "kiln.ini").string()); }

    ScratchDir dir_;
};

TEST_F(RecorderSideTest, IniLinesAreStoredHexEncoded) {
    EXPECT_EQ(CIniFile::EncodeLine("ab"), "6162");
    EXPECT_EQ(CIniFile::EncodeLine(std::string("\xff\x01", 2)), "FF01");
    // 250 bytes are cut to 199, and two digits for each byte make 398 characters.
    EXPECT_EQ(CIniFile::EncodeLine(std::string(250, 'a')).size(), 2u * 199) << "lines are cut at 199 bytes";

    struct Case {
        const char* encoded;
        std::string decoded;
    } cases[] = {
        {"6162", "ab"},
        {"6Z62", "\x06"
                 "b"}, // an invalid character ends its pair: the byte keeps the digit before it
        {"Z162", std::string("\0b", 2)},
        {"6a62", "\x06"
                 "b"},    // lower case is not a digit here
        {"616", "a\x06"}, // a lone last digit
    };
    // "6Z62" shows the rule: 6 is read, Z ends the pair with the value 6, and 62 is 'b'. In "Z162"
    // the pair ends before any digit, so its byte is 0 and the 1 is skipped; the expected string
    // needs an explicit length to hold that zero byte.
    for (const Case& c : cases)
        EXPECT_EQ(CIniFile::DecodeLine(c.encoded), c.decoded) << c.encoded;
    // 1000 digits would make 500 bytes, so the result has to stop at the limit.
    EXPECT_EQ(CIniFile::DecodeLine(std::string(1000, '4')).size(), CIniFile::kMaxDecodedBytes);
}

TEST_F(RecorderSideTest, IniFileRoundTripsThroughItsEncodedForm) {
    const std::string path = (dir_ / "d.ini").string();
    CIniFile out(path);
    // Setting a value in a section that doesn't exist yet creates the section, unless the fourth
    // argument is false as further down.
    ASSERT_TRUE(out.SetValue("0", "location", "Main gate = north"));
    ASSERT_TRUE(out.SetValueI("0", "startday", 40000));
    ASSERT_TRUE(out.SetValue("1", "camera", "1,2,3"));
    ASSERT_TRUE(out.WriteFile());
    // 5B, 30 and 5D are '[', '0' and ']'. Only the text of a line is encoded; the newline stays
    // raw so that lines can still be told apart.
    EXPECT_EQ(ReadFile(path).substr(0, 7), "5B305D\n") << "\"[0]\", its line ending as it is";

    CIniFile in(path);
    ASSERT_TRUE(in.ReadFile());
    EXPECT_EQ(in.GetNumKeys(), 2);
    EXPECT_EQ(in.GetValue("0", "location"), "Main gate = north");
    EXPECT_EQ(in.GetValueI("0", "startday"), 40000);
    // Stored as "camera": value names are found whatever their case.
    EXPECT_EQ(in.GetValue("1", "CAMERA"), "1,2,3");

    EXPECT_EQ(in.GetValue("7", "camera"), "");
    // Both failed lookups return the same empty string, so only the error text tells a missing
    // section from a missing value.
    EXPECT_EQ(in.Error(), "Unable to locate specified key.");
    EXPECT_EQ(in.GetValue("1", "nothing"), "");
    EXPECT_EQ(in.Error(), "Unable to locate specified value.");
    EXPECT_FALSE(in.SetValue("9", "k", "v", false));

    CIniFile missing((dir_ / "none.ini").string());
    EXPECT_FALSE(missing.ReadFile());
    EXPECT_EQ(missing.Error(), "Unable to open ini file.");

    // A read-only file is made writable and written all the same.
    fs::permissions(path, fs::perms::owner_read);
    in.SetValue("2", "k", "v");
    EXPECT_TRUE(in.WriteFile());
}

TEST_F(RecorderSideTest, TimesCarrySecondsIntoDays) {
    struct Case {
        long long day, sec, wantDay, wantSec;
    } cases[] = {{100, 0, 100, 0},        {100, 86399, 100, 86399}, {100, 86400, 101, 0},
                 {100, 90000, 101, 3600}, {100, -1, 99, 86399},     {0, 3 * 86400 + 5, 3, 5}};
    // 90000 seconds are one day of 86400 plus 3600, so day 100 becomes 101. A negative count
    // borrows a day: -1 on day 100 is second 86399 of day 99.
    for (const Case& c : cases) {
        CKTime t(c.day, c.sec);
        EXPECT_EQ(t.GetTotalDay(), c.wantDay) << c.day << "/" << c.sec;
        EXPECT_EQ(t.GetCSecPDay(), c.wantSec) << c.day << "/" << c.sec;
    }
}

// Writes numbered sections whose sitecode is the given name plus the section number, such as
// "disc2", and whose startday is 1000 plus that number. After a merge has renumbered the sections,
// these values still tell where each one came from.
void WriteDescription(const fs::path& path, int sections, const std::string& site) {
    CIniFile ini(path.string());
    for (int i = 0; i < sections; ++i) {
        const std::string s = std::to_string(i);
        ini.SetValueI(s, "startday", 1000 + i);
        ini.SetValueI(s, "startsec", 60);
        ini.SetValueI(s, "endday", 1000 + i);
        ini.SetValueI(s, "endsec", 120);
        ini.SetValue(s, "sitecode", site + s);
        ini.SetValue(s, "location", "loc");
        ini.SetValue(s, "ip", "10.0.0.1");
        ini.SetValue(s, "history", "h");
        ini.SetValue(s, "camera", "1");
    }
    ASSERT_TRUE(ini.WriteFile());
}

TEST_F(RecorderSideTest, MergeAppendsTheNewSectionsAfterTheDiscs) {
    WriteDescription(dir_ / "new.ini", 2, "new");
    WriteDescription(dir_ / "disc.ini", 3, "disc");
    std::string descriptionPath;
    // The callback plays the disc: it is handed a local path, puts the disc's description there
    // and returns whether that worked.
    const std::string merged = MergeDescriptionFiles(
        (dir_ / "work").string(), (dir_ / "new.ini").string(),
        [&](const std::string& local) { return CopyFileOver((dir_ / "disc.ini").string(), local); },
        descriptionPath);
    EXPECT_EQ(descriptionPath, (dir_ / "work" / kDescriptionLocalName).string());
    EXPECT_EQ(merged, (dir_ / "work" / kDescriptionMergeName).string());

    CIniFile result(merged);
    ASSERT_TRUE(result.ReadFile());
    // Three sections from the disc keep the numbers 0 to 2, and the two new ones move up to 3 and
    // 4. Had the new ones kept their own numbers, they would have collided with the disc's 0 and
    // 1.
    ASSERT_EQ(result.GetNumKeys(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(result.SectionName(i), std::to_string(i));
    EXPECT_EQ(result.GetValue("2", "sitecode"), "disc2");
    EXPECT_EQ(result.GetValue("3", "sitecode"), "new0");
    EXPECT_EQ(result.GetValue("4", "sitecode"), "new1");
    // The rest of a section moves with it: 1001 is the startday written for section 1 of new.ini.
    EXPECT_EQ(result.GetValueI("4", "startday"), 1001);

    // Without a copy on the disc, the earlier merge result is not taken for one.
    const std::string alone = MergeDescriptionFiles((dir_ / "work").string(), (dir_ / "new.ini").string(),
                                                    nullptr, descriptionPath);
    CIniFile only(alone);
    ASSERT_TRUE(only.ReadFile());
    // The work folder still holds the five sections merged above; taking them in again would give
    // more than two.
    EXPECT_EQ(only.GetNumKeys(), 2);
}

TEST_F(RecorderSideTest, FullDiscCopyGoesToTheRecordersFolderByBackupKind) {
    KilnRegistry registry(Ini());
    // The recorder's folder REC7 is made beforehand, and the registry's SUID selects it as the
    // target.
    const fs::path backup = dir_ / "ZRB/BACKUP";
    fs::create_directories(backup / "REC7");
    const fs::path description = dir_.Write("work/descrpt_local.ini", "desc");
    registry.Write("KMS4", "SUID", "REC7");

    // The panic value picks the file name: 1 writes descrptcd.ini, 0 writes descrptmulti.ini, and
    // 2 must not write descrptmulti.ini.
    registry.Write("KMS4", "panic", "1");
    CopyDescriptionForFullDisc(registry, backup.string(), description.string());
    EXPECT_EQ(ReadFile(backup / "REC7/descrptcd.ini"), "desc");

    registry.Write("KMS4", "panic", "0");
    CopyDescriptionForFullDisc(registry, backup.string(), description.string());
    EXPECT_EQ(ReadFile(backup / "REC7/descrptmulti.ini"), "desc");

    registry.Write("KMS4", "panic", "2");
    // The copy from the previous step has to go first, or it would be mistaken for one made with
    // panic 2.
    fs::remove(backup / "REC7/descrptmulti.ini");
    CopyDescriptionForFullDisc(registry, backup.string(), description.string());
    EXPECT_FALSE(fs::exists(backup / "REC7/descrptmulti.ini"));

    // The SUID names one folder under the backup folder, nothing above it.
    fs::create_directories(dir_ / "ZRB/escaped");
    registry.Write("KMS4", "panic", "0");
    registry.Write("KMS4", "SUID", "../escaped");
    CopyDescriptionForFullDisc(registry, backup.string(), description.string());
    EXPECT_FALSE(fs::exists(dir_ / "ZRB/escaped/descrptmulti.ini"));
}

TEST_F(RecorderSideTest, CleanUpRemovesTheFinishedBackupsFilesOnly) {
    const fs::path root = dir_ / "recorder";
    // Lays down the files of all three backup kinds at once, so that each round can show both what
    // is removed and what is left. It runs again before each round because the one before has
    // deleted some of them.
    auto layout = [&] {
        dir_.Write("recorder/ExportTemp/sub/x.avi", "x");
        dir_.Write("recorder/cdlist.dat", "c");
        dir_.Write("recorder/data/multi.ini", "m");
        dir_.Write("recorder/panic.dat", "p");
        dir_.Write("recorder/data/panic.ini", "p");
        dir_.Write("recorder/exportCD.dat", "e");
    };
    KilnRegistry registry(Ini());
    // The clean-up finds the recorder's files through this registry value alone; the test passes
    // it no folder.
    registry.Write("KMS4/SETTINGS", "RunningPath", QString::fromStdString(root.string()));

    struct Case {
        const char* panic;
        std::vector<std::string> gone;
    } cases[] = {{"1", {"panic.dat", "data/panic.ini"}},
                 {"2", {"exportCD.dat"}},
                 {"0", {"cdlist.dat", "data/multi.ini"}}};
    // Each panic value removes its own files and must leave those of the other two kinds.
    // ExportTemp goes in every round, and the backup flag, set to 1 beforehand, must come back as
    // 0.
    for (const Case& c : cases) {
        layout();
        registry.Write("KMS4", "panic", c.panic);
        registry.Write("KMS4", "backup", "1");
        RecorderCleanUp(registry);
        EXPECT_FALSE(fs::exists(root / "ExportTemp")) << c.panic;
        EXPECT_EQ(registry.Backup(), "0");
        for (const char* file :
             {"cdlist.dat", "data/multi.ini", "panic.dat", "data/panic.ini", "exportCD.dat"}) {
            bool expectedGone = std::find(c.gone.begin(), c.gone.end(), file) != c.gone.end();
            EXPECT_EQ(fs::exists(root / file), !expectedGone) << "panic " << c.panic << ": " << file;
        }
    }

    // A client installation has no RunningPath: nothing is touched, not even the current folder.
    layout();
    registry.Write("KMS4/SETTINGS", "RunningPath", "");
    registry.Write("KMS4", "backup", "1");
    const fs::path cwd = fs::current_path();
    // With an empty RunningPath, a name such as cdlist.dat could resolve against the current
    // folder. Standing in the recorder's folder would make such a deletion show; the old folder is
    // restored before the checks.
    fs::current_path(root);
    RecorderCleanUp(registry);
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(root / "ExportTemp/sub/x.avi"));
    EXPECT_TRUE(fs::exists(root / "cdlist.dat"));
    // The flag staying at 1 shows that the clean-up stopped before its reset, not just before the
    // deletions.
    EXPECT_EQ(registry.Backup(), "1");
}

TEST_F(RecorderSideTest, KilnIniHoldsDrivesAndTheRegistryGroupsAsWritten) {
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // it is loaded.
    std::ofstream(dir_ / "kiln.ini") << "; kiln's settings\n"
                                        "[drives]\n"
                                        "files=stdio:/tmp/a.iso; /tmp/b.iso ;relative.iso\n"
                                        "capacity_mb=650\n"
                                        "\n"
                                        "[recorder]\n"
                                        "backup_folder=/srv/zrb/BACKUP\n"
                                        "\n"
                                        "[KMS4]\n"
                                        "backup=1\n"
                                        "panic=2\n"
                                        "SUID=REC7\n"
                                        "\n"
                                        "[KMS4/SETTINGS]\n"
                                        "RunningPath=/opt/recorder\n";
    KilnConfig config = KilnConfig::Load(Ini());
    // The list is split at semicolons and trimmed. "/tmp/b.iso" gains the stdio: prefix, the entry
    // that has it already is kept as it is, and the relative path is dropped.
    EXPECT_EQ(config.fileDrives, (std::vector<std::string>{"stdio:/tmp/a.iso", "stdio:/tmp/b.iso"}));
    EXPECT_EQ(config.capacityMb, 650);
    EXPECT_EQ(config.recorderBackupFolder, "/srv/zrb/BACKUP");
    EXPECT_EQ(KilnConfig::IniPath(), Ini());

    KilnRegistry registry(Ini());
    EXPECT_EQ(registry.Backup(), "1");
    EXPECT_EQ(registry.Panic(), 2);
    EXPECT_EQ(registry.Suid(), "REC7");
    EXPECT_EQ(registry.RunningPath(), "/opt/recorder");

    // Resets backup from 1 and panic from 2 to 0, which also rewrites kiln.ini for the checks that
    // follow.
    registry.AbortReset();
    EXPECT_EQ(registry.Backup(), "0");
    EXPECT_EQ(registry.Panic(), 0);
    // Writing keeps every group under its own header and the drive list whole.
    const std::string text = ReadFile(dir_ / "kiln.ini");
    EXPECT_NE(text.find("[KMS4/SETTINGS]\nRunningPath=/opt/recorder\n"), std::string::npos) << text;
    // The semicolons, the blanks and even the unused relative entry must survive a write by the
    // registry, which has no part in the drive list.
    EXPECT_NE(text.find("files=stdio:/tmp/a.iso; /tmp/b.iso ;relative.iso"), std::string::npos) << text;
    EXPECT_EQ(KilnConfig::Load(Ini()).fileDrives.size(), 2u);

    // Missing file: defaults, and values read as empty.
    fs::remove(dir_ / "kiln.ini");
    EXPECT_EQ(KilnConfig::Load(Ini()).capacityMb, KilnConfig::kDefaultCapacityMb);
    EXPECT_TRUE(KilnConfig::Load(Ini()).fileDrives.empty());
    // The same registry object answered "0" a moment ago, so it reads the file afresh and holds no
    // old values. As a number, the missing panic value reads as 0.
    EXPECT_EQ(registry.Backup(), "");
    EXPECT_EQ(registry.Panic(), 0);
}

TEST_F(RecorderSideTest, LogsFolderIsMadeBesideTheProgramAndFailuresAreReported) {
    QStringList reports;
    // The reporter is static and captures the local list by reference, so it is taken out again at
    // the end of the test.
    CLogHome::SetReporter(
        [&](const QString& text, const QString& caption) { reports << caption + "|" + text; });
    {
        CLogHome home;
        EXPECT_TRUE(home.Ok());
        EXPECT_TRUE(fs::is_directory(dir_ / "Logs"));
        CLogHome again;
        EXPECT_TRUE(again.Ok());
        EXPECT_TRUE(reports.isEmpty()) << "an existing folder is no failure";
    }
    // The parent folder doesn't exist, and the log folder is not created through a missing parent,
    // so this start must fail.
    KilnFolder::SetForTests(QString::fromStdString((dir_ / "no-such-folder").string()));
    CLogHome failed;
    EXPECT_FALSE(failed.Ok());
    // One failure gives two reports, the error first and then a message naming the folder; the
    // count is asserted because both are indexed below.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].startsWith("Error: 2|"));
    EXPECT_EQ(reports[1], "Error|Creating log home direcotry " + failed.Folder() + " failed!");
    CLogHome::SetReporter(nullptr);
}

} // namespace
