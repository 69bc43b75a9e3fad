// SPDX-License-Identifier: GPL-3.0-or-later
#include "QSettingsDefaultsStore.h"

#include "IniText.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>

namespace lullwick {

namespace {

// The types are compared as well, since QVariant's == can convert between numeric types and would
// call the int 1 and the double 1.0 equal.
bool same(const QVariant& a, const QVariant& b) {
    return a.isValid() == b.isValid() && a.metaType() == b.metaType() && a == b;
}

} // namespace

QSettingsDefaultsStore::QSettingsDefaultsStore(QObject* parent)
    : QSettingsDefaultsStore(standardFilePath(), parent) {}

// Loads the file once; later reads are answered from document_. An absent file leaves the document
// empty and is no problem. With a start problem no watcher is made, and persist will not touch the
// path.
QSettingsDefaultsStore::QSettingsDefaultsStore(const QString& filePath, QObject* parent)
    : DefaultsStore(parent), filePath_(QFileInfo(filePath).absoluteFilePath()) {
    SettingsFile::Read found = SettingsFile::read(filePath_);
    switch (found.kind) {
    case SettingsFile::Read::Kind::absent:
        break;
    case SettingsFile::Read::Kind::notAFile:
        startProblem_ = found.problem;
        break;
    case SettingsFile::Read::Kind::file: {
        IniDocument document(found.bytes);
        if (document.isSettingsText()) {
            document_ = std::move(document);
            onDisk_ = std::move(found.bytes);
        } else {
            startProblem_ =
                QCoreApplication::translate("QSettingsDefaultsStore", "%1 is not a settings file.")
                    .arg(QDir::toNativeSeparators(filePath_));
        }
        break;
    }
    }
    if (startProblem_.isEmpty() && QCoreApplication::instance() != nullptr) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this,
                &QSettingsDefaultsStore::takeOutsideChanges);
        connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this,
                &QSettingsDefaultsStore::takeOutsideChanges);
        watch();
    }
}

// Called again after each change and each successful replacement, because QFileSystemWatcher drops
// a file that was removed or renamed over. Paths already watched or not yet existing are skipped,
// so a repeated call is harmless.
void QSettingsDefaultsStore::watch() {
    if (!watcher_) {
        return;
    }
    // The file is replaced, not written in place, by this store and by most editors: the folder
    // sees that, the file's own watch only edits in place.
    const QString folder = QFileInfo(filePath_).path();
    for (const QString& path : {folder, filePath_}) {
        if (!watcher_->files().contains(path) && !watcher_->directories().contains(path) &&
            QFileInfo::exists(path)) {
            watcher_->addPath(path);
        }
    }
}

void QSettingsDefaultsStore::takeOutsideChanges() {
    watch();
    const SettingsFile::Read current = SettingsFile::read(filePath_);
    // What cannot be read now is said at the next write, which leaves it alone.
    if (current.kind != SettingsFile::Read::Kind::file || current.bytes == onDisk_) {
        return;
    }
    IniDocument document(current.bytes);
    if (!document.isSettingsText()) {
        return;
    }
    // Writes not yet in the file stay over what others changed.
    if (!applyWrites(document)) {
        return;
    }
    // The new document is in place before any signal goes out, so a slot that calls `object` gets
    // the new value.
    const IniDocument before = std::exchange(document_, std::move(document));
    onDisk_ = current.bytes;
    // The union of old and new keys covers those that were removed as well as those that were
    // added. It is gathered before the first signal, so a slot that writes to the store does not
    // disturb the loop.
    std::vector<QString> keys = before.keys();
    for (const QString& key : document_.keys()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
    for (const QString& key : keys) {
        if (before.valueText(key) != document_.valueText(key)) {
            emit valueChanged(key);
            emit valueChangedOutside(key);
        }
    }
}

QSettingsDefaultsStore::~QSettingsDefaultsStore() {
    writeHeldWrites();
}

void QSettingsDefaultsStore::removeLeftovers() const {
    SettingsFile::removeLeftovers(filePath_);
}

void QSettingsDefaultsStore::holdWrites() {
    holding_ = true;
}

// Clears the flags before persist, so a write made by a slot during it is no longer held. However
// many writes were held, persist runs once; with none held, the disk is not touched.
void QSettingsDefaultsStore::writeHeldWrites() {
    holding_ = false;
    lastWriteHeld_ = false;
    if (held_) {
        held_ = false;
        persist();
    }
}

QString QSettingsDefaultsStore::standardFilePath() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lullwick"),
                     QStringLiteral("Lullwick"))
        .fileName();
}

QSettings::Status QSettingsDefaultsStore::status() const {
    return problem().isEmpty() ? QSettings::NoError : QSettings::AccessError;
}

// A start problem hides any write problem, since nothing is written while it lasts.
QString QSettingsDefaultsStore::problem() const {
    if (!startProblem_.isEmpty()) {
        return startProblem_ + u' ' +
               QCoreApplication::translate(
                   "QSettingsDefaultsStore",
                   "Lullwick keeps its settings in memory until it quits and leaves the file "
                   "as it is.");
    }
    return writeProblem_;
}

void QSettingsDefaultsStore::registerDefaults(const QVariantMap& defaults) {
    // Merges into what was registered before; for a repeated key the later value wins.
    registered_.insert(defaults);
}

bool QSettingsDefaultsStore::boolValue(const QString& key) const {
    const QVariant value = object(key);
    // No conversion takes place: a stored number 1 or text "yes" gives false, even if the
    // registered default is true.
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

QVariant QSettingsDefaultsStore::object(const QString& key) const {
    const QVariant value = stored(key);
    // An UnreadableValue is a valid QVariant and so hides the registered default, while a stored
    // "@Invalid()" falls back to it.
    return value.isValid() ? value : registered_.value(key);
}

void QSettingsDefaultsStore::setObject(const QString& key, const QVariant& value) {
    write(key, value);
}

void QSettingsDefaultsStore::setBool(const QString& key, bool value) {
    write(key, value);
}

QVariant QSettingsDefaultsStore::stored(const QString& key) const {
    const std::optional<QByteArray> valueText = document_.valueText(key);
    if (!valueText) {
        return {};
    }
    QVariant value = IniText::value(*valueText);
    // The file keeps Booleans as bare words that read back as strings.
    if (value.metaType().id() == QMetaType::QString) {
        const QString word = value.toString();
        // The match is exact, so "True" stays a string.
        if (word == u"true" || word == u"false") {
            return word == u"true";
        }
    }
    return value;
}

bool QSettingsDefaultsStore::applyWrites(IniDocument& document) const {
    bool placed = true;
    for (auto write = pending_.constBegin(); write != pending_.constEnd(); ++write) {
        // `placed` stands last in the condition so that one failed write does not short-circuit
        // the remaining ones.
        placed =
            (write.value().isValid() ? document.set(write.key(), IniText::valueText(write.value()))
                                     : document.remove(write.key())) &&
            placed;
    }
    return placed;
}

// Changes the value in memory first and then, unless writes are held, saves it. The value counts
// for readers even when saving fails, so `valueChanged` depends on the value alone; writing an
// equal value emits nothing but still goes through persist.
void QSettingsDefaultsStore::write(const QString& key, const QVariant& value) {
    const QVariant before = stored(key);
    pending_.insert(key, value);
    const bool placed =
        value.isValid() ? document_.set(key, IniText::valueText(value)) : document_.remove(key);
    // With a start problem the write will not go out later either, so it is not reported as held.
    lastWriteHeld_ = placed && holding_ && startProblem_.isEmpty();
    if (!placed) {
        lastWriteSaved_ = false;
        setWriteProblem(
            QCoreApplication::translate(
                "QSettingsDefaultsStore",
                "Settings could not be saved: the settings file has no place for \"%1\".")
                .arg(key));
    } else if (holding_) {
        held_ = true;
        lastWriteSaved_ = false;
    } else {
        persist();
    }
    if (!same(before, stored(key))) {
        emit valueChanged(key);
    }
}

void QSettingsDefaultsStore::persist() {
    // Assumed failed until proven otherwise: the early returns below leave it false and keep
    // pending_, so the next persist tries those writes again.
    lastWriteSaved_ = false;
    if (!startProblem_.isEmpty()) {
        return;
    }
    // Someone may have changed the file since: their changes stay and are heard of first, only
    // the keys this run has not yet saved go over them.
    takeOutsideChanges();
    // Read afresh, because slots may have run meanwhile and because takeOutsideChanges returns
    // silently on what it cannot use. The cases it passed over get their message here.
    SettingsFile::Read current = SettingsFile::read(filePath_);
    if (current.kind == SettingsFile::Read::Kind::notAFile) {
        setWriteProblem(
            QCoreApplication::translate("QSettingsDefaultsStore", "Settings could not be saved: %1")
                .arg(current.problem));
        return;
    }
    if (current.bytes != onDisk_) {
        IniDocument document(current.bytes);
        if (!document.isSettingsText()) {
            setWriteProblem(QCoreApplication::translate(
                                "QSettingsDefaultsStore",
                                "Settings could not be saved: %1 is no longer a settings file.")
                                .arg(QDir::toNativeSeparators(filePath_)));
            return;
        }
        if (!applyWrites(document)) {
            setWriteProblem(QCoreApplication::translate(
                "QSettingsDefaultsStore",
                "Settings could not be saved: the settings file changed."));
            return;
        }
        document_ = std::move(document);
        onDisk_ = current.bytes;
    }
    // The file already says what is wanted, for example after a write of the value it holds, so it
    // is not replaced. Likewise an empty document does not create an absent file.
    if ((document_.bytes() == current.bytes && current.kind == SettingsFile::Read::Kind::file) ||
        (document_.bytes().isEmpty() && current.kind == SettingsFile::Read::Kind::absent)) {
        pending_.clear();
        lastWriteSaved_ = true;
        setWriteProblem({});
        return;
    }
    const QString failure = SettingsFile::replace(filePath_, document_.bytes());
    if (failure.isEmpty()) {
        // Recorded so that the watcher's signal for this replacement finds nothing new. On failure
        // onDisk_ and pending_ stay, and the writes remain due.
        onDisk_ = document_.bytes();
        pending_.clear();
        lastWriteSaved_ = true;
        watch();
    }
    setWriteProblem(failure);
}

void QSettingsDefaultsStore::setWriteProblem(const QString& problem) {
    if (problem == writeProblem_) {
        return;
    }
    writeProblem_ = problem;
    // While a start problem stands, `problem` does not show the write problem, so its text has not
    // changed for listeners.
    if (startProblem_.isEmpty()) {
        emit problemChanged();
    }
}

} // namespace lullwick
