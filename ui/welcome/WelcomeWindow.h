// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace lullwick {

class Preferences;
class SegmentedControl;

/// The first run's window: what Lullwick does, what it does now, and the one choice that
/// decides the rest, the rule for other apps. Goes when closed.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    /// `openRules` opens the Apps tab of the settings window.
    WelcomeWindow(Preferences& preferences, std::function<void()> openRules,
                  QWidget* parent = nullptr);

    /// The sentence on what Lullwick does now, following the rule for other apps.
    QString nowText() const;
    SegmentedControl* otherAppsChoice() const { return choice_; }

    /// What Lullwick does to apps without a rule of their own under `preferences`, and which
    /// it keeps out of it, in one or two sentences.
    static QString now(const Preferences& preferences);

private:
    void display();

    Preferences& preferences_;
    SegmentedControl* choice_;
    QLabel* now_;
};

} // namespace lullwick
