// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DefaultsStore.h"
#include "IniDocument.h"

#include <QMap>
#include <QSettings>
#include <memory>

class QFileSystemWatcher;

namespace lullwick {

/// The defaults store in a settings file of the user's own in QSettings' native format, by
/// default $XDG_CONFIG_HOME/Lullwick/Lullwick.conf, readable by QSettings and written as
/// QSettings writes it. Data, dates, Booleans and strings come back with the type they were
/// written with, except that a string "true" or "false" reads back as a Boolean (the format
/// cannot tell them apart); a value that cannot be read back faithfully comes back as an
/// UnreadableValue.
///
/// A write changes only the bytes of its own key's line and replaces the file in one step with
/// a new one made for its owner only; every other byte stays as found, so values nobody could
/// read are kept for the user to restore. When what is there is not a settings file (a link, a
/// pipe, a folder, binary data) the store never touches it and keeps its values in memory; a
/// file or folder the user made read-only is left so. Both show in `problem`.
///
/// A change that another program (or the user, by hand) makes to the file while it is open is
/// seen as the folder changes: its keys then read as changed, and a later write of another
/// key leaves them as they are.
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
    /// NoError while `problem` is empty, else AccessError.
    QSettings::Status status() const;

    void registerDefaults(const QVariantMap& defaults) override;
    bool boolValue(const QString& key) const override;
    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void setBool(const QString& key, bool value) override;
    QString problem() const override;
    bool lastWriteSaved() const override { return lastWriteSaved_; }
    bool lastWriteHeld() const override { return lastWriteHeld_; }

    /// Removes the temporary files that writes cut short by a kill or a crash left beside the
    /// file. Only the run that holds the single-instance claim may call it: another run's write
    /// under way leaves the same.
    void removeLeftovers() const;

    /// From now until `writeHeldWrites`, writes change only the values in memory and leave the
    /// file as it is, so a start does not wait for the disk before it shows itself. What is
    /// held is written at `writeHeldWrites` or, at the latest, when the store goes; a process
    /// killed before loses it, so only writes that a start would make again belong here.
    void holdWrites();
    /// Writes what was held, in one replacement of the file; later writes go out at once.
    void writeHeldWrites();

private:
    QVariant stored(const QString& key) const;
    void write(const QString& key, const QVariant& value);
    /// Applies this run's writes to `document`; false when one found no place.
    bool applyWrites(IniDocument& document) const;
    void persist();
    void setWriteProblem(const QString& problem);
    /// Takes in what others changed in the file since it was last read or written.
    void takeOutsideChanges();
    void watch();

    QString filePath_;
    /// The file as this run means it to be: as found, with this run's writes.
    IniDocument document_;
    /// The bytes last read from or written to the file.
    QByteArray onDisk_;
    /// The keys written since the file last took them, with their values (invalid when
    /// removed): only these go over what others changed in the file meanwhile.
    QMap<QString, QVariant> pending_;
    /// Only where an event loop could tell of changes.
    std::unique_ptr<QFileSystemWatcher> watcher_;
    /// Set at start when what is at the path must not be touched: values then stay in memory.
    QString startProblem_;
    QString writeProblem_;
    bool lastWriteSaved_ = true;
    bool lastWriteHeld_ = false;
    bool holding_ = false;
    bool held_ = false;
    QVariantMap registered_;
};

} // namespace lullwick
