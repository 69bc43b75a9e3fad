// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppMonitor.h"

#include "Preferences.h"
#include "RizuLogStore.h"
#include "core/IdlePlanner.h"
#include "core/MemoryRelief.h"
#include "core/RizuCheck.h"
#include "core/RunningAppState.h"
#include "core/Uuid.h"
#include "monitor/audio/AudioActivity.h"
#include "monitor/memory/MemoryPressureSource.h"
#include "monitor/time/Clock.h"
#include "monitor/time/Scheduler.h"
#include "monitor/workspace/Workspace.h"
#include "monitor/workspace/process/TerminalJobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lullwick {

namespace {

Uuid newIdentifier() {
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    Uuid::Bytes raw{};
    std::copy_n(bytes.constBegin(), std::min<qsizetype>(bytes.size(), 16), raw.begin());
    return Uuid(raw);
}

std::optional<std::string_view> identifierViewOf(const RunningApplicationPtr& app) {
    return app ? app->bundleIdentifierUtf8() : std::nullopt;
}

std::optional<std::string> identifierOf(const RunningApplicationPtr& app) {
    const std::optional<std::string_view> identifier = identifierViewOf(app);
    return identifier ? std::optional(std::string(*identifier)) : std::nullopt;
}

// A row's front and hidden states in one byte: an idle tick compares them alone, not the rows.
std::uint8_t flagsOf(bool isActive, bool isHidden) {
    return static_cast<std::uint8_t>((isActive ? 1 : 0) | (isHidden ? 2 : 0));
}

/// What a rule makes of an app: whose rule it is, what it does and after how long.
struct Governing {
    bool ownRule = false;
    int action = 0;
    Duration limit = 0;
    friend bool operator==(const Governing&, const Governing&) = default;
};

Governing governing(std::string_view bundleIdentifier, const std::vector<AppRule>& rules,
                    const OtherAppsRule& otherApps) {
    if (const std::optional<AppRule> rule = IdlePlanner::rule(bundleIdentifier, rules)) {
        return {true, static_cast<int>(rule->action), rule->idleLimit()};
    }
    return {false, static_cast<int>(otherApps.mode), otherApps.idleLimit()};
}

} // namespace

AppMonitor::AppMonitor(Preferences& preferences, RizuLogStore& log, Workspace& workspace,
                       const Clock& clock, Scheduler& scheduler, AudioActivity* audio,
                       QObject* parent)
    : QObject(parent), now_(clock.now()), preferences_(preferences), log_(log),
      workspace_(workspace), wallClock_(clock), scheduler_(scheduler),
      ownProcessIdentifier_(QCoreApplication::applicationPid()), audio_(audio) {
    if (const std::optional<QString> own = workspace.ownBundleIdentifier()) {
        ownBundleIdentifier_ = own->toStdString();
    }
    wasTidying_ = preferences_.isTidyingActive(wallClock_.now());
    rulesSeen_ = preferences_.rules();
    otherAppsSeen_ = preferences_.otherApps();
    connect(&preferences_, &Preferences::rulesChanged, this, &AppMonitor::refreshRules);
    connect(&preferences_, &Preferences::otherAppsChanged, this, &AppMonitor::refreshRules);
    // What the planner is given besides the rows and the time.
    for (const auto changed : {&Preferences::rulesChanged, &Preferences::otherAppsChanged,
                               &Preferences::isEnabledChanged, &Preferences::pausedUntilChanged}) {
        connect(&preferences_, changed, this, [this] { planStandsForRules_ = false; });
    }

    connect(&workspace_, &Workspace::applicationDeactivated, this,
            [this](const RunningApplicationPtr& app) { appDidDeactivate(app); });
    connect(&workspace_, &Workspace::applicationTerminated, this,
            [this](const RunningApplicationPtr& app) { appDidTerminate(app); });

    refreshRunning();

    Scheduler* tasks = &scheduler_;
    connect(&workspace_, &Workspace::runningApplicationsChanged, this,
            [weak = QPointer<AppMonitor>(this), tasks] {
                tasks->post([weak] {
                    if (weak) {
                        weak->refreshRunning();
                    }
                });
            });

    if (audio_ != nullptr) {
        connect(audio_, &AudioActivity::streamsChanged, this, &AppMonitor::refreshAudio);
        connect(&preferences_, &Preferences::sparesAppsUsingSoundChanged, this,
                &AppMonitor::refreshAudio);
        refreshAudio();
    }

    scheduler_.repeat(tickInterval, [weak = QPointer<AppMonitor>(this)] {
        if (weak) {
            weak->tick();
        }
    });

    tick();
}

AppMonitor::~AppMonitor() = default;

void AppMonitor::tick() {
    const Instant previous = now_;
    now_ = wallClock_.now();

    // A workspace that cannot see the session's apps may still list the last ones it saw
    // (its connection went away); those are not seen, so nothing is done to them.
    const WorkspaceSight sight = workspace_.sight();
    const bool seesApps =
        sight == WorkspaceSight::complete || sight == WorkspaceSight::olderAppsOnly;
    const QList<RunningApplicationPtr> listed =
        seesApps ? workspace_.runningApplications() : QList<RunningApplicationPtr>{};
    // The regular apps with an ID; `listed` holds them, and so their IDs, for the whole tick.
    // The room of the last tick's rows is taken over, so an idle tick allocates nothing here.
    Listed identified = std::move(identifiedRoom_);
    identified.clear();
    identified.reserve(static_cast<std::size_t>(listed.size()));
    for (const RunningApplicationPtr& app : listed) {
        // Lullwick's own process is never acted on, whatever ID its windows carry.
        if (!app || !app->isRegular() || app->processIdentifier() == ownProcessIdentifier_) {
            continue;
        }
        if (const std::optional<std::string_view> identifier = identifierViewOf(app)) {
            identified.emplace_back(*identifier, &app);
        }
    }

    const bool active = preferences_.isTidyingActive(now_);
    if (active && !wasTidying_) {
        idleClock_.restartAll(now_);
    }
    wasTidying_ = active;

    if (audio_ != nullptr) {
        audio_->tickPassed(std::max<Duration>(0, now_ - previous));
        // A new instance may be the parent of a stream that was already playing.
        refreshAudio();
    }
    followRunningCommands(identified);
    // A plan with nothing due stands while only the time moved, short of when it said an app
    // could fall due next: planning again over the same rows would find nothing.
    std::vector<RizuAction> actions;
    if (!planStands(identified, active)) {
        actions = plan(identified, active);
    }
    if (!actions.empty()) {
        QList<RunningApplicationPtr> regularApps;
        for (const auto& [identifier, app] : identified) {
            regularApps.push_back(*app);
        }
        for (const RizuAction& action : actions) {
            perform(action, regularApps);
        }
    }
    if (memory_ != nullptr) {
        readMemory();
        if (memoryState_ == MemoryState::shortage && active && !memoryQuitBeingChecked_ &&
            preferences_.quitsSoonerWhenMemoryIsShort() && !identified.empty()) {
            QList<RunningApplicationPtr> regularApps;
            for (const auto& [identifier, app] : identified) {
                regularApps.push_back(*app);
            }
            relieveMemory(regularApps, actions);
        }
    }
    followQuestions(identified);

    identified.clear();
    identifiedRoom_ = std::move(identified);

    if (now_ != previous) {
        emit nowChanged();
    }
    emit ticked();
}

std::vector<RizuAction> AppMonitor::plan(const Listed& identified, bool active) {
    std::vector<RunningAppState> states;
    states.reserve(identified.size());
    // While the idle clock is as the last tick left it, an app seen then in the same row still
    // has the idle start it had; looking up thousands of apps is most of a tick. The weak
    // pointers keep each control block, so no other app can come to look like one seen.
    const bool clockAsLeft = idleClock_.generation() == seenGeneration_;
    std::vector<std::weak_ptr<RunningApplication>> seenApps;
    seenApps.reserve(identified.size());
    for (std::size_t row = 0; row < identified.size(); ++row) {
        const auto& [identifier, app] = identified[row];
        const bool seenHere = clockAsLeft && row < seenApps_.size() && row < seenStates_.size() &&
                              !seenApps_[row].owner_before(*app) &&
                              !app->owner_before(seenApps_[row]);
        // Sound keeps an app in use as being in front does: its idle time does not grow.
        const bool sounding = !audioUse_.empty() && audioUse_.count(std::string(identifier)) != 0;
        if (seenHere) {
            // An instance keeps its ID, so the row's copy of it is still right.
            RunningAppState& state = states.emplace_back(std::move(seenStates_[row]));
            seenApps.push_back(std::move(seenApps_[row]));
            if (sounding) {
                idleClock_.becameInactive(identifier, now_);
                state.idleSince = now_;
            }
            state.isActive = (*app)->isActive() || sounding;
            state.isHidden = (*app)->isHidden();
            continue;
        }
        // Seen only now, after the restart and the sound's ends above: a new app's unused time
        // starts at `now_` either way, and one look finds it.
        Instant idleSince = idleClock_.sawRunning(identifier, now_);
        if (sounding) {
            idleClock_.becameInactive(identifier, now_);
            idleSince = now_;
        }
        states.push_back(RunningAppState{std::string(identifier), (*app)->isActive() || sounding,
                                         (*app)->isHidden(), idleSince});
        seenApps.emplace_back(*app);
    }
    IdlePlanner::Plan planned =
        IdlePlanner::plan(preferences_.rules(), preferences_.otherApps(), states, now_, active,
                          preferences_.pausedUntil(), ownBundleIdentifier_);
    seenApps_ = std::move(seenApps);
    seenStates_ = std::move(states);
    seenFlags_.resize(seenStates_.size());
    for (std::size_t row = 0; row < seenStates_.size(); ++row) {
        seenFlags_[row] = flagsOf(seenStates_[row].isActive, seenStates_[row].isHidden);
    }
    seenGeneration_ = idleClock_.generation();
    plannedActive_ = active;
    nothingDueBefore_ = planned.nothingDueBefore;
    planStandsForRules_ = true;
    return std::move(planned.actions);
}

bool AppMonitor::planStands(const Listed& identified, bool active) const {
    // Far above the rounding of the planner's sums of instants and limits.
    constexpr Duration margin = 0.001;
    if (!planStandsForRules_ || active != plannedActive_ ||
        idleClock_.generation() != seenGeneration_ || !audioUse_.empty() ||
        identified.size() != seenApps_.size() || identified.size() != seenFlags_.size() ||
        (nothingDueBefore_ && !(now_ < *nothingDueBefore_ - margin))) {
        return false;
    }
    for (std::size_t row = 0; row < identified.size(); ++row) {
        const RunningApplicationPtr& app = *identified[row].second;
        if (seenApps_[row].owner_before(app) || app.owner_before(seenApps_[row]) ||
            flagsOf(app->isActive(), app->isHidden()) != seenFlags_[row]) {
            return false;
        }
    }
    return true;
}

void AppMonitor::watchMemory(MemoryPressureSource* source) {
    if (memory_ != nullptr) {
        disconnect(memory_, nullptr, this, nullptr);
    }
    memory_ = source;
    if (memory_ == nullptr) {
        if (memoryState_ != MemoryState::unknown) {
            memoryState_ = MemoryState::unknown;
            emit memoryChanged();
        }
        return;
    }
    // The kernel reports a rise at most once per window; one early tick answers it.
    connect(memory_, &MemoryPressureSource::pressureRose, this, [this] {
        if (memoryWakePosted_) {
            return;
        }
        memoryWakePosted_ = true;
        scheduler_.post([weak = QPointer<AppMonitor>(this)] {
            if (weak) {
                weak->memoryWakePosted_ = false;
                weak->tick();
            }
        });
    });
    readMemory();
}

void AppMonitor::setMemoryThresholds(const MemoryThresholds& thresholds) {
    memoryThresholds_ = thresholds;
    if (memory_ != nullptr) {
        readMemory();
    }
}

void AppMonitor::readMemory() {
    const MemoryState next = MemoryShortage::next(memoryState_, memory_->read(), memoryThresholds_);
    if (next == memoryState_) {
        return;
    }
    if (next == MemoryState::shortage) {
        memoryQuitsAsked_ = 0;
    }
    memoryState_ = next;
    emit memoryChanged();
}

void AppMonitor::relieveMemory(const QList<RunningApplicationPtr>& regularApps,
                               const std::vector<RizuAction>& due) {
    std::vector<std::string> candidates = MemoryRelief::candidates(
        preferences_.rules(), preferences_.otherApps(), seenStates_, now_, ownBundleIdentifier_);
    // An app quit by its own minutes at this tick, or that has not answered its last quit
    // (it may be asking about unsaved work), is not asked again; one seen running a command
    // would only be looked at again, keeping the others waiting.
    std::erase_if(candidates, [&](const std::string& identifier) {
        return awaitsAnswer(identifier) || isRunningCommand(identifier) ||
               std::any_of(due.begin(), due.end(), [&](const RizuAction& action) {
                   return action.kind == RizuAction::Kind::quit &&
                          action.bundleIdentifier == identifier;
               });
    });
    if (candidates.empty()) {
        return;
    }
    std::vector<MemoryRelief::Measured> measured;
    measured.reserve(candidates.size());
    for (const std::string& identifier : candidates) {
        QList<qint32> processes;
        for (const RunningApplicationPtr& app : regularApps) {
            if (!app->isTerminated() && identifierViewOf(app) == identifier) {
                processes.push_back(app->processIdentifier());
            }
        }
        measured.push_back(
            {memoryEstimate(processes), now_ - idleClock_.idleSince(identifier, now_)});
    }
    if (const std::optional<std::size_t> first = MemoryRelief::first(measured)) {
        perform(RizuAction::quitSoonerForMemory(candidates[*first]), regularApps);
    }
}

bool AppMonitor::awaitsAnswer(std::string_view bundleIdentifier) const {
    const auto& entries = log_.log().entries;
    const auto last =
        std::find_if(entries.begin(), entries.end(), [&](const RizuLogEntry& candidate) {
            return candidate.bundleIdentifier == bundleIdentifier;
        });
    return last != entries.end() && last->action == AppRule::Action::quit &&
           (last->outcome == RizuOutcome::pending() ||
            last->outcome == RizuOutcome::failed(RizuFailure::stillRunning));
}

void AppMonitor::appDidDeactivate(const RunningApplicationPtr& app) {
    if (const std::optional<std::string> identifier = identifierOf(app)) {
        idleClock_.becameInactive(*identifier, wallClock_.now());
    }
}

void AppMonitor::appDidTerminate(const RunningApplicationPtr& app) {
    const std::optional<std::string> identifier = identifierOf(app);
    // An app often runs as several processes: while one of them lives on (it refused, or asks
    // about unsaved work) the app has not quit, and the check must still see it running.
    if (identifier && !isRunning(*identifier)) {
        idleClock_.forget(*identifier);
        log_.appTerminated(*identifier);
    }
}

void AppMonitor::refreshRunning() {
    // The list keeps its order and nearly always gains or loses an app or two: only the part
    // between what stayed at its start and at its end is looked at, by pointer.
    const QList<RunningApplicationPtr> listed = workspace_.runningApplications();
    const std::size_t size = static_cast<std::size_t>(listed.size());
    const std::size_t shorter = std::min(size, countedApps_.size());
    std::size_t head = 0;
    while (head < shorter && countedApps_[head].first == listed[static_cast<qsizetype>(head)]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < shorter - head && countedApps_[countedApps_.size() - 1 - tail].first ==
                                        listed[static_cast<qsizetype>(size - 1 - tail)]) {
        ++tail;
    }
    const auto oldFirst = countedApps_.begin() + static_cast<std::ptrdiff_t>(head);
    const auto oldLast = countedApps_.end() - static_cast<std::ptrdiff_t>(tail);
    std::unordered_map<const RunningApplication*, bool> before;
    for (auto it = oldFirst; it != oldLast; ++it) {
        before.emplace(it->first.get(), it->second);
    }
    std::vector<std::pair<RunningApplicationPtr, bool>> middle;
    middle.reserve(size - head - tail);
    std::vector<std::string> gone;
    for (std::size_t i = head; i < size - tail; ++i) {
        const RunningApplicationPtr& app = listed[static_cast<qsizetype>(i)];
        const auto seen = before.find(app.get());
        if (seen != before.end()) {
            middle.emplace_back(app, seen->second);
            before.erase(seen);
            continue;
        }
        bool counted = false;
        if (app && !app->isTerminated()) {
            if (const std::optional<std::string_view> identifier = identifierViewOf(app)) {
                counted = true;
                auto count = runningCounts_.find(*identifier);
                if (count == runningCounts_.end()) {
                    count = runningCounts_.emplace(std::string(*identifier), 0).first;
                    knownRunning_.emplace(*identifier);
                }
                ++count->second;
            }
        }
        middle.emplace_back(app, counted);
    }
    // What is left of the old part left the list.
    for (auto it = oldFirst; it != oldLast; ++it) {
        if (!it->second || before.count(it->first.get()) == 0) {
            continue;
        }
        before.erase(it->first.get());
        const auto count = runningCounts_.find(*identifierViewOf(it->first));
        if (count != runningCounts_.end() && --count->second == 0) {
            gone.push_back(count->first);
            runningCounts_.erase(count);
        }
    }
    countedApps_.erase(oldFirst, oldLast);
    countedApps_.insert(countedApps_.begin() + static_cast<std::ptrdiff_t>(head),
                        std::make_move_iterator(middle.begin()),
                        std::make_move_iterator(middle.end()));
    for (const std::string& identifier : gone) {
        const auto known = knownRunning_.find(identifier);
        if (known != knownRunning_.end()) {
            knownRunning_.erase(known);
        }
        idleClock_.forget(identifier);
        log_.appTerminated(identifier);
    }
}

void AppMonitor::refreshAudio() {
    QList<AudioStream> streams;
    if (audio_ != nullptr && preferences_.sparesAppsUsingSound()) {
        streams = audio_->streams();
    }
    // Every tick comes here: with nothing sounding before or now, the apps need not be named.
    if (streams.isEmpty() && audioUse_.empty()) {
        return;
    }
    std::map<std::string, AudioUse> current;
    QList<AudioInstance> instances;
    for (const RunningApplicationPtr& app : workspace_.runningApplications()) {
        if (app && !app->isTerminated()) {
            if (std::optional<std::string> identifier = identifierOf(app)) {
                instances.push_back({std::move(*identifier), app->processIdentifier()});
            }
        }
    }
    if (!streams.isEmpty()) {
        current = audioUseByApp(streams, instances,
                                [this](qint32 process) { return audio_->parentProcess(process); });
    }
    if (current == audioUse_) {
        return;
    }
    // Idle time starts when the last stream ends, not when the app last left the front; an
    // app that ended has nothing to start.
    const Instant at = wallClock_.now();
    for (const auto& before : audioUse_) {
        const std::string& identifier = before.first;
        const bool running =
            std::any_of(instances.cbegin(), instances.cend(),
                        [&](const AudioInstance& i) { return i.bundleIdentifier == identifier; });
        if (current.count(identifier) == 0 && running) {
            idleClock_.becameInactive(identifier, at);
        }
    }
    audioUse_ = std::move(current);
    emit audioUseChanged();
}

void AppMonitor::followRunningCommands(const Listed& identified) {
    // An app seen running a command is looked at every tick until the command ends, and its
    // unused time starts then, as after a sound.
    if (jobs_ == nullptr || runningCommand_.empty()) {
        return;
    }
    for (auto it = runningCommand_.begin(); it != runningCommand_.end();) {
        QList<qint32> processes;
        for (const auto& [identifier, app] : identified) {
            if (identifier == *it && !(*app)->isTerminated()) {
                processes.push_back((*app)->processIdentifier());
            }
        }
        if (processes.isEmpty()) {
            it = runningCommand_.erase(it);
            continue;
        }
        idleClock_.becameInactive(*it, now_);
        it = jobs_->runsCommand(processes) ? std::next(it) : runningCommand_.erase(it);
    }
}

void AppMonitor::followQuestions(const Listed& identified) {
    if (askedToQuit_.empty() && awaitingAnswer_.empty()) {
        return;
    }
    std::set<std::string, std::less<>> listed;
    std::set<std::string, std::less<>> awaiting;
    for (const auto& [identifier, app] : identified) {
        const auto asked = askedToQuit_.find(identifier);
        if (asked == askedToQuit_.end() || (*app)->isTerminated()) {
            continue;
        }
        listed.insert(asked->first);
        if ((*app)->isAnsweringQuit()) {
            awaiting.insert(asked->first);
        }
    }
    for (auto it = askedToQuit_.begin(); it != askedToQuit_.end();) {
        it = listed.count(it->first) == 0 ? askedToQuit_.erase(it) : std::next(it);
    }
    for (const std::string& identifier : awaiting) {
        if (awaitingAnswer_.count(identifier) == 0) {
            setLastAction(QCoreApplication::translate("AppMonitor", "Waiting for %1 to answer")
                              .arg(askedToQuit_.at(identifier)));
        }
    }
    for (const std::string& identifier : awaitingAnswer_) {
        const auto asked = askedToQuit_.find(identifier);
        if (awaiting.count(identifier) != 0 || asked == askedToQuit_.end()) {
            continue;
        }
        // The question was answered one way or the other; the request is what was done.
        if (lastAction_ == QCoreApplication::translate("AppMonitor", "Waiting for %1 to answer")
                               .arg(asked->second)) {
            setLastAction(
                QCoreApplication::translate("AppMonitor", "Asked %1 to quit").arg(asked->second));
        }
    }
    awaitingAnswer_ = std::move(awaiting);
}

bool AppMonitor::isRunningCommand(std::string_view bundleIdentifier) const {
    return runningCommand_.find(bundleIdentifier) != runningCommand_.end();
}

bool AppMonitor::isAwaitingAnswer(std::string_view bundleIdentifier) const {
    return awaitingAnswer_.find(bundleIdentifier) != awaitingAnswer_.end();
}

std::optional<Instant> AppMonitor::actsAt(std::string_view bundleIdentifier) const {
    if (isRunningCommand(bundleIdentifier) || isAwaitingAnswer(bundleIdentifier) ||
        audioUse_.count(std::string(bundleIdentifier)) != 0) {
        return std::nullopt;
    }
    Duration limit = 0;
    if (const std::optional<AppRule> rule =
            IdlePlanner::rule(bundleIdentifier, preferences_.rules())) {
        if (rule->action == AppRule::Action::never) {
            return std::nullopt;
        }
        limit = rule->idleLimit();
    } else {
        const OtherAppsRule& otherApps = preferences_.otherApps();
        if (otherApps.mode == OtherAppsRule::Mode::leaveAlone) {
            return std::nullopt;
        }
        limit = otherApps.idleLimit();
    }
    return idleClock_.idleSince(bundleIdentifier, now_) + limit;
}

void AppMonitor::refreshRules() {
    const std::vector<AppRule>& rules = preferences_.rules();
    const OtherAppsRule& otherApps = preferences_.otherApps();
    if (rules == rulesSeen_ && otherApps == otherAppsSeen_) {
        return;
    }
    const Instant at = wallClock_.now();
    for (const std::string& identifier : runningBundleIdentifiers()) {
        if (!(governing(identifier, rulesSeen_, otherAppsSeen_) ==
              governing(identifier, rules, otherApps))) {
            idleClock_.becameInactive(identifier, at);
        }
    }
    rulesSeen_ = rules;
    otherAppsSeen_ = otherApps;
}

AudioUse AppMonitor::audioUse(const std::string& bundleIdentifier) const {
    const auto found = audioUse_.find(bundleIdentifier);
    return found != audioUse_.end() ? found->second : AudioUse{};
}

bool AppMonitor::isRunning(std::string_view bundleIdentifier) const {
    for (const RunningApplicationPtr& app : workspace_.runningApplications()) {
        if (app && !app->isTerminated() && identifierViewOf(app) == bundleIdentifier) {
            return true;
        }
    }
    return false;
}

std::set<std::string, std::less<>> AppMonitor::runningBundleIdentifiers() const {
    std::set<std::string, std::less<>> identifiers;
    for (const RunningApplicationPtr& app : workspace_.runningApplications()) {
        if (app && !app->isTerminated()) {
            if (std::optional<std::string> identifier = identifierOf(app)) {
                identifiers.insert(std::move(*identifier));
            }
        }
    }
    return identifiers;
}

RizuLogEntry AppMonitor::makeEntry(const RizuAction& action,
                                   const QList<RunningApplicationPtr>& matching) const {
    const std::optional<AppRule> rule =
        IdlePlanner::rule(action.bundleIdentifier, preferences_.rules());
    std::string appName;
    if (rule) {
        appName = rule->name;
    } else {
        if (!matching.isEmpty()) {
            if (const std::optional<QString> name = matching.front()->localizedName()) {
                appName = name->toStdString();
            }
        }
        if (appName.empty()) {
            appName = action.bundleIdentifier;
        }
    }
    const bool isPreview = action.kind == RizuAction::Kind::previewHide;
    // The limit that was applied, which for stored minutes out of range is not the stored
    // value; a quit for memory came before it, after the minutes the app was really unused.
    const std::int64_t minutes =
        action.soonerForMemory
            ? static_cast<std::int64_t>(
                  (now_ - idleClock_.idleSince(action.bundleIdentifier, now_)) / 60)
            : AppRule::clampMinutes(rule ? rule->minutes : preferences_.otherApps().minutes());
    RizuLogEntry entry(
        newIdentifier(), now_, action.bundleIdentifier, appName,
        action.kind == RizuAction::Kind::quit ? AppRule::Action::quit : AppRule::Action::hide,
        minutes, isPreview ? RizuOutcome::previewed() : RizuOutcome::pending(), std::nullopt);
    entry.memoryWasShort = action.soonerForMemory;
    return entry;
}

void AppMonitor::perform(const RizuAction& action,
                         const QList<RunningApplicationPtr>& regularApps) {
    QList<RunningApplicationPtr> matching;
    for (const RunningApplicationPtr& app : regularApps) {
        if (identifierViewOf(app) == action.bundleIdentifier) {
            matching.push_back(app);
        }
    }

    RizuLogEntry entry = makeEntry(action, matching);
    const QString appName = QString::fromStdString(entry.appName);

    if (std::any_of(matching.begin(), matching.end(),
                    [](const RunningApplicationPtr& app) { return app->isActive(); })) {
        return;
    }

    // A command running in a terminal of the app's own is work in progress: closing the app
    // would end it, and hiding it would hide the work. It is in use as the front app is.
    if (jobs_ != nullptr) {
        QList<qint32> processes;
        for (const RunningApplicationPtr& app : matching) {
            if (!app->isTerminated()) {
                processes.push_back(app->processIdentifier());
            }
        }
        if (!processes.isEmpty() && jobs_->runsCommand(processes)) {
            runningCommand_.emplace(action.bundleIdentifier);
            idleClock_.becameInactive(action.bundleIdentifier, now_);
            return;
        }
    }

    // The question the last request raised still stands before the person: another request
    // would reach nothing, and that request's entry already says what happened.
    if (action.kind == RizuAction::Kind::quit &&
        std::any_of(matching.begin(), matching.end(),
                    [](const RunningApplicationPtr& app) { return app->isAnsweringQuit(); })) {
        return;
    }

    if (action.kind == RizuAction::Kind::previewHide) {
        log_.add(entry);
        idleClock_.becameInactive(action.bundleIdentifier, now_);
        setLastAction(
            QCoreApplication::translate("AppMonitor", "Would have hidden %1").arg(appName));
        return;
    }

    if (action.kind == RizuAction::Kind::quit) {
        QList<qint32> processes;
        for (const RunningApplicationPtr& app : matching) {
            if (!app->isTerminated()) {
                processes.push_back(app->processIdentifier());
            }
        }
        entry.memoryBytes = memoryEstimate(processes);
    }

    const bool record = shouldRecord(entry);
    if (record) {
        log_.add(entry);
    }

    if (std::all_of(matching.begin(), matching.end(),
                    [](const RunningApplicationPtr& app) { return app->isTerminated(); })) {
        if (record) {
            log_.resolve(entry.id, RizuOutcome::closedMeanwhile());
        }
        return;
    }

    if (action.kind == RizuAction::Kind::hide) {
        for (const RunningApplicationPtr& app : matching) {
            app->hide();
        }
        setLastAction(QCoreApplication::translate("AppMonitor", "Hid %1").arg(appName));
    } else {
        bool delivered = false;
        for (const RunningApplicationPtr& app : matching) {
            // Every instance is asked, so no short cut once one request got through.
            delivered = app->terminate() || delivered;
        }
        idleClock_.becameInactive(action.bundleIdentifier, now_);
        if (!delivered) {
            if (record) {
                log_.resolve(entry.id, RizuOutcome::failed(RizuFailure::refused));
            }
            setLastAction(
                QCoreApplication::translate("AppMonitor", "%1 refused to quit").arg(appName));
            return;
        }
        askedToQuit_.insert_or_assign(action.bundleIdentifier, appName);
        setLastAction(
            action.soonerForMemory
                ? QCoreApplication::translate("AppMonitor", "Memory is short: asked %1 to quit")
                      .arg(appName)
                : QCoreApplication::translate("AppMonitor", "Asked %1 to quit").arg(appName));
    }

    if (record) {
        const bool sooner = action.soonerForMemory;
        if (sooner) {
            memoryQuitBeingChecked_ = true;
            ++memoryQuitsAsked_;
            emit memoryChanged();
        }
        scheduler_.after(RizuCheck::delay(entry.action),
                         [weak = QPointer<AppMonitor>(this), entry, matching, sooner] {
                             if (weak) {
                                 weak->verify(entry, matching);
                                 if (sooner) {
                                     weak->memoryQuitBeingChecked_ = false;
                                 }
                             }
                         });
    }
}

bool AppMonitor::shouldRecord(const RizuLogEntry& entry) const {
    const auto& entries = log_.log().entries;
    const auto previous =
        std::find_if(entries.begin(), entries.end(), [&](const RizuLogEntry& candidate) {
            return candidate.bundleIdentifier == entry.bundleIdentifier;
        });
    if (previous == entries.end() || previous->action != entry.action ||
        entry.date - previous->date >= repeatWindow) {
        return true;
    }
    return !(previous->outcome == RizuOutcome::pending() ||
             previous->outcome == RizuOutcome::failed(RizuFailure::didNotHide));
}

std::optional<quint64> AppMonitor::memoryEstimate(const QList<qint32>& processIdentifiers) const {
    std::vector<qint32> work(processIdentifiers.begin(), processIdentifiers.end());
    std::unordered_set<qint32> visited;
    quint64 total = 0;
    bool measured = false;
    while (!work.empty()) {
        const qint32 id = work.back();
        work.pop_back();
        if (visited.size() >= memoryProcessLimit) {
            break;
        }
        if (!visited.insert(id).second) {
            continue;
        }
        // An instance without a process (a remote client) is never measured.
        if (id > 0) {
            if (const std::optional<quint64> footprint = workspace_.memoryFootprint(id)) {
                total += *footprint;
                measured = true;
            }
        }
        const QList<qint32> children = childProcessIdentifiers(id);
        work.insert(work.end(), children.begin(), children.end());
    }
    if (!measured) {
        return std::nullopt;
    }
    return total;
}

QList<qint32> AppMonitor::childProcessIdentifiers(qint32 processIdentifier) const {
    if (processIdentifier <= 0) {
        return {};
    }
    QList<qint32> children = workspace_.childProcessIdentifiers(processIdentifier);
    children.removeIf([](qint32 id) { return id <= 0; });
    return children;
}

void AppMonitor::verify(const RizuLogEntry& entry, const QList<RunningApplicationPtr>& apps) {
    const auto& entries = log_.log().entries;
    const auto stored = std::find_if(entries.begin(), entries.end(),
                                     [&](const RizuLogEntry& e) { return e.id == entry.id; });
    if (stored == entries.end() || !(stored->outcome == RizuOutcome::pending())) {
        return;
    }
    const bool isTerminated =
        std::all_of(apps.begin(), apps.end(), [](const auto& app) { return app->isTerminated(); });
    const bool isHidden = std::all_of(apps.begin(), apps.end(), [](const auto& app) {
        return app->isTerminated() || app->isHidden();
    });
    const bool isActive =
        std::any_of(apps.begin(), apps.end(), [](const auto& app) { return app->isActive(); });
    log_.resolve(entry.id, RizuCheck::outcome(entry.action, isTerminated, isHidden, isActive));
    emit checked();
}

void AppMonitor::setLastAction(const QString& text) {
    if (lastAction_ == text) {
        return;
    }
    lastAction_ = text;
    emit lastActionChanged();
}

} // namespace lullwick
