// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DefaultsStore.h"

#include <QSettings>
#include <memory>

namespace lullwick {

/// The defaults store in a QSettings file of the user's own (native format), by default
/// $XDG_CONFIG_HOME/Lullwick/Lullwick.conf. Data, dates, Booleans and strings come back with
/// the type they were written with, except that a string "true" or "false" reads back as a
/// Boolean (the file format cannot tell them apart). The file is kept readable and writable
/// by its owner only, and a folder the store creates for it by its owner only.
class QSettingsDefaultsStore : public DefaultsStore {
    Q_OBJECT
public:
    /// The store at standardFilePath().
    explicit QSettingsDefaultsStore(QObject* parent = nullptr);
    /// The store in the given file, for example one in a temporary folder.
    explicit QSettingsDefaultsStore(const QString& filePath, QObject* parent = nullptr);
    ~QSettingsDefaultsStore() override;

    /// Where the standard store keeps its file.
    static QString standardFilePath();
    QString filePath() const { return filePath_; }
    /// NoError when the last write reached the file; a write that did not stays in memory.
    QSettings::Status status() const { return status_; }

    void registerDefaults(const QVariantMap& defaults) override;
    bool boolValue(const QString& key) const override;
    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void setBool(const QString& key, bool value) override;

private:
    QVariant stored(const QString& key) const;
    void write(const QString& key, const QVariant& value);
    void prepareFile();
    void restrictFile();

    QString filePath_;
    std::unique_ptr<QSettings> settings_;
    QVariantMap registered_;
    QSettings::Status status_ = QSettings::NoError;
};

} // namespace lullwick
