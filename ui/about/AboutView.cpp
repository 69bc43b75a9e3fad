// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/AboutView.h"

#include "ui/app/BuildInfo.h"
#include "ui/settings/TabSymbols.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/SecondaryStyle.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lullwick {

namespace {

// Builds the whole About page once, in the constructor, from a map of information values and a
// callback that opens links. The small helpers here set up a widget and hand it back, so that
// their calls can nest inside the layout code. Except for the app ID, the values go through
// infoValue, which turns missing, wrongly typed or blank entries into none; the constructor then
// shows a fallback text or leaves the row or box out. Clicks on the links end in the stored
// callback.
QLabel* selectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The object name lets other code find the label with findChild, so changing one breaks such
// lookups. It is decoded as Latin-1.
QLabel* named(QLabel* label, const char* name) {
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QGroupBox* section(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    return box;
}

// A real button, drawn flat to look like a link, takes keyboard focus and handles the mnemonic in
// a text such as "&Source code". It opens nothing by itself; the caller connects its clicked
// signal.
QPushButton* linkButton(const QString& text, const QIcon& icon, QWidget* parent) {
    auto* button = new QPushButton(icon, text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
    return button;
}

} // namespace

// The type must be exactly a string: the number 42 gives none, although QVariant could turn it
// into "42". A missing key yields an invalid QVariant and fails the same test. " 1.2 " comes back
// as "1.2".
std::optional<QString> AboutView::infoValue(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// A blank name counts as missing: with a display name of "  " and a bundle name of "Demo", the
// result is "Demo".
QString AboutView::displayName(const QVariantMap& info) {
    if (auto name = infoValue(info, QStringLiteral("CFBundleDisplayName"))) {
        return *name;
    }
    return infoValue(info, QStringLiteral("CFBundleName")).value_or(QStringLiteral("Lullwick"));
}

// `info` is read only during construction, so later changes to the map do not reach the page.
// `openUrl` is kept for the clicks and may be empty.
AboutView::AboutView(const QVariantMap& info, std::function<void(const QUrl&)> openUrl,
                     QWidget* parent)
    : QWidget(parent), openUrl_(std::move(openUrl)) {
    const QString unknown = tr("Unknown");
    const QString version =
        infoValue(info, QStringLiteral("CFBundleShortVersionString")).value_or(unknown);
    const QString build = infoValue(info, QStringLiteral("CFBundleVersion")).value_or(unknown);
    // Kept optional instead of falling back to "Unknown", since its row is left out when there is
    // no value.
    const std::optional<QString> minimum =
        infoValue(info, QStringLiteral("LSMinimumSystemVersion"));
    // The identifier is shown as it stands.
    const QVariant identifierValue = info.value(QStringLiteral("CFBundleIdentifier"));
    // Unlike the other values this one is not trimmed: surrounding spaces stay visible, and only
    // an empty string or another type becomes "Unknown".
    const QString identifier =
        identifierValue.typeId() == QMetaType::QString && !identifierValue.toString().isEmpty()
            ? identifierValue.toString()
            : unknown;
    const std::optional<QString> notice =
        infoValue(info, QStringLiteral("NSHumanReadableCopyright"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The page scrolls with the wheel; Tab goes to its links, not to the page.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the content take the width of the scroll area, so that wrapped texts break anew when
    // the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* form = new QVBoxLayout(content);
    form->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->setContentsMargins(4, 4, 4, 4);
    auto* icon = new QLabel(content);
    icon->setPixmap(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")).pixmap(72, 72));
    icon->setAccessibleName(QString());
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* name = named(new QLabel(displayName(info), content), "displayName");
    QFont titleFont = name->font();
    // Scaled from the label's own font, so the title grows with the user's setting: 10 points
    // become 15.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    name->setFont(titleFont);
    column->addWidget(name);
    // Passing both values in one arg call fills the places in a single pass, so a "%2" inside the
    // version would not be replaced by the build. Version 1.4 and build 27 read "Version 1.4
    // (27)".
    auto* versionLine =
        named(new QLabel(tr("Version %1 (%2)").arg(version, build), content), "headerVersion");
    SecondaryStyle::apply(selectable(versionLine));
    column->addWidget(versionLine);
    auto* tagline =
        new QLabel(tr("Hides or quits the apps you haven’t used for a while."), content);
    SecondaryStyle::apply(tagline);
    column->addWidget(tagline);
    // The stretch of 1 gives the texts the spare width and leaves the picture at its own.
    header->addLayout(column, 1);
    form->addLayout(header);

    // The maker's credit: the project itself.
    auto* credit = new QHBoxLayout;
    auto* creditLogo = new QLabel(content);
    creditLogo->setPixmap(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")).pixmap(24, 24));
    credit->addWidget(creditLogo);
    auto* creditText = named(
        new QLabel(tr("Made by the Lullwick project, free software for Linux desktops."), content),
        "credit");
    SecondaryStyle::apply(creditText);
    credit->addWidget(creditText, 1);
    form->addLayout(credit);

    // Application.
    auto* application = section(tr("Application"), content);
    auto* rows = new QFormLayout(application);
    rows->addRow(tr("Version"), named(new QLabel(version, application), "versionValue"));
    rows->addRow(tr("Build"), named(new QLabel(build, application), "buildValue"));
    // The ID a desktop knows the app by: its desktop file, its bus name, its icon.
    rows->addRow(tr("App ID"),
                 selectable(named(new QLabel(identifier, application), "appIdValue")));
    // Without a minimum version there is no row at all, and no label named "requirementValue" to
    // find.
    if (minimum) {
        rows->addRow(tr("Requires"),
                     named(new QLabel(tr("Linux kernel %1 or newer").arg(*minimum), application),
                           "requirementValue"));
    }
    form->addWidget(application);

    // Help.
    auto* help = section(tr("Help"), content);
    auto* helpLayout = new QVBoxLayout(help);
    // No icon is given here because the palette callback below sets it.
    auto* website = linkButton(tr("&Open the Lullwick website"), QIcon(), help);
    website->setObjectName(QStringLiteral("websiteLink"));
    // Drawn in the button's own text colour, so that it reads in a dark or high-contrast
    // palette as the words beside it do.
    PaletteFollower::follow(website, [website] {
        website->setIcon(TabSymbols::icon(QStringLiteral("questionmark.circle"),
                                          website->palette().color(QPalette::ButtonText)));
    });
    website->setToolTip(tr("Open the Lullwick website in your browser."));
    // With this view as the context, the connection ends when the view is destroyed, so the lambda
    // cannot run on a dead object. The test matters because calling an empty std::function throws.
    connect(website, &QPushButton::clicked, this, [this] {
        if (openUrl_) {
            openUrl_(BuildInfo::website());
        }
    });
    helpLayout->addWidget(website, 0, Qt::AlignLeft);
    auto* helpText = new QLabel(tr("The website explains how rules work, shows what the log means "
                                   "and answers common questions."),
                                help);
    // Without wrapping, the label would ask for the width of its whole text on one line and widen
    // the page.
    helpText->setWordWrap(true);
    SecondaryStyle::applyCallout(helpText);
    helpLayout->addWidget(helpText);
    form->addWidget(help);

    // Contact: the project's own addresses.
    auto* contact = section(tr("Contact"), content);
    contact->setObjectName(QStringLiteral("contactSection"));
    auto* contactLayout = new QVBoxLayout(contact);
    auto* project = new QLabel(tr("The Lullwick project"), contact);
    QFont projectFont = project->font();
    projectFont.setWeight(QFont::DemiBold);
    project->setFont(projectFont);
    contactLayout->addWidget(project);
    auto* motto = new QLabel(tr("A quiet helper that keeps the desktop tidy."), contact);
    SecondaryStyle::apply(motto);
    contactLayout->addWidget(motto);
    auto* links = new QHBoxLayout;
    auto* websiteLink = linkButton(BuildInfo::website().toString(), QIcon(), contact);
    connect(websiteLink, &QPushButton::clicked, this, [this] {
        if (openUrl_) {
            openUrl_(BuildInfo::website());
        }
    });
    auto* sourceLink = linkButton(tr("&Source code"), QIcon(), contact);
    // The button shows only words, so the tooltip tells where it leads; the website button beside
    // it has the address as its text.
    sourceLink->setToolTip(BuildInfo::sourceCode().toString());
    connect(sourceLink, &QPushButton::clicked, this, [this] {
        if (openUrl_) {
            openUrl_(BuildInfo::sourceCode());
        }
    });
    links->addWidget(websiteLink);
    links->addWidget(sourceLink);
    // Takes up the spare width, which keeps both buttons together at the left.
    links->addStretch();
    contactLayout->addLayout(links);
    auto* origin = new QLabel(tr("Made in the open, for Linux desktops."), contact);
    SecondaryStyle::applyCallout(origin);
    contactLayout->addWidget(origin);
    form->addWidget(contact);

    // The box is made only when there is a notice, so no empty frame is left behind.
    if (notice) {
        auto* noticeBox = new QGroupBox(content);
        noticeBox->setObjectName(QStringLiteral("noticeSection"));
        auto* noticeLayout = new QVBoxLayout(noticeBox);
        auto* noticeText = selectable(new QLabel(*notice, noticeBox));
        noticeText->setWordWrap(true);
        SecondaryStyle::applyCallout(noticeText);
        noticeLayout->addWidget(noticeText);
        form->addWidget(noticeBox);
    }
    // Takes up the spare height in a tall window, so the sections stay together at the top.
    form->addStretch();
}

} // namespace lullwick
