/*
 * Runs the current test again in a child process that has given up root, and turns the way the
 * child ends into the parent's result. The parent prepares arguments, environment and an open
 * handle on the program, then forks; the child drops its rights, checks the temporary folder and
 * executes the program. A pipe carries the reason when that preparation fails, and the exit status
 * carries the outcome. The marker variable makes unprivilegedExitStatus() in the child translate
 * the gtest result into the codes that rerunUnprivileged() reads.
 */
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr uid_t kUser = 65534;
constexpr gid_t kGroup = 65534;
constexpr const char* kChildMarker = "PELMORA_UNPRIVILEGED_CHILD";

// How the child ends when it cannot do what it was made for; 0 and 1 are the test's own.
enum ChildStatus : int {
    kPassed = 0,
    kFailed = 1,
    kCannotRun = 90,   // the reason comes through the pipe
    kSkipped = 91,
    kNotFound = 92,
};

// Between fork and exec only async-signal-safe calls: this writes the reason and ends.
[[noreturn]] void giveUp(int pipeFd, const char* what, int code) {
    const char* reason = ::strerrordesc_np(code);   // unlike strerror, no locale lookup
    (void)!::write(pipeFd, what, std::strlen(what));
    (void)!::write(pipeFd, reason, std::strlen(reason));
    ::_exit(kCannotRun);
}

std::string fullTestName() {
    // There is a current test only while one is running, so this must be called from within a
    // test.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name();
}

// The environment of the child: ours, marked, without a sharding that could leave its one
// test to another shard.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.starts_with("GTEST_SHARD_INDEX=") || variable.starts_with("GTEST_TOTAL_SHARDS=") ||
            variable.starts_with(std::string(kChildMarker) + "="))
            continue;
        variables.push_back(variable);
    }
    variables.push_back(std::string(kChildMarker) + "=1");
    return variables;
}

// The pointers borrow the strings' own storage: `strings` must stay alive and unchanged until the
// exec. The closing null marks the end of the list for it.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

int waitFor(pid_t child) {
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated. The result is the raw wait
    // status, not yet an exit code.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) text.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR) break;
    }
    return text;
}

}  // namespace

bool rerunUnprivileged() {
    // This also ends the recursion: the child is no longer root, gets false here and runs the test
    // body in place.
    if (::geteuid() != 0) return false;

    // Everything the child needs is made before the fork: after it, only plain system calls.
    const std::string name = fullTestName();
    std::vector<std::string> arguments = {"test-as-nobody", "--gtest_filter=" + name};
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> argv = pointersTo(arguments), envp = pointersTo(environment);
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    // Opened while still root, so the child can execute it through the descriptor even where user
    // 65534 cannot reach the path.
    const int program = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    int reasonPipe[2];
    // Close-on-exec matters for the pipe: a successful exec closes the child's write end, and the
    // parent then reads an empty reason.
    if (program < 0 || ::pipe2(reasonPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot start a child process: " << std::strerror(errno);
        return true;
    }
    // Text still buffered here comes out before the child's own output.
    std::fflush(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(reasonPipe[0]);
        const int out = reasonPipe[1];
        // The order is fixed: once the user id is given up, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0) giveUp(out, "cannot leave root's groups: ", errno);
        if (::setresgid(kGroup, kGroup, kGroup) != 0) giveUp(out, "cannot become group 65534: ", errno);
        if (::setresuid(kUser, kUser, kUser) != 0) giveUp(out, "cannot become user 65534: ", errno);
        // access() checks against the real user id, which is already 65534 here.
        if (::access(temp.constData(), W_OK | X_OK) != 0)
            giveUp(out, "user 65534 cannot make files in the temporary folder (set TMPDIR): ", errno);
        ::fexecve(program, argv.data(), envp.data());
        // Reached only when the exec failed, since a successful one does not return.
        giveUp(out, "cannot run the test program as user 65534: ", errno);
    }
    ::close(reasonPipe[1]);
    ::close(program);
    if (child < 0) {
        ::close(reasonPipe[0]);
        ADD_FAILURE() << "cannot start a child process: " << std::strerror(errno);
        return true;
    }
    // Reading ends when the last write end closes, which is why the parent closed its own copy
    // first.
    const std::string reason = readAll(reasonPipe[0]);
    ::close(reasonPipe[0]);
    const int status = waitFor(child);
    // A child killed by a signal has no exit status; -1 matches no case and falls to the default,
    // which names the signal.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    switch (code) {
        case kPassed: break;
        // GTEST_SKIP returns from the function it stands in, without a value. The lambda takes
        // that return, so this function can still return true.
        case kCannotRun: [&] { GTEST_SKIP() << "Runs as root, and " << reason; }(); break;
        case kSkipped: [&] { GTEST_SKIP() << "Skipped as user 65534 too (its output is above)"; }(); break;
        case kNotFound: ADD_FAILURE() << "The child process as user 65534 did not find " << name; break;
        default:
            ADD_FAILURE() << "Failed as user 65534 (its output is above), "
                          << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                  : "exit status " + std::to_string(code));
    }
    return true;
}

int unprivilegedExitStatus(int testsResult) {
    if (!std::getenv(kChildMarker)) return testsResult;
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    // Any failure becomes 1, so it cannot be mistaken for one of the codes from 90 up.
    if (testsResult != 0) return kFailed;
    // With nothing selected, or with the test skipped, gtest's result can still be 0, so both are
    // told apart from a pass here.
    if (tests.test_to_run_count() == 0) return kNotFound;
    if (tests.skipped_test_count() > 0) return kSkipped;
    return kPassed;
}
