// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

namespace lullwick::test {

/// One window as the extension's interface carries it.
struct ShellWindow {
    quint64 id = 0;
    qint32 pid = 0;
    QString appId;
    QString gtkApplicationId;
    QString sandboxAppId;
    QString title;
    QString type;
    quint64 parent = 0;
    bool skipTaskbar = false;
    bool minimized = false;
    bool focused = false;
    bool closeable = false;
};

/// One `Changed` signal.
struct ShellChange {
    quint64 serial = 0;
    std::vector<ShellWindow> changed;
    std::vector<quint64> removed;
};

/// Calls the extension on the session bus and waits for the answer (tests only).
QDBusMessage callExtension(const QString& method, const QList<QVariant>& arguments = {});
/// The windows of a `List` answer; empty for an error.
std::vector<ShellWindow> listedWindows(const QDBusMessage& reply);
/// `List` now; empty when it failed.
std::vector<ShellWindow> listWindows();
/// Calls the shell's own extensions interface (EnableExtension, DisableExtension).
QDBusMessage callShellExtensions(const QString& method, const QString& uuid);

/// Collects the extension's `Changed` signals that reach this process.
class ShellChangeRecorder : public QObject {
    Q_OBJECT
public:
    ShellChangeRecorder();
    std::vector<ShellChange> changes;

private slots:
    void onChanged(const QDBusMessage& message);
};

} // namespace lullwick::test
