// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wait.h"
#include "monitor/testing/ToplevelChangesMirror.h"
#include "monitor/workspace/wlr/WlrToplevelSource.h"

#include <QSocketNotifier>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wayland-server-core.h>
#include <wlr-foreign-toplevel-management-unstable-v1-server-protocol.h>

namespace lullwick {
namespace {

using test::waitUntil;

// A compositor that offers no global at all, served on the test's own event loop between
// its turns.
class EmptyCompositor {
public:
    // On a failure this returns early with up_ still false, so a test must check isUp() before it
    // relies on the socket.
    EmptyCompositor() {
        display_ = wl_display_create();
        socket_ = folder_.filePath("wayland-test").toStdString();
        if (display_ == nullptr || wl_display_add_socket(display_, socket_.c_str()) != 0) {
            return;
        }
        wl_event_loop* loop = wl_display_get_event_loop(display_);
        // The event loop's descriptor turns readable when one of its sources is ready, so this
        // single notifier covers the listening socket and the connected clients.
        notifier_ =
            std::make_unique<QSocketNotifier>(wl_event_loop_get_fd(loop), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, loop] {
            // The zero timeout handles what is ready and returns at once; waiting here would block
            // the client, which runs on the same thread.
            wl_event_loop_dispatch(loop, 0);
            // Dispatching leaves answers in the clients' buffers. Without this flush the source
            // would wait for replies that were never sent.
            wl_display_flush_clients(display_);
        });
        up_ = true;
    }
    // The notifier goes first because it watches a descriptor that the display owns. Clients go
    // next, since wl_display_destroy does not destroy them itself.
    ~EmptyCompositor() {
        notifier_.reset();
        if (display_ != nullptr) {
            wl_display_destroy_clients(display_);
            wl_display_destroy(display_);
        }
    }
    bool isUp() const { return up_; }
    wl_display* display() const { return display_; }
    // Needed after events sent from a test's body, outside the notifier's callback, which does its
    // own flush.
    void flush() { wl_display_flush_clients(display_); }
    QString socket() const { return QString::fromStdString(socket_); }
    // Drops the connections but keeps the display and its socket, so a client sees the compositor
    // go while this object lives on.
    void disconnectClients() { wl_display_destroy_clients(display_); }

private:
    QTemporaryDir folder_;
    std::string socket_;
    wl_display* display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool up_ = false;
};

// A wlroots-like compositor in the test: it offers the window list, sends the windows the test
// makes, and records the requests it gets. Served on the test's own event loop.
class FakeWlrCompositor : public EmptyCompositor {
public:
    struct Window {
        wl_resource* handle = nullptr;
        std::vector<std::string> requests;
    };

    // The base has already opened the display, or failed to, when this runs. Version 3 is needed
    // for the parent event, and `this` comes back to bind() as its data.
    FakeWlrCompositor() {
        if (isUp()) {
            wl_global_create(display(), &zwlr_foreign_toplevel_manager_v1_interface, 3, this,
                             &FakeWlrCompositor::bind);
        }
    }
    // Must be true before add() or finish() is called, as both send through manager_.
    bool isBound() const { return manager_ != nullptr; }

    // A new window with the given details, then `done`; its index.
    size_t add(const char* appId, const char* title, std::vector<uint32_t> states = {},
               int parent = -1) {
        auto window = std::make_unique<Window>();
        // The resource belongs to the client that bound the manager. The id 0 lets libwayland pick
        // a free server-side id.
        window->handle = wl_resource_create(wl_resource_get_client(manager_),
                                            &zwlr_foreign_toplevel_handle_v1_interface, 3, 0);
        // The Window becomes the handle's user data, which record() reads back. With no destroy
        // callback, nothing touches that pointer when the client's resources are destroyed after
        // windows_ is gone.
        wl_resource_set_implementation(window->handle, &kHandle, window.get(), nullptr);
        // This event introduces the handle to the client, so it has to precede the events sent on
        // the handle itself.
        zwlr_foreign_toplevel_manager_v1_send_toplevel(manager_, window->handle);
        zwlr_foreign_toplevel_handle_v1_send_app_id(window->handle, appId);
        zwlr_foreign_toplevel_handle_v1_send_title(window->handle, title);
        // A parent is an index from an earlier add(), so 0 is a real parent, the first window; -1
        // sends no parent event.
        if (parent >= 0) {
            zwlr_foreign_toplevel_handle_v1_send_parent(window->handle,
                                                        windows_.at(parent)->handle);
        }
        // Stored before setState() is called, because that looks the window up by index: the first
        // window makes the size 1 and is found at 0.
        windows_.push_back(std::move(window));
        setState(windows_.size() - 1, std::move(states));
        return windows_.size() - 1;
    }
    // The array replaces the former states as a whole, so an empty one clears them: setState(0,
    // {}) takes the focus from window 0.
    void setState(size_t index, std::vector<uint32_t> states) {
        wl_array array;
        // The array grows by four bytes a state, so minimized plus maximized gives eight. Sending
        // copies the contents, which is why it can be released right after.
        wl_array_init(&array);
        for (uint32_t state : states) {
            *static_cast<uint32_t*>(wl_array_add(&array, sizeof state)) = state;
        }
        zwlr_foreign_toplevel_handle_v1_send_state(windows_.at(index)->handle, &array);
        wl_array_release(&array);
        // Marks the details sent so far as complete. For a new window this also covers the app ID,
        // title and parent from add().
        zwlr_foreign_toplevel_handle_v1_send_done(windows_.at(index)->handle);
        flush();
    }
    // The entry stays in windows_, so the indices of the other windows do not shift. No further
    // event should be sent to this index, as the client may destroy the handle.
    void closeWindow(size_t index) {
        zwlr_foreign_toplevel_handle_v1_send_closed(windows_.at(index)->handle);
        flush();
    }
    // Ends the list without closing a window, and manager_ stays set, so isBound() still says true
    // afterwards.
    void finish() {
        zwlr_foreign_toplevel_manager_v1_send_finished(manager_);
        flush();
    }
    const Window& window(size_t index) const { return *windows_.at(index); }

private:
    // The requests are kept in order of arrival, on the window whose handle received them, so a
    // misdirected request shows up on the wrong window.
    static void record(wl_resource* resource, const char* request) {
        static_cast<Window*>(wl_resource_get_user_data(resource))->requests.emplace_back(request);
    }
    // A later bind replaces manager_, so the fake talks to the client that bound last.
    static void bind(wl_client* client, void* data, uint32_t version, uint32_t id) {
        auto* self = static_cast<FakeWlrCompositor*>(data);
        self->manager_ = wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface,
                                            static_cast<int>(version), id);
        wl_resource_set_implementation(self->manager_, &kManager, self, nullptr);
    }
    // The client's one request here, to stop the list, is accepted and ignored.
    static constexpr struct zwlr_foreign_toplevel_manager_v1_interface kManager = {
        [](wl_client*, wl_resource*) {}};
    // The entries are matched by position and must keep the order of the generated struct. The
    // destroy entry frees the resource and records nothing, so it does not add to the request
    // counts.
    static constexpr struct zwlr_foreign_toplevel_handle_v1_interface kHandle = {
        [](wl_client*, wl_resource* r) { record(r, "set_maximized"); },
        [](wl_client*, wl_resource* r) { record(r, "unset_maximized"); },
        [](wl_client*, wl_resource* r) { record(r, "set_minimized"); },
        [](wl_client*, wl_resource* r) { record(r, "unset_minimized"); },
        [](wl_client*, wl_resource* r, wl_resource*) { record(r, "activate"); },
        [](wl_client*, wl_resource* r) { record(r, "close"); },
        [](wl_client*, wl_resource* r, wl_resource*, int32_t, int32_t, int32_t, int32_t) {
            record(r, "set_rectangle");
        },
        [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
        [](wl_client*, wl_resource* r, wl_resource*) { record(r, "set_fullscreen"); },
        [](wl_client*, wl_resource* r) { record(r, "unset_fullscreen"); },
    };

    wl_resource* manager_ = nullptr;
    // Held by pointer because libwayland keeps each Window's address, which must not move when the
    // vector grows.
    std::vector<std::unique_ptr<Window>> windows_;
};

// Gives a copy of the first match, which stays valid when the list changes later. Titles must
// therefore differ within a test.
std::optional<ToplevelWindow> titled(const WlrToplevelSource& source, const char* title) {
    for (const ToplevelWindow& window : source.windows()) {
        if (window.title == QString::fromUtf8(title)) {
            return window;
        }
    }
    return std::nullopt;
}

class WlrToplevelProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        fake = std::make_unique<FakeWlrCompositor>();
        ASSERT_TRUE(fake->isUp());
        source = std::make_unique<WlrToplevelSource>(fake->socket());
        // Both conditions matter: add() needs the bound manager, and a settled source has finished
        // its start, so later batches come from the test's own changes.
        ASSERT_TRUE(waitUntil([&] { return fake->isBound() && source->isSettled(); },
                              "the source binds the window list"));
    }
    // The source disconnects while the compositor still exists, so its going is not seen as a lost
    // connection.
    void TearDown() override {
        source.reset();
        fake.reset();
    }
    // Made once the application object exists: its socket is watched on the event loop.
    std::unique_ptr<FakeWlrCompositor> fake;
    std::unique_ptr<WlrToplevelSource> source;
};

TEST_F(WlrToplevelProtocol, ListsEachWindowOnceItsDetailsAreDoneWithItsStatesAndParent) {
    fake->add("org.example.Editor", "Document", {ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED});
    fake->add("org.example.Editor", "Save changes?", {}, 0);
    fake->add("org.example.Other", "Other",
              {ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED,
               ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED});
    ASSERT_TRUE(waitUntil([&] { return source->windows().size() == 3; }, "three windows"));
    const auto main = titled(*source, "Document");
    const auto dialog = titled(*source, "Save changes?");
    const auto other = titled(*source, "Other");
    ASSERT_TRUE(main && dialog && other);
    EXPECT_TRUE(main->active);
    EXPECT_FALSE(main->minimized);
    // The test passed index 0 as the parent; the source must turn that into its own id for the
    // main window.
    EXPECT_EQ(dialog->parent, main->id);
    EXPECT_EQ(dialog->appId, "org.example.Editor");
    EXPECT_TRUE(other->minimized);
    EXPECT_FALSE(other->active);
    // The protocol does not tell the process and this source was given no IPC socket, so -1 stands
    // for unknown.
    EXPECT_EQ(other->processIdentifier, -1);

    // A change is seen once its `done` arrives, and in one batch.
    int batches = 0;
    QObject::connect(source.get(), &ToplevelSource::windowsChanged, [&] { ++batches; });
    // Both changes are sent before the event loop turns again, so the source finds them together
    // and should report one batch.
    fake->setState(0, {});
    fake->setState(2, {ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED});
    ASSERT_TRUE(waitUntil([&] { return titled(*source, "Other")->active; }, "the focus moves"));
    EXPECT_FALSE(titled(*source, "Document")->active);
    EXPECT_EQ(batches, 1);

    fake->closeWindow(1);
    ASSERT_TRUE(waitUntil([&] { return source->windows().size() == 2; }, "the dialog goes"));
    EXPECT_FALSE(titled(*source, "Save changes?"));
}

TEST_F(WlrToplevelProtocol, ADialogWhoseMainWindowClosedFirstStaysListedWithoutAParent) {
    fake->add("org.example.Other", "Other");
    fake->add("org.example.Editor", "Document");
    fake->add("org.example.Editor", "Save changes?", {}, 1);
    ASSERT_TRUE(waitUntil([&] { return source->windows().size() == 3; }, "three windows"));
    // Shows that the parent was known first; otherwise the 0 expected below could just mean it was
    // never read.
    ASSERT_EQ(titled(*source, "Save changes?")->parent, titled(*source, "Document")->id);
    // Made before the close, so it follows the removal and the cleared parent, which must arrive
    // together in one batch.
    const ToplevelChangesMirror mirror(*source);
    fake->closeWindow(1);
    ASSERT_TRUE(waitUntil([&] { return source->windows().size() == 2; }, "the main window goes"));
    const auto dialog = titled(*source, "Save changes?");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parent, 0U);
    EXPECT_EQ(mirror.faults(), QStringList{});
    EXPECT_EQ(mirror.batches(), 1);
}

TEST_F(WlrToplevelProtocol, RequestsReachTheWindowTheyName) {
    fake->add("org.example.A", "A");
    fake->add("org.example.B", "B");
    ASSERT_TRUE(waitUntil([&] { return source->windows().size() == 2; }, "two windows"));
    source->minimize(titled(*source, "A")->id);
    EXPECT_TRUE(source->close(titled(*source, "B")->id));
    // An unknown id gives false and must send nothing, which the exact counts below also check.
    EXPECT_FALSE(source->close(12345)) << "no such window";
    ASSERT_TRUE(waitUntil(
        [&] {
            return fake->window(0).requests.size() == 1 && fake->window(1).requests.size() == 1;
        },
        "the compositor gets both requests"));
    EXPECT_EQ(fake->window(0).requests.front(), "set_minimized");
    EXPECT_EQ(fake->window(1).requests.front(), "close");
}

TEST_F(WlrToplevelProtocol, ACompositorThatFinishesTheListIsLostAndTheWindowsStay) {
    fake->add("org.example.A", "A");
    ASSERT_TRUE(waitUntil([&] { return source->windows().size() == 1; }, "the window"));
    fake->finish();
    EXPECT_TRUE(waitUntil([&] { return source->sight() == WorkspaceSight::lost; },
                          "the source loses sight"));
    EXPECT_EQ(source->windows().size(), 1);
    // The window is still listed, but with sight lost there is nobody to ask, so being listed is
    // not enough for close() to succeed.
    EXPECT_FALSE(source->close(source->windows().front().id));
}

TEST(WlrWithoutTheProtocol, ACompositorThatDoesNotOfferItIsAnUnsupportedDesktop) {
    test::ensureCoreApplication();
    EmptyCompositor compositor;
    ASSERT_TRUE(compositor.isUp());
    WlrToplevelSource source(compositor.socket());
    int sightChanges = 0;
    // Connected after the constructor, so a count of 1 also shows that the verdict comes later,
    // from the event loop.
    QObject::connect(&source, &ToplevelSource::sightChanged, [&] { ++sightChanges; });
    EXPECT_TRUE(waitUntil([&] { return source.sight() == WorkspaceSight::unsupportedDesktop; },
                          "the source finds no window list"));
    EXPECT_EQ(sightChanges, 1);
    EXPECT_TRUE(source.windows().isEmpty());
    // Having found no window list counts as settled too, so waiting for isSettled() ends on such a
    // desktop.
    EXPECT_TRUE(source.isSettled());

    compositor.disconnectClients();
    EXPECT_TRUE(waitUntil([&] { return source.sight() == WorkspaceSight::lost; },
                          "the source notices the compositor went"));
}

TEST(WlrWithoutTheProtocol, ADisplayThatCannotBeReachedIsLost) {
    test::ensureCoreApplication();
    QTemporaryDir folder;
    WlrToplevelSource source(folder.filePath("wayland-none"));
    // Checked without a turn of the event loop: the failed connection must be known when the
    // constructor returns.
    EXPECT_EQ(source.sight(), WorkspaceSight::lost);
    EXPECT_FALSE(source.close(1));
}

} // namespace
} // namespace lullwick
