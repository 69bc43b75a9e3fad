#include "TabPages.h"

#include "FileDialogAppChooser.h"
#include "LogView.h"
#include "RulesView.h"
#include "SettingsContext.h"
#include "UnruledAppsView.h"

#include "monitor/QtScheduler.h"
#include "monitor/SystemClock.h"

#include <QWidget>
#include <memory>

namespace lullwick {

namespace {

// Keeps a helper of a view alive exactly as long as the view.
template <class T> class Kept : public QObject {
public:
    Kept(std::unique_ptr<T> kept, QObject* owner) : QObject(owner), kept_(std::move(kept)) {}
    T& get() const { return *kept_; }

private:
    std::unique_ptr<T> kept_;
};

template <class T> T& keep(std::unique_ptr<T> helper, QObject* owner) {
    return (new Kept<T>(std::move(helper), owner))->get();
}

} // namespace

QWidget* makeRulesView(SettingsContext& context, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* scheduler = new QtScheduler(page);
    AppChooser& chooser = keep(std::make_unique<FileDialogAppChooser>(page), page);
    auto* view = new RulesView(context.preferences, context.workspace, *scheduler, chooser, page);
    // The page owns the helpers, which the view uses until it goes.
    return wrap(page, view);
}

} // namespace lullwick
