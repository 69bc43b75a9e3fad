// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "monitor/engine/Preferences.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <ui/general/GeneralView.h>

using namespace lullwick;

// A distribution's build updates through the distribution: the tab shows no update switches and
// promises nothing about update checks.
class GeneralViewTest : public QObject {
    Q_OBJECT
private slots:
    void updateRowsFollowTheBuild_data() {
        QTest::addColumn<bool>("showsUpdates");
        QTest::newRow("with its own updates") << true;
        QTest::newRow("updated by the distribution") << false;
    }
    void updateRowsFollowTheBuild() {
        QFETCH(bool, showsUpdates);
        AppFixture f;
        f.start();
        GeneralView view(f.app->updater(), f.loginItems, f.defaults, f.app->preferences(),
                         showsUpdates);
        view.show();
        // isVisible is true only when the parents are shown too, so the window has to be up before
        // the rows are checked.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const char* name : {"checksAutomatically", "betaUpdates"}) {
            auto* row = view.findChild<QCheckBox*>(QString::fromLatin1(name));
            // The rows must exist in both builds: they are hidden, not left out.
            QVERIFY(row != nullptr);
            QCOMPARE(row->isVisible(), showsUpdates);
        }
        // This row is shown in both builds, which proves that the update rows are not hidden
        // merely because the whole view is.
        QVERIFY(view.findChild<QCheckBox*>(QStringLiteral("openAtLogin"))->isVisible());
        const QString note = view.findChild<QLabel*>(QStringLiteral("privacyNote"))->text();
        // Only the part about update checks depends on the build; the opening of the note is the
        // same in both.
        QCOMPARE(note.contains(QStringLiteral("Update checks")), showsUpdates);
        QVERIFY(note.startsWith(QStringLiteral("Lullwick observes running apps")));
    }

    // The switch for notices of quits is on for a new user and keeps what is chosen.
    void theQuitNoticeSwitchIsOnByDefaultAndStored() {
        AppFixture f;
        f.start();
        GeneralView view(f.app->updater(), f.loginItems, f.defaults, f.app->preferences());
        auto* notices = view.findChild<QCheckBox*>(QStringLiteral("notifiesQuits"));
        QVERIFY(notices != nullptr);
        QVERIFY(notices->isChecked());
        // Showing the default must not write it: the key stays absent until the user makes a
        // choice.
        QVERIFY(!f.defaults.contains(QStringLiteral("notifiesQuits")));
        // The switch starts checked, so one click turns it off, and false must be stored at once.
        notices->click();
        QCOMPARE(f.defaults.object(QStringLiteral("notifiesQuits")), QVariant(false));
        // A second view on the same defaults has to take its state from the stored value, as after
        // a restart.
        GeneralView again(f.app->updater(), f.loginItems, f.defaults, f.app->preferences());
        QVERIFY(!again.findChild<QCheckBox*>(QStringLiteral("notifiesQuits"))->isChecked());
    }
};

QTEST_MAIN(GeneralViewTest)
#include "test_GeneralView.moc"
