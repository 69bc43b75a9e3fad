// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WaylandCompositor.h"

#include <QTemporaryDir>
#include <memory>

namespace lullwick::test {

/// A headless KWin for one test: a copy of kwin_wayland (the installed one carries a file
/// capability that exec refuses here, and KWin finds its platform plugin by its own name, so
/// the copy keeps it) on a virtual output, under a session bus of its own, on a socket of its
/// own.
///
///     KwinDesktop kwin;
///     ASSERT_TRUE(kwin.isUp());
///     KdeToplevelSource source(QString::fromStdString(kwin.socketPath()));
class KwinDesktop {
public:
    struct Options {
        /// Whether KWin hands its restricted protocols only to programs its desktop files
        /// permit; the tests' own process is not one of them.
        bool permissionChecks = false;
        /// Programs (absolute paths) that desktop files in KWin's data folder permit.
        std::vector<std::string> permittedPrograms;
        /// Start Xwayland with it; see `waitForXwayland`.
        bool xwayland = false;
    };

    KwinDesktop() : KwinDesktop(Options{}) {}
    explicit KwinDesktop(Options options);

    ::testing::AssertionResult isUp() const;
    /// A desktop file that permits `program` the window list.
    static std::string permittingEntry(const std::string& program);
    WaylandCompositor& compositor() { return *compositor_; }
    std::string socketPath() const { return compositor_->socketPath(); }
    QString display() const { return QString::fromStdString(compositor_->socketPath()); }
    /// Waits until KWin's Xwayland takes X11 clients, and learns its display (e.g. ":3"), which
    /// KWin picks itself.
    ::testing::AssertionResult waitForXwayland();
    const std::string& xwaylandDisplay() const { return xwaylandDisplay_; }

private:
    QTemporaryDir bin_;
    std::string copyError_;
    std::string xwaylandDisplay_;
    std::unique_ptr<WaylandCompositor> compositor_;
};

} // namespace lullwick::test
