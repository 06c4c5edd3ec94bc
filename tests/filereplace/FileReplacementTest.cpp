// Replacing a file, on real files in a scratch folder: the target is wholly old until the
// commit and wholly new after it, nothing is left behind, and a batch that cannot finish
// puts back what it replaced.
#include "FileReplacement.h"
#include "TemporaryNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

class FileReplacementTest : public testing::Test {
protected:
    FileReplacementTest() {
        std::random_device entropy;
        folder_ = fs::temp_directory_path() / ("tagloom-filereplace-" + std::to_string(entropy()));
        fs::create_directory(folder_);
    }
    ~FileReplacementTest() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream file(folder_ / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return std::move(bytes).str();
    }
    // The names in the folder, sorted.
    Names names() const {
        Names all;
        for (const fs::directory_entry& e : fs::directory_iterator(folder_)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    // The one temporary file in the folder.
    std::string temporary() const {
        Names found;
        for (const std::string& name : names())
            if (FileReplaceDetail::temporaryMaker(name)) found.push_back(name);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? "" : found[0];
    }

    fs::path folder_;
};

TEST_F(FileReplacementTest, TheTargetIsWhollyOldUntilTheCommitAndWhollyNewAfter) {
    write("t.txt", "old content, longer than the new");
    ReplacementFile file(path("t.txt"));
    file.write("ne");
    file.write("w");
    const std::string temporary = this->temporary();
    EXPECT_TRUE(temporary.starts_with(".t.txt.tagloom-")) << temporary;
    EXPECT_EQ(read("t.txt"), "old content, longer than the new");
    file.finish();
    EXPECT_EQ(read(temporary), "new");
    EXPECT_EQ(read("t.txt"), "old content, longer than the new");
    file.commit();
    EXPECT_EQ(read("t.txt"), "new");
    EXPECT_EQ(names(), Names{"t.txt"});
}

TEST_F(FileReplacementTest, AMissingTargetIsCreated) {
    ReplacementFile file(path("new.txt"));
    file.write("new");
    file.finish();
    file.commit();
    EXPECT_EQ(names(), Names{"new.txt"});
    EXPECT_EQ(read("new.txt"), "new");
}

TEST_F(FileReplacementTest, GoneBeforeTheCommitItLeavesTheTargetAsItWasAndNoTemporary) {
    write("t.txt", "old");
    {
        ReplacementFile writing(path("t.txt"));
        writing.write("new");
    }
    {
        ReplacementFile finished(path("t.txt"));
        finished.write("new");
        finished.finish();
    }
    {
        ReplacementFile missing(path("missing.txt"));
        missing.write("new");
    }
    EXPECT_EQ(names(), Names{"t.txt"});
    EXPECT_EQ(read("t.txt"), "old");
}

TEST_F(FileReplacementTest, AFolderOrAMissingFolderIsRefusedWithTheNameAsGiven) {
    fs::create_directory(folder_ / "sub");
    for (const std::string& name : {path("sub"), path("none/t.txt")}) {
        try {
            ReplacementFile file(name);
            ADD_FAILURE() << name << " was taken";
        } catch (const ReplacementError& e) {
            EXPECT_EQ(e.name(), name);
            EXPECT_TRUE(std::string(e.what()).starts_with(name + ": cannot write: ")) << e.what();
            EXPECT_FALSE(e.reason().empty());
        }
    }
    EXPECT_EQ(names(), Names{"sub"});
}

TEST_F(FileReplacementTest, ABatchPutsEveryFileInPlaceAndAFileGivenTwiceEndsWithTheLastContent) {
    write("a.txt", "old a");
    write("b.txt", "old b");
    ReplacementBatch batch;
    for (const auto& [name, content] : {std::pair{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}, {"a.txt", "newer a"}}) {
        ReplacementFile file(path(name));
        file.write(content);
        file.finish();
        batch.add(std::move(file));
    }
    EXPECT_EQ(read("a.txt"), "old a");
    batch.commitAll();
    EXPECT_EQ(read("a.txt"), "newer a");
    ReplacementBatch::waitForOldFiles();  // the kept old files go in the background
    EXPECT_EQ(names(), (Names{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(read("a.txt"), "newer a");
    EXPECT_EQ(read("b.txt"), "new b");
    EXPECT_EQ(read("c.txt"), "new c");
}

// All three are written; then, as another program might, a folder takes c's place, which
// no file can replace. a and b get their very old files back (a second name of a shows
// it), the new d goes again, and the error names what became of each.
TEST_F(FileReplacementTest, ABatchThatCannotFinishPutsBackWhatItReplaced) {
    write("a.txt", "old a");
    write("b.txt", "old b");
    write("c.txt", "old c");
    fs::create_hard_link(folder_ / "a.txt", folder_ / "a-second-name.txt");
    ReplacementBatch batch;
    for (const char* name : {"a.txt", "d.txt", "b.txt", "c.txt"}) {
        ReplacementFile file(path(name));
        file.write(std::string("new ") + name);
        file.finish();
        batch.add(std::move(file));
    }
    fs::remove(folder_ / "c.txt");
    fs::create_directory(folder_ / "c.txt");
    try {
        batch.commitAll();
        ADD_FAILURE() << "the batch went through";
    } catch (const BatchReplacementError& e) {
        EXPECT_EQ(e.name(), path("c.txt"));
        EXPECT_TRUE(e.changed.empty());
        EXPECT_EQ(e.unchanged, (Names{path("a.txt"), path("d.txt"), path("b.txt"), path("c.txt")}));
    }
    EXPECT_EQ(names(), (Names{"a-second-name.txt", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(read("a.txt"), "old a");
    EXPECT_EQ(read("b.txt"), "old b");
#ifndef _WIN32
    EXPECT_EQ(fs::hard_link_count(folder_ / "a.txt"), 2u);
#endif
}

#ifndef _WIN32

mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// While it is written, nobody but its owner may read the new content; once in place, it
// has the old file's permissions.
TEST_F(FileReplacementTest, TheTemporaryFileIsItsOwnersAloneUntilItTakesTheTargetsMode) {
    for (const mode_t mode : {0640, 0604, 0600, 0755, 0666}) {
        SCOPED_TRACE(mode);
        write("t.txt", "old");
        ASSERT_EQ(chmod(path("t.txt").c_str(), mode), 0);
        ReplacementFile file(path("t.txt"));
        file.write("new");
        EXPECT_EQ(modeOf(path(temporary())), 0600u);
        file.finish();
        file.commit();
        EXPECT_EQ(modeOf(path("t.txt")), mode);
    }
    ReplacementFile created(path("new.txt"));
    created.finish();
    created.commit();
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(modeOf(path("new.txt")), 0666 & ~mask);
}

// As `sed -i` does, as far as the process may: root gives the file back to its owner.
TEST_F(FileReplacementTest, TheOwnerAndGroupAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user here";
    const passwd* user = getpwnam("nobody");
    ASSERT_NE(user, nullptr);
    write("t.txt", "old");
    ASSERT_EQ(chown(path("t.txt").c_str(), user->pw_uid, user->pw_gid), 0);
    ASSERT_EQ(chmod(path("t.txt").c_str(), 02640), 0);
    ReplacementFile file(path("t.txt"));
    file.write("new");
    file.finish();
    file.commit();
    struct stat status {};
    ASSERT_EQ(stat(path("t.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, user->pw_uid);
    EXPECT_EQ(status.st_gid, user->pw_gid);
    EXPECT_EQ(status.st_mode & 07777, 02640u);
}

TEST_F(FileReplacementTest, ASymbolicLinkStaysAndTheFileItNamesIsWritten) {
    fs::create_directory(folder_ / "sub");
    write("sub/f.txt", "old");
    const struct {
        const char* link;
        const char* pointsTo;
        const char* written;  // the file that gets the content
    } cases[] = {
        {"to-file", "sub/f.txt", "sub/f.txt"},
        {"sub/relative", "f.txt", "sub/f.txt"},  // relative to the link's own folder
        {"to-link", "to-file", "sub/f.txt"},
        {"dangling", "sub/missing.txt", "sub/missing.txt"},  // created, as the shell's ">" does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_symlink(c.pointsTo, folder_ / c.link);
        ReplacementFile file(path(c.link));
        file.write(std::string("via ") + c.link);
        file.finish();
        file.commit();
        EXPECT_TRUE(fs::is_symlink(folder_ / c.link));
        EXPECT_EQ(read(c.written), std::string("via ") + c.link);
    }
    EXPECT_EQ(names(), (Names{"dangling", "sub", "to-file", "to-link"}));
}

TEST_F(FileReplacementTest, ALoopOfLinksIsRefused) {
    fs::create_symlink("two", folder_ / "one");
    fs::create_symlink("one", folder_ / "two");
    EXPECT_THROW(
        try { ReplacementFile file(path("one")); } catch (const ReplacementError& e) {
            EXPECT_EQ(e.reason(), "Too many levels of symbolic links");
            throw;
        },
        ReplacementError);
    EXPECT_EQ(names(), (Names{"one", "two"}));
}

// A process id that no process has now: a child's, once it has ended and been waited for.
pid_t goneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The first file replaced in a folder removes what a killed run plainly left there, and
// nothing that merely looks like it.
TEST_F(FileReplacementTest, LeftoversOfAKilledRunAreRemovedAndNothingElse) {
    const std::string gone = std::to_string(goneProcess()), running = std::to_string(getppid());
    write(".t.txt.tagloom-" + gone + "-abc123", "left by a killed run");
    write(".other.tagloom-" + gone + "-XYZ789", "also: any name in the folder");
    const Names kept = {
        ".t.txt.tagloom-" + running + "-abc123",  // its process still runs
        ".t.txt.tagloom-" + gone + "-abc12",      // not exactly the form
        "t.txt.tagloom-" + gone + "-abc123",
        ".t.txt.tagloom-" + gone + "-abc123.bak",
    };
    for (const std::string& name : kept) write(name, "kept");
    fs::create_directory(folder_ / (".dir.tagloom-" + gone + "-abc123"));
    fs::create_symlink("t.txt", folder_ / (".link.tagloom-" + gone + "-abc123"));
    Names expected = kept;
    expected.insert(expected.end(), {".dir.tagloom-" + gone + "-abc123", ".link.tagloom-" + gone + "-abc123", "t.txt"});
    if (geteuid() == 0) {  // another user's file
        const std::string foreign = ".foreign.tagloom-" + gone + "-abc123";
        write(foreign, "kept");
        ASSERT_EQ(chown(path(foreign).c_str(), getpwnam("nobody")->pw_uid, 0), 0);
        expected.push_back(foreign);
    }
    std::sort(expected.begin(), expected.end());

    ReplacementFile file(path("t.txt"));
    file.finish();
    file.commit();
    EXPECT_EQ(names(), expected);
}

#endif

}  // namespace
