// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/MenuContent.h"

#include "monitor/defaults/DefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/time/Clock.h"
#include "monitor/workspace/Workspace.h"
#include "ui/app/BuildInfo.h"
#include "ui/app/SightText.h"
#include "ui/updater/SoftwareUpdater.h"
#include "ui/widgets/ByteCountText.h"
#include "ui/widgets/CountedText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>
#include <core/Pause.h>
#include <limits>

namespace lullwick {

namespace {

// Names of apps are shown as they are: an "&" must not turn into a keyboard accelerator.
QString verbatim(QString text) {
    // Qt draws a doubled ampersand as a single one, so "R&D" is stored as "R&&D" and shown as
    // "R&D".
    return text.replace(u'&', QStringLiteral("&&"));
}

// The pause lengths' titles with their access keys; without them they read as
// `Pause::Length::title()`.
const char* pauseTitle(Pause::Length length) {
    // The macro only marks the text for translation and returns it unchanged; `makeItems` passes
    // it through `tr`. The last case leaves the switch for the final return, which also covers a
    // value outside the cases.
    switch (length) {
    case Pause::Length::fifteenMinutes:
        return QT_TRANSLATE_NOOP("lullwick::MenuContent", "&15 Minutes");
    case Pause::Length::oneHour:
        return QT_TRANSLATE_NOOP("lullwick::MenuContent", "1 &Hour");
    case Pause::Length::threeHours:
        return QT_TRANSLATE_NOOP("lullwick::MenuContent", "&3 Hours");
    case Pause::Length::untilTomorrow:
        break;
    }
    return QT_TRANSLATE_NOOP("lullwick::MenuContent", "Until &Tomorrow");
}

// The locale's short time without its seconds, which some locales (C among them) show: a pause
// ends on a minute the user chose, not on a second.
QString hoursAndMinutes(QTime time, const QLocale& locale) {
    // Works on the format pattern, not on the finished text: "HH:mm:ss" loses ":ss" and becomes
    // "HH:mm", and "h:mm:ss AP" becomes "h:mm AP". Trimming removes a space left at either end.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.,]?s+"));
    format.remove(seconds);
    return locale.toString(time, format.trimmed());
}

// Scales seconds to whole milliseconds, so 1.5 becomes 1500, and gives the result in local time,
// which the paused line needs for its clock time.
QDateTime toDateTime(Instant at) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(at.unixSeconds() * 1000.0));
}

} // namespace

MenuContent::MenuContent(Preferences& preferences, AppMonitor& monitor, RizuLogStore& log,
                         SoftwareUpdater& updater, const Clock& clock, const Calendar& calendar,
                         const Workspace& workspace, Actions actions, QWidget* parent)
    : QMenu(parent), preferences_(preferences), monitor_(monitor), log_(log), updater_(updater),
      clock_(clock), calendar_(calendar), workspace_(workspace), actions_(std::move(actions)) {
    // Refreshes directly instead of through `refreshSoon`, so the texts are right before the menu
    // is drawn. It must do so at every opening, because ticks that came while the menu was closed
    // were skipped.
    connect(this, &QMenu::aboutToShow, this, [this] {
        makeItems();
        open_ = true;
        refresh();
    });
    connect(this, &QMenu::aboutToHide, this, [this] { open_ = false; });
    connect(&preferences, &Preferences::rulesChanged, this, &MenuContent::refreshSoon);
    connect(&preferences, &Preferences::otherAppsChanged, this, &MenuContent::refreshSoon);
    connect(&preferences, &Preferences::isEnabledChanged, this, &MenuContent::refreshSoon);
    // Like the other connections, this may fire before any item exists; `refresh` then returns
    // without touching one.
    connect(&preferences, &Preferences::pausedUntilChanged, this, &MenuContent::refreshSoon);
    // Only time moves on a tick: a closed menu is brought up to date when it next opens.
    connect(&monitor, &AppMonitor::nowChanged, this, [this] {
        if (open_) {
            refreshSoon();
        }
    });
    connect(&monitor, &AppMonitor::lastActionChanged, this, &MenuContent::refreshSoon);
    connect(&monitor, &AppMonitor::memoryChanged, this, &MenuContent::refreshSoon);
    connect(&preferences, &Preferences::quitsSoonerWhenMemoryIsShortChanged, this,
            &MenuContent::refreshSoon);
    connect(&log, &RizuLogStore::logChanged, this, &MenuContent::refreshSoon);
    connect(&updater, &SoftwareUpdater::isUpdatePendingChanged, this, &MenuContent::refreshSoon);
    connect(&preferences.defaults(), &DefaultsStore::problemChanged, this,
            &MenuContent::refreshSoon);
    connect(&workspace, &Workspace::sightChanged, this, &MenuContent::refreshSoon);
}

void MenuContent::makeItems() {
    // The submenu doubles as the sign that the items were made, which makes further calls
    // harmless.
    if (pauseMenu_ != nullptr) {
        return;
    }
    pauseMenu_ = new QMenu(tr("&Pause"), this);
    for (const Pause::Length length : Pause::Length::allCases) {
        QAction* choice = pauseMenu_->addAction(tr(pauseTitle(length)), this, [this, length] {
            // The end is computed when the item is chosen, from the clock at that moment, not from
            // when the menu was built or opened.
            preferences_.setPausedUntil(length.end(clock_.now(), calendar_));
        });
        choice->setData(static_cast<int>(length.value()));
    }

    // Every item is made once; a refresh changes texts, states and which items show, so an
    // open menu keeps its highlighted item and its open submenu.
    status_ = addText(QStringLiteral("statusLine"));
    storeProblem_ = addText(QStringLiteral("storeProblem"));
    lastAction_ = addText(QStringLiteral("lastAction"));
    freed_ = addAction(QString(), this, [this] { actions_.showSettings(SettingsTab::log); });
    freed_->setObjectName(QStringLiteral("freedMemory"));
    addSeparator();

    toggle_ = addAction(tr("&Tidy Idle Apps"));
    toggle_->setObjectName(QStringLiteral("enabledToggle"));
    toggle_->setCheckable(true);
    // Listens to `triggered`, which a user's choice emits but `setChecked` does not. With
    // `toggled`, the refresh that sets the check mark would write the preference back.
    connect(toggle_, &QAction::triggered, this, [this](bool on) { preferences_.setEnabled(on); });
    resume_ =
        addAction(tr("Resume &Now"), this, [this] { preferences_.setPausedUntil(std::nullopt); });
    resume_->setObjectName(QStringLiteral("resumeNow"));
    // The submenu is represented by its own action, through which `refresh` hides or disables it
    // as a whole.
    addAction(pauseMenu_->menuAction());
    addSeparator();

    addAction(tr("&Apps…"), this, [this] { actions_.showSettings(SettingsTab::apps); });
    addAction(tr("R&unning Apps…"), this, [this] { actions_.showSettings(SettingsTab::running); });
    addAction(tr("&Log…"), this, [this] { actions_.showSettings(SettingsTab::log); });
    addSeparator();

    update_ = addAction(QString(), this, [this] { updater_.checkForUpdates(); });
    update_->setObjectName(QStringLiteral("checkForUpdates"));
    addAction(tr("A&bout Lullwick"), this, [this] { actions_.showSettings(SettingsTab::about); });
    QAction* settings =
        addAction(tr("&Settings…"), this, [this] { actions_.showSettings(std::nullopt); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quit = addAction(tr("&Quit Lullwick"), this, [this] { actions_.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Several items have been made with empty texts; this fills them in, also for a host that
    // calls this method without an `aboutToShow`.
    refresh();
}

// Several stores change together (a tick, a pause chosen); one refresh after them is enough.
void MenuContent::refreshSoon() {
    if (refreshPending_) {
        return;
    }
    refreshPending_ = true;
    // A zero timer fires once control is back in the event loop, after the changes being made now.
    // Having the menu as its receiver means the call is dropped if the menu is destroyed first.
    QTimer::singleShot(0, this, &MenuContent::refresh);
}

QAction* MenuContent::addText(const QString& name) {
    QAction* action = addAction(QString());
    action->setObjectName(name);
    // Disabled, so the line can be read but not chosen.
    action->setEnabled(false);
    return action;
}

// Compares before setting, so a refresh that finds nothing new leaves the action untouched, even
// in an open menu.
void MenuContent::setShown(QAction* action, const QString& text, bool visible) {
    if (action->text() != text) {
        action->setText(text);
    }
    if (action->isVisible() != visible) {
        action->setVisible(visible);
    }
}

QString MenuContent::statusLine(const Preferences& preferences, const AppMonitor& monitor,
                                WorkspaceSight sight) {
    // Stays empty unless memory is short and the preference to quit sooner is on. A present zero
    // is different: it means that no app has been asked yet, and it gets its own wording.
    std::optional<std::int64_t> memoryShortQuits;
    if (monitor.memoryState() == MemoryState::shortage &&
        preferences.quitsSoonerWhenMemoryIsShort()) {
        memoryShortQuits = monitor.memoryQuitsAsked();
    }
    return statusLine(preferences, monitor.now(), sight, QLocale(), memoryShortQuits);
}

QString MenuContent::statusLine(const Preferences& preferences, Instant now, WorkspaceSight sight,
                                const QLocale& locale,
                                std::optional<std::int64_t> memoryShortQuits) {
    // The checks run from strongest to weakest and the first match returns, so a pause set while
    // Lullwick is off still gives "Lullwick is off".
    if (preferences.hasUnreadableRules()) {
        return tr("Saved rules could not be read");
    }
    if (!preferences.isEnabled()) {
        return tr("Lullwick is off");
    }
    // Reading the end below without a check relies on `isPaused` being true only when an end is
    // set.
    if (Pause::isPaused(preferences.pausedUntil(), now)) {
        return tr("Paused until %1")
            .arg(hoursAndMinutes(toDateTime(*preferences.pausedUntil()).time(), locale));
    }
    if (sight != WorkspaceSight::complete) {
        return SightText::statusLine(sight);
    }
    if (memoryShortQuits) {
        if (*memoryShortQuits == 0) {
            return tr("Memory is short · quitting idle apps sooner");
        }
        return countedText("lullwick::MenuContent",
                           QT_TRANSLATE_N_NOOP("lullwick::MenuContent",
                                               "Memory is short · asked %n idle apps to quit"),
                           "Memory is short · asked 1 idle app to quit", *memoryShortQuits);
    }
    const std::int64_t count = preferences.tidyingRuleCount();
    // The count of rules matters only when other apps are left alone or previewed. With a count of
    // 3 these give "Tidying 3 apps" and "Tidying 3 · previewing others"; in the hide and quit
    // modes the count is ignored.
    switch (preferences.otherApps().mode) {
    case OtherAppsRule::Mode::hide:
    case OtherAppsRule::Mode::quit:
        return tr("Tidying all idle apps");
    case OtherAppsRule::Mode::leaveAlone:
        if (count == 0) {
            return tr("No apps to tidy yet");
        }
        return countedText("lullwick::MenuContent",
                           QT_TRANSLATE_N_NOOP("lullwick::MenuContent", "Tidying %n apps"),
                           "Tidying 1 app", count);
    case OtherAppsRule::Mode::preview:
        if (count == 0) {
            return tr("Previewing other apps");
        }
        return tr("Tidying %n · previewing others", nullptr, static_cast<int>(count));
    }
    // Reached only if the mode holds a value outside the cases above.
    return tr("No apps to tidy yet");
}

void MenuContent::refresh() {
    // Cleared before the early return: if it stayed set while there are no items, `refreshSoon`
    // would never schedule another refresh.
    refreshPending_ = false;
    if (pauseMenu_ == nullptr) {
        return;
    }
    // The monitor's time, which the status line uses as well, so the line and the Resume and Pause
    // items agree on whether a pause is in force.
    const Instant now = monitor_.now();
    const bool paused = Pause::isPaused(preferences_.pausedUntil(), now);

    setShown(status_, verbatim(statusLine(preferences_, monitor_, workspace_.sight())), true);
    // Changes that will not outlast this run are not kept quiet.
    const QString problem = preferences_.defaults().problem();
    setShown(storeProblem_, verbatim(problem), !problem.isEmpty());
    const auto& lastAction = monitor_.lastAction();
    setShown(lastAction_, lastAction ? verbatim(*lastAction) : QString(), lastAction.has_value());
    const FreedMemory& freed = log_.log().freed;
    // Not passed through `verbatim`, because the ampersand in this text is a wanted access key.
    // The text is set even while no app has been counted and the item is hidden.
    setShown(freed_, tr("%1 &memory freed by quitting apps").arg(byteCountText(freed.bytes)),
             freed.apps > 0);

    toggle_->setChecked(preferences_.isEnabled());
    // While the rules cannot be read, the switch still shows its state but cannot be changed.
    toggle_->setEnabled(!preferences_.hasUnreadableRules());
    // Resume and Pause take turns: exactly one of them is visible. This looks at the pause alone,
    // so Resume also shows when Lullwick is off with a pause still running, whereas Pause is
    // greyed out when Lullwick is off.
    resume_->setVisible(paused);
    QAction* pause = pauseMenu_->menuAction();
    pause->setVisible(!paused);
    pause->setEnabled(preferences_.isEnabled() && !preferences_.hasUnreadableRules());

    // One item serves both wordings and the same action; a build without an updater hides it.
    setShown(update_,
             updater_.isUpdatePending() ? tr("Up&date Available…") : tr("Check for Up&dates…"),
             BuildInfo::hasUpdater());
}

} // namespace lullwick
