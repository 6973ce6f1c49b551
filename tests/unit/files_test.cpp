// Sequential files on real files in a temporary folder: the bytes written, reading back, the
// error sequences and what a rewrite leaves behind when it fails or is cut off.
#include "platform/files.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/files_fault.hpp"

namespace {

namespace fs = std::filesystem;
using platform::FileMode;
using Step = platform::files_fault::Step;

// Drives numbered sequential files in a fresh folder per test and compares the bytes on disk, the
// folder's listing and the error codes raised. Files makes and removes the folder, and its
// save_line does one whole save from open to close. LockedFolder runs the saves in a child process
// with fewer rights, and FailedCommit repeats one test for several failing steps. pending_codes
// takes the queue, so each call sees only what was raised since the last one, and checking it also
// clears it for the next check.
std::vector<int> pending_codes() {
    std::vector<int> codes;
    for (const auto& error : platform::take_pending_errors()) codes.push_back(error.code);
    return codes;
}

class Files : public testing::Test {
   protected:
    // mkdtemp writes the real name over the X's in the string itself, so folder_ is set only after
    // the call.
    void SetUp() override {
        platform::take_pending_errors();
        std::string pattern = (fs::temp_directory_path() / "files_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        log_ = (folder_ / "Log.txt").string();
    }
    // Open files are closed before their folder goes. A planned failure that no step has met is
    // cleared, or it would strike the next test. The owner's rights are added back because
    // LockedFolder may have taken the write right away, without which remove_all could not empty
    // the folder.
    void TearDown() override {
        platform::close_all_files();
        platform::files_fault::clear();
        platform::take_pending_errors();
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file when the method returns.
    void write_raw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that is missing reads as an empty string, so comparing with "" would not prove that
    // the file exists.
    std::string read_raw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The files in the folder: a failed or cut-off rewrite leaves no temporary file behind.
    std::vector<std::string> folder_listing() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        // The order of a directory listing is unspecified: a test that expects more than one name
        // has to sort first.
        return names;
    }

    // Uses number 1 and reports nothing itself: failures of the open, a print or the close wait in
    // the error queue for the caller to check.
    void save_line(const std::string& path, const std::vector<std::int32_t>& values) {
        platform::open_file(path, FileMode::Output, 1);
        for (std::int32_t v : values) platform::print_to_file(1, v);
        platform::end_file_line(1);
        platform::close_file(1);
    }

    fs::path folder_;
    // Only a path: SetUp puts no file there, so each test decides what the rewrite or the read
    // finds.
    std::string log_;
};

// Has the form the writer itself produces but differs from every line the tests save, so an
// untouched file cannot pass for a rewritten one.
const std::string kOldLog = " 1  2  0  3  4  5  6  7 \r\n";

TEST_F(Files, PresentOnlyForARegularFile) {
    EXPECT_FALSE(platform::file_is_present(log_));
    write_raw(log_, "");
    EXPECT_TRUE(platform::file_is_present(log_));
    fs::create_directory(folder_ / "Folder");
    EXPECT_FALSE(platform::file_is_present((folder_ / "Folder").string()));
}

// A number takes a sign place (a space or a minus), its digits and one space, and the line ends in
// CR LF. Eight zeros give 8 * 3 + 2 = 26 bytes; the second line has 18 digits, so 18 + 8 + 8 + 2 =
// 36. The second save also shows that an existing file is replaced, not appended to.
TEST_F(Files, WritesThePlayLogsExactBytes) {
    save_line(log_, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(read_raw(log_), " 0  0  0  0  0  0  0  0 \r\n");
    EXPECT_EQ(read_raw(log_).size(), 26u);
    save_line(log_, {812, 530, 0, 84, 0, 44, -216, 975});
    EXPECT_EQ(read_raw(log_), " 812  530  0  84  0  44 -216  975 \r\n");
    EXPECT_EQ(read_raw(log_).size(), 36u);
    EXPECT_TRUE(pending_codes().empty());
}

// Covers the limits of both widths, all on one line. The fields start at 12345, which is in
// neither list, so a read that left its field alone would show.
TEST_F(Files, NumbersWrittenReadBackUnchanged) {
    const std::vector<std::int32_t> wide = {INT32_MIN, INT32_MAX, -1, 0, 1, 975};
    const std::vector<std::int16_t> narrow = {INT16_MIN, INT16_MAX, -216, 0, 87};
    platform::open_file(log_, FileMode::Output, 3);
    for (std::int32_t v : wide) platform::print_to_file(3, v);
    for (std::int16_t v : narrow) platform::print_to_file(3, v);
    platform::end_file_line(3);
    platform::close_file(3);

    platform::open_file(log_, FileMode::Input, 3);
    for (std::int32_t expected : wide) {
        std::int32_t field = 12345;
        platform::input_number_from_file(3, field);
        EXPECT_EQ(field, expected);
    }
    for (std::int16_t expected : narrow) {
        std::int16_t field = 12345;
        platform::input_number_from_file(3, field);
        EXPECT_EQ(field, expected);
    }
    platform::close_file(3);
    EXPECT_TRUE(pending_codes().empty());
}

// The four refused calls raise 52 each, two opens, a print and a close, and the refused opens
// create no file. 255 is the last valid number.
TEST_F(Files, NumbersOutsideOneTo255AreBadFileNumbers) {
    platform::open_file(log_, FileMode::Output, 0);
    platform::open_file(log_, FileMode::Output, 256);
    platform::print_to_file(256, 1);
    platform::close_file(-1);
    EXPECT_EQ(pending_codes(), (std::vector<int>{52, 52, 52, 52}));
    EXPECT_FALSE(platform::file_is_present(log_));
    platform::open_file(log_, FileMode::Output, 255);
    platform::close_file(255);
    EXPECT_TRUE(platform::file_is_present(log_));
}

// The calls go through four cases in turn: print and read on a number never opened, print on one
// open for Input, read on one open for Output. None of them touches the field, which keeps its 9.
TEST_F(Files, UsesOfANumberNotOpenOrOpenTheOtherWayAreBadFileNumbers) {
    std::int16_t field = 9;
    platform::print_to_file(1, 5);
    platform::input_number_from_file(1, field);
    write_raw(log_, kOldLog);
    platform::open_file(log_, FileMode::Input, 2);
    platform::print_to_file(2, 5);
    platform::open_file((folder_ / "Other.txt").string(), FileMode::Output, 3);
    platform::input_number_from_file(3, field);
    EXPECT_EQ(pending_codes(), (std::vector<int>{52, 52, 52, 52}));
    EXPECT_EQ(field, 9);
    platform::close_file(7);  // closing a number that is not open is harmless
    EXPECT_TRUE(pending_codes().empty());
}

// ---- reading: the error of a failed read, then silence until the file is closed ----

TEST_F(Files, FailedReadZeroesItsFieldAndLeavesTheLaterOnes) {
    // 1 and 2 go to the 32-bit fields and 0, 4, 8, 12 to the 16-bit ones. 40000 is above 32767, so
    // the fifth narrow read raises 6 and sets its field to 0. The 975 after it would fit, but the
    // file is silent by then and wide[2] keeps its -1.
    write_raw(log_, " 1  2  0  4  8  12  40000  975 \r\n");
    std::int32_t wide[3] = {-1, -1, -1};
    std::int16_t narrow[5] = {-1, -1, -1, -1, -1};
    platform::open_file(log_, FileMode::Input, 1);
    platform::input_number_from_file(1, wide[0]);
    platform::input_number_from_file(1, wide[1]);
    for (auto& field : narrow) platform::input_number_from_file(1, field);
    platform::input_number_from_file(1, wide[2]);
    platform::close_file(1);
    EXPECT_EQ(pending_codes(), std::vector<int>{6});
    EXPECT_EQ(wide[0], 1);
    EXPECT_EQ(wide[1], 2);
    EXPECT_EQ(narrow[3], 12);
    EXPECT_EQ(narrow[4], 0);  // the overflowing wallet
    EXPECT_EQ(wide[2], -1);   // not read any more

    platform::open_file(log_, FileMode::Input, 1);  // a new open reads again
    platform::input_number_from_file(1, wide[2]);
    EXPECT_EQ(wide[2], 1);
}

// The space and line end after the 5 do not count as another number, so the second read already
// fails: it raises 62 and zeroes its field. The third raises nothing and leaves its field at -1.
TEST_F(Files, ReadPastTheEndRaises62Once) {
    write_raw(log_, " 5 \r\n");
    std::int32_t fields[3] = {-1, -1, -1};
    platform::open_file(log_, FileMode::Input, 1);
    for (auto& field : fields) platform::input_number_from_file(1, field);
    EXPECT_EQ(pending_codes(), std::vector<int>{62});
    EXPECT_EQ(fields[0], 5);
    EXPECT_EQ(fields[1], 0);
    EXPECT_EQ(fields[2], -1);
}

TEST_F(Files, EmptyFileIsPresentAndEndsAtTheFirstRead) {
    write_raw(log_, "");
    std::int32_t field = 7;
    // Unlike a missing file, which raises 53 here, an empty one opens without an error and fails
    // only at the read.
    platform::open_file(log_, FileMode::Input, 1);
    platform::input_number_from_file(1, field);
    EXPECT_EQ(pending_codes(), std::vector<int>{62});
    EXPECT_EQ(field, 0);
}

// After a failed open the number is remembered as failed: its first use raises 52 and later ones
// stay silent. A read that fails in an open file zeroes its field, but here the field is left
// alone.
TEST_F(Files, MissingInputRaises53ThenOne52ThenNothingUntilClosed) {
    std::int16_t field = 44;
    platform::open_file(log_, FileMode::Input, 1);
    platform::input_number_from_file(1, field);
    platform::input_number_from_file(1, field);
    EXPECT_EQ(pending_codes(), (std::vector<int>{53, 52}));
    EXPECT_EQ(field, 44);  // the field keeps the value it had

    platform::close_file(1);
    platform::input_number_from_file(1, field);  // closed: every use is a bad number again
    EXPECT_EQ(pending_codes(), std::vector<int>{52});
}

TEST_F(Files, FolderOpenedForInputIsNotFound) {
    fs::create_directory(folder_ / "Log.txt");
    platform::open_file(log_, FileMode::Input, 1);
    EXPECT_EQ(pending_codes(), std::vector<int>{53});
}

TEST_F(Files, UnreadableInputIsPermissionDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    write_raw(log_, kOldLog);
    chmod(log_.c_str(), 0);
    platform::open_file(log_, FileMode::Input, 1);
    EXPECT_EQ(pending_codes(), std::vector<int>{70});
}

// ---- crash-safe rewrites ----

TEST_F(Files, RewriteKeepsTheOldContentUntilClosed) {
    write_raw(log_, kOldLog);
    platform::open_file(log_, FileMode::Output, 1);
    platform::print_to_file(1, 99);
    platform::end_file_line(1);
    // The line is finished, yet the path still shows the old bytes: only close_file puts the new
    // content in place.
    EXPECT_EQ(read_raw(log_), kOldLog);
    platform::close_file(1);
    EXPECT_EQ(read_raw(log_), " 99 \r\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
}

// close_all_files discards where close_file commits. Both kinds of target are covered: an existing
// one keeps its old bytes, and New.txt, which never existed, does not appear.
TEST_F(Files, EndOfProgramDiscardsRewritesNotClosed) {
    write_raw(log_, kOldLog);
    platform::open_file(log_, FileMode::Output, 1);
    platform::print_to_file(1, 99);
    platform::open_file((folder_ / "New.txt").string(), FileMode::Output, 2);
    platform::close_all_files();
    EXPECT_EQ(read_raw(log_), kOldLog);
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
    platform::print_to_file(1, 5);  // the end closed the number too
    EXPECT_EQ(pending_codes(), std::vector<int>{52});
}

// The second open must commit the first as close_file would; if it discarded the rewrite, there
// would be no file to read and the field would not become 3.
TEST_F(Files, ReopeningANumberClosesItsFileFirst) {
    platform::open_file(log_, FileMode::Output, 1);
    platform::print_to_file(1, 3);
    platform::open_file(log_, FileMode::Input, 1);
    std::int16_t field = 0;
    platform::input_number_from_file(1, field);
    EXPECT_EQ(field, 3);
    EXPECT_TRUE(pending_codes().empty());
}

// The rewrite puts a new file in the target's place, so the mode has to be carried over to it. The
// mask 07777 drops the file type bits that st_mode holds as well.
TEST_F(Files, RewriteKeepsTheTargetsMode) {
    write_raw(log_, kOldLog);
    chmod(log_.c_str(), 0640);
    save_line(log_, {1});
    struct stat status {};
    ASSERT_EQ(stat(log_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A file that root creates belongs to root, so the replacement has to be handed to the old owner
// and group, or user 65534 would lose the log after one save by root.
TEST_F(Files, RewriteKeepsTheTargetsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give the file to another user";
    write_raw(log_, kOldLog);
    ASSERT_EQ(chown(log_.c_str(), 65534, 65534), 0);
    chmod(log_.c_str(), 0640);
    save_line(log_, {1});
    struct stat status {};
    ASSERT_EQ(stat(log_.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(read_raw(log_), " 1 \r\n");
}

// Replacing the name as given would turn the link into a plain file and leave Log.txt with its old
// line, so both are checked.
TEST_F(Files, RewriteThroughALinkReplacesTheFileItNames) {
    write_raw(log_, kOldLog);
    fs::create_symlink(log_, folder_ / "Link.txt");
    save_line((folder_ / "Link.txt").string(), {4});
    EXPECT_TRUE(fs::is_symlink(folder_ / "Link.txt"));
    EXPECT_EQ(read_raw(log_), " 4 \r\n");
}

// The working folder belongs to the whole process. It is set back before the checks, or TearDown
// would remove the folder that later tests run in.
TEST_F(Files, RelativeNameIsWrittenInTheWorkingFolder) {
    fs::path before = fs::current_path();
    fs::current_path(folder_);
    save_line("Log.txt", {6});
    fs::current_path(before);
    EXPECT_EQ(read_raw(log_), " 6 \r\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
}

// Open failures for output: 70, then 52 at the first use only, the target untouched.
TEST_F(Files, ReadOnlyTargetRaises70AndStaysAsItIs) {
    write_raw(log_, kOldLog);
    // Putting a new file over an old one needs rights on the folder only, which is writable here,
    // so the rewrite has to respect the target's own mode for this test to pass.
    chmod(log_.c_str(), 0444);  // read-only by its mode bits, which count also for root
    platform::open_file(log_, FileMode::Output, 1);
    platform::print_to_file(1, 5);
    platform::print_to_file(1, 6);
    platform::end_file_line(1);
    platform::close_file(1);
    EXPECT_EQ(pending_codes(), (std::vector<int>{70, 52}));
    EXPECT_EQ(read_raw(log_), kOldLog);
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
}

// The missing parent folder is not created. The close after the failed open raises nothing and
// ends the failed state, so the same number then opens and writes normally.
TEST_F(Files, TargetThatCannotBeCreatedRaises70) {
    platform::open_file((folder_ / "Missing" / "Log.txt").string(), FileMode::Output, 1);
    platform::print_to_file(1, 5);
    platform::close_file(1);
    platform::open_file(log_, FileMode::Output, 1);  // the number is free again
    platform::print_to_file(1, 5);
    platform::close_file(1);
    EXPECT_EQ(pending_codes(), (std::vector<int>{70, 52}));
    // No CR LF here, because end_file_line was not called and the close adds none.
    EXPECT_EQ(read_raw(log_), " 5 ");
}

// The same folder opened for Input counts as not found and raises 53; as a target it is refused
// with 70.
TEST_F(Files, FolderAsTargetRaises70) {
    fs::create_directory(folder_ / "Log.txt");
    platform::open_file(log_, FileMode::Output, 1);
    EXPECT_EQ(pending_codes(), std::vector<int>{70});
    EXPECT_TRUE(fs::is_directory(folder_ / "Log.txt"));
}

TEST_F(Files, FailedWriteRaises75OnceAndKeepsTheOldFile) {
    write_raw(log_, kOldLog);
    platform::open_file(log_, FileMode::Output, 1);
    platform::print_to_file(1, 1);
    // Set between two prints. The codes are read only after the close, so the test does not fix
    // which call reports the failure, only that 75 comes once and the calls after it add nothing.
    platform::files_fault::fail_next(Step::Write, ENOSPC);
    platform::print_to_file(1, 2);
    platform::print_to_file(1, 3);
    platform::end_file_line(1);
    platform::close_file(1);
    EXPECT_EQ(pending_codes(), std::vector<int>{75});
    EXPECT_EQ(read_raw(log_), kOldLog);
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
}

// ---- a folder that takes no new file, as an ordinary user sees it ----

// The folder is root's and 755 (as root; an ordinary user's own folder is made 555 instead),
// Log.txt is the user's and 666: the user may write the log but make no file beside it.
// The saves run in a child process, which drops to user and group 65534 when the suite runs
// as root; its error codes come back through a pipe.
class LockedFolder : public Files {
   protected:
    // Has to be neither root nor the folder's owner, so that mode 755 lets it enter the folder but
    // create nothing there.
    static constexpr uid_t kNobody = 65534;

    // The base class comes first, as it makes the folder, and the log is written before the folder
    // is locked, since an ordinary user could not create it afterwards. mkdtemp makes the folder
    // 700, so as root it must be opened to 755 for the child to reach the log at all.
    void SetUp() override {
        Files::SetUp();
        write_raw(log_, kOldLog);
        chmod(log_.c_str(), 0666);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(log_.c_str(), kNobody, kNobody), 0);
            chmod(folder_.c_str(), 0755);
        } else {
            chmod(folder_.c_str(), 0555);
        }
    }

    // The codes raised by `saves` in the child, or a reason why it could not run.
    struct Outcome {
        std::vector<int> codes;
        // Empty when the saves ran. Otherwise the tests skip, because a system that forbids the
        // change of user says nothing about the files.
        std::string not_run;
    };
    // The child sends one line of text, such as "ran 70 52", which becomes the codes {70, 52}; a
    // line that does not begin with "ran" is the reason it could not run. The child works on a
    // copy of the memory, so open files, planned failures and queued errors stay there, and only
    // this line and the files on disk reach the parent. For the same reason a failed expectation
    // inside `saves` would go unnoticed, so the checks belong after the call.
    Outcome as_ordinary_user(const std::function<void()>& saves) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return {{}, "no pipe"};
        pid_t child = fork();
        if (child < 0) return {{}, "no fork"};
        if (child == 0) {
            close(pipe_ends[0]);
            std::string report = "ran";
            // The user is changed last: once root's rights are gone, setgroups and setgid would be
            // refused.
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                report = "cannot become user 65534";
            } else if (access(log_.c_str(), R_OK) != 0) {
                // Only reading is asked for, so the log with mode 0444 passes as well and its
                // refusal is left to open_file.
                report = "the test folder is out of user 65534's reach";
            } else {
                saves();
                for (const auto& error : platform::take_pending_errors())
                    report += " " + std::to_string(error.code);
            }
            ssize_t ignored = write(pipe_ends[1], report.data(), report.size());
            (void)ignored;
            // Leaves without exit handlers and without flushing stdio buffers copied from the
            // parent, which could print the test output twice, and keeps the child from running on
            // into the remaining tests.
            _exit(0);
        }
        // The parent's copy of the write end must go, or read would never see the end of the pipe
        // and the loop below would hang.
        close(pipe_ends[1]);
        std::string report;
        char buffer[256];
        for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, static_cast<std::size_t>(got));
        close(pipe_ends[0]);
        waitpid(child, nullptr, 0);
        // The child died before it could write. The code -1 matches no expected list and not_run
        // stays empty, so the caller neither skips nor passes by mistake.
        if (report.empty()) {
            ADD_FAILURE() << "the child ended without a report";
            return {{-1}, ""};
        }
        std::istringstream words(report);
        std::string first;
        words >> first;
        if (first != "ran") return {{}, report};
        Outcome outcome;
        for (int code; words >> code;) outcome.codes.push_back(code);
        return outcome;
    }

    // A failed ASSERT here ends only this helper; the calling test goes on, marked as failed.
    void expect_owner_and_mode(uid_t owner, mode_t mode) {
        struct stat status {};
        ASSERT_EQ(stat(log_.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, owner);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
    // SetUp gives the log away only as root; otherwise it stays with the user who runs the suite.
    uid_t log_owner() const { return geteuid() == 0 ? kNobody : geteuid(); }
};

TEST_F(LockedFolder, WritableLogIsRewrittenInPlace) {
    Outcome outcome = as_ordinary_user([this] {
        save_line(log_, {812, 530, 0, 84, 0, 44, -216, 975});
        // The new line has 8 bytes and the old one 36, so without cutting the file 28 old bytes
        // would remain behind it.
        save_line(log_, {1, 2});  // a second save cuts the first one's longer line
    });
    if (!outcome.not_run.empty()) GTEST_SKIP() << outcome.not_run;
    EXPECT_TRUE(outcome.codes.empty()) << testing::PrintToString(outcome.codes);
    EXPECT_EQ(read_raw(log_), " 1  2 \r\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
    expect_owner_and_mode(log_owner(), 0666);
}

TEST_F(LockedFolder, ReadOnlyLogRaises70AndStaysAsItIs) {
    chmod(log_.c_str(), 0444);
    Outcome outcome = as_ordinary_user([this] { save_line(log_, {5}); });
    if (!outcome.not_run.empty()) GTEST_SKIP() << outcome.not_run;
    EXPECT_EQ(outcome.codes, (std::vector<int>{70, 52}));
    EXPECT_EQ(read_raw(log_), kOldLog);
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
}

// In place there is no old content to fall back on: a failed write, sync or close is 75.
TEST_F(LockedFolder, FailedStepsInPlaceRaise75) {
    for (Step step : {Step::Write, Step::Sync, Step::Close}) {
        // The failure is planned inside the child, after the fork, so each step starts fresh and
        // none carries over to the next round. What the log holds afterwards is deliberately left
        // unchecked.
        Outcome outcome = as_ordinary_user([this, step] {
            platform::files_fault::fail_next(step, EIO);
            save_line(log_, {5});
        });
        if (!outcome.not_run.empty()) GTEST_SKIP() << outcome.not_run;
        EXPECT_EQ(outcome.codes, std::vector<int>{75}) << static_cast<int>(step);
    }
}

// The log cannot be replaced from a temporary file beside it here, so the old bytes survive only
// if printed numbers stay out of the log until close_file.
TEST_F(LockedFolder, EndOfProgramBeforeTheCloseLeavesTheLogWhole) {
    Outcome outcome = as_ordinary_user([this] {
        platform::open_file(log_, FileMode::Output, 1);
        platform::print_to_file(1, 99);
        platform::close_all_files();
    });
    if (!outcome.not_run.empty()) GTEST_SKIP() << outcome.not_run;
    EXPECT_TRUE(outcome.codes.empty());
    EXPECT_EQ(read_raw(log_), kOldLog);
}

// ---- temporary files left by a killed program ----

TEST_F(Files, AbandonedRewritesAreRemovedAndNothingElse) {
    write_raw(log_, kOldLog);
    // Each name misses the pattern, a dot, the target's name, a dot and six letters or digits, in
    // one way: three characters, no leading dot, five, seven, a hyphen, another target. Held01
    // fits but is locked, and the last is the log itself. Dir123 below fits too but is a folder,
    // so only Ab12Cd and 000000 go.
    const std::vector<std::string> kept = {
        ".Log.txt.bak",    "Log.txt.Ab12Cd",    ".Log.txt.Ab12C",  ".Log.txt.Ab12Cde",
        ".Log.txt.Ab-2Cd", ".Other.txt.Ab12Cd", ".Log.txt.Held01", "Log.txt"};
    for (const std::string& name : kept) write_raw((folder_ / name).string(), "x");
    fs::create_directory(folder_ / ".Log.txt.Dir123");
    write_raw((folder_ / ".Log.txt.Ab12Cd").string(), " 1 ");
    write_raw((folder_ / ".Log.txt.000000").string(), "");
    // One still being written by another program: it holds the lock.
    int held = open((folder_ / ".Log.txt.Held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the opened file, not to the process, so a second open of the same
    // file in this program meets it just as another program would. It has to be held until the
    // removal has run.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    platform::remove_abandoned_rewrites(log_);
    close(held);
    std::vector<std::string> expected = kept;
    expected.push_back(".Log.txt.Dir123");
    std::vector<std::string> listing = folder_listing();
    std::sort(expected.begin(), expected.end());
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(listing, expected);
}

// A rewrite under way in this program holds its temporary file locked as well.
TEST_F(Files, RewriteUnderWayIsNotAbandoned) {
    write_raw(log_, kOldLog);
    platform::open_file(log_, FileMode::Output, 1);
    platform::print_to_file(1, 7);
    platform::remove_abandoned_rewrites(log_);
    // The log and the temporary file of the rewrite. Had the second been removed, close_file would
    // have nothing to put in the log's place.
    EXPECT_EQ(folder_listing().size(), 2u);
    platform::close_file(1);
    EXPECT_TRUE(pending_codes().empty());
    EXPECT_EQ(read_raw(log_), " 7 ");
    platform::remove_abandoned_rewrites(log_);
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
}

// A failure while the rewrite takes the target's place.
class FailedCommit : public Files, public testing::WithParamInterface<Step> {};

// All the steps tried come no later than the rename, so the old file is still in place when one
// fails. The planned failure strikes once, which is why the second save works without clearing it.
TEST_P(FailedCommit, Raises75AndKeepsTheOldFile) {
    write_raw(log_, kOldLog);
    platform::files_fault::fail_next(GetParam(), EIO);
    save_line(log_, {1, 2, 3});
    EXPECT_EQ(pending_codes(), std::vector<int>{75});
    EXPECT_EQ(read_raw(log_), kOldLog);
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
    save_line(log_, {4});  // the next save works again
    EXPECT_EQ(read_raw(log_), " 4 \r\n");
}

// FolderSync is not in the list because it comes after the rename, when the old content is already
// gone; it has its own test below.
INSTANTIATE_TEST_SUITE_P(Steps, FailedCommit,
                         testing::Values(Step::Sync, Step::Close, Step::Rename));

// Code 75 therefore does not prove that the old file is still there: here the rename is done, and
// only the sync of the folder that should make it last has failed.
TEST_F(Files, FailedFolderSyncRaises75AfterTheNewContentIsInPlace) {
    write_raw(log_, kOldLog);
    platform::files_fault::fail_next(Step::FolderSync, EIO);
    save_line(log_, {1});
    EXPECT_EQ(pending_codes(), std::vector<int>{75});
    EXPECT_EQ(read_raw(log_), " 1 \r\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"Log.txt"});
}

}  // namespace
