// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "XcbReply.h"

#include <QtGlobal>
#include <utility>
#include <xcb/res.h>
#include <xcb/xcb.h>
// xcb_poll_for_reply, which takes any request.
#include <xcb/xcbext.h>

namespace lullwick {

/// One connection's requests, counted from their sequence numbers, so that requests a helper
/// library sends out of sight (the EWMH atoms, an extension query) count as well. The first
/// request seen counts as one; each later one counts every request sent since the last.
class XcbRequests {
public:
    explicit XcbRequests(xcb_connection_t* connection) : connection_(connection) {}
    XcbRequests(const XcbRequests&) = delete;
    XcbRequests& operator=(const XcbRequests&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    /// The requests sent so far.
    quint64 count() const { return count_; }

    /// A request was sent under `sequence`.
    void sent(unsigned int sequence) {
        // Sequence numbers wrap; the difference stays right across the wrap.
        count_ += seen_ ? static_cast<unsigned int>(sequence - last_) : 1U;
        last_ = sequence;
        seen_ = true;
    }
    /// Records a request without a reply: `requests.post(xcb_send_event(…))`.
    void post(xcb_void_cookie_t cookie) { sent(cookie.sequence); }

private:
    xcb_connection_t* connection_;
    quint64 count_ = 0;
    unsigned int last_ = 0;
    bool seen_ = false;
};

/// A request with a reply of type `Reply`: counted when made (it is made by the xcb call whose
/// cookie it takes), its reply fetched on first use and kept, and discarded unread when nobody
/// asked for it, so no reply is left behind in xcb.
template <typename Reply, typename Cookie,
          Reply* (*Fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**)>
class XcbRequest {
public:
    /// Nothing sent.
    XcbRequest() = default;
    XcbRequest(XcbRequests& requests, Cookie cookie)
        : connection_(requests.connection()), cookie_(cookie), sent_(true) {
        requests.sent(cookie.sequence);
    }
    XcbRequest(const XcbRequest&) = delete;
    XcbRequest& operator=(const XcbRequest&) = delete;
    XcbRequest(XcbRequest&& other) noexcept { *this = std::move(other); }
    XcbRequest& operator=(XcbRequest&& other) noexcept {
        if (this != &other) {
            discard();
            connection_ = other.connection_;
            cookie_ = other.cookie_;
            sent_ = std::exchange(other.sent_, false);
            fetched_ = std::exchange(other.fetched_, false);
            failed_ = other.failed_;
            reply_ = std::move(other.reply_);
        }
        return *this;
    }
    ~XcbRequest() { discard(); }

    bool isSent() const { return sent_; }
    /// The reply, fetched now if it was not yet (which waits for it); null when the request
    /// was not sent or failed.
    const Reply* get() {
        fetch();
        return reply_.get();
    }
    /// True once the answer (or error) is in, taken without waiting; true when nothing was
    /// sent. Reads what already arrived on the socket.
    bool poll() {
        if (!sent_ || fetched_) {
            return true;
        }
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection_, cookie_.sequence, &reply, &error) == 0) {
            return false;
        }
        fetched_ = true;
        reply_.reset(static_cast<Reply*>(reply));
        XcbReply<xcb_generic_error_t> owned(error);
        failed_ = owned != nullptr;
        return true;
    }
    /// The server answered with an error (for a window: it is gone).
    bool failed() {
        fetch();
        return failed_;
    }

private:
    void fetch() {
        if (!sent_ || fetched_) {
            return;
        }
        fetched_ = true;
        xcb_generic_error_t* error = nullptr;
        reply_.reset(Fetch(connection_, cookie_, &error));
        XcbReply<xcb_generic_error_t> owned(error);
        failed_ = owned != nullptr;
    }
    void discard() {
        if (sent_ && !fetched_) {
            xcb_discard_reply(connection_, cookie_.sequence);
        }
        sent_ = false;
    }

    xcb_connection_t* connection_ = nullptr;
    Cookie cookie_{};
    bool sent_ = false;
    bool fetched_ = false;
    bool failed_ = false;
    XcbReply<Reply> reply_;
};

using XcbPropertyRequest =
    XcbRequest<xcb_get_property_reply_t, xcb_get_property_cookie_t, xcb_get_property_reply>;
using XcbAtomRequest =
    XcbRequest<xcb_intern_atom_reply_t, xcb_intern_atom_cookie_t, xcb_intern_atom_reply>;
using XcbPropertyNamesRequest = XcbRequest<xcb_list_properties_reply_t,
                                           xcb_list_properties_cookie_t, xcb_list_properties_reply>;
using XcbClientIdsRequest =
    XcbRequest<xcb_res_query_client_ids_reply_t, xcb_res_query_client_ids_cookie_t,
               xcb_res_query_client_ids_reply>;

} // namespace lullwick
