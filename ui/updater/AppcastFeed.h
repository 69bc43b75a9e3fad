// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/updater/AppcastItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <core/Result.h>
#include <optional>

namespace lullwick {

/// The RSS update feed ("appcast"): a channel of items, each with a version
/// (`shortVersionString` or `version` in the feed's update namespace, as an element or as an
/// attribute of the enclosure) and the page of the release in its `link`.
namespace AppcastFeed {

/// The usable items in feed order. Items without a plain version (dot-separated numbers with an
/// optional "-beta.2" style tail) or without an HTTPS page are left out, since neither can be
/// offered. A document that is not well-formed XML or not an RSS
/// channel fails with a sentence for the user.
Result<QList<AppcastItem>, QString> parse(const QByteArray& document);

/// The item with the highest version above `currentVersion`; none when there is none.
std::optional<AppcastItem> newestAfter(const QList<AppcastItem>& items,
                                       const QString& currentVersion);

} // namespace AppcastFeed

} // namespace lullwick
