// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/updater/VersionComparison.h"

#include <QStringList>

namespace lullwick {

namespace {

// Each text is split into release numbers and pre-release identifiers, and two versions are
// ordered by their first difference. Release numbers count first, then whether there is a
// pre-release tail, then the tails identifier by identifier, and last the tail lengths. Parsing
// never fails, so compareVersions has an answer even for an empty text.
struct Parsed {
    QList<qulonglong> release;
    QStringList preRelease;
};

Parsed parse(const QString& text) {
    QString core = text.trimmed();
    if (core.startsWith(u'v') || core.startsWith(u'V')) {
        core.remove(0, 1);
    }
    // Build metadata never orders versions.
    core = core.section(u'+', 0, 0);
    Parsed parsed;
    // Build metadata is already gone here, so the dash in "1.0+a-b" does not start a pre-release.
    const qsizetype dash = core.indexOf(u'-');
    if (dash >= 0) {
        parsed.preRelease = core.mid(dash + 1).split(u'.', Qt::SkipEmptyParts);
        core.truncate(dash);
    }
    for (const QString& part : core.split(u'.')) {
        bool ok = false;
        const qulonglong number = part.toULongLong(&ok);
        // A part that is no number counts as 0, so "1.x" equals "1.0".
        parsed.release << (ok ? number : 0);
    }
    return parsed;
}

int compareIdentifiers(const QString& a, const QString& b) {
    bool aNumeric = false;
    bool bNumeric = false;
    const qulonglong aNumber = a.toULongLong(&aNumeric);
    const qulonglong bNumber = b.toULongLong(&bNumeric);
    if (aNumeric && bNumeric) {
        return aNumber < bNumber ? -1 : aNumber > bNumber ? 1 : 0;
    }
    // A number sorts before a word: "1.0-2" comes before "1.0-beta".
    if (aNumeric != bNumeric) {
        return aNumeric ? -1 : 1;
    }
    // Only the sign of this result matters; compareVersions reduces it to -1 or 1.
    return a.compare(b);
}

} // namespace

int compareVersions(const QString& a, const QString& b) {
    const Parsed left = parse(a);
    const Parsed right = parse(b);
    const qsizetype length = std::max(left.release.size(), right.release.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qulonglong l = i < left.release.size() ? left.release[i] : 0;
        const qulonglong r = i < right.release.size() ? right.release[i] : 0;
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    if (left.preRelease.isEmpty() != right.preRelease.isEmpty()) {
        return left.preRelease.isEmpty() ? 1 : -1;
    }
    const qsizetype tail = std::min(left.preRelease.size(), right.preRelease.size());
    for (qsizetype i = 0; i < tail; ++i) {
        const int order = compareIdentifiers(left.preRelease[i], right.preRelease[i]);
        if (order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    // All shared identifiers are equal, so the longer tail is later: "1.0-beta" comes before
    // "1.0-beta.1".
    if (left.preRelease.size() != right.preRelease.size()) {
        return left.preRelease.size() < right.preRelease.size() ? -1 : 1;
    }
    return 0;
}

} // namespace lullwick
