// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace lullwick {

/// One release offered by an update feed.
struct AppcastItem {
    QString title;
    /// The version the release carries, compared with the running one.
    QString version;
    /// The page that explains the release and offers it for download; always HTTPS.
    QUrl downloadPage;

    friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};

} // namespace lullwick
