// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/updater/AppcastFeed.h"

#include "ui/updater/VersionComparison.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace lullwick::AppcastFeed {

namespace {

// Turns the bytes of a feed into a list of releases that can be offered, and picks the newest one
// above a given version. parse() walks rss, channel and item with a stream reader, lets readItem()
// collect the raw texts and keeps an item when its version and page pass the checks. A bad item is
// dropped on its own, while a broken document discards the whole list and gives the sentence from
// unreadable().
QString unreadable() {
    return QCoreApplication::translate("AppcastFeed", "The update information could not be read.");
}

// Trimmed texts of one item, not yet judged; a field stays empty when the feed lacks it.
struct ItemFields {
    QString title;
    QString version;
    QString shortVersion;
    QString link;
};

// The version elements live in a namespace of their own; which URI it has is the feed's
// business, the element names are what count.
bool isVersionElement(const QXmlStreamReader& xml, QStringView name) {
    return !xml.namespaceUri().isEmpty() && xml.name() == name;
}

// Entered on the item's start tag and left on its end tag. Each branch has to consume its element
// to the end, or the loop would step into that element's children. A child element inside a text
// field raises a reader error, which makes parse() reject the whole document.
void readItem(QXmlStreamReader& xml, ItemFields& fields) {
    while (xml.readNextStartElement()) {
        // The namespace test keeps a prefixed element such as `atom:link` from replacing the
        // release page.
        if (xml.namespaceUri().isEmpty() && xml.name() == u"title") {
            fields.title = xml.readElementText().trimmed();
        } else if (xml.namespaceUri().isEmpty() && xml.name() == u"link") {
            fields.link = xml.readElementText().trimmed();
        } else if (isVersionElement(xml, u"shortVersionString")) {
            fields.shortVersion = xml.readElementText().trimmed();
        } else if (isVersionElement(xml, u"version")) {
            fields.version = xml.readElementText().trimmed();
        } else if (xml.namespaceUri().isEmpty() && xml.name() == u"enclosure") {
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                if (attribute.namespaceUri().isEmpty()) {
                    continue;
                }
                // An attribute fills a gap while an element overwrites, so the element wins in
                // either order: attribute 1.0 and element 1.1 give 1.1.
                if (attribute.name() == u"shortVersionString" && fields.shortVersion.isEmpty()) {
                    fields.shortVersion = attribute.value().toString().trimmed();
                } else if (attribute.name() == u"version" && fields.version.isEmpty()) {
                    fields.version = attribute.value().toString().trimmed();
                }
            }
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The version is shown to the user and compared: only plain version texts such as "1.2.3" or
// "2.0-beta.2" come through.
bool looksLikeVersion(const QString& text) {
    // Anchored, so the whole text has to fit: "1.10" passes, while "v1.10" and an empty text do
    // not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[0-9]{1,9}(\\.[0-9]{1,9}){0,5}(-[A-Za-z0-9]{1,16}(\\.[A-Za-z0-9]{1,16}){0,3})?")));
    return pattern.match(text).hasMatch();
}

} // namespace

Result<QList<AppcastItem>, QString> parse(const QByteArray& document) {
    QXmlStreamReader xml(document);
    QList<AppcastItem> items;
    bool sawChannel = false;
    if (!xml.readNextStartElement() || xml.name() != u"rss") {
        return unreadable();
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != u"channel") {
            xml.skipCurrentElement();
            continue;
        }
        // An empty channel is a valid feed with no releases; an rss element without a channel is
        // an error.
        sawChannel = true;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"item") {
                xml.skipCurrentElement();
                continue;
            }
            ItemFields fields;
            readItem(xml, fields);
            // With a short version of "1.4" and a version of "210", the item counts as 1.4.
            const QString version =
                fields.shortVersion.isEmpty() ? fields.version : fields.shortVersion;
            // Strict mode makes a malformed address invalid, where Qt's default mode would try to
            // repair it.
            const QUrl page(fields.link, QUrl::StrictMode);
            // The page is opened in the browser: nothing but an HTTPS address may come through.
            if (!looksLikeVersion(version) || !page.isValid() || page.scheme() != u"https" ||
                page.host().isEmpty()) {
                continue;
            }
            items.append(AppcastItem{fields.title, version, page});
        }
    }
    // Reading to the end makes trailing garbage an error too.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    // Tested last because an error anywhere also ends the loops above, leaving a partial list that
    // must not be returned.
    if (xml.hasError() || !sawChannel) {
        return unreadable();
    }
    return items;
}

std::optional<AppcastItem> newestAfter(const QList<AppcastItem>& items,
                                       const QString& currentVersion) {
    std::optional<AppcastItem> newest;
    for (const AppcastItem& item : items) {
        // The strict comparison keeps the earlier item when two carry equal versions. With 1.2
        // running, the items 1.1, 1.3 and 1.4 lead to 1.3 first and then 1.4.
        if (compareVersions(item.version, currentVersion) > 0 &&
            (!newest || compareVersions(item.version, newest->version) > 0)) {
            newest = item;
        }
    }
    return newest;
}

} // namespace lullwick::AppcastFeed
