// How -o and --in-place replace files when things go wrong from outside: signals sent to
// the running program, a run killed outright, another user's files, and a replacement
// that fails after others went through. Real processes, real signals, a real user.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Snapshot = std::vector<std::pair<std::string, std::string>>;

const std::string table = "CREATOR=TAGLOOM 1.0\r\nKEYWORD=cat\r\nLINK=/c\r\n";
const std::string linkedCat = R"(<a href="/c">cat</a>)";

class ReplacementTest : public testing::Test {
protected:
    ReplacementTest() {
        folder.write("tagloom.dat", table);
        folder.write("out.txt", "old output");
        folder.write("a.txt", "a cat\n");
    }

    // tagloom-link writing to out.txt from a pipe that stays open: once its temporary
    // file is there, it waits for more input.
    std::unique_ptr<RunningProgram> startWaitingForInput() {
        auto program = std::make_unique<RunningProgram>(folder, std::vector<std::string>{"-o", "out.txt"});
        program->sendInput("a cat, and ");
        EXPECT_TRUE(waitUntil([&] { return !temporaryFilesIn(folder.path()).empty(); }));
        return program;
    }

    TempFolder folder;
};

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Each ending signal removes the temporary file, leaves the old output, and ends the
// program by that same signal, as the shell that sent it expects. Meanwhile the
// temporary file was readable by its owner alone.
TEST_F(ReplacementTest, AnEndingSignalRemovesTheTemporaryFileAndEndsTheProgramAsItSays) {
    const Snapshot before = folder.snapshot();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const auto program = startWaitingForInput();
        const std::vector<std::string> temporaries = temporaryFilesIn(folder.path());
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_TRUE(temporaries[0].starts_with(".out.txt.tagloom-")) << temporaries[0];
        EXPECT_EQ(modeOf(folder.path() / temporaries[0]), 0600u);
        program->signal(signal);
        const ProgramRun run = program->wait();
        EXPECT_EQ(run.signal, signal);
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// SIGKILL leaves the temporary file; the next run in that folder sees that its process is
// gone and removes it.
TEST_F(ReplacementTest, TheNextRunRemovesWhatAKilledRunLeft) {
    const auto program = startWaitingForInput();
    program->signal(SIGKILL);
    EXPECT_EQ(program->wait().signal, SIGKILL);
    const std::vector<std::string> left = temporaryFilesIn(folder.path());
    ASSERT_EQ(left.size(), 1u);

    folder.write("other.txt", "x");  // a file that merely shares the folder stays
    const ProgramRun run = runTagloomLink(folder, {"--in-place", "a.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.snapshot(), (Snapshot{{"a.txt", "a " + linkedCat + "\n"},
                                           {"other.txt", "x"},
                                           {"out.txt", "old output"},
                                           {"tagloom.dat", table}}));
}

// Run as root, as an administrator would: the file stays its owner's, with its mode.
TEST_F(ReplacementTest, InPlaceKeepsTheOwnerAndGroupOfAnotherUsersFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can rewrite another user's file";
    const auto [uid, gid] = unprivilegedUser();
    const fs::path file = folder.path() / "a.txt";
    ASSERT_EQ(chown(file.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(runTagloomLink(folder, {"--in-place", "a.txt"}).status, 0);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, uid);
    EXPECT_EQ(status.st_gid, gid);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.read("a.txt"), "a " + linkedCat + "\n");
}

// A user who is not in the file's group cannot give the new file that group: it gets the
// user's own, and that group gets no more access than everybody else has.
TEST_F(ReplacementTest, AGroupThatCannotBeKeptGetsNoMoreAccessThanOthers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const auto [uid, gid] = unprivilegedUser();
    const fs::path file = folder.path() / "a.txt";
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(chown(file.c_str(), uid, 0), 0);  // group root, which the user is not in
    ASSERT_EQ(chmod(file.c_str(), 0664), 0);
    const ProgramRun run = runTagloomLink(folder, {"--in-place", "a.txt"}, {.unprivileged = true});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, uid);
    EXPECT_EQ(status.st_gid, gid);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(folder.read("a.txt"), "a " + linkedCat + "\n");
}

// In a folder that everyone may write to but that has the sticky bit (as /tmp has), a
// user may write into root's file b.txt of mode 0666 but may not replace it. So with a.txt
// first, both outputs are written, a.txt is replaced, b.txt's replacement fails: a.txt
// gets its old file back, and the message says that no file changed.
TEST_F(ReplacementTest, AReplacementThatFailsAfterOthersPutsThemBackAndSaysSo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    const auto [uid, gid] = unprivilegedUser();
    folder.write("b.txt", "b cat\n");
    ASSERT_EQ(chmod(folder.path().c_str(), 01777), 0);
    ASSERT_EQ(chown((folder.path() / "a.txt").c_str(), uid, gid), 0);
    ASSERT_EQ(chmod((folder.path() / "b.txt").c_str(), 0666), 0);
    const Snapshot before = folder.snapshot();
    const struct {
        std::vector<std::string> files;
        std::string err;
    } cases[] = {
        {{"a.txt", "b.txt"},
         "tagloom-link: b.txt: cannot write: Operation not permitted\n"
         "tagloom-link: no file was changed: every file is as it was\n"},
        {{"b.txt"}, "tagloom-link: b.txt: cannot write: Operation not permitted\n"},  // a lone file: one line
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--in-place"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const ProgramRun run = runTagloomLink(folder, args, {.unprivileged = true});
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(folder.snapshot(), before);
    }
}

TEST_F(ReplacementTest, OutputThroughADanglingLinkCreatesTheFileItNames) {
    fs::create_symlink("made.txt", folder.path() / "link.txt");
    const ProgramRun run = runTagloomLink(folder, {"-o", "link.txt", "a.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.txt"));
    EXPECT_EQ(folder.read("made.txt"), "a " + linkedCat + "\n");
}

}  // namespace
