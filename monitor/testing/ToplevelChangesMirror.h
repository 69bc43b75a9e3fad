// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/toplevel/ToplevelSource.h"

#include <QMetaObject>
#include <QStringList>
#include <map>

namespace lullwick {

/// Follows a toplevel source only through what each batch tells it changed, as a reader that
/// never compares whole lists does, and holds what that gives against the source's own list, for
/// tests of sources that tell their changes.
class ToplevelChangesMirror {
public:
    /// The source must outlive the mirror.
    explicit ToplevelChangesMirror(const ToplevelSource& source);
    ToplevelChangesMirror(const ToplevelChangesMirror&) = delete;
    ToplevelChangesMirror& operator=(const ToplevelChangesMirror&) = delete;
    ~ToplevelChangesMirror();

    /// What went wrong, one line per batch: the changes told did not lead to the list.
    const QStringList& faults() const { return faults_; }
    int batches() const { return batches_; }

private:
    void follow();

    const ToplevelSource& source_;
    QMetaObject::Connection connection_;
    std::map<quint64, ToplevelWindow> windows_;
    quint64 batch_ = 0;
    int batches_ = 0;
    QStringList faults_;
};

} // namespace lullwick
