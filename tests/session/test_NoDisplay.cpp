// SPDX-License-Identifier: GPL-3.0-or-later
#include <ChildProcess.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <Wait.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace lullwick::test {
namespace {

// Starts the real Lullwick binary in an environment without a usable display and checks how it
// gives up. Each case adds its own variables to a blanked environment and names the exact line
// expected on standard error. The test waits for the process to end, then checks that it exited by
// itself with a failure code, printed nothing on standard output and wrote just that line.
struct NoDisplayCase {
    const char* name;
    std::vector<std::string> environment;
    // The expected message without its line break, which the test adds.
    std::string line;
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

// Without a display Lullwick must not abort inside Qt: it says why in one line and fails.
TEST_P(NoDisplay, SaysWhyInOneLineAndExitsWithFailure) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("run")));
    const std::string root = home.path().toStdString();
    // An empty runtime folder: no compositor's socket, no other Lullwick to find.
    std::vector<std::string> environment = {
        "HOME=" + root,
        "XDG_RUNTIME_DIR=" + root + "/run",
        "XDG_CONFIG_HOME=" + root + "/config",
        "WAYLAND_DISPLAY=",
        "DISPLAY=",
        "XDG_SESSION_TYPE=",
        "QT_QPA_PLATFORM=",
        "WAYLAND_SOCKET=",
    };
    // The case's settings come after the blank ones and replace them: WAYLAND_DISPLAY is blank
    // above, yet the first case expects "lullwick-test-none" in the message.
    environment.insert(environment.end(), GetParam().environment.begin(),
                       GetParam().environment.end());
    // Standard error goes to a file of its own, so that it can be checked apart from standard
    // output.
    const std::string errorsPath = root + "/stderr.log";
    ChildProcess lullwick({LULLWICK_BINARY}, environment, -1, errorsPath);
    ASSERT_TRUE(waitUntil([&] { return !lullwick.isRunning(); }, "Lullwick to end", 10s));

    const int status = lullwick.exitStatus();
    // An abort ends the process by a signal, and WEXITSTATUS has a meaning only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(lullwick.output(), "");
    QFile errors(QString::fromStdString(errorsPath));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    // Compares the whole file, so an additional warning from Qt would fail the test too.
    EXPECT_EQ(errors.readAll().toStdString(), GetParam().line + "\n");
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sessions, NoDisplay,
    ::testing::Values(
        NoDisplayCase{"waylandSessionWithoutCompositor",
                      {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=lullwick-test-none"},
                      "Lullwick cannot start without a display: no Wayland compositor answers on "
                      "\"lullwick-test-none\", and DISPLAY is not set."},
        NoDisplayCase{"waylandAskedForWithoutCompositor",
                      {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=lullwick-test-none"},
                      "Lullwick cannot start without a display: no Wayland compositor answers on "
                      "\"lullwick-test-none\", and DISPLAY is not set."},
        NoDisplayCase{"x11AskedForWithoutServer",
                      {"QT_QPA_PLATFORM=xcb", "DISPLAY=:65431"},
                      "Lullwick cannot start without a display: WAYLAND_DISPLAY is not set, and no "
                      "X server answers on \":65431\"."},
        NoDisplayCase{"neitherServerAnswers",
                      {"WAYLAND_DISPLAY=lullwick-test-none", "DISPLAY=:65431"},
                      "Lullwick cannot start without a display: no Wayland compositor answers on "
                      "\"lullwick-test-none\", and no X server answers on \":65431\"."},
        NoDisplayCase{"nothingSet",
                      {},
                      "Lullwick cannot start without a display: neither WAYLAND_DISPLAY nor "
                      "DISPLAY is set."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lullwick::test
