// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIdentity.h"

namespace lullwick {

namespace {

// Turns the clues about one window into a single app ID, its basis, its strength and a display
// name. The clues are tried in a fixed order and the first usable one decides; bus names and then
// the raw app ID are tried only while the basis is still none. The installed entry, found along
// the way or looked up at the end, then settles the strength and the name.
QString withoutDesktopSuffix(QString id) {
    if (id.endsWith(QLatin1String(".desktop"))) {
        // The suffix is 8 characters: "org.example.App.desktop" becomes "org.example.App". A bare
        // ".desktop" becomes empty, so that clue is passed over.
        id.chop(8);
    }
    return id;
}

} // namespace

AppIdentity AppIdentity::resolve(const Clues& clues, const DesktopEntryCatalog& catalog,
                                 const std::optional<QString>& ownBundleIdentifier) {
    AppIdentity identity;
    std::optional<DesktopEntry> entry;
    const QString compositorId = withoutDesktopSuffix(clues.compositorAppId.trimmed());
    const QString gtkId = clues.gtkApplicationId.trimmed();
    const QString kdeId = withoutDesktopSuffix(clues.kdeDesktopFile.trimmed());
    const QString appId = clues.appId.trimmed();

    auto decide = [&](QString id, Basis basis) {
        identity.appId = std::move(id);
        identity.basis = basis;
    };
    // A miss leaves the identity untouched and returns false, so callers can chain lookups with
    // ||. A hit takes the entry's own ID, not the clue's spelling.
    auto fromEntry = [&](std::optional<DesktopEntry> found, Basis basis) {
        if (!found) {
            return false;
        }
        entry = std::move(found);
        decide(entry->id, basis);
        return true;
    };

    // Without a bundle identifier, Lullwick's own windows go through the same rules as others.
    if (clues.ownProcess && ownBundleIdentifier) {
        decide(*ownBundleIdentifier, Basis::own);
    } else if (!compositorId.isEmpty()) {
        decide(compositorId, Basis::compositor);
    } else if (!gtkId.isEmpty()) {
        decide(gtkId, Basis::gtkApplicationId);
    } else if (!kdeId.isEmpty()) {
        decide(kdeId, Basis::kdeDesktopFile);
    } else if (clues.sandboxAppId && !clues.sandboxAppId->isEmpty()) {
        decide(*clues.sandboxAppId, Basis::sandbox);
    } else if (!appId.isEmpty() &&
               (fromEntry(catalog.find(appId), Basis::installedAppId) ||
                fromEntry(catalog.findByWindowClass(appId, appId), Basis::installedAppId))) {
        // Decided by the installed entry.
    } else if (!clues.wmClass.isEmpty() || !clues.wmInstance.isEmpty()) {
        if (!fromEntry(catalog.findByWindowClass(clues.wmClass, clues.wmInstance),
                       Basis::windowClass)) {
            // With only an instance name and no entry, the basis stays none, so the bus names and
            // app ID below still get their turn.
            decide(clues.wmClass, clues.wmClass.isEmpty() ? Basis::none : Basis::rawWindowClass);
        }
    }
    if (identity.basis == Basis::none) {
        // A GApplication or KDE app owns its desktop ID on the session bus, and the bus
        // daemon vouches for the owner's process. Of several, the one that ends in the
        // window's own name is the likelier.
        std::optional<DesktopEntry> firstOwned;
        for (const QString& name : clues.busNames) {
            auto found = catalog.find(name);
            if (!found) {
                continue;
            }
            const QString last = name.section(u'.', -1);
            // For example, app ID "editor" picks "org.example.Editor" even if another installed
            // name came first.
            if (!appId.isEmpty() && last.compare(appId, Qt::CaseInsensitive) == 0) {
                firstOwned = std::move(found);
                break;
            }
            if (!firstOwned) {
                firstOwned = std::move(found);
            }
        }
        fromEntry(std::move(firstOwned), Basis::busName);
    }
    if (identity.basis == Basis::none && !appId.isEmpty()) {
        decide(appId, Basis::rawAppId);
    }

    // IDs taken straight from a clue have not been looked up yet. The entry found here affects
    // only strength and display name, never the ID.
    if (!entry && !identity.appId.isEmpty()) {
        entry = catalog.find(identity.appId);
    }
    switch (identity.basis) {
    // These two rank highest even with no installed entry.
    case Basis::own:
    case Basis::compositor:
        identity.strength = Strength::compositor;
        break;
    case Basis::gtkApplicationId:
    case Basis::kdeDesktopFile:
    case Basis::sandbox:
        identity.strength = entry ? Strength::installed : Strength::toolkit;
        break;
    default:
        identity.strength = entry ? Strength::installed : Strength::raw;
        break;
    }
    if (entry && !entry->name.isEmpty()) {
        identity.displayName = entry->name;
    } else if (!clues.wmClass.isEmpty()) {
        identity.displayName = clues.wmClass;
    }
    return identity;
}

} // namespace lullwick
