// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBusMenuLayout.h"
#include "PrivateSessionBus.h"
#include "StatusNotifierHost.h"

#include <ChildProcess.h>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <Wait.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace lullwick::test {
namespace {

// Runs Lullwick against a real but headless sway compositor and checks what its tray menu says
// when no app can be seen. HeadlessSway prepares folders and a config, starts sway and waits for
// its Wayland socket; the test must ask isUp() before it uses socket(). Lullwick then gets that
// socket and a private bus on which this process is the watcher. When the item has registered, the
// test reads the menu's path from it and polls the menu for the expected first line.
constexpr std::chrono::milliseconds startDeadline = 20s;
// The same number is written out in the setpriv arguments below; the two must agree, or sway could
// not write to the folders handed to it.
constexpr uid_t nobody = 65534;

// Headless sway with no XWayland: a Wayland desktop for which Lullwick has no backend yet. Sway
// refuses root, so as root it runs as `nobody` with folders of its own.
class HeadlessSway {
public:
    // A constructor cannot report failure, so each early return leaves `sway_` null, and isUp()
    // turns that into a failed assertion.
    HeadlessSway() {
        if (!root_.isValid()) {
            return;
        }
        const bool asNobody = geteuid() == 0;
        // Others get the right to pass through this folder but not to list it: as `nobody`, sway
        // must reach its config and its own folders below.
        QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther);
        QDir folder(root_.path());
        folder.mkdir(QStringLiteral("run"));
        folder.mkdir(QStringLiteral("home"));
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile config(folder.filePath(QStringLiteral("config")));
        if (!config.open(QIODevice::WriteOnly)) {
            return;
        }
        // With XWayland off there is no X display to fall back on, which is the case under test.
        config.write("output HEADLESS-1 resolution 1280x800\nxwayland disable\n");
        config.close();
        if (asNobody) {
            // Both folders were made by root, and sway needs to write there, above all its socket
            // in `run`. The config stays root's, as sway just reads it.
            for (const QString& name : {QStringLiteral("run"), QStringLiteral("home")}) {
                if (chown(folder.filePath(name).toLocal8Bit().constData(), nobody, nobody) != 0) {
                    return;
                }
            }
        }
        std::vector<std::string> argv = {"sway", "-c", config.fileName().toStdString()};
        if (asNobody) {
            // Goes in front of sway's own command line; setpriv changes user and group, drops the
            // extra groups and then becomes the command after `--`. The child process is therefore
            // sway itself, and stop() and isRunning() apply to it.
            argv.insert(argv.begin(),
                        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
        }
        const std::string rootPath = root_.path().toStdString();
        // The headless backend, the software renderer and the switch for missing input devices let
        // sway run on a machine without screen, graphics card or keyboard.
        sway_ = std::make_unique<ChildProcess>(
            argv,
            std::vector<std::string>{
                "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                "XDG_RUNTIME_DIR=" + runtimeDir().toStdString(), "HOME=" + rootPath + "/home",
                "WAYLAND_DISPLAY=", "DISPLAY=",
                // An empty name makes sway fail to bind its IPC socket; one of its own here.
                "SWAYSOCK=" + runtimeDir().toStdString() + "/sway-ipc.sock"},
            -1, rootPath + "/sway.log");
        // Whether it came up is for isUp() to say.
        static_cast<void>(waitUntil([this] { return !socket().isEmpty() || !sway_->isRunning(); },
                                    "sway's Wayland socket", 10s));
    }
    ~HeadlessSway() {
        if (sway_) {
            sway_->stop();
        }
    }

    ::testing::AssertionResult isUp() {
        // `sway_` is tested first, as it is null when the setup stopped early. A socket alone is
        // not enough: sway may have made it and then ended.
        if (!sway_ || !sway_->isRunning() || socket().isEmpty()) {
            QFile log(QDir(root_.path()).filePath(QStringLiteral("sway.log")));
            // Only the last 2000 bytes, where the reason for an early end is most likely to be.
            const QByteArray said =
                log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray("(no log)");
            return ::testing::AssertionFailure() << "sway did not come up: " << said.toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    /// The compositor's socket, as an absolute path that clients can use as WAYLAND_DISPLAY.
    QString socket() const {
        const QDir run(runtimeDir());
        // Sockets are listed under QDir::System; QDir::Files alone would leave them out.
        for (const QFileInfo& entry :
             run.entryInfoList({QStringLiteral("wayland-*")}, QDir::System | QDir::Files)) {
            // Beside a socket such as wayland-1 lies its lock file, wayland-1.lock, which matches
            // the pattern too but takes no connections.
            if (!entry.fileName().endsWith(QStringLiteral(".lock"))) {
                return entry.absoluteFilePath();
            }
        }
        return {};
    }

private:
    QString runtimeDir() const { return QDir(root_.path()).filePath(QStringLiteral("run")); }

    // Declared before `sway_` and so destroyed after it: the folder is removed once sway is gone.
    QTemporaryDir root_;
    std::unique_ptr<ChildProcess> sway_;
};

// On a Wayland desktop Lullwick has no backend for (sway under a name no backend serves, with
// no IPC socket named), Lullwick must start, show its item, say that it sees no app, and write
// nothing else.
TEST(WaylandWithoutBackend, StartsAndSaysThatItSeesNoApp) {
    // Declared first, so the compositor outlives the Lullwick process that is connected to it.
    HeadlessSway sway;
    ASSERT_TRUE(sway.isUp());
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    QDBusConnection connection = bus.connect(QStringLiteral("tray-host"));
    StatusNotifierHost host(connection);
    ASSERT_TRUE(host.start());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("run")));
    // Qt's warning about a runtime directory open to others would end up in the stderr that must
    // stay empty.
    QFile::setPermissions(QDir(home.path()).filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string root = home.path().toStdString();
    // Lullwick has a runtime directory of its own, not sway's, so a bare socket name would not be
    // found there; the absolute path is. DISPLAY is empty to keep it off any X display.
    ChildProcess lullwick(
        {LULLWICK_BINARY},
        {"DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(),
         "WAYLAND_DISPLAY=" + sway.socket().toStdString(), "XDG_SESSION_TYPE=wayland",
         "XDG_CURRENT_DESKTOP=Unknown", "SWAYSOCK=", "DISPLAY=", "QT_QPA_PLATFORM=", "HOME=" + root,
         "XDG_RUNTIME_DIR=" + root + "/run", "XDG_CONFIG_HOME=" + root + "/config",
         "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache"},
        -1, root + "/stderr.log");
    const auto errors = [&] {
        QFile file(QString::fromStdString(root + "/stderr.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    // Also ends when Lullwick does, so a crash at startup fails at the next check at once instead
    // of after the full 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return !host.items().isEmpty() || !lullwick.isRunning(); },
                          "Lullwick's item to register", startDeadline,
                          [&] { return "stderr: " + errors(); }));
    ASSERT_TRUE(lullwick.isRunning()) << "Lullwick ended; stderr: " << errors();

    // A copy, as the host's list may change while later calls run the event loop.
    const StatusNotifierHost::Item item = host.items().front();
    QDBusMessage get = QDBusMessage::createMethodCall(
        item.service, item.path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menuReply = callAndWait(connection, get);
    ASSERT_EQ(menuReply.type(), QDBusMessage::ReplyMessage);
    // Get wraps its answer in a variant, so two steps are needed: first the QDBusVariant, then the
    // object path inside it.
    const QString menuPath =
        qvariant_cast<QDBusObjectPath>(
            qvariant_cast<QDBusVariant>(menuReply.arguments().front()).variant())
            .path();
    // The desktop is looked at once the icon is up, so the first status line may come before it.
    QString firstLabel;
    // One poll: fetches the whole menu from its root and compares the first label.
    const auto readFirstLabel = [&] {
        QDBusMessage layoutCall = QDBusMessage::createMethodCall(
            item.service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        layoutCall << 0 << -1 << QStringList();
        const QDBusMessage layoutReply = callAndWait(connection, layoutCall);
        // An error reply counts as not yet, not as a failure; `firstLabel` then keeps the text
        // read last for the timeout message.
        if (layoutReply.type() != QDBusMessage::ReplyMessage ||
            layoutReply.arguments().size() < 2) {
            return false;
        }
        firstLabel = DBusMenuLayout::read(layoutReply.arguments().at(1).value<QDBusArgument>())
                         .labels()
                         .value(0);
        return firstLabel == QStringLiteral("No apps can be seen on this desktop");
    };
    // EXPECT rather than ASSERT, so stderr is still checked when the line never comes.
    EXPECT_TRUE(waitUntil(readFirstLabel, "the menu to say that no app can be seen",
                          kDefaultDeadline,
                          [&] { return "first label: " + firstLabel.toStdString(); }));
    EXPECT_EQ(errors(), "");
}

} // namespace
} // namespace lullwick::test
