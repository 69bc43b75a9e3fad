// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDesktop.h"
#include "monitor/workspace/x11/XcbRequest.h"

#include <cstring>
#include <gtest/gtest.h>

namespace lullwick::test {
namespace {

// Runs the request wrappers against a live X server. Each test gets its own TestDesktop and a
// separate client connection to it, and wraps that connection in an XcbRequests that counts what
// is sent. Requests go out through intern() and read(), and the tests then check the count, the
// reply and the failure state. A window id that cannot exist supplies the error cases.
class XcbRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<TestDesktop>(TestDesktop::Options{false, false});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // connection that never came up.
        ASSERT_TRUE(desktop_->isUp());
        connection_ = desktop_->connect();
        ASSERT_EQ(xcb_connection_has_error(connection_.get()), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    }

    // The server creates the atom if it is missing, so a successful reply carries a real atom. The
    // length leaves out the terminating null.
    XcbAtomRequest intern(XcbRequests& requests, const char* name) {
        return {requests, xcb_intern_atom(connection_.get(), 0,
                                          static_cast<uint16_t>(std::strlen(name)), name)};
    }
    // A window without the property still gets a reply, with an empty type; only a bad window
    // gives an error. That is why reading the root succeeds whether or not it has a name.
    XcbPropertyRequest read(XcbRequests& requests, xcb_window_t window) {
        return {requests, xcb_get_property(connection_.get(), 0, window, XCB_ATOM_WM_NAME,
                                           XCB_GET_PROPERTY_TYPE_ANY, 0, 64)};
    }

    // Declared before connection_, so it is destroyed after it: the client side closes while the
    // desktop still exists.
    std::unique_ptr<TestDesktop> desktop_;
    XcbConnection connection_;
    xcb_window_t root_ = XCB_NONE;
};

TEST_F(XcbRequestTest, CountsEveryRequestSentIncludingThoseOutOfSight) {
    XcbRequests requests(connection_.get());
    EXPECT_EQ(requests.count(), 0U);
    XcbAtomRequest first = intern(requests, "LULLWICK_FIRST");
    EXPECT_EQ(requests.count(), 1U);
    // Two requests no pair sees, then one it does: all three count.
    xcb_intern_atom(connection_.get(), 1, 5, "HIDE1");
    xcb_intern_atom(connection_.get(), 1, 5, "HIDE2");
    XcbAtomRequest second = intern(requests, "LULLWICK_SECOND");
    // One counted before, two raw requests and this one make 4, although only two request objects
    // exist.
    EXPECT_EQ(requests.count(), 4U);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    requests.post(xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask));
    EXPECT_EQ(requests.count(), 5U);
    // Fetching sends nothing.
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(second.get(), nullptr);
    EXPECT_EQ(requests.count(), 5U);
}

TEST_F(XcbRequestTest, FetchesOnceAndKeepsTheReply) {
    XcbRequests requests(connection_.get());
    XcbAtomRequest atom = intern(requests, "LULLWICK_KEPT");
    EXPECT_TRUE(atom.isSent());
    // The pointer belongs to the request object and must not be freed here.
    const xcb_intern_atom_reply_t* reply = atom.get();
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(reply->atom, XCB_ATOM_NONE);
    EXPECT_EQ(atom.get(), reply) << "the same reply, not a second fetch";
    EXPECT_FALSE(atom.failed());

    // Moved, the reply goes along and the moved-from request has nothing.
    XcbAtomRequest moved = std::move(atom);
    EXPECT_EQ(moved.get(), reply);
    // What a move leaves behind.
    // NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_FALSE(atom.isSent());
    EXPECT_EQ(atom.get(), nullptr);
    // NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)

    XcbAtomRequest none;
    // A request never sent has no reply but has not failed either, so a null reply alone does not
    // mean an error.
    EXPECT_FALSE(none.isSent());
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_FALSE(none.failed());
}

TEST_F(XcbRequestTest, AnErrorIsAFailureWithoutReply) {
    XcbRequests requests(connection_.get());
    // X resource ids keep their top three bits zero; this one does not, so no client can own such
    // a window.
    XcbPropertyRequest gone = read(requests, 0x7ffffff0);
    EXPECT_TRUE(gone.failed());
    EXPECT_EQ(gone.get(), nullptr);
    XcbPropertyRequest root = read(requests, root_);
    EXPECT_FALSE(root.failed());
    EXPECT_NE(root.get(), nullptr);
}

TEST_F(XcbRequestTest, PollTakesAnAnswerOnlyOnceItArrived) {
    XcbRequests requests(connection_.get());
    XcbPropertyRequest none;
    EXPECT_TRUE(none.poll()) << "nothing sent, nothing to wait for";

    XcbPropertyRequest root = read(requests, root_);
    XcbPropertyRequest gone = read(requests, 0x7ffffff0);
    XcbAtomRequest last = intern(requests, "LULLWICK_POLLED");
    // Still in our buffer: the server cannot have answered.
    EXPECT_FALSE(root.poll());
    EXPECT_FALSE(last.poll());
    // Puts the three buffered requests on the wire, so that there are answers to wait for.
    xcb_flush(connection_.get());
    ASSERT_TRUE(waitUntil([&] { return last.poll(); }, "the last answer to arrive"));
    ASSERT_NE(last.get(), nullptr);
    EXPECT_NE(last.get()->atom, XCB_ATOM_NONE);
    // The server answers in order: the earlier ones are in too, the error among them.
    EXPECT_TRUE(gone.poll());
    EXPECT_TRUE(gone.failed());
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_TRUE(root.poll());
    EXPECT_FALSE(root.failed());
    EXPECT_NE(root.get(), nullptr);
    EXPECT_EQ(requests.count(), 3U);
    EXPECT_EQ(xcb_connection_has_error(connection_.get()), 0);
}

TEST_F(XcbRequestTest, RequestsLeftUnreadCountAndLeaveTheConnectionUsable) {
    XcbRequests requests(connection_.get());
    // Each pass drops one unread reply and one unread error. 100 passes of two requests plus the
    // last one give 201.
    for (int i = 0; i < 100; ++i) {
        XcbPropertyRequest unread = read(requests, root_);
        XcbPropertyRequest unreadError = read(requests, 0x7ffffff0);
    }
    XcbAtomRequest last = intern(requests, "LULLWICK_LAST");
    ASSERT_NE(last.get(), nullptr);
    EXPECT_EQ(requests.count(), 201U);
    EXPECT_EQ(xcb_connection_has_error(connection_.get()), 0);
}

} // namespace
} // namespace lullwick::test
