// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

namespace lullwick {

/// The About tab: which program and build this is, what it is for, where to read more and who
/// makes it. Holds no state and changes nothing.
class AboutView : public QWidget {
    Q_OBJECT
public:
    /// `info` holds the information values under their key names; `openUrl` opens a link in the
    /// user's browser.
    AboutView(const QVariantMap& info, std::function<void(const QUrl&)> openUrl,
              QWidget* parent = nullptr);

    /// The value under `key` when it is a string that is not blank, trimmed; none otherwise.
    static std::optional<QString> infoValue(const QVariantMap& info, const QString& key);
    /// "CFBundleDisplayName", else "CFBundleName", else "Lullwick".
    static QString displayName(const QVariantMap& info);

private:
    std::function<void(const QUrl&)> openUrl_;
};

} // namespace lullwick
