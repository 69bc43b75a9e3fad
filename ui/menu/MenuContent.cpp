#include "ui/menu/MenuContent.h"

#include "ui/updater/SoftwareUpdater.h"
#include "ui/widgets/ByteCountText.h"
#include "ui/widgets/CountedText.h"

#include <QDateTime>
#include <QTimer>
#include <core/Pause.h>
#include <limits>
#include <monitor/AppMonitor.h>
#include <monitor/Clock.h>
#include <monitor/Preferences.h>
#include <monitor/RizuLogStore.h>

namespace lullwick {

namespace {

// Names of apps are shown as they are: an "&" must not turn into a keyboard accelerator.
QString verbatim(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

// The pause lengths' titles for the catalogues; `Pause::Length::title()` gives the English.
[[maybe_unused]] constexpr const char* pauseTitles[] = {
    QT_TRANSLATE_NOOP("lullwick::MenuContent", "15 Minutes"),
    QT_TRANSLATE_NOOP("lullwick::MenuContent", "1 Hour"),
    QT_TRANSLATE_NOOP("lullwick::MenuContent", "3 Hours"),
    QT_TRANSLATE_NOOP("lullwick::MenuContent", "Until Tomorrow"),
};

QDateTime toDateTime(Instant at) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(at.unixSeconds() * 1000.0));
}

} // namespace

MenuContent::MenuContent(Preferences& preferences, AppMonitor& monitor, RizuLogStore& log,
                         SoftwareUpdater& updater, const Clock& clock, const Calendar& calendar,
                         Actions actions, QWidget* parent)
    : QMenu(parent), preferences_(preferences), monitor_(monitor), log_(log), updater_(updater),
      clock_(clock), calendar_(calendar), actions_(std::move(actions)),
      pauseMenu_(new QMenu(tr("Pause"), this)) {
    for (const Pause::Length length : Pause::Length::allCases) {
        QAction* choice =
            pauseMenu_->addAction(tr(std::string(length.title()).c_str()), this, [this, length] {
                preferences_.setPausedUntil(length.end(clock_.now(), calendar_));
            });
        choice->setData(static_cast<int>(length.value()));
    }

    connect(this, &QMenu::aboutToShow, this, &MenuContent::rebuild);
    connect(&preferences, &Preferences::rulesChanged, this, &MenuContent::rebuildSoon);
    connect(&preferences, &Preferences::otherAppsChanged, this, &MenuContent::rebuildSoon);
    connect(&preferences, &Preferences::isEnabledChanged, this, &MenuContent::rebuildSoon);
    connect(&preferences, &Preferences::pausedUntilChanged, this, &MenuContent::rebuildSoon);
    connect(&monitor, &AppMonitor::nowChanged, this, &MenuContent::rebuildSoon);
    connect(&monitor, &AppMonitor::lastActionChanged, this, &MenuContent::rebuildSoon);
    connect(&log, &RizuLogStore::logChanged, this, &MenuContent::rebuildSoon);
    connect(&updater, &SoftwareUpdater::isUpdatePendingChanged, this, &MenuContent::rebuildSoon);
    rebuild();
}

// A change usually comes from one of the menu's own items; rebuilding at once would delete the
// item while it is still being triggered.
void MenuContent::rebuildSoon() {
    if (rebuildPending_) {
        return;
    }
    rebuildPending_ = true;
    QTimer::singleShot(0, this, &MenuContent::rebuild);
}

QAction* MenuContent::addText(const QString& text) {
    QAction* action = addAction(verbatim(text));
    action->setEnabled(false);
    return action;
}

QString MenuContent::statusLine(const Preferences& preferences, Instant now,
                                const QLocale& locale) {
    if (preferences.hasUnreadableRules()) {
        return tr("Saved rules could not be read");
    }
    if (!preferences.isEnabled()) {
        return tr("Lullwick is off");
    }
    if (Pause::isPaused(preferences.pausedUntil(), now)) {
        return tr("Paused until %1")
            .arg(locale.toString(toDateTime(*preferences.pausedUntil()).time(),
                                 QLocale::ShortFormat));
    }
    const std::int64_t count = preferences.tidyingRuleCount();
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
    return tr("No apps to tidy yet");
}

void MenuContent::rebuild() {
    rebuildPending_ = false;
    clear();
    const Instant now = monitor_.now();
    const bool paused = Pause::isPaused(preferences_.pausedUntil(), now);

    addText(statusLine(preferences_, now))->setObjectName(QStringLiteral("statusLine"));
    if (const auto& lastAction = monitor_.lastAction()) {
        addText(*lastAction)->setObjectName(QStringLiteral("lastAction"));
    }
    const FreedMemory& freed = log_.log().freed;
    if (freed.apps > 0) {
        addAction(tr("%1 memory freed by quitting apps").arg(byteCountText(freed.bytes)), this,
                  [this] { actions_.showSettings(SettingsTab::log); })
            ->setObjectName(QStringLiteral("freedMemory"));
    }
    addSeparator();

    QAction* toggle = addAction(tr("Rizu Idle Apps"));
    toggle->setObjectName(QStringLiteral("enabledToggle"));
    toggle->setCheckable(true);
    toggle->setChecked(preferences_.isEnabled());
    toggle->setEnabled(!preferences_.hasUnreadableRules());
    connect(toggle, &QAction::triggered, this, [this](bool on) { preferences_.setEnabled(on); });

    if (paused) {
        addAction(tr("Resume Now"), this, [this] {
            preferences_.setPausedUntil(std::nullopt);
        })->setObjectName(QStringLiteral("resumeNow"));
    } else {
        QAction* pause = pauseMenu_->menuAction();
        pause->setEnabled(preferences_.isEnabled() && !preferences_.hasUnreadableRules());
        addAction(pause);
    }
    addSeparator();

    addAction(tr("Apps…"), this, [this] { actions_.showSettings(SettingsTab::apps); });
    addAction(tr("Running Apps…"), this, [this] { actions_.showSettings(SettingsTab::running); });
    addAction(tr("Log…"), this, [this] { actions_.showSettings(SettingsTab::log); });
    addSeparator();

    addAction(updater_.isUpdatePending() ? tr("Update Available…") : tr("Check for Updates…"), this,
              [this] { updater_.checkForUpdates(); });
    addAction(tr("About Lullwick"), this, [this] { actions_.showSettings(SettingsTab::about); });
    QAction* settings =
        addAction(tr("Settings…"), this, [this] { actions_.showSettings(std::nullopt); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quit = addAction(tr("Quit Lullwick"), this, [this] { actions_.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

} // namespace lullwick
