/*
 * Checks how WlrToplevelSource reports a compositor without the window list protocol and a display
 * that nobody serves. The first case runs a bare libwayland server inside the test process. It has
 * no thread of its own: a socket notifier runs its event loop from Qt's, so client and server
 * advance in turns while a test waits for a condition.
 */
#include "Wait.h"
#include "monitor/workspace/wlr/WlrToplevelSource.h"

#include <QSocketNotifier>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <wayland-server-core.h>

namespace lullwick {
namespace {

using test::waitUntil;

// A compositor that offers no global at all, served on the test's own event loop between
// its turns.
class EmptyCompositor {
public:
    EmptyCompositor() {
        display_ = wl_display_create();
        socket_ = folder_.filePath("wayland-test").toStdString();
        // On failure the object stays usable but not up, and the destructor frees whatever exists;
        // tests check isUp() first.
        if (display_ == nullptr || wl_display_add_socket(display_, socket_.c_str()) != 0) {
            return;
        }
        wl_event_loop* loop = wl_display_get_event_loop(display_);
        notifier_ =
            std::make_unique<QSocketNotifier>(wl_event_loop_get_fd(loop), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, loop] {
            // A timeout of 0 handles what is ready and returns, so Qt's loop never stalls here.
            // Replies are only queued until the flush sends them; without it the client would wait
            // on.
            wl_event_loop_dispatch(loop, 0);
            wl_display_flush_clients(display_);
        });
        up_ = true;
    }
    ~EmptyCompositor() {
        // The notifier watches a descriptor that the display's event loop owns, so it goes first.
        // Destroying the display does not disconnect its clients, which is why they are destroyed
        // before it.
        notifier_.reset();
        if (display_ != nullptr) {
            wl_display_destroy_clients(display_);
            wl_display_destroy(display_);
        }
    }
    bool isUp() const { return up_; }
    QString socket() const { return QString::fromStdString(socket_); }
    void disconnectClients() { wl_display_destroy_clients(display_); }

private:
    QTemporaryDir folder_;
    std::string socket_;
    wl_display* display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool up_ = false;
};

TEST(WlrWithoutTheProtocol, ACompositorThatDoesNotOfferItIsAnUnsupportedDesktop) {
    test::ensureCoreApplication();
    EmptyCompositor compositor;
    ASSERT_TRUE(compositor.isUp());
    WlrToplevelSource source(compositor.socket());
    int sightChanges = 0;
    QObject::connect(&source, &ToplevelSource::sightChanged, [&] { ++sightChanges; });
    EXPECT_TRUE(waitUntil([&] { return source.sight() == WorkspaceSight::unsupportedDesktop; },
                          "the source finds no window list"));
    // The verdict comes after construction, through the event loop, and is announced once.
    EXPECT_EQ(sightChanges, 1);
    EXPECT_TRUE(source.windows().isEmpty());
    EXPECT_TRUE(source.isSettled());

    // An unsupported desktop is not a final state: the source keeps its connection and notices
    // when it ends.
    compositor.disconnectClients();
    EXPECT_TRUE(waitUntil([&] { return source.sight() == WorkspaceSight::lost; },
                          "the source notices the compositor went"));
}

TEST(WlrWithoutTheProtocol, ADisplayThatCannotBeReachedIsLost) {
    test::ensureCoreApplication();
    QTemporaryDir folder;
    WlrToplevelSource source(folder.filePath("wayland-none"));
    // Checked without a wait, as the failed connection must be known when the constructor returns.
    EXPECT_EQ(source.sight(), WorkspaceSight::lost);
    EXPECT_FALSE(source.close(1));
}

} // namespace
} // namespace lullwick
