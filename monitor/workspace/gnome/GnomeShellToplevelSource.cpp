// SPDX-License-Identifier: GPL-3.0-or-later
#include "GnomeShellToplevelSource.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace lullwick {

namespace {

const QString kService = QStringLiteral("app.lullwick.Shell");
const QString kPath = QStringLiteral("/app/lullwick/Shell");
// The interface's two forms, the newer first tried: an extension the shell loaded before this
// Lullwick was installed speaks only the older until the next login.
const QString kInterfaces[] = {QStringLiteral("app.lullwick.Shell.Windows1"),
                               QStringLiteral("app.lullwick.Shell.Windows2")};
const QString kWindowSignatures[] = {QStringLiteral("(tissssstbbbb)"),
                                     QStringLiteral("(tissssstbbbbs)")};
constexpr int kNewestForm = 1;
const QString kShellService = QStringLiteral("org.gnome.Shell");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");

// The states of GNOME Shell's extension records (the same numbers since GNOME 3.x).
constexpr int kExtensionError = 3;
constexpr int kExtensionOutOfDate = 4;

// Reads one window record of the form; the caller has checked the signature.
ToplevelWindow readWindow(const QDBusArgument& argument, int form) {
    ToplevelWindow window;
    QString type;
    argument.beginStructure();
    argument >> window.id >> window.processIdentifier >> window.appId >> window.gtkApplicationId >>
        window.sandboxAppId >> window.title >> type >> window.parent >> window.skipTaskbar >>
        window.minimized >> window.active >> window.closeable;
    if (form >= 1) {
        argument >> window.compositorAppId;
    }
    argument.endStructure();
    window.normalType = type == QLatin1String("normal");
    if (window.processIdentifier <= 0) {
        window.processIdentifier = -1;
    }
    return window;
}

QList<ToplevelWindow> readWindows(const QDBusArgument& argument, int form) {
    QList<ToplevelWindow> windows;
    argument.beginArray();
    while (!argument.atEnd()) {
        windows.append(readWindow(argument, form));
    }
    argument.endArray();
    return windows;
}

// The answer of an extension that does not speak the form asked.
bool isUnknownForm(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject");
}

} // namespace

// Used as the folder name on disk, as the argument to the shell and as the entry in the settings
// list, so all three must agree. Its characters must also stay within the set that the patterns in
// `enableInSettings` accept.
QString GnomeShellToplevelSource::extensionUuid() {
    return QStringLiteral("lullwick@lullwick.app");
}

// Covers the user's own data folder and the system-wide ones, so either kind of installation is
// found.
QStringList GnomeShellToplevelSource::standardExtensionFolders() {
    QStringList folders;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders.append(QDir(data).filePath(QStringLiteral("gnome-shell/extensions")));
    }
    return folders;
}

GnomeShellToplevelSource::GnomeShellToplevelSource(QDBusConnection bus,
                                                   QStringList extensionFolders, QObject* parent)
    : ToplevelSource(parent), bus_(std::move(bus)), extensionFolders_(std::move(extensionFolders)) {
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(bus_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    watcher_->addWatchedService(kService);
    watcher_->addWatchedService(kShellService);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& service, const QString&, const QString& newOwner) {
                if (service == kService) {
                    if (newOwner.isEmpty()) {
                        onExtensionGone();
                    } else {
                        form_ = kNewestForm;
                        list();
                    }
                } else if (newOwner.isEmpty() != (sight_ == WorkspaceSight::lost)) {
                    // The shell went away or came back without the extension.
                    judgeAbsence();
                }
            });
    // Matched on any sender, and the sender checked here against the name's owner.
    for (const QString& interface : kInterfaces) {
        bus_.connect(QString(), kPath, interface, QStringLiteral("Changed"), this,
                     SLOT(onChanged(QDBusMessage)));
    }
    bus_.connect(kShellService, kShellPath, kExtensionsInterface,
                 QStringLiteral("ExtensionStateChanged"), this,
                 SLOT(onExtensionStateChanged(QString)));
    if (!bus_.isConnected()) {
        sight_ = WorkspaceSight::lost;
        return;
    }
    sight_ = isInstalled() ? WorkspaceSight::extensionDisabled : WorkspaceSight::extensionMissing;
    list();
}

GnomeShellToplevelSource::~GnomeShellToplevelSource() = default;

// Looks at the disk on every call, so an extension installed while the program runs is noticed.
// One folder with its metadata file is enough.
bool GnomeShellToplevelSource::isInstalled() const {
    return std::any_of(
        extensionFolders_.begin(), extensionFolders_.end(), [](const QString& folder) {
            return QFileInfo::exists(
                QDir(folder).filePath(extensionUuid() + QStringLiteral("/metadata.json")));
        });
}

void GnomeShellToplevelSource::setSight(WorkspaceSight sight) {
    if (sight == sight_) {
        return;
    }
    sight_ = sight;
    emit sightChanged();
}

void GnomeShellToplevelSource::list() {
    const int form = form_;
    // The bus answers this at once, so before the extension answers the list sent after it.
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    owner << kService;
    auto* ownerCall = new QDBusPendingCallWatcher(bus_.asyncCall(owner), this);
    connect(ownerCall, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* c) {
                c->deleteLater();
                const QDBusPendingReply<QString> reply = *c;
                extensionOwner_ = reply.isError() ? QString() : reply.value();
            });
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterfaces[form], QStringLiteral("List"));
    message.setAutoStartService(false);
    ++listsInFlight_;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, form](QDBusPendingCallWatcher* c) { onListed(c, form); });
}

void GnomeShellToplevelSource::onListed(QDBusPendingCallWatcher* call, int form) {
    call->deleteLater();
    --listsInFlight_;
    const QDBusMessage reply = call->reply();
    if (reply.type() == QDBusMessage::ErrorMessage && form > 0 && isUnknownForm(reply)) {
        // An older extension: asked again in the form it speaks.
        if (form_ == form) {
            form_ = form - 1;
            list();
        }
        return;
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (listsInFlight_ > 0) {
            return;
        }
        waitingChanges_.clear();
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")) {
            // The extension that runs answers another Lullwick executable (an installed
            // Lullwick's, while this one runs from a build tree): this program's own extension
            // is missing.
            setSight(WorkspaceSight::extensionMissing);
        } else {
            judgeAbsence();
        }
        return;
    }
    if (form != form_ || reply.signature() != QStringLiteral("ta") + kWindowSignatures[form]) {
        // Another version of the extension, speaking another interface.
        if (listsInFlight_ == 0) {
            waitingChanges_.clear();
            judgeInstalled();
        }
        return;
    }
    const quint64 serial = reply.arguments().at(0).toULongLong();
    windows_ = readWindows(reply.arguments().at(1).value<QDBusArgument>(), form);
    const QList<QDBusMessage> waiting = std::exchange(waitingChanges_, {});
    for (const QDBusMessage& change : waiting) {
        if (change.service() == extensionOwner_ && change.interface() == kInterfaces[form]) {
            apply(change, serial);
        }
    }
    ++listed_;
    setSight(WorkspaceSight::complete);
    emit windowsChanged();
}

void GnomeShellToplevelSource::onChanged(const QDBusMessage& message) {
    if (message.interface() != kInterfaces[form_] ||
        message.signature() !=
            QStringLiteral("ta") + kWindowSignatures[form_] + QStringLiteral("at")) {
        return;
    }
    if (listsInFlight_ > 0) {
        waitingChanges_.append(message);
        return;
    }
    if (sight_ != WorkspaceSight::complete || message.service() != extensionOwner_) {
        return;
    }
    apply(message, 0);
    emit windowsChanged();
}

void GnomeShellToplevelSource::apply(const QDBusMessage& message, quint64 listedSerial) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.at(0).toULongLong() <= listedSerial) {
        return;
    }
    for (const ToplevelWindow& window :
         readWindows(arguments.at(1).value<QDBusArgument>(), form_)) {
        const auto known = std::find_if(windows_.begin(), windows_.end(),
                                        [&](const ToplevelWindow& w) { return w.id == window.id; });
        if (known == windows_.end()) {
            windows_.append(window);
        } else {
            *known = window;
        }
    }
    const QDBusArgument removed = arguments.at(2).value<QDBusArgument>();
    removed.beginArray();
    while (!removed.atEnd()) {
        quint64 id = 0;
        removed >> id;
        windows_.removeIf([id](const ToplevelWindow& w) { return w.id == id; });
    }
    removed.endArray();
}

void GnomeShellToplevelSource::onExtensionGone() {
    // The windows stay as they were: the apps did not end because the extension did.
    waitingChanges_.clear();
    extensionOwner_.clear();
    form_ = kNewestForm;
    judgeAbsence();
}

void GnomeShellToplevelSource::judgeAbsence() {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    message << kShellService;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* c) {
        c->deleteLater();
        const QDBusPendingReply<bool> reply = *c;
        if (listsInFlight_ > 0) {
            return;
        }
        if (reply.isError() || !reply.value()) {
            setSight(WorkspaceSight::lost);
        } else {
            judgeInstalled();
        }
    });
}

void GnomeShellToplevelSource::judgeInstalled() {
    if (!isInstalled()) {
        setSight(WorkspaceSight::extensionMissing);
        return;
    }
    // Installed but not answering: off, or refused by the shell, which says which.
    QDBusMessage message = QDBusMessage::createMethodCall(
        kShellService, kShellPath, kExtensionsInterface, QStringLiteral("GetExtensionInfo"));
    message.setAutoStartService(false);
    message << extensionUuid();
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, listed = listed_](QDBusPendingCallWatcher* c) {
                c->deleteLater();
                if (listsInFlight_ > 0 || listed_ != listed) {
                    // The extension answered meanwhile.
                    return;
                }
                const QDBusPendingReply<QVariantMap> reply = *c;
                const int state =
                    reply.isError() ? 0 : reply.value().value(QStringLiteral("state")).toInt();
                if (state == kExtensionOutOfDate) {
                    setSight(WorkspaceSight::extensionOutOfDate);
                } else if (state == kExtensionError) {
                    setSight(WorkspaceSight::extensionFailed);
                } else {
                    setSight(isInstalled() ? WorkspaceSight::extensionDisabled
                                           : WorkspaceSight::extensionMissing);
                }
            });
}

void GnomeShellToplevelSource::onExtensionStateChanged(const QString& uuid) {
    // Switched on, the extension's name appears and it is listed; this is for the rest, such as
    // a refusal when it is switched on.
    if (uuid == extensionUuid() && listsInFlight_ == 0 && sight_ != WorkspaceSight::complete &&
        sight_ != WorkspaceSight::lost) {
        judgeInstalled();
    }
}

bool GnomeShellToplevelSource::isKnown(quint64 window) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [window](const ToplevelWindow& w) { return w.id == window; });
}

void GnomeShellToplevelSource::request(const QString& method, quint64 window) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterfaces[form_], method);
    message.setAutoStartService(false);
    message << QVariant::fromValue(window);
    bus_.send(message);
}

void GnomeShellToplevelSource::minimize(quint64 window) {
    // The list outlives the extension, so an id found in it may be stale; the sight check keeps
    // requests back until a new snapshot has arrived.
    if (sight_ == WorkspaceSight::complete && isKnown(window)) {
        request(QStringLiteral("Minimize"), window);
    }
}

void GnomeShellToplevelSource::activate(quint64 window) {
    if (sight_ == WorkspaceSight::complete && isKnown(window)) {
        request(QStringLiteral("Activate"), window);
    }
}

bool GnomeShellToplevelSource::close(quint64 window) {
    const auto known = std::find_if(windows_.begin(), windows_.end(),
                                    [window](const ToplevelWindow& w) { return w.id == window; });
    if (sight_ != WorkspaceSight::complete || known == windows_.end() || !known->closeable) {
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterfaces[form_],
                                                          QStringLiteral("Close"));
    message.setAutoStartService(false);
    message << QVariant::fromValue(window);
    return bus_.send(message);
}

void GnomeShellToplevelSource::fixSight() {
    if (sight_ == WorkspaceSight::extensionMissing && isInstalled()) {
        // Installed since it was last looked for.
        setSight(WorkspaceSight::extensionDisabled);
    }
    // The flag holds back a second attempt while one is running. It spans the shell call and both
    // gsettings processes, so each way out of that chain has to clear it, or no later attempt
    // would start.
    if (sight_ != WorkspaceSight::extensionDisabled || enabling_) {
        return;
    }
    enabling_ = true;
    QDBusMessage message = QDBusMessage::createMethodCall(
        kShellService, QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("EnableExtension"));
    message << extensionUuid();
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            &GnomeShellToplevelSource::onEnableAnswered);
}

void GnomeShellToplevelSource::onEnableAnswered(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<bool> reply = *call;
    // A refusal and an error both lead to the settings. On success the sight stays as it is until
    // the extension's name appears and a snapshot is read.
    if (!reply.isError() && reply.value()) {
        // The shell knows the extension and starts it now; its name appearing ends this.
        enabling_ = false;
        return;
    }
    // The shell scans its extensions only at start: one installed since then is unknown to it
    // until the next login, so it goes into the enabled list for then.
    enableInSettings();
}

// Reads the enabled list, adds this extension and writes the whole list back, in two gsettings
// runs chained by their signals so that the event loop is never blocked. For example ['a@b']
// becomes ['a@b', 'UUID'], with the extension's own id in the last place.
void GnomeShellToplevelSource::enableInSettings() {
    auto* reader = new QProcess(this);
    connect(
        reader, &QProcess::finished, this, [this, reader](int code, QProcess::ExitStatus status) {
            reader->deleteLater();
            const QString text = QString::fromUtf8(reader->readAllStandardOutput()).trimmed();
            // Only a plain list of plain names is rewritten; anything else is left as it is.
            static const QRegularExpression plainList(
                QStringLiteral(R"(^(@as \[\]|\[\]|\[('[A-Za-z0-9@._-]+'(, )?)*\]|)$)"));
            // The text "@as []" is how gsettings prints an empty string list. Empty output from a
            // successful run matches too and counts as an empty list.
            if (status != QProcess::NormalExit || code != 0 || !plainList.match(text).hasMatch()) {
                enabling_ = false;
                return;
            }
            // The match above has limited names to these characters, so no entry is lost here and
            // none needs escaping when it is quoted again.
            static const QRegularExpression item(QStringLiteral("'([A-Za-z0-9@._-]+)'"));
            QStringList uuids;
            for (auto it = item.globalMatch(text); it.hasNext();) {
                uuids.append(it.next().captured(1));
            }
            // Already listed, perhaps by an earlier attempt: nothing is written, but the result is
            // reported just the same.
            if (uuids.contains(extensionUuid())) {
                enabling_ = false;
                enabledForNextLogin_ = true;
                emit enabledForNextLogin();
                return;
            }
            uuids.append(extensionUuid());
            QStringList quoted;
            for (const QString& uuid : uuids) {
                quoted.append(QLatin1Char('\'') + uuid + QLatin1Char('\''));
            }
            auto* writer = new QProcess(this);
            connect(writer, &QProcess::finished, this,
                    [this, writer](int writeCode, QProcess::ExitStatus writeStatus) {
                        writer->deleteLater();
                        enabling_ = false;
                        if (writeStatus == QProcess::NormalExit && writeCode == 0) {
                            enabledForNextLogin_ = true;
                            emit enabledForNextLogin();
                        }
                    });
            // A process that fails to start never emits `finished`, so the cleanup has to happen
            // here. Other errors are left alone: after a crash `finished` still arrives and would
            // otherwise find the work done twice.
            connect(writer, &QProcess::errorOccurred, this,
                    [this, writer](QProcess::ProcessError e) {
                        if (e == QProcess::FailedToStart) {
                            writer->deleteLater();
                            enabling_ = false;
                        }
                    });
            // The arguments go to the program directly, without a shell, so the quotes in the list
            // need no further escaping.
            writer->start(
                QStringLiteral("gsettings"),
                {QStringLiteral("set"), QStringLiteral("org.gnome.shell"),
                 QStringLiteral("enabled-extensions"),
                 QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']')});
        });
    // The same split as for the writer: only a failed start, for example where gsettings is not
    // installed, is handled here.
    connect(reader, &QProcess::errorOccurred, this, [this, reader](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            reader->deleteLater();
            enabling_ = false;
        }
    });
    reader->start(QStringLiteral("gsettings"),
                  {QStringLiteral("get"), QStringLiteral("org.gnome.shell"),
                   QStringLiteral("enabled-extensions")});
}

} // namespace lullwick
