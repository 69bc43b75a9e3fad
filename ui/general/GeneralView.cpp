// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/general/GeneralView.h"

#include "monitor/defaults/DefaultsStore.h"
#include "monitor/engine/Preferences.h"
#include "ui/log/QuitNotices.h"
#include "ui/updater/SoftwareUpdater.h"
#include "ui/widgets/SecondaryStyle.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lullwick {

// Builds the settings page and keeps its switches in step with the values stored elsewhere. A
// click goes straight to the login-item service, the updater, the preferences or the defaults;
// refresh() carries the values the other way and ends in render(), which draws the login-item part
// from status_ and error_. Those two are the state the page itself keeps. refresh() reaches every
// switch through its pointer, so it can run only once all of them exist, which is why the
// constructor calls it last.
GeneralView::GeneralView(SoftwareUpdater& updater, LoginItemService& loginItems,
                         DefaultsStore& defaults, Preferences& preferences, bool showsUpdates,
                         QWidget* parent)
    : QWidget(parent), updater_(updater), loginItems_(loginItems), defaults_(defaults),
      status_(loginItems.status()), preferences_(preferences) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    auto* settings = new QGroupBox(this);
    auto* form = new QVBoxLayout(settings);
    form->setSpacing(8);

    openAtLogin_ = new QCheckBox(tr("Open at &Login"), settings);
    openAtLogin_->setObjectName(QStringLiteral("openAtLogin"));
    // Listens to clicked, which setChecked() does not emit, so render() can correct this box
    // without registering or unregistering the login item again. The other boxes use toggled and
    // need signal blockers for the same purpose.
    connect(openAtLogin_, &QCheckBox::clicked, this, &GeneralView::setOpenAtLogin);
    form->addWidget(openAtLogin_);

    approvalHint_ =
        new QLabel(tr("Allow Lullwick in System Settings → General → Login Items."), settings);
    approvalHint_->setObjectName(QStringLiteral("approvalHint"));
    approvalHint_->setWordWrap(true);
    SecondaryStyle::apply(approvalHint_);
    form->addWidget(approvalHint_);
    openLoginItems_ = new QPushButton(tr("Open Login &Items"), settings);
    openLoginItems_->setObjectName(QStringLiteral("openLoginItems"));
    connect(openLoginItems_, &QPushButton::clicked, this,
            [this] { loginItems_.openSystemSettingsLoginItems(); });
    form->addWidget(openLoginItems_, 0, Qt::AlignLeft);

    sparesAppsUsingSound_ = new QCheckBox(
        tr("Leave apps alone while they play &sound or use the microphone"), settings);
    sparesAppsUsingSound_->setObjectName(QStringLiteral("sparesAppsUsingSound"));
    connect(sparesAppsUsingSound_, &QCheckBox::toggled, this,
            [this](bool on) { preferences_.setSparesAppsUsingSound(on); });
    // Follows changes made elsewhere too. If the user's own toggle comes back through this signal,
    // refresh() sets the value the box already has, with its signals blocked, so no loop arises.
    connect(&preferences_, &Preferences::sparesAppsUsingSoundChanged, this, &GeneralView::refresh);
    form->addWidget(sparesAppsUsingSound_);

    quitsSoonerWhenMemoryIsShort_ =
        new QCheckBox(tr("Quit idle apps sooner when &memory is short"), settings);
    quitsSoonerWhenMemoryIsShort_->setObjectName(QStringLiteral("quitsSoonerWhenMemoryIsShort"));
    quitsSoonerWhenMemoryIsShort_->setToolTip(
        tr("Before the system runs out of memory, apps ruled to quit that have been unused for "
           "at least 5 minutes are asked to quit, one at a time, so that they can save their "
           "work. Apps in front, playing sound or ruled to hide are never asked."));
    connect(quitsSoonerWhenMemoryIsShort_, &QCheckBox::toggled, this,
            [this](bool on) { preferences_.setQuitsSoonerWhenMemoryIsShort(on); });
    connect(&preferences_, &Preferences::quitsSoonerWhenMemoryIsShortChanged, this,
            &GeneralView::refresh);
    form->addWidget(quitsSoonerWhenMemoryIsShort_);

    notifiesQuits_ = new QCheckBox(tr("&Notify when Lullwick quits an app"), settings);
    notifiesQuits_->setObjectName(QStringLiteral("notifiesQuits"));
    // No change signal is connected for this setting; a change made elsewhere shows at the next
    // refresh(), at the latest when the page is shown again.
    connect(notifiesQuits_, &QCheckBox::toggled, this,
            [this](bool on) { QuitNotices::setOn(defaults_, on); });
    form->addWidget(notifiesQuits_);

    checksAutomatically_ = new QCheckBox(tr("Check for Updates &Automatically"), settings);
    checksAutomatically_->setObjectName(QStringLiteral("checksAutomatically"));
    connect(checksAutomatically_, &QCheckBox::toggled, this,
            [this](bool on) { updater_.setAutomaticChecks(on); });
    form->addWidget(checksAutomatically_);

    betaUpdates_ = new QCheckBox(tr("Also receive &beta versions"), settings);
    betaUpdates_->setObjectName(QStringLiteral("betaUpdates"));
    connect(betaUpdates_, &QCheckBox::toggled, this, [this](bool on) {
        // The key is written before the update cycle is restarted, so that the new cycle finds the
        // new choice in the defaults.
        defaults_.setBool(SoftwareUpdater::betaKey, on);
        updater_.restartUpdateCycleSoon();
    });
    form->addWidget(betaUpdates_);

    auto* betaNote = new QLabel(tr("Beta versions can be less stable. Turning this off keeps an "
                                   "installed beta until a newer stable version is available."),
                                settings);
    betaNote->setWordWrap(true);
    SecondaryStyle::applyCallout(betaNote);
    form->addWidget(betaNote);
    // A build whose updates come from the distribution has no update settings to show.
    checksAutomatically_->setVisible(showsUpdates);
    // The switches are hidden rather than not created, because refresh() sets them in either case.
    betaUpdates_->setVisible(showsUpdates);
    betaNote->setVisible(showsUpdates);

    errorLine_ = new QLabel(settings);
    errorLine_->setObjectName(QStringLiteral("errorLine"));
    errorLine_->setWordWrap(true);
    errorLine_->setStyleSheet(QStringLiteral("color: #d0312d;"));
    form->addWidget(errorLine_);
    layout->addWidget(settings);

    auto* privacy = new QGroupBox(this);
    auto* privacyLayout = new QVBoxLayout(privacy);
    auto* note = new QLabel(
        showsUpdates ? tr("Lullwick observes running apps and which is in front, and estimates "
                          "memory before a quit. It does not read windows, documents or "
                          "keystrokes. Update checks send no system profile.")
                     : tr("Lullwick observes running apps and which is in front, and estimates "
                          "memory before a quit. It does not read windows, documents or "
                          "keystrokes."),
        privacy);
    note->setObjectName(QStringLiteral("privacyNote"));
    note->setWordWrap(true);
    SecondaryStyle::apply(note);
    privacyLayout->addWidget(note);
    layout->addWidget(privacy);
    layout->addStretch();

    refresh();
}

// The login item can be changed in the system's settings while this page is hidden, so the values
// are read again on each show.
void GeneralView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// Copies the stored values into the boxes. The blockers last until the function returns, so each
// must be created before the setChecked() of its box. error_ is left alone: a failure message
// survives a refresh and goes away with the next successful change.
void GeneralView::refresh() {
    status_ = loginItems_.status();
    // Mirroring the stored values must not write them back.
    const QSignalBlocker blockAutomatic(checksAutomatically_);
    const QSignalBlocker blockBeta(betaUpdates_);
    const QSignalBlocker blockSound(sparesAppsUsingSound_);
    const QSignalBlocker blockNotices(notifiesQuits_);
    notifiesQuits_->setChecked(QuitNotices::isOn(defaults_));
    sparesAppsUsingSound_->setChecked(preferences_.sparesAppsUsingSound());
    const QSignalBlocker blockMemory(quitsSoonerWhenMemoryIsShort_);
    quitsSoonerWhenMemoryIsShort_->setChecked(preferences_.quitsSoonerWhenMemoryIsShort());
    checksAutomatically_->setChecked(updater_.automaticChecks());
    betaUpdates_->setChecked(defaults_.boolValue(SoftwareUpdater::betaKey));
    render();
}

// The service returns a text on failure and nothing on success. The status is read again in both
// cases, since a successful registration may still wait for the user's approval.
void GeneralView::setOpenAtLogin(bool on) {
    const std::optional<QString> failure =
        on ? loginItems_.registerItem() : loginItems_.unregisterItem();
    if (failure) {
        error_ = tr("Could not change Open at Login: ") + *failure;
    } else {
        error_.reset();
    }
    status_ = loginItems_.status();
    render();
}

// Shows status_ and error_ without asking the service, so callers must update them first.
void GeneralView::render() {
    // The click has already flipped the box, and this line puts it back to what the service
    // reports. If the user ticks it and the status becomes requiresApproval, the box ends
    // unticked, with the hint and the button shown below it.
    openAtLogin_->setChecked(status_ == LoginItemService::Status::enabled);
    const bool needsApproval = status_ == LoginItemService::Status::requiresApproval;
    approvalHint_->setVisible(needsApproval);
    openLoginItems_->setVisible(needsApproval);
    // Without an error the text is emptied and the line hidden, so it takes no room in the layout.
    errorLine_->setText(error_.value_or(QString()));
    errorLine_->setVisible(error_.has_value());
}

} // namespace lullwick
