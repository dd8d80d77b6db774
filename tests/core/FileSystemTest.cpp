/*
 * Checks FileSystem, which turns many spellings of a path into one name under the data folder and
 * reads that file from a password-protected archive. A read looks in the memory files first, then
 * in the cache, then in the archive, and the read observer hears the length of the archive reads,
 * with 0 for a missing or empty file. The tests use that observer to tell a cache hit from a real
 * read. Archives are mounted in PhysicsFS, whose state belongs to the whole process, so layers
 * over the same archive share one mount. The later tests feed in damaged entries, wrong passwords
 * and false sizes, which must read as missing and leave a log line.
 */
#include "nimbar/core/FileSystem.h"

#include "nimbar/core/Crc32.h"
#include "nimbar/core/Log.h"
#include "support/ScopedWorkingDirectory.h"
#include "support/TestArchive.h"
#include "support/ZipBytes.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A layer of its own over an archive, recording what it reports to the loader bar.
struct Layer {
    explicit Layer(const char* archive, std::string folder = "DataTesmar",
                   std::string password = FileSystem::kArchivePassword)
        : fs(std::move(folder), archive, std::move(password)) {
        // The observer holds the address of this Layer, so a Layer must not be copied or moved
        // once it is built.
        fs.SetReadObserver([this](int length) { reports.push_back(length); });
    }
    // Turns a null result into "<missing>", which keeps a missing file apart from an empty one,
    // read as "". The string is built from the length, so zero bytes inside a file survive.
    std::string Read(const std::string& path) {
        int length = -1;
        const char* data = fs.ReadFile(path, length);
        return data ? std::string(data, static_cast<size_t>(length)) : "<missing>";
    }
    FileSystem fs;
    std::vector<int> reports;
};

// A wrong password that passes the encryption's one-byte check for `entry`
// of a mounted archive: about 1 in 256 candidates does.
std::string WrongPasswordPassingTheCheck(const std::string& entry) {
    // The archive holding `entry` must be mounted before this is called, as the open goes straight
    // to PhysicsFS, which takes the password after a "$" behind the name. An open that succeeds
    // means the check byte matched. With 1 chance in 256 for each try, 100000 tries practically
    // never run out; if they do, the result is empty and the caller has to stop.
    for (int i = 0; i < 100000; ++i) {
        const std::string candidate = "wrong password " + std::to_string(i);
        if (PHYSFS_File* file = PHYSFS_openRead((entry + "$" + candidate).c_str())) {
            PHYSFS_close(file);
            return candidate;
        }
    }
    return {};
}

// Reads `path` twice through `layer`: both reads must be missing, not
// cached, and logged with `logged` in the line.
void ExpectMissingAndLogged(Layer& layer, const std::string& path, const std::string& logged) {
    // Emptying the log first makes sure that a match comes from these two reads and not from an
    // earlier test.
    Log::Get().Clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(layer.Read(path), "<missing>");
    EXPECT_EQ(layer.Read(path), "<missing>") << "not cached: tried again";
    testing::internal::GetCapturedStdout();
    // Counts the reports of the layer's whole life, so the layer passed in must not have read
    // anything yet.
    EXPECT_EQ(layer.reports, (std::vector<int>{0, 0}));
    EXPECT_NE(Log::Get().GetText().find(logged), std::string::npos)
        << Log::Get().GetText();
}

// A line of /proc/self/status in bytes ("VmPeak", "VmSize"); -1 when missing.
long long ProcessMemory(const std::string& key) {
    std::ifstream status("/proc/self/status");
    // A line looks like "VmSize:     2048 kB". The colon is part of the comparison, so a longer
    // key with the same beginning does not match; stoll skips the blanks and stops before "kB",
    // and 2048 becomes 2097152 bytes.
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;
    return -1;
}

} // namespace

TEST(FileSystem, ResolvesEveryPathFormUnderTheDataFolder) {
    FileSystem fs("DataTesmar", "");
    struct Case {
        const char* in;
        const char* out;
    };
    // Only the front of the path is replaced here: "./", "../", or the data folder's name in
    // either form. Separators further on stay as they are, so "data\img\a.png" keeps its second
    // backslash. Folding them is the work of NormalizePath.
    for (const Case& c : std::initializer_list<Case>{{"img/a.png", "DataTesmar/img/a.png"},
                                                     {"./img/a.png", "DataTesmar/img/a.png"},
                                                     {"Data/img/a.png", "DataTesmar/img/a.png"},
                                                     {"data\\img\\a.png", "DataTesmar/img\\a.png"},
                                                     {"DataTesmar/img/a.png", "DataTesmar/img/a.png"},
                                                     {"../img/a.png", "DataTesmar/img/a.png"},
                                                     {"", "DataTesmar/"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fs.ResolveDataPath(c.in), c.out);
    }

    // With "." as data folder the resolved path starts with "./", and NormalizePath drops that
    // dot, leaving a leading "/".
    FileSystem dot(".", "");
    std::string path = dot.ResolveDataPath("img/a.png");
    EXPECT_EQ(path, "./img/a.png");
    FileSystem::NormalizePath(path);
    EXPECT_EQ(path, "/img/a.png");

}

// Normalising a normalised path changes nothing, so one file never gets two
// cache keys: every run of separators, of either kind, folds into one "/".
TEST(FileSystem, NormalizingTwiceChangesNothing) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : std::initializer_list<Case>{{"a///b", "a/b"},
                                                     {"a\\\\\\b", "a/b"},
                                                     {"a/\\/\\b//", "a/b/"},
                                                     {"./img//a.png", "/img/a.png"},
                                                     {"DataTesmar////img/a.png", "DataTesmar/img/a.png"}}) {
        SCOPED_TRACE(c.in);
        std::string path = c.in;
        FileSystem::NormalizePath(path);
        EXPECT_EQ(path, c.out);
        FileSystem::NormalizePath(path);
        EXPECT_EQ(path, c.out);
    }
}

TEST(FileSystem, MakesStoredPathsRelativeToTheDataFolder) {
    FileSystem fs("DataTesmar", "");
    struct Case {
        const char* in;
        const char* out;
    };
    // Unlike ResolveDataPath, this also turns the remaining backslashes into "/". A path outside
    // the data folder comes back unchanged.
    for (const Case& c : std::initializer_list<Case>{{"DataTesmar\\seq\\a.seq", "seq/a.seq"},
                                                     {"./data/seq/a.seq", "seq/a.seq"},
                                                     {"Data/seq/a.seq", "seq/a.seq"},
                                                     {"other/a.seq", "other/a.seq"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fs.MakeRelativeDataPath(c.in), c.out);
    }
}

TEST(FileSystem, ReadsEveryPathFormOfOneFileFromTheArchive) {
    Layer layer(TestArchivePath());
    ASSERT_TRUE(layer.fs.IsMounted());
    for (const char* path : {"fs/forms.txt", "./fs/forms.txt", "Data/fs/forms.txt", "data\\fs\\forms.txt",
                             "DataTesmar/fs/forms.txt", "../fs/forms.txt", "FS/FORMS.TXT"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(layer.Read(path), "one file, many path forms\n");
    }
    // The text has 26 bytes. Seven reads with a single report mean that all seven spellings, the
    // one in capitals included, lead to the same cache entry.
    EXPECT_EQ(layer.reports, std::vector<int>{26}) << "read from the archive once, then from the cache";
}

TEST(FileSystem, CachesByPathIgnoringCase) {
    Layer layer(TestArchivePath());
    int length = 0;
    const char* first = layer.fs.ReadFile("fs/Mixed/Case.txt", length);
    const char* second = layer.fs.ReadFile("fs/mixed/case.TXT", length);
    ASSERT_NE(first, nullptr);
    // This compares the two addresses, not the text, so a second copy of the same bytes would
    // fail.
    EXPECT_EQ(first, second) << "one cache entry for both spellings";
    EXPECT_EQ(first[length], '\0') << "bytes are 0-terminated";
    EXPECT_EQ(layer.reports.size(), 1u) << "a cache hit opens nothing and reports nothing";

}

TEST(FileSystem, ReadsAnEntryNamedInAnotherCaseFromTheArchive) {
    Layer layer(TestArchivePath());
    // The layer is new, so its cache cannot help: the archive look-up itself has to ignore case.
    EXPECT_EQ(layer.Read("FS/MIXED/CASE.TXT"), "upper and lower case\n") << "a first read, not a cache hit";
    EXPECT_EQ(layer.reports.size(), 1u);
    EXPECT_EQ(layer.fs.GetLastPath(), "DataTesmar/fs/Mixed/Case.txt") << "the archive's own spelling";
}

TEST(FileSystem, HandedOutBytesStayValidWhileTheCacheGrows) {
    Layer layer(ManyArchivePath());
    int length = 0;
    std::vector<const char*> handedOut;
    // The pointers are kept while 1100 entries go into the cache, and are read only afterwards. A
    // cache that moved its bytes when it grew would leave the early ones dangling.
    for (int i = 0; i < 1100; ++i) handedOut.push_back(layer.fs.ReadFile("many/" + std::to_string(i) + ".txt", length));
    for (int i = 0; i < 1100; ++i) {
        ASSERT_NE(handedOut[static_cast<size_t>(i)], nullptr) << i;
        // Built without a length, so this relies on the 0 byte that follows the cached bytes.
        EXPECT_EQ(std::string(handedOut[static_cast<size_t>(i)]), std::to_string(i) + "\n");
    }
    EXPECT_EQ(layer.fs.ReadFile("many/0.txt", length), handedOut[0]) << "still the cached bytes";
    EXPECT_EQ(layer.reports.size(), 1100u);
}

TEST(FileSystem, KeepsTwoPathsWithOneCrcApart) {
    const std::string a = "DataTesmar/fs/collision/yd5cous7.txt", b = "DataTesmar/fs/collision/o16ztj0g.txt";
    // If the two names stopped colliding, the rest would pass without testing anything, so the
    // test ends here in that case.
    ASSERT_EQ(Crc32(a.data(), a.size(), true), Crc32(b.data(), b.size(), true)) << "the fixture must collide";
    Layer layer(TestArchivePath());
    EXPECT_EQ(layer.Read("fs/collision/yd5cous7.txt"), "first of two paths with one CRC-32\n");
    EXPECT_EQ(layer.Read("fs/collision/o16ztj0g.txt"), "second of two paths with one CRC-32\n");
    // The third read comes from the cache. A cache that went by the CRC alone would hand out the
    // same text for both paths.
    EXPECT_EQ(layer.Read("fs/collision/yd5cous7.txt"), "first of two paths with one CRC-32\n");
    EXPECT_EQ(layer.reports.size(), 2u);
}

TEST(FileSystem, FindsMemoryFilesBeforeTheArchiveUncachedUntilTheyAreRemoved) {
    Layer layer(TestArchivePath());
    // Keys must come from CacheKey, because a read looks up the key of its own path; that is how
    // "./FS/Forms.txt" finds the entry made for "fs/forms.txt".
    const FileSystem::MemoryFiles files{{layer.fs.CacheKey("fs/forms.txt"), "held in memory"},
                                        {layer.fs.CacheKey("fs/only-here.txt"), std::string("a\0b", 3)},
                                        {layer.fs.CacheKey("fs/blank.txt"), ""}};
    // The layer is given a pointer to the map, so `files` has to live until the pointer is taken
    // back with nullptr below.
    layer.fs.SetMemoryFiles(&files);
    struct Case {
        const char* path;
        std::string read;
    };
    for (const Case& c : {Case{"./FS/Forms.txt", "held in memory"}, Case{"Data/fs/only-here.txt", std::string("a\0b", 3)},
                          Case{"fs/blank.txt", ""}, Case{"fs/Mixed/Case.txt", "upper and lower case\n"},
                          Case{"fs/nothing-here.txt", "<missing>"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(layer.Read(c.path), c.read);
    }
    int length = -1;
    const char* blank = layer.fs.ReadFile("fs/blank.txt", length);
    ASSERT_NE(blank, nullptr) << "an empty memory file exists";
    EXPECT_EQ(blank[0], '\0');
    // Of the five paths, three are found in memory and report nothing. The other two go to the
    // archive: "upper and lower case" with its line end is 21 bytes, and the missing file reports
    // 0.
    EXPECT_EQ(layer.reports, (std::vector<int>{21, 0})) << "only the archive's reads are reported";

    layer.fs.SetMemoryFiles(nullptr);
    EXPECT_EQ(layer.Read("fs/forms.txt"), "one file, many path forms\n") << "never cached";
    EXPECT_EQ(layer.Read("fs/only-here.txt"), "<missing>");
}

TEST(FileSystem, ALayerOverAnArchiveMountedBeforeLeavesItMountedWhenItGoes) {
    Layer first(TestArchivePath());
    {
        // Both layers name one archive, which is already mounted when the second is built. The
        // inner scope destroys the second one; if it unmounted the archive on its way out, the
        // first layer's next read would be missing.
        Layer second(TestArchivePath());
        ASSERT_TRUE(second.fs.IsMounted());
        EXPECT_EQ(second.Read("fs/forms.txt"), "one file, many path forms\n");
    }
    // Not in the first layer's cache yet: read from the archive.
    EXPECT_EQ(first.Read("fs/Mixed/Case.txt"), "upper and lower case\n");
    EXPECT_EQ(first.reports.size(), 1u);
}

TEST(FileSystem, ReportsMissingAndEmptyFilesWithoutCachingThem) {
    Layer layer(TestArchivePath());
    int length = -1;
    EXPECT_EQ(layer.fs.ReadFile("", length), nullptr);
    EXPECT_TRUE(layer.reports.empty()) << "an empty path reports nothing";

    EXPECT_EQ(layer.fs.ReadFile("fs/nothing-here.txt", length), nullptr);
    // The length was -1 before, so a failed read sets it to 0.
    EXPECT_EQ(length, 0);

    for (int i = 0; i < 2; ++i) {
        const char* empty = layer.fs.ReadFile("fs/empty.txt", length);
        ASSERT_NE(empty, nullptr) << "an empty file exists";
        EXPECT_EQ(length, 0);
        EXPECT_EQ(empty[0], '\0');
    }
    // One report for the missing file and one for each of the two reads of the empty one.
    EXPECT_EQ(layer.reports, (std::vector<int>{0, 0, 0})) << "the empty file is read again each time";

    // Old contents show that an empty file clears the vector while still returning true. The
    // string below checks the same for a failed read, which returns false.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_TRUE(layer.fs.ReadFileToVector("fs/empty.txt", bytes));
    EXPECT_TRUE(bytes.empty());
    std::string text = "old";
    EXPECT_FALSE(layer.fs.ReadFileToString("fs/nothing-here.txt", text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(layer.fs.ReadFileToString("fs/forms.txt", text));
    EXPECT_EQ(text, "one file, many path forms\n");
}

TEST(FileSystem, WithoutTheArchiveEveryReadIsMissing) {
    // Building a layer over an archive that does not exist is no error; IsMounted tells, and reads
    // come back missing.
    Layer layer("/nonexistent/Nothing.sts");
    EXPECT_FALSE(layer.fs.IsMounted());
    EXPECT_EQ(layer.Read("fs/forms.txt"), "<missing>");
    EXPECT_EQ(layer.Read("fs/forms.txt"), "<missing>");
    EXPECT_EQ(layer.reports, (std::vector<int>{0, 0}));
}

TEST(FileSystem, ADamagedEntryReadsAsMissingWithALogLine) {
    Layer layer(BrokenArchivePath());
    Log::Get().Clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(layer.Read("broken/long.txt"), "<missing>");
    EXPECT_EQ(layer.Read("broken/long.txt"), "<missing>") << "not cached: tried again";
    testing::internal::GetCapturedStdout();
    EXPECT_NE(Log::Get().GetText().find("[FileSystem] short read of DataTesmar/broken/long.txt"), std::string::npos);
    EXPECT_EQ(layer.reports, (std::vector<int>{0, 0}));
    // The damage stays with its entry: the same layer still reads the neighbour.
    EXPECT_EQ(layer.Read("broken/fine.txt"), "an intact entry next to a damaged one\n");
}

// ReadFile hands out the length as an int, which ends at 2147483647, so a larger claim cannot be
// expressed and is refused before any bytes are read into a result.
TEST(FileSystem, AnEntryClaimingOverTwoGigabytesReadsAsMissingWithALogLine) {
    Layer layer(BrokenArchivePath());
    Log::Get().Clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(layer.Read("broken/huge.txt"), "<missing>");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(Log::Get().GetText().find("[FileSystem] DataTesmar/broken/huge.txt has no usable length"),
              std::string::npos)
        << Log::Get().GetText();
    EXPECT_EQ(layer.reports, (std::vector<int>{0}));
}

TEST(FileSystem, AnEntryWithOneChangedByteFailsItsCrcAndReadsAsMissing) {
    // One entry of each kind, because a stored entry passes through no decompressor that could
    // notice the change; there the CRC is the only check on the bytes.
    for (const char* path : {"broken/flipped-stored.txt", "broken/flipped-deflated.txt"}) {
        SCOPED_TRACE(path);
        // A new layer for each path, as ExpectMissingAndLogged expects exactly two reports.
        Layer layer(BrokenArchivePath());
        ExpectMissingAndLogged(layer, path, "[FileSystem] DataTesmar/" + std::string(path) + " fails its CRC-32 check");
    }
}

TEST(FileSystem, AWrongPasswordPassingTheOneByteCheckReadsAsMissing) {
    // A stored entry would read as garbage of the right length; a deflated one
    // mostly fails to inflate first, and is checked all the same.
    struct Case {
        const char* path;
        const char* logged;
        std::string start; // of the entry, read with the right password
    };
    // The deflated case looks only for the path in the log, since either the inflating or the CRC
    // check may be what fails.
    for (const Case& c : {Case{"broken/stored.txt", "[FileSystem] DataTesmar/broken/stored.txt fails its CRC-32 check",
                               "a small entry kept as it is\n"},
                          Case{"broken/deflated.txt", "DataTesmar/broken/deflated.txt",
                               "line 0 of an entry that packs well\n"}}) {
        SCOPED_TRACE(c.path);
        // Must come before the search for a wrong password, as this layer mounts the archive that
        // the search opens entries in. It is also read at the end, to show that the entry itself
        // is intact.
        Layer right(BrokenArchivePath());
        const std::string wrong = WrongPasswordPassingTheCheck("DataTesmar/" + std::string(c.path));
        ASSERT_FALSE(wrong.empty());
        Layer layer(BrokenArchivePath(), "DataTesmar", wrong);
        ExpectMissingAndLogged(layer, c.path, c.logged);
        EXPECT_EQ(right.Read(c.path).substr(0, c.start.size()), c.start);
    }
}

// The entry's directory claims 1.5 GB more than it holds: the read must not
// reserve what the claim says before any byte arrives. The process's peak of
// address space shows a reservation even when its pages are never touched.
TEST(FileSystem, AClaimBeyondTheArchiveReservesNoMoreThanWhatArrives) {
    Layer layer(BrokenArchivePath());
    EXPECT_EQ(layer.Read("broken/fine.txt"), "an intact entry next to a damaged one\n"); // warm up PhysicsFS
    Log::Get().Clear();
    const long long before = ProcessMemory("VmSize");
    // ProcessMemory gives -1 when the line is missing, and the limit below would mean nothing
    // then.
    ASSERT_GT(before, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(layer.Read("broken/claims.txt"), "<missing>");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(Log::Get().GetText().find("[FileSystem] short read of DataTesmar/broken/claims.txt"), std::string::npos)
        << Log::Get().GetText();
    // VmPeak is the highest size the process has had, so a reservation shows even after it was
    // released. The limit of 256 MiB leaves room for ordinary growth but lies far below the 1.5 GB
    // claimed.
    EXPECT_LT(ProcessMemory("VmPeak") - before, 256LL << 20);
}

// The archive library follows a link entry by reading as many bytes as the
// link claims, on any look-up of its name: a link claiming 2 GiB made a
// look-up allocate them. An archive holding a link is never mounted.
TEST(FileSystem, AnArchiveHoldingALinkIsNotMountedAndEveryReadIsMissing) {
    const std::string broken = ReadWholeFile(BrokenArchivePath());
    // A ZIP file holds each name twice, before the entry's data and in the directory at the end.
    // The search starts at the directory, because only the entry there carries the attributes.
    const size_t name = broken.find("DataTesmar/broken/huge.txt", FirstDirectoryEntry(broken));
    ASSERT_NE(name, std::string::npos);
    constexpr size_t kNameInEntry = 46, kAttributesInEntry = 38;
    ScopedWorkingDirectory dir;
    // In a directory entry the name follows 46 fixed bytes and the attributes start at byte 38, so
    // the four bytes to change begin 8 before the name. Their upper half is a Unix file mode:
    // 0xA1A4 is octal 120644, a symbolic link.
    dir.WriteFile("linked.sts", With(broken, {{name - kNameInEntry + kAttributesInEntry, 0xA1A40000, 4}}));

    Log::Get().Clear();
    testing::internal::CaptureStdout();
    // Measured before the layer is built, so that memory taken while mounting counts too.
    const long long before = ProcessMemory("VmSize");
    Layer layer((dir.Path() / "linked.sts").c_str());
    EXPECT_FALSE(layer.fs.IsMounted());
    EXPECT_EQ(layer.Read("broken/huge.txt"), "<missing>");
    // This entry is intact in the same archive; it is missing because one link keeps the whole
    // archive from being mounted.
    EXPECT_EQ(layer.Read("broken/fine.txt"), "<missing>");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(Log::Get().GetText().find("holds a symbolic link, \"DataTesmar/broken/huge.txt\": not mounted"),
              std::string::npos)
        << Log::Get().GetText();
    EXPECT_EQ(layer.reports, (std::vector<int>{0, 0}));
    EXPECT_LT(ProcessMemory("VmPeak") - before, 256LL << 20);
}
