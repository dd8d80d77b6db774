/*
 * Checks how a ZIP file's central directory is loaded and then searched by entry name. Each test
 * starts from the real test archive and changes single bytes or fields, so that a load fails or
 * succeeds for one known reason. A load that fails must leave an error text and no entries. After
 * one that succeeds, FindCrc matches names exactly, while FindSpelling ignores case and answers
 * only when one spelling fits.
 */
#include "nimbar/core/ZipDirectory.h"

#include "nimbar/core/Crc32.h"
#include "support/ScopedWorkingDirectory.h"
#include "support/TestArchive.h"
#include "support/ZipBytes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// The archive with its end record written as ZIP64 does: the real values in a
// ZIP64 end record and its locator, the classic record saying "see there".
std::string AsZip64(const std::string& archive) {
    const size_t end = EndRecord(archive);
    const uint64_t count = GetLittle(archive, end + 10, 2);
    // The size field holds 44 because it leaves out the signature and itself: 2 + 2 + 4 + 4 + 4 *
    // 8 bytes follow. Count, directory size and directory offset are copied from the classic
    // record, widened to 8 bytes.
    const std::string record = "PK\x06\x06" + Little(44, 8) + Little(45, 2) + Little(45, 2) + Little(0, 4) +
                               Little(0, 4) + Little(count, 8) + Little(count, 8) +
                               Little(GetLittle(archive, end + 12, 4), 8) + Little(GetLittle(archive, end + 16, 4), 8);
    // The locator points to `end`, since the new record is put exactly where the classic one
    // stood. The directory lies before that position, so its own offset stays valid.
    const std::string locator = "PK\x06\x07" + Little(0, 4) + Little(end, 8) + Little(1, 4);
    std::string classic = archive.substr(end);
    // Fields filled with ones tell a reader to take the value from the ZIP64 record.
    PutLittle(classic, 8, 0xFFFF, 2);
    PutLittle(classic, 10, 0xFFFF, 2);
    PutLittle(classic, 12, 0xFFFFFFFF, 4);
    PutLittle(classic, 16, 0xFFFFFFFF, 4);
    return archive.substr(0, end) + record + locator + classic;
}

// Loads `bytes` written to a file of their own.
bool Load(ZipDirectory& directory, const std::string& bytes) {
    // This object is destroyed on return, while the lookups in the tests come later and use what
    // Load kept in `directory`.
    ScopedWorkingDirectory dir;
    dir.WriteFile("a.sts", bytes);
    return directory.Load((dir.Path() / "a.sts").string());
}

const char* const kForms = "DataTesmar/fs/forms.txt";
// Has to equal the content of kForms in the archive byte for byte, because the expected CRC is
// computed from it.
const std::string kFormsText = "one file, many path forms\n";

} // namespace

TEST(ZipDirectory, RecordsTheCrcOfEveryFileEntry) {
    const std::string archive = ReadWholeFile(TestArchivePath());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The 1000 bytes in front move the directory away from the offset that the end record gives,
    // so the loader has to allow for the shift.
    for (const Case& c : {Case{"as packed", archive}, Case{"with data in front", std::string(1000, 'x') + archive},
                          Case{"with ZIP64 end records", AsZip64(archive)}}) {
        SCOPED_TRACE(c.name);
        ZipDirectory directory;
        ASSERT_TRUE(Load(directory, c.bytes)) << directory.GetError();
        const uint32_t* crc = directory.FindCrc(kForms);
        ASSERT_NE(crc, nullptr);
        EXPECT_EQ(*crc, Crc32(kFormsText.data(), kFormsText.size()));
        EXPECT_EQ(directory.FindCrc("DataTesmar/fs/"), nullptr) << "folders are no entries";
        EXPECT_EQ(directory.FindCrc("DataTesmar/fs/FORMS.TXT"), nullptr) << "names match exactly";
        EXPECT_EQ(directory.FindCrc("DataTesmar/fs/nothing-here.txt"), nullptr);
    }
}

TEST(ZipDirectory, RefusesADirectoryItCannotTrust) {
    const std::string archive = ReadWholeFile(TestArchivePath()), zip64 = AsZip64(archive);
    const size_t end = EndRecord(archive), first = FirstDirectoryEntry(archive);
    ASSERT_NE(end, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    // A count only one too high. The walk over the entries has to notice that the last one is
    // missing.
    const uint64_t oneMore = GetLittle(archive, end + 10, 2) + 1u;
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Each patch names an offset, a value and a width in bytes. The two entry counts, at 8 and 10,
    // are changed together so that they still agree. They get 0xFFFE because 0xFFFF would mean
    // "see the ZIP64 record". In the last case the upper half of the attributes, 0xA1FF, is a Unix
    // file mode whose type bits mark a symbolic link.
    for (const Case& c : std::initializer_list<Case>{
             {"shorter than an end record", archive.substr(end + 1), "too short"},
             {"without its end record", archive.substr(0, end), "no end-of-directory record"},
             {"a directory larger than the file", With(archive, {{end + 12, archive.size(), 4}}),
              "larger than the file"},
             {"more entries than the directory holds",
              With(archive, {{end + 8, 0xFFFE, 2}, {end + 10, 0xFFFE, 2}}), "more entries"},
             {"one entry more than recorded", With(archive, {{end + 8, oneMore, 2}, {end + 10, oneMore, 2}}),
              "damaged directory entry"},
             {"a name running past the directory", With(archive, {{first + 28, 0xFFFF, 2}}), "running past its end"},
             {"several disks", With(archive, {{end + 4, 1, 2}}), "several disks"},
             {"a ZIP64 locator pointing past the file", With(zip64, {{zip64.rfind("PK\x06\x07") + 8, zip64.size(), 8}}),
              "outside the file"},
             {"a symbolic link entry", With(archive, {{first + 38, 0xA1FF0000, 4}}), "symbolic link"}}) {
        SCOPED_TRACE(c.name);
        ZipDirectory directory;
        EXPECT_FALSE(Load(directory, c.bytes));
        EXPECT_NE(directory.GetError().find(c.error), std::string::npos) << directory.GetError();
        // An error found halfway through the directory must not leave the entries read before it.
        EXPECT_EQ(directory.GetEntryCount(), 0u);
        EXPECT_EQ(directory.FindCrc(kForms), nullptr);
    }

    ZipDirectory missing;
    EXPECT_FALSE(missing.Load("/nonexistent/Nothing.sts"));
    EXPECT_EQ(missing.GetError(), "cannot be opened");
}

TEST(ZipDirectory, ANameRecordedTwiceHasNoCrc) {
    // Two entries whose names have one length: the second renamed to the first.
    std::string archive = ReadWholeFile(TestArchivePath());
    const std::string first = "DataTesmar/fs/collision/yd5cous7.txt", second = "DataTesmar/fs/collision/o16ztj0g.txt";
    // A ZIP stores each name twice, in front of the file's data and in the directory. Starting at
    // the first directory entry skips the copy in front of the data.
    const size_t at = archive.find(second, FirstDirectoryEntry(archive));
    ASSERT_NE(at, std::string::npos);
    // Both names have the same length, so all recorded sizes and offsets remain correct and the
    // load succeeds.
    archive.replace(at, second.size(), first);

    ZipDirectory directory;
    ASSERT_TRUE(Load(directory, archive)) << directory.GetError();
    EXPECT_EQ(directory.FindCrc(first), nullptr) << "which of the two a reader gets is unknown";
    // The doubled name costs only its own CRC; other entries keep theirs.
    EXPECT_NE(directory.FindCrc(kForms), nullptr);
}

TEST(ZipDirectory, FindsTheOneSpellingOfANameInAnyCase) {
    ZipDirectory directory;
    ASSERT_TRUE(directory.Load(TestArchivePath())) << directory.GetError();
    for (const char* name : {"DataTesmar/fs/Mixed/Case.txt", "datatesmar/FS/mixed/case.TXT"}) {
        SCOPED_TRACE(name);
        const std::string* spelling = directory.FindSpelling(name);
        ASSERT_NE(spelling, nullptr);
        EXPECT_EQ(*spelling, "DataTesmar/fs/Mixed/Case.txt");
    }
    // The whole name has to match, so a longer name that begins with an entry's name finds
    // nothing.
    EXPECT_EQ(directory.FindSpelling("DataTesmar/fs/Mixed/Case.txt.bak"), nullptr);

    // Another entry renamed to the first's name in capitals: two spellings, neither chosen.
    std::string archive = ReadWholeFile(TestArchivePath());
    const std::string first = "DataTesmar/fs/collision/yd5cous7.txt", second = "DataTesmar/fs/collision/o16ztj0g.txt";
    const size_t at = archive.find(second, FirstDirectoryEntry(archive));
    ASSERT_NE(at, std::string::npos);
    archive.replace(at, second.size(), "DataTesmar/fs/collision/YD5COUS7.txt");
    ZipDirectory twice;
    ASSERT_TRUE(Load(twice, archive)) << twice.GetError();
    // Even a name that matches one entry exactly gets no answer here, because the other entry
    // differs from it only in case.
    EXPECT_EQ(twice.FindSpelling(first), nullptr);
    EXPECT_NE(twice.FindCrc(first), nullptr) << "the exact names still have their CRCs";
}
