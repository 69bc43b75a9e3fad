// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/TabPages.h"

#include "monitor/time/QtScheduler.h"
#include "monitor/time/SystemClock.h"
#include "ui/app/SettingsContext.h"
#include "ui/apps/InstalledAppChooser.h"
#include "ui/apps/RulesView.h"
#include "ui/log/LogView.h"
#include "ui/running/UnruledAppsView.h"

#include <memory>

namespace lullwick {

namespace {

// Keeps a helper that is no QObject alive exactly as long as the view that uses it.
template <class T> class Kept : public QObject {
public:
    explicit Kept(std::unique_ptr<T> kept) : kept_(std::move(kept)) {}
    T& get() const { return *kept_; }

private:
    std::unique_ptr<T> kept_;
};

} // namespace

// Each view gets helpers of its own, made before it and handed to it once it exists; as its
// last children they go after everything of the view that uses them.

QWidget* makeRulesView(SettingsContext& context, QWidget* parent) {
    auto* scheduler = new QtScheduler;
    auto* chooser = new Kept<InstalledAppChooser>(std::make_unique<InstalledAppChooser>());
    auto* view =
        new RulesView(context.preferences, context.workspace, *scheduler, chooser->get(), parent);
    chooser->get().setParentWidget(view);
    scheduler->setParent(view);
    chooser->setParent(view);
    return view;
}

QWidget* makeUnruledAppsView(SettingsContext& context, QWidget* parent) {
    auto* scheduler = new QtScheduler;
    auto* view = new UnruledAppsView(context.preferences, context.monitor, context.workspace,
                                     *scheduler, context.defaults, parent);
    scheduler->setParent(view);
    return view;
}

QWidget* makeLogView(SettingsContext& context, QWidget* parent) {
    auto* clock = new Kept<SystemClock>(std::make_unique<SystemClock>());
    auto* view = new LogView(context.log, context.workspace, clock->get(),
                             QTimeZone::systemTimeZone(), QLocale(), parent);
    clock->setParent(view);
    view->setLauncher(context.launcher);
    return view;
}

} // namespace lullwick
