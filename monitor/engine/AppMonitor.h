// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/audio/AudioUse.h"
#include "monitor/workspace/RunningApplication.h"

#include <QList>
#include <QObject>
#include <QString>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#include "core/IdleClock.h"
#include "core/Instant.h"
#include "core/MemoryShortage.h"
#include "core/OtherAppsRule.h"
#include "core/RizuAction.h"
#include "core/RizuLogEntry.h"
#include "core/RunningAppState.h"
#endif

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lullwick {

class AudioActivity;
class Clock;
class MemoryPressureSource;
class Preferences;
class RizuLogStore;
class Scheduler;
class TerminalJobs;
class Workspace;

/// The engine: keeps the idle clock current from the workspace's reports, and every 15
/// seconds asks the planner which apps are due, acts on them, logs each action and checks a
/// few seconds later whether it worked. Runs on the main thread for the life of the program.
class AppMonitor : public QObject {
    Q_OBJECT
public:
    /// The repeating tick.
    static constexpr Duration tickInterval = 15;
    /// How many processes one memory estimate reads at most.
    static constexpr std::size_t memoryProcessLimit = 500;
    /// Within this span a hide the app did not follow, or an action still being checked, is
    /// asked again without a new entry.
    static constexpr Duration repeatWindow = 600;

    /// Registers for the workspace's reports, starts the tick and runs the first tick before
    /// returning. Every argument must outlive the monitor, except that the scheduler's tasks
    /// hold the monitor weakly and do nothing once it is gone.
    /// With `audio`, an app playing sound or recording counts as in use while the preference
    /// says so.
    AppMonitor(Preferences& preferences, RizuLogStore& log, Workspace& workspace,
               const Clock& clock, Scheduler& scheduler, AudioActivity* audio = nullptr,
               QObject* parent = nullptr);
    ~AppMonitor() override;

    /// The instant of the latest tick.
    Instant now() const { return now_; }
    /// One line on the latest action taken; none until the first.
    const std::optional<QString>& lastAction() const { return lastAction_; }
    const IdleClock& clock() const { return idleClock_; }
    const std::set<std::string, std::less<>>& knownRunning() const { return knownRunning_; }
    const std::optional<std::string>& ownBundleIdentifier() const { return ownBundleIdentifier_; }
    /// What the app is doing with sound that keeps it in use; nothing when it is silent, the
    /// preference is off or there is no sound server.
    AudioUse audioUse(const std::string& bundleIdentifier) const;
    /// With `jobs`, an app with a command running in a terminal of its own is in use, as an
    /// app in front is; it must outlive the monitor. None: no app is looked at so.
    void setTerminalJobs(const TerminalJobs* jobs) { jobs_ = jobs; }
    /// The app had a command running in a terminal of its own at the last tick. Only an app
    /// that was due, or was seen so before, is looked at.
    bool isRunningCommand(std::string_view bundleIdentifier) const;
    /// The app still shows its question about Lullwick's last quit request, as of the last
    /// tick: Lullwick waits for the person's answer and asks nothing more meanwhile.
    bool isAwaitingAnswer(std::string_view bundleIdentifier) const;
    /// When the app's rule (its own or the one for other apps) acts on it if it stays unused,
    /// as of the latest tick; none when the rule never acts or the app is kept in use by sound,
    /// a running command or an open question. Whether tidying is on, and the front app, are
    /// for the caller to weigh.
    std::optional<Instant> actsAt(std::string_view bundleIdentifier) const;

    /// Reads the system's memory at every tick, and at once when the source reports a rise.
    /// While memory is short and the preference is on, idle apps ruled to quit are asked to
    /// quit sooner, one at a time. The source must outlive the monitor; none stops reading.
    void watchMemory(MemoryPressureSource* source);
    /// Where memory counts as short; `MemoryThresholds{}` unless set.
    void setMemoryThresholds(const MemoryThresholds& thresholds);
    const MemoryThresholds& memoryThresholds() const { return memoryThresholds_; }
    /// What the latest read said; unknown without a source.
    MemoryState memoryState() const { return memoryState_; }
    /// The apps asked to quit sooner since memory last became short.
    std::int64_t memoryQuitsAsked() const { return memoryQuitsAsked_; }
    /// The app's latest entry is a quit it has not answered: still being checked, or still
    /// open after it, as when it asks about unsaved work.
    bool awaitsAnswer(std::string_view bundleIdentifier) const;

    /// One pass of the main loop; the timer calls it.
    void tick();
    /// An app left the front: its idle time starts now.
    void appDidDeactivate(const RunningApplicationPtr& app);
    /// An instance ended: once no instance of the app is left running, the app is forgotten
    /// and a recent quit of it is credited.
    void appDidTerminate(const RunningApplicationPtr& app);
    /// The running list changed: apps gone since the last look are handled as ended.
    void refreshRunning();
    /// The sound server's streams or the preference changed: an app whose last stream ended
    /// starts its idle time now.
    void refreshAudio();
    /// The rules changed: an app whose governing rule is new or different counts its unused
    /// time from now, so a rule never acts the moment it is set.
    void refreshRules();

    /// The app IDs of every listed app that is running, whatever its kind.
    std::set<std::string, std::less<>> runningBundleIdentifiers() const;
    bool isRunning(std::string_view bundleIdentifier) const;

    /// Acts on one due action over the tick's regular apps: requests, logs, schedules the check.
    void perform(const RizuAction& action, const QList<RunningApplicationPtr>& regularApps);
    /// Whether a new entry gets a log entry of its own, or repeats one still being checked or
    /// a hide that was not followed within the last 600 seconds.
    bool shouldRecord(const RizuLogEntry& entry) const;
    /// What the processes and all their descendants use, each counted once, reading at most
    /// 500 processes; none when not one could be read.
    std::optional<quint64> memoryEstimate(const QList<qint32>& processIdentifiers) const;
    /// The direct children of a process, leaving out any id that is not positive.
    QList<qint32> childProcessIdentifiers(qint32 processIdentifier) const;
    /// The delayed check: settles the entry from the state of the apps acted on, if it is still
    /// in the log and still pending.
    void verify(const RizuLogEntry& entry, const QList<RunningApplicationPtr>& apps);

signals:
    void nowChanged();
    void lastActionChanged();
    /// Which apps are kept in use by sound changed.
    void audioUseChanged();
    /// After every tick.
    void ticked();
    /// The memory state or the count of quits asked for it changed.
    void memoryChanged();
    /// A delayed check looked at the apps an action went to: what they show may have changed.
    void checked();

private:
    using Listed = std::vector<std::pair<std::string_view, const RunningApplicationPtr*>>;

    void setLastAction(const QString& text);
    /// Plans over the rows, keeping what the plan saw for the next tick.
    std::vector<RizuAction> plan(const Listed& identified, bool active);
    /// Planning again now would give nothing: only the time moved since the last plan, and not
    /// as far as when it said an app could fall due.
    bool planStands(const Listed& identified, bool active) const;
    void readMemory();
    void relieveMemory(const QList<RunningApplicationPtr>& regularApps,
                       const std::vector<RizuAction>& due);
    void followRunningCommands(const Listed& identified);
    void followQuestions(const Listed& identified);
    RizuLogEntry makeEntry(const RizuAction& action,
                           const QList<RunningApplicationPtr>& matching) const;

    Instant now_;
    std::optional<QString> lastAction_;
    Preferences& preferences_;
    RizuLogStore& log_;
    Workspace& workspace_;
    const Clock& wallClock_;
    Scheduler& scheduler_;
    IdleClock idleClock_;
    // The last tick's rows, as of the idle clock's `seenGeneration_`: the apps, and the states
    // the planner saw, whose identifiers a row seen again takes over instead of copying.
    std::vector<std::weak_ptr<RunningApplication>> seenApps_;
    std::vector<RunningAppState> seenStates_;
    // The rows' front and hidden states as planned with, packed.
    std::vector<std::uint8_t> seenFlags_;
    Listed identifiedRoom_;
    std::uint64_t seenGeneration_ = 0;
    // What the last plan was made with besides the rows, and when it said the next app could
    // fall due (none: never).
    bool planStandsForRules_ = false;
    bool plannedActive_ = false;
    std::optional<Instant> nothingDueBefore_;
    bool wasTidying_ = true;
    std::set<std::string, std::less<>> knownRunning_;
    /// The workspace's list as `refreshRunning` last saw it, each app with whether it was
    /// counted as running, and how many counted apps run under each ID: a change of the list
    /// is applied by what changed in it.
    std::vector<std::pair<RunningApplicationPtr, bool>> countedApps_;
    std::map<std::string, std::size_t, std::less<>> runningCounts_;
    std::optional<std::string> ownBundleIdentifier_;
    qint64 ownProcessIdentifier_ = 0;
    AudioActivity* audio_ = nullptr;
    std::map<std::string, AudioUse> audioUse_;
    MemoryPressureSource* memory_ = nullptr;
    MemoryThresholds memoryThresholds_;
    MemoryState memoryState_ = MemoryState::unknown;
    std::int64_t memoryQuitsAsked_ = 0;
    // One quit for memory at a time: the next waits for the last one's check.
    bool memoryQuitBeingChecked_ = false;
    bool memoryWakePosted_ = false;
    const TerminalJobs* jobs_ = nullptr;
    std::set<std::string, std::less<>> runningCommand_;
    // The apps a quit request reached, by name, until they end; those of them still showing a
    // question about it.
    std::map<std::string, QString, std::less<>> askedToQuit_;
    std::set<std::string, std::less<>> awaitingAnswer_;
    std::vector<AppRule> rulesSeen_;
    OtherAppsRule otherAppsSeen_{OtherAppsRule::Mode::leaveAlone, 5};
};

} // namespace lullwick
