// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/catalog/DesktopEntryCatalog.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lullwick {

/// The freedesktop app ID and display name of a window, from what the window says about itself.
/// One set of rules for every desktop, so the same app gets the same ID on each of them.
struct AppIdentity {
    /// What a backend knows about one window (and its process), as plain values; what it does
    /// not know stays empty.
    struct Clues {
        /// The desktop ID the compositor itself gives the window's app (GNOME Shell's app
        /// tracking), where it has one; it outranks every other clue.
        QString compositorAppId;
        QString gtkApplicationId;
        /// `_KDE_NET_WM_DESKTOP_FILE`, with or without ".desktop".
        QString kdeDesktopFile;
        /// The app ID the compositor knows the window by (Wayland `app_id`).
        QString appId;
        QString wmClass;
        QString wmInstance;
        /// The app ID the sandbox records for the window's process.
        std::optional<QString> sandboxAppId;
        /// The window belongs to Lullwick's own process.
        bool ownProcess = false;
        /// The well-known session-bus names owned by the window's process, in a stable order.
        QStringList busNames;
    };

    /// Which clue decided; the ones that only repeat a raw name may be bettered by a clue that
    /// arrives later (a bus name not yet learned).
    enum class Basis {
        none,
        own,
        compositor,
        gtkApplicationId,
        kdeDesktopFile,
        sandbox,
        installedAppId,
        windowClass,
        busName,
        rawAppId,
        rawWindowClass,
    };

    /// Empty when the window names no app at all; such a window is skipped everywhere.
    QString appId;
    /// The installed entry's localised `Name`, else the WM_CLASS class; none otherwise.
    std::optional<QString> displayName;
    Basis basis = Basis::none;

    /// How surely the ID names the app the person sees, for choosing among the IDs the windows
    /// of one app give: the compositor's own answer, then an installed desktop ID, then a
    /// toolkit's or sandbox's ID that no installed entry has, then a raw name.
    enum class Strength : quint8 { raw, toolkit, installed, compositor };
    Strength strength = Strength::raw;

    /// True when the ID only repeats what the window calls itself, found in no installed entry.
    bool isRaw() const { return basis == Basis::rawAppId || basis == Basis::rawWindowClass; }

    /// The first rule that applies:
    /// 1. Lullwick's own process: `ownBundleIdentifier` (its Qt windows carry only WM_CLASS);
    /// 1a. the compositor's own app ID for the window;
    /// 2. the GTK application ID; 3. the KDE desktop-file name; 4. the sandbox's app ID;
    /// 5. a compositor app ID that is an installed desktop ID, exactly, else the entry whose
    ///    `StartupWMClass` or ID equals it without regard to case;
    /// 6. with WM_CLASS: the entry whose `StartupWMClass` equals the class or instance, else
    ///    whose ID equals the class, without regard to case; else the class as it stands;
    /// 7. a bus name of the process that is an installed desktop ID (the one ending in the
    ///    app ID, else the first);
    /// 8. the compositor app ID as it stands.
    static AppIdentity resolve(const Clues& clues, const DesktopEntryCatalog& catalog,
                               const std::optional<QString>& ownBundleIdentifier);
};

} // namespace lullwick
