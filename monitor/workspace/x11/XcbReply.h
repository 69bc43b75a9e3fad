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

} // namespace lullwick
