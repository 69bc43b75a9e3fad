// SPDX-License-Identifier: GPL-3.0-or-later
#include "QSettingsDefaultsStore.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick {

namespace {

constexpr mode_t ownerOnlyFile = 0600;
constexpr mode_t ownerOnlyFolder = 0700;

bool same(const QVariant& a, const QVariant& b) {
    return a.isValid() == b.isValid() && a.metaType() == b.metaType() && a == b;
}

/// Creates the missing folders of `path` one by one, each for its owner only.
void makeFolders(const QString& path) {
    const QString parent = QFileInfo(path).path();
    if (parent == path || QFileInfo::exists(path)) {
        return;
    }
    makeFolders(parent);
    ::mkdir(QFile::encodeName(path).constData(), ownerOnlyFolder);
}

} // namespace

QSettingsDefaultsStore::QSettingsDefaultsStore(QObject* parent)
    : QSettingsDefaultsStore(standardFilePath(), parent) {}

QSettingsDefaultsStore::QSettingsDefaultsStore(const QString& filePath, QObject* parent)
    : DefaultsStore(parent), filePath_(QFileInfo(filePath).absoluteFilePath()),
      settings_(std::make_unique<QSettings>(filePath_, QSettings::NativeFormat)) {}

QSettingsDefaultsStore::~QSettingsDefaultsStore() = default;

QString QSettingsDefaultsStore::standardFilePath() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lullwick"),
                     QStringLiteral("Lullwick"))
        .fileName();
}

void QSettingsDefaultsStore::registerDefaults(const QVariantMap& defaults) {
    registered_.insert(defaults);
}

bool QSettingsDefaultsStore::boolValue(const QString& key) const {
    const QVariant value = object(key);
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

QVariant QSettingsDefaultsStore::object(const QString& key) const {
    const QVariant value = stored(key);
    return value.isValid() ? value : registered_.value(key);
}

void QSettingsDefaultsStore::setObject(const QString& key, const QVariant& value) {
    write(key, value);
}

void QSettingsDefaultsStore::setBool(const QString& key, bool value) {
    write(key, value);
}

QVariant QSettingsDefaultsStore::stored(const QString& key) const {
    QVariant value = settings_->value(key);
    // The file keeps Booleans as bare words that read back as strings.
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true" || text == u"false") {
            return text == u"true";
        }
    }
    return value;
}

void QSettingsDefaultsStore::write(const QString& key, const QVariant& value) {
    const QVariant before = stored(key);
    prepareFile();
    if (value.isValid()) {
        settings_->setValue(key, value);
    } else {
        settings_->remove(key);
    }
    // The file holds a few kilobytes, so writing it at once is cheap, and a write is then not
    // lost when the process is killed soon after.
    settings_->sync();
    status_ = settings_->status();
    restrictFile();
    if (!same(before, stored(key))) {
        emit valueChanged(key);
    }
}

void QSettingsDefaultsStore::prepareFile() {
    makeFolders(QFileInfo(filePath_).path());
    // QSettings replaces the file on each sync but keeps the permissions of the one it
    // replaces, so a file made here owner-only is never readable by others, not even briefly.
    const int fd = ::open(QFile::encodeName(filePath_).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnlyFile);
    if (fd >= 0) {
        ::close(fd);
    }
    restrictFile();
}

void QSettingsDefaultsStore::restrictFile() {
    const QByteArray path = QFile::encodeName(filePath_);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && (info.st_mode & 07777) != ownerOnlyFile) {
        ::chmod(path.constData(), ownerOnlyFile);
    }
}

} // namespace lullwick
