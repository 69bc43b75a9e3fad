// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

class QDBusPendingCallWatcher;

namespace lullwick {

/// Which well-known names each process owns on a message bus. The bus daemon tells the owner's
/// process, so a window's process cannot claim a name it does not own. Kept current from the
/// bus's own reports; every call to the bus is asynchronous, and reading costs none.
class BusNameOwners : public QObject {
    Q_OBJECT
public:
    /// Follows `bus`; on a bus that is not connected it knows no names and never changes.
    explicit BusNameOwners(const QDBusConnection& bus, QObject* parent = nullptr);
    BusNameOwners(const BusNameOwners&) = delete;
    BusNameOwners& operator=(const BusNameOwners&) = delete;
    ~BusNameOwners() override;

    /// The well-known names the process owns, sorted; empty when it owns none or the bus is
    /// not known yet.
    QStringList namesOf(qint32 processIdentifier) const;
    /// True while an answer from the bus is outstanding, so a name may still be missing.
    bool isSettling() const { return pendingCalls_ > 0; }

signals:
    /// The names of some process changed, or the last outstanding answer arrived.
    void changed();

private slots:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Owner {
        /// Counts the changes of the name's owner; an answer about an earlier owner is dropped.
        quint64 generation = 0;
        /// -1 until the bus answered.
        qint32 processIdentifier = -1;
    };

    void onNames(QDBusPendingCallWatcher* call);
    void askProcessOf(const QString& name, const QString& ownerName);
    void finishCall(QDBusPendingCallWatcher* call, bool changed);

    QDBusConnection bus_;
    QHash<QString, Owner> owners_;
    quint64 nextGeneration_ = 1;
    int pendingCalls_ = 0;
};

} // namespace lullwick
