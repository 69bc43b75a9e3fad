// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsView.h"

#include "monitor/defaults/DefaultsStore.h"
#include "monitor/engine/Preferences.h"
#include "monitor/workspace/Workspace.h"
#include "monitor/workspace/session/SessionEnvironment.h"
#include "ui/about/AboutView.h"
#include "ui/app/BuildInfo.h"
#include "ui/app/SightText.h"
#include "ui/general/GeneralView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/TabPages.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/WarningPlaceholder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lullwick {

namespace {

// Builds the settings window's content, notices above a tab bar, and keeps it in step with the
// defaults, preferences and workspace through their signals. The selected tab travels both ways: a
// user's pick is written to the defaults store, and a change of that key there, from whatever
// source, moves the tab bar through followStoredTab. The following_ flag stops the second path
// from triggering the first. The Apps and Running pages are stacks with the editor at index 0 and
// its warning at index 1, an order showWarningsIfNeeded depends on.
QStackedWidget* guarded(QWidget* editor, WarningPlaceholder* warning, QWidget* parent) {
    auto* stack = new QStackedWidget(parent);
    stack->addWidget(editor);
    stack->addWidget(warning);
    return stack;
}

} // namespace

// The parameter is moved into context_, so the body has to read context_. Widgets are created
// before the show functions that fill them are called, and those run once here because the signals
// only report later changes.
SettingsView::SettingsView(SettingsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    trayNotice_ = new QLabel(
        SightText::trayNotice(SessionEnvironment::fromProcess().isDesktop(QStringLiteral("GNOME"))),
        this);
    trayNotice_->setObjectName(QStringLiteral("trayNotice"));
    trayNotice_->setWordWrap(true);
    trayNotice_->setFrameShape(QFrame::StyledPanel);
    trayNotice_->setMargin(6);
    // Hidden until setTrayUnavailable(true) is called; nothing in the constructor decides whether
    // there is a tray.
    trayNotice_->hide();
    layout->addWidget(trayNotice_);

    storeNotice_ = new QLabel(this);
    storeNotice_->setObjectName(QStringLiteral("storeNotice"));
    storeNotice_->setWordWrap(true);
    // Plain text shows the store's message literally, even if it contains something that looks
    // like markup.
    storeNotice_->setTextFormat(Qt::PlainText);
    storeNotice_->setFrameShape(QFrame::StyledPanel);
    storeNotice_->setMargin(6);
    layout->addWidget(storeNotice_);
    showStoreProblem();
    connect(&context_.defaults, &DefaultsStore::problemChanged, this,
            &SettingsView::showStoreProblem);

    sightNotice_ = new QFrame(this);
    sightNotice_->setObjectName(QStringLiteral("sightNotice"));
    sightNotice_->setFrameShape(QFrame::StyledPanel);
    auto* sightLayout = new QHBoxLayout(sightNotice_);
    sightLayout->setContentsMargins(6, 6, 6, 6);
    sightText_ = new QLabel(sightNotice_);
    sightText_->setObjectName(QStringLiteral("sightNoticeText"));
    sightText_->setWordWrap(true);
    sightText_->setTextFormat(Qt::PlainText);
    sightLayout->addWidget(sightText_, 1);
    fixSight_ = new QPushButton(sightNotice_);
    fixSight_->setObjectName(QStringLiteral("fixSight"));
    sightLayout->addWidget(fixSight_, 0, Qt::AlignVCenter);
    layout->addWidget(sightNotice_);
    connect(fixSight_, &QPushButton::clicked, this, [this] { context_.workspace.fixSight(); });

    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_);

    appsPage_ = guarded(
        makeRulesView(context_, this),
        new WarningPlaceholder(tr("Saved Rules Could Not Be Read"),
                               tr("Tidying is paused and your saved settings have been kept. "
                                  "Restore the settings from a backup or contact support."),
                               this),
        this);
    // A widget can sit in only one parent, so this page needs a warning of its own instead of
    // sharing the one on the Apps page.
    runningPage_ =
        guarded(makeUnruledAppsView(context_, this),
                new WarningPlaceholder(
                    tr("Tidying Is Paused"),
                    tr("Saved rules could not be read. See the Apps tab for details."), this),
                this);
    // Adding pages in the order of allCases makes a tab's index equal to its position in that
    // array. The icon callback, the currentChanged handler and selectedTab all index allCases by
    // it; Log, for example, is 2 in both.
    for (const SettingsTab tab : SettingsTabs::allCases) {
        QWidget* page = nullptr;
        switch (tab) {
        case SettingsTab::apps:
            page = appsPage_;
            break;
        case SettingsTab::running:
            page = runningPage_;
            break;
        case SettingsTab::log:
            page = makeLogView(context_, this);
            break;
        case SettingsTab::general:
            page = new GeneralView(context_.updater, context_.loginItems, context_.defaults,
                                   context_.preferences, BuildInfo::hasUpdater(), this);
            break;
        case SettingsTab::about:
            page = new AboutView(context_.info, context_.openUrl, this);
            break;
        }
        // Added without an icon because the icons depend on the text colour and are set by the
        // palette callback below.
        tabs_->addTab(page, QIcon(), SettingsTabs::label(tab));
    }
    // Lullwick's own drawings have the colour rendered into their pixels, so a new palette needs
    // newly made icons.
    PaletteFollower::follow(tabs_, [this] {
        const QColor text = tabs_->palette().color(QPalette::WindowText);
        for (int i = 0; i < tabs_->count(); ++i) {
            tabs_->setTabIcon(i, SettingsTabs::icon(SettingsTabs::allCases[i], text));
        }
    });
    showWarningsIfNeeded();
    showSight();
    // Runs before currentChanged is connected. QTabWidget selects the first page as soon as it is
    // added, and with the handler already in place that would have stored "apps" over the saved
    // tab.
    followStoredTab();
    connect(&context_.workspace, &Workspace::sightChanged, this, &SettingsView::showSight);

    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when no tab is current, and the bounds check keeps it from reaching the
        // array. A click on General gives index 3 and stores "general".
        if (!following_ && index >= 0 && index < static_cast<int>(SettingsTabs::allCases.size())) {
            context_.defaults.setObject(SettingsTabs::storageKey,
                                        SettingsTabs::rawValue(SettingsTabs::allCases[index]));
        }
    });
    connect(&context_.defaults, &DefaultsStore::valueChanged, this, [this](const QString& key) {
        if (key == SettingsTabs::storageKey) {
            followStoredTab();
        }
    });
    // The flag is fixed once the rules are loaded; rereading it on every rules change keeps the
    // warnings right should that ever change.
    connect(&context_.preferences, &Preferences::rulesChanged, this,
            &SettingsView::showWarningsIfNeeded);
    connect(&context_.preferences, &Preferences::otherAppsChanged, this,
            &SettingsView::showWarningsIfNeeded);
}

SettingsTab SettingsView::tab() const {
    const QVariant stored = context_.defaults.object(SettingsTabs::storageKey);
    // A missing value is an invalid variant, so it leaves here along with values of other types; a
    // string that names no tab falls back to Apps in the last line.
    if (stored.typeId() != QMetaType::QString) {
        return SettingsTab::apps;
    }
    return SettingsTabs::fromRawValue(stored.toString()).value_or(SettingsTab::apps);
}

// Tells what the tab bar shows, while tab() reads what the store holds. The two can differ in
// meaning when the stored name is unknown: the bar then shows Apps and the store keeps its value.
SettingsTab SettingsView::selectedTab() const {
    const int index = tabs_->currentIndex();
    return index >= 0 ? SettingsTabs::allCases[static_cast<std::size_t>(index)] : SettingsTab::apps;
}

void SettingsView::followStoredTab() {
    // Following the store must not write to it: an unknown value stays until the user picks.
    following_ = true;
    // The cast needs the enum's order to match the order of the tabs. currentChanged is emitted
    // inside this call, so the flag only has to be up around it.
    tabs_->setCurrentIndex(static_cast<int>(tab()));
    following_ = false;
}

void SettingsView::showWarningsIfNeeded() {
    // Both pages switch together: 1 shows the warning and 0 the editor, as stacked by guarded().
    const int page = context_.preferences.hasUnreadableRules() ? 1 : 0;
    appsPage_->setCurrentIndex(page);
    runningPage_->setCurrentIndex(page);
}

void SettingsView::showStoreProblem() {
    const QString problem = context_.defaults.problem();
    storeNotice_->setText(problem);
    // An empty problem text means there is nothing to report, and the hidden label then takes no
    // room in the layout.
    storeNotice_->setVisible(!problem.isEmpty());
}

void SettingsView::showSight() {
    const WorkspaceSight sight = context_.workspace.sight();
    sightText_->setText(SightText::notice(sight));
    const QString fix = SightText::fixButton(sight);
    fixSight_->setText(fix);
    // The button follows its own text and not the notice, so a sight with no fix to offer still
    // shows its explanation, without a button.
    fixSight_->setVisible(!fix.isEmpty());
    sightNotice_->setVisible(sight != WorkspaceSight::complete);
}

void SettingsView::setTrayUnavailable(bool unavailable) {
    trayNotice_->setVisible(unavailable);
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The zero delay puts the call off until control is back in the event loop, after this show
    // event has been handled. Passing this as the context drops the call if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [] { SettingsWindow::bringSettingsToFront(); });
}

} // namespace lullwick
