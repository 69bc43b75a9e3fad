// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/welcome/WelcomeWindow.h"

#include "monitor/engine/Preferences.h"
#include "ui/widgets/CountedText.h"
#include "ui/widgets/SecondaryStyle.h"
#include "ui/widgets/SegmentedControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lullwick {

// Shows the welcome window and keeps its two live parts, the segmented choice and the sentence on
// what happens now, in step with the preferences. A click on a segment writes the new mode to
// `preferences_`, and the change signals of `preferences_` run `display()`, which sets both parts
// again from the stored values. The window holds no copy of the rule, so a change made elsewhere
// shows here too. `now()` builds the sentence from the preferences it is given and needs no
// window. `preferences_` is a reference and must outlive the window.
WelcomeWindow::WelcomeWindow(Preferences& preferences, std::function<void()> openRules,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), preferences_(preferences),
      choice_(
          new SegmentedControl({tr("Leave Alone"), tr("Preview"), tr("Hide"), tr("Quit")}, this)),
      now_(new QLabel(this)) {
    setObjectName(QStringLiteral("welcomeWindow"));
    // Closing deletes the window, so it has to be created with `new`, and a plain pointer kept by
    // the caller dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Welcome to Lullwick"));
    setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")).pixmap(48, 48));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* title = new QLabel(tr("Welcome to Lullwick"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title, 1, Qt::AlignVCenter);
    layout->addLayout(header);

    auto* what =
        new QLabel(tr("Lullwick lives in the tray. It hides or politely quits the apps you have "
                      "not used for a while, after the minutes you choose. The app in front is "
                      "never touched, and neither is an app that plays sound or runs a command "
                      "in its terminal."),
                   this);
    what->setObjectName(QStringLiteral("welcomeWhat"));
    what->setWordWrap(true);
    layout->addWidget(what);

    now_->setObjectName(QStringLiteral("welcomeNow"));
    now_->setWordWrap(true);
    // Without this QLabel guesses the format and could read a translated sentence as rich text.
    now_->setTextFormat(Qt::PlainText);
    layout->addWidget(now_);

    auto* question = new QLabel(tr("What should happen to the apps you are not using?"), this);
    question->setWordWrap(true);
    QFont questionFont = question->font();
    questionFont.setWeight(QFont::DemiBold);
    question->setFont(questionFont);
    layout->addWidget(question);
    choice_->setAccessibleName(tr("Rule for other apps"));
    layout->addWidget(choice_, 0, Qt::AlignLeft);
    auto* later = new QLabel(tr("You can change this, and give single apps rules of their own, "
                                "in the Apps tab at any time."),
                             this);
    later->setWordWrap(true);
    SecondaryStyle::applyCallout(later);
    layout->addWidget(later);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* rules = new QPushButton(tr("Open &Apps Tab…"), this);
    rules->setObjectName(QStringLiteral("welcomeOpenRules"));
    // The callback is moved into the lambda, so the parameter must not be used below this point.
    // It may be empty; the button then only closes the window.
    connect(rules, &QPushButton::clicked, this, [this, openRules = std::move(openRules)] {
        if (openRules) {
            openRules();
        }
        close();
    });
    buttons->addWidget(rules);
    buttons->addStretch();
    auto* done = new QPushButton(tr("&Done"), this);
    done->setObjectName(QStringLiteral("welcomeDone"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    auto* closeAction = new QAction(this);
    // A plain QWidget does not close on Escape as a QDialog does, hence an action for it.
    closeAction->setShortcuts({QKeySequence::Close, QKeySequence(Qt::Key_Escape)});
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    // The shortcuts work only once the action belongs to a widget.
    addAction(closeAction);

    // The segment's index is used directly as an index into `allModes`, so the labels given to
    // `choice_` in the constructor must stand in the order of that array. The rule is copied and
    // only its mode replaced, which keeps the minutes the user had set.
    connect(choice_, &SegmentedControl::chosen, this, [this](int index) {
        OtherAppsRule rule = preferences_.otherApps();
        rule.mode = OtherAppsRule::allModes[static_cast<std::size_t>(index)];
        preferences_.setOtherApps(rule);
    });
    connect(&preferences_, &Preferences::otherAppsChanged, this, &WelcomeWindow::display);
    // The rules of single apps matter here as well, because `now()` counts those set to Never.
    connect(&preferences_, &Preferences::rulesChanged, this, &WelcomeWindow::display);
    // Fills the sentence before the size is worked out below; an empty label would make the window
    // too short.
    display();
    setMinimumWidth(460);
    // As tall as its wrapped texts need at that width.
    resize(520, hasHeightForWidth() ? heightForWidth(520) : sizeHint().height());
}

// Gives what the label shows, as of the last `display()`.
QString WelcomeWindow::nowText() const {
    return now_->text();
}

// One sentence for the mode, and a second one only if some app is set to Never. With mode hide, 10
// minutes and two such apps it reads "Other apps are hidden after 10 min unused. 2 apps set to
// Never, such as file managers and terminals, are kept out of it."
QString WelcomeWindow::now(const Preferences& preferences) {
    const OtherAppsRule& other = preferences.otherApps();
    // The count that `tr` puts in place of %n is an int.
    const auto minutes = static_cast<int>(other.minutes());
    QString text;
    // There is no default case: a mode added to the enum needs a case here, or the text starts out
    // empty.
    switch (other.mode) {
    case OtherAppsRule::Mode::leaveAlone:
        text = tr("For now it leaves other apps alone: nothing is tidied until you choose "
                  "below.");
        break;
    case OtherAppsRule::Mode::preview:
        text = tr("Other apps are not touched: the Log shows which would be hidden after %n "
                  "min unused.",
                  nullptr, minutes);
        break;
    case OtherAppsRule::Mode::hide:
        text = tr("Other apps are hidden after %n min unused.", nullptr, minutes);
        break;
    case OtherAppsRule::Mode::quit:
        text = tr("Other apps are asked to quit after %n min unused, as their close button "
                  "would; an app with unsaved work can still ask you about it.",
                  nullptr, minutes);
        break;
    }
    int kept = 0;
    for (const AppRule& rule : preferences.rules()) {
        if (rule.action == AppRule::Action::never) {
            ++kept;
        }
    }
    if (kept > 0) {
        // `countedText` rather than `tr`, so that a single app gets its own wording even without a
        // translation catalogue. The context is written out twice and both must stay the same,
        // since one marks the text for translation and the other looks it up.
        text += QLatin1Char(' ') +
                countedText("lullwick::WelcomeWindow",
                            QT_TRANSLATE_N_NOOP("lullwick::WelcomeWindow",
                                                "%n apps set to Never, such as file managers and "
                                                "terminals, are kept out of it."),
                            "1 app set to Never, such as a file manager or a terminal, is kept "
                            "out of it.",
                            kept);
    }
    return text;
}

void WelcomeWindow::display() {
    // The reverse of the `chosen` handler: the position of the stored mode in `allModes` is the
    // segment to select. A mode that is not in the array leaves the selection as it was.
    for (std::size_t i = 0; i < OtherAppsRule::allModes.size(); ++i) {
        if (OtherAppsRule::allModes[i] == preferences_.otherApps().mode) {
            choice_->setSelected(static_cast<int>(i));
        }
    }
    now_->setText(now(preferences_));
}

} // namespace lullwick
