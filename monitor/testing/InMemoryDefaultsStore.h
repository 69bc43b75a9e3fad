// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/defaults/DefaultsStore.h"

#include <QHash>

namespace lullwick {

/// A defaults store kept in memory for tests. Values keep the type they were written with, and
/// every write is counted per key, so a test can show that nothing was rewritten.
class InMemoryDefaultsStore : public DefaultsStore {
    Q_OBJECT
public:
    explicit InMemoryDefaultsStore(QObject* parent = nullptr);

    void registerDefaults(const QVariantMap& defaults) override;
    bool boolValue(const QString& key) const override;
    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void setBool(const QString& key, bool value) override;
    QString problem() const override { return problem_; }
    bool lastWriteSaved() const override { return problem_.isEmpty(); }

    /// From now on writes stay in memory as before but report `problem` as why they were not
    /// saved; an empty text makes them succeed again.
    void failWrites(const QString& problem);

    /// Puts a value in place as if an earlier run had written it: not counted, not reported.
    void seed(const QString& key, const QVariant& value);
    /// Puts a value in place as another program's edit would (an invalid one removes the key):
    /// not counted, reported as a change from outside when it is one.
    void changeOutside(const QString& key, const QVariant& value);
    /// Whether a value is stored (registered defaults do not count).
    bool contains(const QString& key) const { return values_.contains(key); }
    /// The writes through setObject and setBool for one key, changed or not.
    int writeCount(const QString& key) const { return writes_.value(key); }
    /// The writes for every key.
    int writeCount() const;
    const QVariantMap& storedValues() const { return values_; }

private:
    void write(const QString& key, const QVariant& value);

    QVariantMap values_;
    QVariantMap registered_;
    QHash<QString, int> writes_;
    QString problem_;
};

} // namespace lullwick
