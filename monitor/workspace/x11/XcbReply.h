// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <memory>

namespace lullwick {

/// Frees an xcb reply or error with `free`, as xcb requires.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};

/// An xcb reply, event or error owned until the end of its scope.
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

/// Keeps an EWMH or ICCCM reply structure and wipes it, when it was filled, at the end of its
/// scope.
template <typename T, void (*Wipe)(T*)> class XcbWiped {
public:
    XcbWiped() = default;
    XcbWiped(const XcbWiped&) = delete;
    XcbWiped& operator=(const XcbWiped&) = delete;
    ~XcbWiped() {
        if (filled_) {
            Wipe(&value_);
        }
    }
    /// Where the reply function writes; pass the function's result to `setFilled`.
    T* out() { return &value_; }
    void setFilled(bool filled) { filled_ = filled; }
    bool filled() const { return filled_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    T value_{};
    bool filled_ = false;
};

} // namespace lullwick
