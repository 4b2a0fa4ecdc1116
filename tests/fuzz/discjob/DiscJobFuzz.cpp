// Fuzz target: the disc job file (cdlist.dat) as both its readers take it: kiln reads the jobs
// and expands their sources into the files it burns and the disc's tree, and the client reads the
// earlier jobs back before it adds a new one.
//
// The jobs point into a small folder of the target's own (files, a folder below them, a hidden
// folder, a pipe and a link back up), which is the current folder while the readers run, so
// relative sources find it. Sources that lead anywhere else are left to the decoding alone: kiln
// would expand them as faithfully, over whatever they name.
//
// Beyond reading safely: kiln burns only regular files, each at most once, into a tree whose
// folders never hold two entries of one name; and the client's new job is never refused, nor
// lost, because of what an earlier file held.

#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "BurnJobList.h"
#include "CIsoTree.h"
#include "DiscJobFile.h"
#include "app/ProgramFolder.h"
#include "backup/DiscHandOff.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

std::string g_root; // the folder the jobs point into

void MakeFile(const std::string& path) {
    std::ofstream(path) << "x";
}

// Whether every source of the file's records stays inside the folder (or names nothing).
bool SourcesStayInside(std::span<const std::uint8_t> file) {
    for (std::size_t at = kDiscJobHeaderSize; at + kDiscJobRecordSize <= file.size();
         at += kDiscJobRecordSize) {
        DiscJobRecordBytes bytes;
        std::memcpy(bytes.data(), file.data() + at, bytes.size());
        const DiscJobRecord record = DecodeDiscJobRecord(bytes);
        char resolved[PATH_MAX];
        if (record.sourcePath.empty() || !::realpath(record.sourcePath.c_str(), resolved))
            continue;
        const std::string r = resolved;
        if (r != g_root && r.compare(0, g_root.size() + 1, g_root + "/") != 0)
            return false;
    }
    return true;
}

void CheckUniqueNames(const IsoItem& folder) {
    std::set<std::string> names;
    for (const auto& child : folder.children) {
        FUZZ_CHECK(names.insert(ToLowerAscii(child->name)).second,
                   "two entries of one name in a disc folder");
        if (child->directory)
            CheckUniqueNames(*child);
    }
}

void BurnerSide(const std::string& jobFile, std::span<const std::uint8_t> content) {
    std::uint32_t word0 = 0, word4 = 0;
    std::string label;
    BurnJobList jobs;
    const int result = ReadDiscJobs(jobFile, word0, word4, label, jobs);
    FUZZ_CHECK(result == (content.size() < kDiscJobHeaderSize ? kDiscJobUnreadable : kDiscJobOk),
               "a job file reported wrongly");
    FUZZ_CHECK(label == kDiscJobLabel, "the disc label is not the burner's");
    std::set<std::pair<std::string, std::string>> seen;
    CIsoTree tree;
    for (const BurnJob& job : jobs.Jobs()) {
        struct stat st {};
        FUZZ_CHECK(::stat(job.sourcePath.c_str(), &st) == 0 && S_ISREG(st.st_mode),
                   "a job names something else than a regular file");
        FUZZ_CHECK(seen.insert({job.sourcePath, ToLowerAscii(job.discPath)}).second,
                   "a file is listed twice");
        tree.AddFile(job.discPath, job.sourcePath);
    }
    CheckUniqueNames(tree.Root());
}

void ClientSide() {
    const QString newJob = QString::fromStdString(g_root + "/new job");
    const int result = DiscHandOff::WriteDiscJob(newJob, QStringLiteral("Backup\\"), true);
    FUZZ_CHECK(result == kDiscJobOk, "a new disc job was refused because of the earlier file");
    QFile file(QDir(ProgramFolder::Path()).filePath(QString::fromLatin1(kDiscJobFileName)));
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), "the job file is gone");
    const QByteArray written = file.readAll();
    FUZZ_CHECK(written.size() >= static_cast<qsizetype>(kDiscJobHeaderSize + kDiscJobRecordSize) &&
                   (written.size() - kDiscJobHeaderSize) % kDiscJobRecordSize == 0,
               "the job file was written with a broken layout");
    DiscJobRecordBytes last;
    std::memcpy(last.data(), written.constData() + written.size() - kDiscJobRecordSize, last.size());
    const DiscJobRecord job = DecodeDiscJobRecord(last);
    FUZZ_CHECK(job.sourcePath == g_root + "/new job/" && job.discPath == "Backup\\" && job.include == 1 &&
                   job.deleteAfterBurn == 1,
               "the new job is not the file's last record");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char resolved[PATH_MAX];
    if (!::realpath(FuzzSandbox().c_str(), resolved))
        std::abort();
    g_root = resolved;
    const std::string files = g_root + "/files";
    ::mkdir(files.c_str(), 0700);
    ::mkdir((files + "/sub").c_str(), 0700);
    ::mkdir((files + "/.hidden").c_str(), 0700);
    ::mkdir((g_root + "/job").c_str(), 0700);
    ::mkdir((g_root + "/new job").c_str(), 0700);
    MakeFile(files + "/a.avi");
    MakeFile(files + "/A.AVI");
    MakeFile(files + "/sub/b.bmp");
    MakeFile(files + "/.hidden/c.avi");
    MakeFile(g_root + "/job/d.avi");
    MakeFile(g_root + "/new job/e.avi");
    ::mkfifo((files + "/pipe").c_str(), 0600);
    if (::symlink("..", (files + "/sub/up").c_str()) != 0 || ::chdir(g_root.c_str()) != 0)
        std::abort();
    ProgramFolder::SetForTests(QString::fromStdString(g_root));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> content(data, size);
    const std::string jobFile = g_root + "/" + kDiscJobFileName;
    if (!WriteWholeFile(jobFile, content))
        return 0;
    if (SourcesStayInside(content))
        BurnerSide(jobFile, content);
    ClientSide();
    return 0;
}
