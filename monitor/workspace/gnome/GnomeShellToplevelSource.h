// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/toplevel/ToplevelSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace lullwick {

/// The windows of GNOME Shell on Wayland, as Lullwick's shell extension reports them on the
/// session bus, each with the app the shell itself puts it under where the extension tells. It
/// lists once when the extension appears and then applies its change signals; every call is
/// asynchronous, and reading the list costs nothing.
///
/// While the extension is gone (switched off, refused by the shell, or the shell went away) the
/// last known windows are kept, so no app is taken for ended; `sight()` says what is missing.
class GnomeShellToplevelSource final : public ToplevelSource {
    Q_OBJECT
public:
    /// The extension's UUID, the folder name it is installed under.
    static QString extensionUuid();
    /// The folders the shell loads extensions from: the user's, then each system data folder's.
    static QStringList standardExtensionFolders();

    /// Follows the extension on `bus`; `extensionFolders` are where an installed extension is
    /// looked for (tests pass their own).
    GnomeShellToplevelSource(QDBusConnection bus, QStringList extensionFolders,
                             QObject* parent = nullptr);
    ~GnomeShellToplevelSource() override;

    QList<ToplevelWindow> windows() const override { return windows_; }
    WorkspaceSight sight() const override { return sight_; }
    void minimize(quint64 window) override;
    bool close(quint64 window) override;
    void activate(quint64 window) override;
    /// Where the extension is installed but off: asks the shell to switch it on, and where the
    /// shell has not loaded it yet (it was installed after the login), sets it enabled for the
    /// next login.
    void fixSight() override;

    /// True once a `fixSight` has set the extension enabled; the shell loads it at the next
    /// login.
    bool isEnabledForNextLogin() const { return enabledForNextLogin_; }

signals:
    /// `isEnabledForNextLogin()` became true.
    void enabledForNextLogin();

private slots:
    void onChanged(const QDBusMessage& message);
    void onExtensionStateChanged(const QString& uuid);

private:
    void list();
    void onListed(QDBusPendingCallWatcher* call, int form);
    void apply(const QDBusMessage& message, quint64 listedSerial);
    void onExtensionGone();
    void judgeAbsence();
    void judgeInstalled();
    void onEnableAnswered(QDBusPendingCallWatcher* call);
    void enableInSettings();
    bool isInstalled() const;
    bool isKnown(quint64 window) const;
    void request(const QString& method, quint64 window);
    void setSight(WorkspaceSight sight);

    QDBusConnection bus_;
    QStringList extensionFolders_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QList<ToplevelWindow> windows_;
    WorkspaceSight sight_ = WorkspaceSight::extensionMissing;
    // Change signals that arrive while a list is on its way wait for it; those it already
    // holds (by their number) are dropped then.
    int listsInFlight_ = 0;
    // Lists answered so far, so that a late answer about the extension is not taken for news.
    quint64 listed_ = 0;
    QList<QDBusMessage> waitingChanges_;
    // The unique name of the extension's connection; only its change signals count. Asked of
    // the bus before each list, as Qt 6.8 and later give a reply no sender.
    QString extensionOwner_;
    /// The interface form spoken: the newest until the extension answers that it knows only
    /// the older (see the interface description).
    int form_ = 1;
    bool enabling_ = false;
    bool enabledForNextLogin_ = false;
};

} // namespace lullwick
