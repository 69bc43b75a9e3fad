// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/XdgLoginItemService.h"

#include "monitor/files/BoundedFile.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "ui/system/DesktopExec.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace lullwick {

namespace {

// Turns opening at login on and off by writing or removing one desktop entry in the autostart
// folder, and reads that file back to tell the current state. No state is cached, so edits made by
// the user or the desktop count at the next call. Two tests of the entry's Exec value steer this:
// a strict one, that it would start the program now, decides the status; a looser one, that it
// belongs to Lullwick, decides whether the file may be replaced or deleted.
const QString entryFileName = QStringLiteral("app.lullwick.Lullwick.desktop");

// The keys of the main group, as written; localised keys and other groups are of no interest.
QHash<QString, QString> mainGroup(const QString& path) {
    QHash<QString, QString> keys;
    const auto bytes = BoundedFile::read(path, DesktopEntryCatalog::kLargestEntry);
    // Without bytes the map stays empty; status then finds no Type and reports notRegistered.
    if (!bytes) {
        return keys;
    }
    bool inMainGroup = false;
    for (const QByteArray& rawLine : bytes.bytes->split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // An index of -1 means no equals sign and 0 an empty key; both are skipped. "Exec =
        // /usr/bin/lullwick" has its sign at 5, and trimming both sides gives the key "Exec" and
        // the value "/usr/bin/lullwick".
        if (!inMainGroup || line.startsWith(u'#') || equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        // The first of duplicate keys wins, even when the main group's header appears again
        // further down.
        if (!keys.contains(key)) {
            keys.insert(key, line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

QString describe(const QString& what, const QString& path, const QString& reason) {
    // The three texts go in with one call, so a "%1" inside a path is not taken for a placeholder.
    return QCoreApplication::translate("XdgLoginItemService", "%1 %2: %3").arg(what, path, reason);
}

} // namespace

XdgLoginItemService::XdgLoginItemService(QString configHome, QString executablePath)
    : configHome_(std::move(configHome)), executablePath_(std::move(executablePath)) {}

XdgLoginItemService XdgLoginItemService::forCurrentUser() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    // The base class can be neither copied nor moved; this works because the returned object is
    // built directly in the caller's storage.
    return XdgLoginItemService(configHome, QCoreApplication::applicationFilePath());
}

QString XdgLoginItemService::entryPath() const {
    return configHome_ + QStringLiteral("/autostart/") + entryFileName;
}

bool XdgLoginItemService::executableExists() const {
    const QFileInfo info(executablePath_);
    return !executablePath_.isEmpty() && info.isFile() && info.isExecutable();
}

QString XdgLoginItemService::programOf(const QString& execValue) {
    const QStringList arguments = DesktopExec::decode(execValue);
    // Broken quoting decodes to no arguments and so to an empty program, which isOurs and
    // startsLullwick both refuse.
    return arguments.isEmpty() ? QString() : arguments.first();
}

bool XdgLoginItemService::isThisExecutable(const QString& program) const {
    const QString canonical = QFileInfo(program).canonicalFilePath();
    // Canonical paths see through links, so a link to this executable matches. A missing file has
    // an empty canonical path; without the first check two missing files would count as the same.
    return !canonical.isEmpty() && canonical == QFileInfo(executablePath_).canonicalFilePath();
}

bool XdgLoginItemService::isOurs(const QString& execValue) const {
    // A copy of the installed entry starts "lullwick" from the PATH; one of ours names the
    // executable that wrote it, which may have moved since.
    const QString program = programOf(execValue);
    // The plain comparison and the file name need no existing file: "/old/bin/lullwick" is still
    // ours after that program is gone, so registerItem can replace the entry and unregisterItem
    // can delete it. startsLullwick refuses the same value.
    return !program.isEmpty() && (program == executablePath_ || isThisExecutable(program) ||
                                  QFileInfo(program).fileName() == QStringLiteral("lullwick"));
}

bool XdgLoginItemService::startsLullwick(const QString& execValue) const {
    const QString program = programOf(execValue);
    if (program.isEmpty()) {
        return false;
    }
    if (isThisExecutable(program)) {
        return true;
    }
    if (QFileInfo(program).fileName() != QStringLiteral("lullwick")) {
        return false;
    }
    // The session starts a bare name from the PATH; a relative path has no fixed meaning.
    const QString resolved = program.contains(u'/')
                                 ? (QDir::isAbsolutePath(program) ? program : QString())
                                 : QStandardPaths::findExecutable(program);
    // A relative path, or a name not found on the PATH, leaves this empty and counts as not
    // starting.
    const QFileInfo info(resolved);
    return !resolved.isEmpty() && info.isFile() && info.isExecutable();
}

LoginItemService::Status XdgLoginItemService::status() const {
    if (!executableExists()) {
        return Status::notFound;
    }
    const QHash<QString, QString> keys = mainGroup(entryPath());
    if (keys.value(QStringLiteral("Type")) != QStringLiteral("Application") ||
        !startsLullwick(keys.value(QStringLiteral("Exec")))) {
        return Status::notRegistered;
    }
    // A missing key gives an empty value and does not switch the entry off. An entry that is
    // switched off counts as notRegistered, and registerItem turns it on again by rewriting the
    // whole file.
    if (keys.value(QStringLiteral("Hidden")) == QStringLiteral("true") ||
        keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false")) {
        return Status::notRegistered;
    }
    return Status::enabled;
}

std::optional<QString> XdgLoginItemService::registerItem() {
    if (!executableExists()) {
        return QCoreApplication::translate("XdgLoginItemService",
                                           "The Lullwick program file could not be found.");
    }
    // A dangling link counts as a file too: writing would replace someone else's link.
    const QFileInfo existing(entryPath());
    // An entry whose Exec cannot be read as ours is refused before anything is created or written.
    if ((existing.exists() || existing.isSymLink()) &&
        !isOurs(mainGroup(entryPath()).value(QStringLiteral("Exec")))) {
        return QCoreApplication::translate("XdgLoginItemService",
                                           "%1 was not made by Lullwick and was left as it is. "
                                           "Move it elsewhere, then try again.")
            .arg(entryPath());
    }
    const QString folder = existing.absolutePath();
    if (!QDir().mkpath(folder)) {
        return describe(
            QCoreApplication::translate("XdgLoginItemService", "Cannot create"), folder,
            QCoreApplication::translate("XdgLoginItemService", "not a writable folder"));
    }
    // Encoding keeps a path with spaces or quotes as one argument, so decoding it later gives back
    // executablePath_ and isOurs knows the entry by plain comparison.
    const QString contents = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Lullwick\n"
                                            "Comment=Hides or quits the apps you haven’t used "
                                            "for a while\n"
                                            "Exec=%1\n"
                                            "Icon=app.lullwick.Lullwick\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n")
                                 .arg(DesktopExec::encode({executablePath_}));
    // The text goes to a temporary file that takes the entry's place only at commit, so a failed
    // write leaves the earlier entry whole.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        return describe(QCoreApplication::translate("XdgLoginItemService", "Cannot write"),
                        entryPath(), file.errorString());
    }
    file.write(contents.toUtf8());
    // An earlier write error makes commit fail too, which is why the result of write is not looked
    // at.
    if (!file.commit()) {
        return describe(QCoreApplication::translate("XdgLoginItemService", "Cannot write"),
                        entryPath(), file.errorString());
    }
    return std::nullopt;
}

std::optional<QString> XdgLoginItemService::unregisterItem() {
    QFile file(entryPath());
    // Someone else's entry stays and this still counts as success: whatever startsLullwick accepts
    // isOurs accepts too, so such an entry never made status report enabled.
    if (!file.exists() || !isOurs(mainGroup(entryPath()).value(QStringLiteral("Exec")))) {
        return std::nullopt;
    }
    if (!file.remove()) {
        return describe(QCoreApplication::translate("XdgLoginItemService", "Cannot remove"),
                        entryPath(), file.errorString());
    }
    return std::nullopt;
}

void XdgLoginItemService::openSystemSettingsLoginItems() {
    // Opens the folder that holds the entry, not the entry itself, which need not exist.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(entryPath()).absolutePath()));
}

} // namespace lullwick
