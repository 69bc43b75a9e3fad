// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lullwick {

/// The per-user typed key-value store that holds everything Lullwick keeps between runs.
/// Writes take effect in memory at once and reach disk at the store's own pace.
class DefaultsStore : public QObject {
    Q_OBJECT
public:
    explicit DefaultsStore(QObject* parent = nullptr);
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;
    ~DefaultsStore() override;

    /// Values that answer reads of absent keys; nothing is written.
    virtual void registerDefaults(const QVariantMap& defaults) = 0;
    /// False when absent and not registered, or not a Boolean.
    virtual bool boolValue(const QString& key) const = 0;
    /// The value with its stored type (QByteArray for data, QDateTime, QString, bool, or
    /// another type); an invalid QVariant when absent and not registered.
    virtual QVariant object(const QString& key) const = 0;
    /// Writes data (QByteArray), a date (QDateTime) or a string; an invalid QVariant removes
    /// the key.
    virtual void setObject(const QString& key, const QVariant& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;

    /// Why what is written now may be gone at the next start, as a sentence for the user: the
    /// store found no settings file it may use, or the last write did not reach it. Empty while
    /// writes reach the file.
    virtual QString problem() const { return {}; }
    /// Whether the last write reached the file.
    virtual bool lastWriteSaved() const { return true; }
    /// Whether the last write is held in memory to go out with the next replacement of the
    /// file: a write after it then reaches the file together with it, or not at all.
    virtual bool lastWriteHeld() const { return false; }

signals:
    /// A write through this store, or a change that another program made to where the store
    /// keeps its values, changed the key.
    void valueChanged(const QString& key);
    /// Another program changed the key where the store keeps its values (a hand edit of the
    /// file); `object` already answers the new value. Comes after `valueChanged`.
    void valueChangedOutside(const QString& key);
    /// `problem` changed.
    void problemChanged();
};

} // namespace lullwick
