// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBusMenuLayout.h"
#include "PrivateSessionBus.h"
#include "StatusNotifierHost.h"

#include <ChildProcess.h>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <TestDesktop.h>
#include <Wait.h>
#include <gtest/gtest.h>
#include <memory>

namespace lullwick::test {
namespace {

// Runs the real Lullwick program as a child process and plays the panel to it from this process,
// over a private session bus. The fixture prepares display, bus, folders and a host that has not
// yet taken the watcher's name; each test chooses whether host->start() comes before launch() or
// after it. Once waitForItem() has seen a registration, itemCall() can address the item, and
// itemProperties() and menuLayout() build on it to read what a panel would show. The program
// changes its menu and icon in its own time, so the tests poll for those, and they end by
// requiring an empty stderr.
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Startup of the whole program on a loaded machine, with its tray wait.
constexpr std::chrono::milliseconds startDeadline = 20s;

// One picture of an icon, with its fields in the order they have on the bus.
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray data;
};

// Reading moves a position kept with the argument, so begin and end calls must pair up and the
// array must be read to its end. readToolTip() counts on this: it goes on with its own fields
// where this function stopped.
QList<Pixmap> readPixmaps(const QDBusArgument& argument) {
    QList<Pixmap> pixmaps;
    argument.beginArray();
    while (!argument.atEnd()) {
        Pixmap pixmap;
        argument.beginStructure();
        argument >> pixmap.width >> pixmap.height >> pixmap.data;
        argument.endStructure();
        pixmaps.push_back(pixmap);
    }
    argument.endArray();
    return pixmaps;
}

struct ToolTip {
    QString iconName;
    QList<Pixmap> pixmaps;
    QString title;
    QString text;
};

ToolTip readToolTip(const QDBusArgument& argument) {
    ToolTip tip;
    argument.beginStructure();
    argument >> tip.iconName;
    // The pictures lie between the icon name and the title, so they must be read at exactly this
    // point.
    tip.pixmaps = readPixmaps(argument);
    argument >> tip.title >> tip.text;
    argument.endStructure();
    return tip;
}

// Lullwick itself, on the test's X display and session bus, with folders of its own.
class TrayTest : public ::testing::Test {
protected:
    // Members are destroyed from the last to the first: the program goes before the host, the
    // folders, the bus and the display it uses.
    TestDesktop desktop;
    PrivateSessionBus bus;
    QTemporaryDir home;
    // A placeholder, as QDBusConnection has no default constructor; it is not connected until
    // SetUp() assigns the real one.
    QDBusConnection connection{QString()};
    std::unique_ptr<StatusNotifierHost> host;
    std::unique_ptr<ChildProcess> lullwick;

    void SetUp() override {
        ASSERT_TRUE(desktop.isUp());
        ASSERT_TRUE(bus.isUp());
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("run")));
        // Qt warns on stderr about a runtime directory that others may enter, and the tests
        // compare stderr with an empty string.
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        connection = bus.connect(QStringLiteral("tray-host"));
        ASSERT_TRUE(connection.isConnected());
        // Only made here, not started: until a test calls start(), Lullwick finds no watcher on
        // the bus.
        host = std::make_unique<StatusNotifierHost>(connection);
    }

    void TearDown() override {
        // Null when SetUp() or the test failed before launch(); TearDown() runs in those cases
        // too.
        if (lullwick) {
            lullwick->stop();
        }
    }

    QString runtimeDir() const { return QDir(home.path()).filePath(QStringLiteral("run")); }
    std::string stderrPath() const {
        return QDir(home.path()).filePath(QStringLiteral("stderr.log")).toStdString();
    }
    std::string errors() const {
        QFile file(QString::fromStdString(stderrPath()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Starts Lullwick with fresh folders under `home`, so no settings of the user or of another
    // test reach it. Entries in `environment` come after the defaults: the Wayland test's list
    // holds WAYLAND_DISPLAY twice, first empty and then with a name, and it is the later one that
    // the test means.
    void launch(std::vector<std::string> environment = {}) {
        const std::string root = home.path().toStdString();
        std::vector<std::string> all = {
            "DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(),
            "DISPLAY=" + desktop.display(),
            "HOME=" + root,
            "XDG_RUNTIME_DIR=" + runtimeDir().toStdString(),
            "XDG_CONFIG_HOME=" + root + "/config",
            "XDG_DATA_HOME=" + root + "/data",
            "XDG_CACHE_HOME=" + root + "/cache",
            "XAUTHORITY=" + root + "/no-xauthority",
            "WAYLAND_DISPLAY=",
            "XDG_SESSION_TYPE=",
            "XDG_CURRENT_DESKTOP=",
            "QT_QPA_PLATFORM=",
        };
        all.insert(all.end(), environment.begin(), environment.end());
        lullwick = std::make_unique<ChildProcess>(std::vector<std::string>{LULLWICK_BINARY}, all,
                                                  -1, stderrPath());
    }

    ::testing::AssertionResult waitForItem() {
        return waitUntil([this] { return !host->items().isEmpty(); },
                         "Lullwick's item to register with the watcher", startDeadline,
                         [this] { return "stderr: " + errors(); });
    }

    // Calls the first registered item's program, so waitForItem() must have succeeded before:
    // front() needs a list that is not empty. The path is a parameter because the menu is an
    // object of its own at the same bus name.
    QDBusMessage itemCall(const QString& interface, const QString& path, const QString& member,
                          const QVariantList& arguments = {}) {
        const StatusNotifierHost::Item item = host->items().front();
        QDBusMessage call = QDBusMessage::createMethodCall(item.service, path, interface, member);
        call.setArguments(arguments);
        return callAndWait(connection, call);
    }

    QVariantMap itemProperties() {
        const QDBusMessage reply =
            itemCall(QStringLiteral("org.freedesktop.DBus.Properties"), host->items().front().path,
                     QStringLiteral("GetAll"), {itemInterface});
        // EXPECT, as ASSERT works only in functions that return void. After an error reply the map
        // stays empty and the caller's own checks fail as well.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QVariantMap properties;
        if (!reply.arguments().isEmpty()) {
            reply.arguments().front().value<QDBusArgument>() >> properties;
        }
        return properties;
    }

    // Does what a panel does before it opens a menu: AboutToShow gives the program the chance to
    // bring the menu up to date, then GetLayout fetches it. The arguments ask for item 0, the
    // root, at depth -1, which is the whole tree, with an empty name list for all properties. The
    // reply holds a revision and then the layout, hence at(1).
    DBusMenuLayout menuLayout(const QString& menuPath) {
        itemCall(menuInterface, menuPath, QStringLiteral("AboutToShow"), {0});
        const QDBusMessage reply =
            itemCall(menuInterface, menuPath, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() < 2) {
            return {};
        }
        return DBusMenuLayout::read(reply.arguments().at(1).value<QDBusArgument>());
    }

    // Gives an empty path when the item has no Menu property.
    static QString menuPathOf(const QVariantMap& properties) {
        return qvariant_cast<QDBusObjectPath>(properties.value(QStringLiteral("Menu"))).path();
    }

    static QList<Pixmap> iconOf(const QVariantMap& properties) {
        return readPixmaps(properties.value(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    }
};

TEST_F(TrayTest, ItemShowsWhoItIsAndItsMenuWorks) {
    ASSERT_TRUE(host->start());
    launch();
    ASSERT_TRUE(waitForItem());

    const QVariantMap properties = itemProperties();
    EXPECT_EQ(properties.value(QStringLiteral("Id")).toString(), QStringLiteral("Lullwick"));
    EXPECT_EQ(properties.value(QStringLiteral("Title")).toString(), QStringLiteral("Lullwick"));
    const ToolTip tip =
        readToolTip(properties.value(QStringLiteral("ToolTip")).value<QDBusArgument>());
    EXPECT_TRUE(tip.title.startsWith(QStringLiteral("Lullwick\n"))) << tip.title.toStdString();
    const QList<Pixmap> icon = iconOf(properties);
    ASSERT_FALSE(icon.isEmpty()) << "the item has no icon";
    EXPECT_GT(icon.front().width, 0);
    // Four bytes per pixel: a picture of 22 by 22 must have 1936 bytes.
    EXPECT_EQ(icon.front().data.size(), icon.front().width * icon.front().height * 4);

    const QString menuPath = menuPathOf(properties);
    ASSERT_FALSE(menuPath.isEmpty());
    DBusMenuLayout layout = menuLayout(menuPath);
    QStringList labels = layout.labels();
    ASSERT_FALSE(labels.isEmpty());
    labels.removeFirst(); // the status line, which depends on the apps installed here
    EXPECT_EQ(labels, (QStringList{"-", "Tidy Idle Apps", "Pause", "-", "Apps…", "Running Apps…",
                                   "Log…", "-", "Check for Updates…", "About Lullwick", "Settings…",
                                   "Quit Lullwick"}));
    // What find() returns is used only until the wait below replaces `layout`; each poll there
    // looks the entry up again.
    const DBusMenuLayout* pause = layout.find(QStringLiteral("Pause"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->labels(), (QStringList{"15 Minutes", "1 Hour", "3 Hours", "Until Tomorrow"}));
    const DBusMenuLayout* toggle = layout.find(QStringLiteral("Tidy Idle Apps"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->properties.value(QStringLiteral("toggle-type")).toString(),
              QStringLiteral("checkmark"));
    EXPECT_EQ(toggle->properties.value(QStringLiteral("toggle-state")).toInt(), 1);

    // Clicking the switch turns tidying off: the menu and the icon say so.
    const QDBusMessage clicked =
        itemCall(menuInterface, menuPath, QStringLiteral("Event"),
                 {toggle->id, QStringLiteral("clicked"),
                  QVariant::fromValue(QDBusVariant(QVariant(QString()))), 0U});
    // The reply tells only that the click arrived, so its effect is waited for separately. The
    // timestamp is passed as 0U because Event takes an unsigned number there, and a plain 0 would
    // go out as a signed one.
    EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
    // Label and check mark must agree in one and the same layout. value(0) gives an empty string
    // for a menu without entries, so an early poll simply fails and is repeated.
    ASSERT_TRUE(waitUntil(
        [&] {
            layout = menuLayout(menuPath);
            const DBusMenuLayout* now = layout.find(QStringLiteral("Tidy Idle Apps"));
            return layout.labels().value(0) == QStringLiteral("Lullwick is off") &&
                   now != nullptr &&
                   now->properties.value(QStringLiteral("toggle-state")).toInt() == 0;
        },
        "the menu to say that Lullwick is off", 5s,
        [&] { return layout.labels().join(QStringLiteral(" | ")).toStdString(); }));
    // Compares with the picture taken before the click, so the test needs no copy of the off
    // picture; an empty icon does not count as a change.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<Pixmap> now = iconOf(itemProperties());
            return !now.isEmpty() && now.front().data != icon.front().data;
        },
        "the item's icon to change to the off picture"));
    EXPECT_EQ(errors(), "");
}

// Qt settles how it speaks to the tray when the first tray icon is made, and keeps that: a
// panel that starts after Lullwick gave up waiting must still get the item.
TEST_F(TrayTest, ItemRegistersWithAWatcherThatComesAfterTheNoTrayNotice) {
    // Launched with no watcher on the bus, unlike in the other tests. The window waited for next
    // shows that Lullwick has given up on a tray, and only then may the host start.
    launch();
    ASSERT_TRUE(desktop.waitForClients(*lullwick, 1, nullptr, startDeadline))
        << "the settings window with the no-tray notice did not open; stderr: " << errors();
    ASSERT_TRUE(host->items().isEmpty());
    ASSERT_TRUE(host->start());
    ASSERT_TRUE(waitForItem());
    EXPECT_EQ(itemProperties().value(QStringLiteral("Id")).toString(), QStringLiteral("Lullwick"));
    EXPECT_EQ(errors(), "");
}

// The environment names a Wayland session while only the X display can be reached; the item must
// still register, and the menu's first line must tell the user of the limit.
TEST_F(TrayTest, WaylandSessionWithoutBackendSaysOnlyOlderAppsAreSeen) {
    ASSERT_TRUE(host->start());
    // No compositor answers on that name: Lullwick's windows use the X display, and the apps
    // it sees are the X11 ones only.
    launch({"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=lullwick-test-no-compositor"});
    ASSERT_TRUE(waitForItem());
    const QString menuPath = menuPathOf(itemProperties());
    DBusMenuLayout layout;
    // `layout` lives outside the poll so that a timeout can print the labels read last.
    ASSERT_TRUE(waitUntil(
        [&] {
            layout = menuLayout(menuPath);
            return layout.labels().value(0) == QStringLiteral("Only older (X11) apps are seen");
        },
        "the status line on the older apps", 5s,
        [&] { return layout.labels().join(QStringLiteral(" | ")).toStdString(); }));
    EXPECT_EQ(errors(), "");
}

} // namespace
} // namespace lullwick::test
