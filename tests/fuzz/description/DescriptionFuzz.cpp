// Fuzz target: the backup description files kiln merges ("descrptcd.ini", "descrptmulti.ini", each
// line hex-encoded): the new file of the backup and the copy on the disc. Input: the new file's
// length (u16), the new file, then the disc's copy (absent when the input ends first).
//
// Beyond reading safely: the merged file reads back with the disc's sections as they were, then a
// section for each section of the new file holding its time range normalised.

#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "CIniFile.h"
#include "CKTime.h"
#include "DescriptionFiles.h"
#include "KilnFolder.h"

#include <QString>
#include <filesystem>
#include <string>

namespace {

bool LinesFit(std::span<const std::uint8_t> file) {
    std::string line;
    for (std::size_t i = 0; i <= file.size(); ++i) {
        if (i < file.size() && file[i] != '\n') {
            line += static_cast<char>(file[i]);
            continue;
        }
        if (CIniFile::DecodeLine(line).size() > CIniFile::kMaxLineBytes)
            return false;
        line.clear();
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every description file makes sure of the "Logs" folder beside the program: beside none here.
    KilnFolder::SetForTests(QString::fromStdString(FuzzSandbox()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const auto newFile = in.Bytes(in.U16());
    const bool hasDiscCopy = in.Left() > 0;
    const auto discCopy = in.Rest();

    const std::string work = FuzzSandbox() + "/work";
    const std::string source = FuzzSandbox() + "/descrptmulti.ini";
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    if (!WriteWholeFile(source, newFile))
        return 0;

    std::string descriptionFile;
    const std::string merged = MergeDescriptionFiles(
        work, source,
        [&](const std::string& local) { return hasDiscCopy && WriteWholeFile(local, discCopy); },
        descriptionFile);

    CIniFile local(descriptionFile);
    CIniFile disc(source + ".disc");
    FUZZ_CHECK(local.ReadFile(), "the work copy of the new file cannot be read");
    if (hasDiscCopy) {
        FUZZ_CHECK(WriteWholeFile(disc.Path(), discCopy) && disc.ReadFile(),
                   "the disc's copy cannot be read");
    }
    CIniFile result(merged);
    FUZZ_CHECK(result.ReadFile(), "the merged file cannot be read");
    // Lines longer than the writer's are cut when written: only files whose lines all fit can come
    // back whole.
    if (!LinesFit(newFile) || !LinesFit(discCopy))
        return 0;
    const int first = disc.GetNumKeys();
    FUZZ_CHECK(result.GetNumKeys() == first + local.GetNumKeys(), "the merged file lost or gained sections");
    for (int i = 0; i < first; ++i) {
        const std::string name = disc.SectionName(i);
        FUZZ_CHECK(result.SectionName(i) == name &&
                       result.GetValue(name, "startday") == disc.GetValue(name, "startday"),
                   "a section of the disc's copy changed in the merged file");
    }
    for (int i = 0; i < local.GetNumKeys(); ++i) {
        const std::string from = local.SectionName(i);
        const std::string to = result.SectionName(first + i);
        const CKTime start(local.GetValueI(from, "startday"), local.GetValueI(from, "startsec"));
        FUZZ_CHECK(result.GetValue(to, "startday") == std::to_string(start.GetTotalDay()) &&
                       result.GetValue(to, "startsec") == std::to_string(start.GetCSecPDay()),
                   "a section of the new file is missing from the merged file");
    }
    return 0;
}
