// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstdint>
#include <sys/mman.h>
#include <ui/about/AboutView.h>
#include <ui/general/GeneralView.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>
#include <ui/widgets/WarningPlaceholder.h>
#include <unistd.h>
#include <vector>

using namespace lullwick;

namespace {

// Runs the settings window inside the app fixture and checks what it shows, what it stores and
// what it follows: tabs, warnings, switches, the About texts, its size, and the stack memory given
// back when it closes. Most tests seed the defaults, call start() and then openView(), which shows
// the window and runs pending events before it hands out the view. The view belongs to the window,
// so after a second start(), which plays a restart on the same defaults, it has to be fetched
// anew.
SettingsView& openView(AppFixture& f) {
    f.app->showSettings();
    QCoreApplication::processEvents();
    return f.app->settingsWindow()->view();
}

// What the tab shows right now: the editor, or the warning that stands in for it.
QWidget* shownContent(SettingsView& view, SettingsTab tab) {
    // The enum value is used as the page index, so the order of SettingsTab and the order of the
    // pages must agree.
    QWidget* page = view.tabs()->widget(static_cast<int>(tab));
    // A page that can show a warning is a stack, and its current widget is what the user sees; any
    // other page is its own content.
    if (auto* stack = qobject_cast<QStackedWidget*>(page)) {
        return stack->currentWidget();
    }
    return page;
}

QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    // A label that is not there gives a text no label is expected to have, so the comparison fails
    // with a readable message and no null pointer is followed.
    return label ? label->text() : QStringLiteral("<none>");
}

// Goes `levels` calls deep with a page of stack written at each, as building and drawing a window
// goes; gives the lowest address written.
[[gnu::noinline]] std::uintptr_t writeStack(int levels) {
    constexpr std::size_t kPage = 4096;
    // Volatile, because nothing reads most of these bytes and the writes could otherwise be
    // dropped.
    volatile char page[kPage];
    // A write brings its page into memory. A frame need not begin at a page bound and may lie
    // across two pages, so it is written every 256 bytes, 16 times, and not once.
    for (std::size_t i = 0; i < kPage; i += 256) {
        page[i] = static_cast<char>(levels);
    }
    std::uintptr_t lowest = reinterpret_cast<std::uintptr_t>(&page[0]);
    if (levels > 1) {
        // The stack grows downwards, so the deepest call has the lowest address, and that one is
        // passed up through all the levels.
        lowest = writeStack(levels - 1);
    }
    // Read after the call, so that the call is not the last thing done here.
    page[1] = page[0];
    return lowest;
}

// How many pages from `from` up to `to` (page bounds) are in memory.
std::size_t residentPages(std::uintptr_t from, std::uintptr_t to) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // mincore() fills one byte for each page. It wants a start on a page bound, which is why both
    // ends must be rounded by the caller.
    std::vector<unsigned char> resident((to - from) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0) {
        // A failed call gives one more than there are pages, such as 97 for 96, so it matches
        // neither "all in memory" nor "none".
        return resident.size() + 1;
    }
    std::size_t count = 0;
    for (const unsigned char bits : resident) {
        // Only the lowest bit says whether the page is in memory; the others carry no promise and
        // are masked out.
        count += bits & 1U;
    }
    return count;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppFixture> f_;

private slots:
    // A fresh fixture for each test, so nothing stored by one is seen by the next; a restart is
    // played within a test by calling start() again.
    void init() { f_ = std::make_unique<AppFixture>(); }
    void cleanup() { f_.reset(); }

    void tabsInOrderAtTheirSize() {
        f_->start();
        SettingsView& view = openView(*f_);
        QCOMPARE(view.size(), QSize(620, 440));
        QStringList labels;
        for (int i = 0; i < view.tabs()->count(); ++i) {
            labels << view.tabs()->tabText(i);
            QVERIFY(!view.tabs()->tabIcon(i).isNull());
        }
        QCOMPARE(labels, (QStringList{"Apps", "Running", "Log", "General", "About"}));
        // With nothing stored, the first tab is the one selected.
        QCOMPARE(view.selectedTab(), SettingsTab::apps);
    }

    void selectionSurvivesARestart() {
        f_->start();
        SettingsView& view = openView(*f_);
        // Goes through the tab bar, as a user's choice does, since it is that choice which must
        // write the key. The tab is stored by name and not by number.
        view.tabs()->tabBar()->setCurrentIndex(static_cast<int>(SettingsTab::general));
        QCOMPARE(f_->defaults.object(QStringLiteral("settingsTab")),
                 QVariant(QStringLiteral("general")));
        f_->start();
        QCOMPARE(openView(*f_).selectedTab(), SettingsTab::general);
    }

    void followsWritesOfTheKey() {
        f_->start();
        SettingsView& view = openView(*f_);
        // Written past the window, straight into the defaults: the open view has to follow without
        // being opened again.
        f_->defaults.setObject(QStringLiteral("settingsTab"), QStringLiteral("about"));
        QCOMPARE(view.selectedTab(), SettingsTab::about);
        f_->app->showSettings(SettingsTab::running);
        QCOMPARE(view.selectedTab(), SettingsTab::running);
    }

    void unknownStoredValuesSelectApps_data() {
        // A QVariant column, so that values of the wrong type can be stored as well as wrong
        // names.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("unknown name") << QVariant(QStringLiteral("settings"));
        // Names are matched to the letter: the tab is labelled "Log", but that spelling is not a
        // stored name.
        QTest::newRow("wrong case") << QVariant(QStringLiteral("Log"));
        // The right letters in the wrong type: bytes are not taken for a string.
        QTest::newRow("data") << QVariant(QByteArray("log"));
        QTest::newRow("Boolean") << QVariant(true);
    }
    void unknownStoredValuesSelectApps() {
        QFETCH(QVariant, stored);
        f_->defaults.seed(QStringLiteral("settingsTab"), stored);
        f_->start();
        QCOMPARE(openView(*f_).selectedTab(), SettingsTab::apps);
        // Not rewritten until the user picks a tab.
        QCOMPARE(f_->defaults.writeCount(QStringLiteral("settingsTab")), 0);
        QCOMPARE(f_->defaults.object(QStringLiteral("settingsTab")), stored);
    }

    void unreadableRulesShowTheWarnings() {
        // Only the rule for other apps is broken here, and that alone is enough to put a warning
        // on both the Apps and the Running tab.
        f_->defaults.seed(QStringLiteral("otherApps"), QByteArray("{broken"));
        f_->start();
        SettingsView& view = openView(*f_);
        auto* apps = qobject_cast<WarningPlaceholder*>(shownContent(view, SettingsTab::apps));
        auto* running = qobject_cast<WarningPlaceholder*>(shownContent(view, SettingsTab::running));
        // The casts give null if an editor is shown instead, so both are checked before their
        // texts are read.
        QVERIFY(apps && running);
        QCOMPARE(apps->title(), QStringLiteral("Saved Rules Could Not Be Read"));
        QCOMPARE(apps->description(),
                 QStringLiteral("Tidying is paused and your saved settings have been kept. Restore "
                                "the settings from a backup or contact support."));
        QCOMPARE(running->title(), QStringLiteral("Tidying Is Paused"));
        QCOMPARE(running->description(),
                 QStringLiteral("Saved rules could not be read. See the Apps tab for details."));
        // The log and the general settings do not hang on the rules and keep their usual content.
        QCOMPARE(shownContent(view, SettingsTab::log)->objectName(), QStringLiteral("logView"));
        QVERIFY(qobject_cast<GeneralView*>(shownContent(view, SettingsTab::general)));
    }

    void readableRulesShowTheEditors() {
        // Nothing is stored here, and that counts as readable: absent rules are no reason for a
        // warning.
        f_->start();
        SettingsView& view = openView(*f_);
        QCOMPARE(shownContent(view, SettingsTab::apps)->objectName(), QStringLiteral("rulesView"));
        QCOMPARE(shownContent(view, SettingsTab::running)->objectName(),
                 QStringLiteral("unruledAppsView"));
    }

    void withoutATrayTheWindowOpensAndSaysWhy() {
        f_->start();
        // Called without showSettings() before it, so the notice has to open the window by itself.
        f_->app->showNoTrayNotice();
        QCoreApplication::processEvents();
        SettingsWindow* window = f_->app->settingsWindow();
        QVERIFY(window && window->isVisible());
        auto* notice = window->findChild<QLabel*>(QStringLiteral("trayNotice"));
        QVERIFY(notice && notice->isVisible());
    }

    void aSettingsFileThatCannotBeSavedIsSaidInTheWindow() {
        f_->start();
        SettingsView& view = openView(*f_);
        auto* notice = view.findChild<QLabel*>(QStringLiteral("storeNotice"));
        QVERIFY(notice);
        // isHidden() asks only about the label itself. isVisible() would also depend on every
        // widget around it, and so on the window and the tab shown.
        QVERIFY(notice->isHidden());
        const QString problem =
            QStringLiteral("Settings could not be saved: Read-only file system");
        f_->defaults.failWrites(problem);
        QVERIFY(!notice->isHidden());
        QCOMPARE(notice->text(), problem);
        // An empty problem means that writing works again, and the notice must then go away by
        // itself.
        f_->defaults.failWrites({});
        QVERIFY(notice->isHidden());
    }

    void openAtLoginShowsTheStatusReadBack() {
        f_->start();
        SettingsView& view = openView(*f_);
        // The General tab is not the one selected; its widgets can be found and clicked all the
        // same, which is why the checks below use isHidden().
        auto* general = qobject_cast<GeneralView*>(shownContent(view, SettingsTab::general));
        auto* toggle = general->findChild<QCheckBox*>(QStringLiteral("openAtLogin"));
        auto* errorLine = general->findChild<QLabel*>(QStringLiteral("errorLine"));

        f_->loginItems.failure = QStringLiteral("Permission denied");
        // The click alone would leave the box checked. It ends unchecked because registering
        // failed and the box shows the status read back, not the wish.
        toggle->click();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!errorLine->isHidden());
        QCOMPARE(errorLine->text(),
                 QStringLiteral("Could not change Open at Login: Permission denied"));

        f_->loginItems.failure.reset();
        // The same click with the failure gone: the box stays checked and the earlier error text
        // is put away.
        toggle->click();
        QVERIFY(toggle->isChecked());
        QVERIFY(errorLine->isHidden());
        QCOMPARE(f_->loginItems.status(), LoginItemService::Status::enabled);

        // Needing approval shows off, with the hint.
        f_->loginItems.statusAfterRegister = LoginItemService::Status::requiresApproval;
        // Two clicks, since the item is enabled at this point: the first turns it off, the second
        // registers it again and ends in the status that needs approval.
        toggle->click();
        toggle->click();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!general->findChild<QLabel*>(QStringLiteral("approvalHint"))->isHidden());
        // Changed elsewhere: read again when the tab appears.
        f_->loginItems.setStatus(LoginItemService::Status::enabled);
        // Nothing tells the view of a change made outside, so it has to be asked to read the
        // status again.
        general->refresh();
        QVERIFY(toggle->isChecked());
        QVERIFY(general->findChild<QLabel*>(QStringLiteral("approvalHint"))->isHidden());
    }

    void theSoundSwitchIsOnByDefaultAndWritesAtOnce() {
        f_->start();
        SettingsView& view = openView(*f_);
        auto* general = qobject_cast<GeneralView*>(shownContent(view, SettingsTab::general));
        auto* sound = general->findChild<QCheckBox*>(QStringLiteral("sparesAppsUsingSound"));
        QVERIFY(sound->isChecked());
        sound->click();
        // The click must reach both the preferences in use and the stored value, with no further
        // step to confirm it.
        QVERIFY(!f_->app->preferences().sparesAppsUsingSound());
        QCOMPARE(f_->defaults.boolValue(QStringLiteral("sparesAppsUsingSound")), false);
        // Changed elsewhere, the switch follows.
        f_->app->preferences().setSparesAppsUsingSound(true);
        QVERIFY(sound->isChecked());
    }

    void theMemorySwitchIsOffByDefaultAndWritesAtOnce() {
        f_->start();
        SettingsView& view = openView(*f_);
        auto* general = qobject_cast<GeneralView*>(shownContent(view, SettingsTab::general));
        auto* memory =
            general->findChild<QCheckBox*>(QStringLiteral("quitsSoonerWhenMemoryIsShort"));
        QVERIFY(memory);
        // The ampersand marks the M as the keyboard shortcut of the box; it is part of text() but
        // is not drawn.
        QCOMPARE(memory->text(), QStringLiteral("Quit idle apps sooner when &memory is short"));
        QVERIFY(!memory->isChecked());
        memory->click();
        QVERIFY(f_->app->preferences().quitsSoonerWhenMemoryIsShort());
        QCOMPARE(f_->defaults.boolValue(QStringLiteral("quitsSoonerWhenMemoryIsShort")), true);
        // Changed past the box, which must follow here too, now from on to off.
        f_->app->preferences().setQuitsSoonerWhenMemoryIsShort(false);
        QVERIFY(!memory->isChecked());
    }

    void updateSwitchesWriteAtOnce() {
        f_->start();
        SettingsView& view = openView(*f_);
        auto* general = qobject_cast<GeneralView*>(shownContent(view, SettingsTab::general));
        auto* beta = general->findChild<QCheckBox*>(QStringLiteral("betaUpdates"));
        auto* automatic = general->findChild<QCheckBox*>(QStringLiteral("checksAutomatically"));
        QVERIFY(!beta->isChecked());
        QVERIFY(!automatic->isChecked());
        QCOMPARE(f_->app->updater().feedAddress(), QStringLiteral("http://127.0.0.1:9/"));
        beta->click();
        QCOMPARE(f_->defaults.object(QStringLiteral("receiveBetaUpdates")), QVariant(true));
        automatic->click();
        QVERIFY(f_->app->updater().automaticChecks());
        // The restart replaces the window, so the boxes are looked up again below; the pointers
        // taken before belong to the old one.
        f_->start();
        SettingsView& again = openView(*f_);
        auto* generalAgain = qobject_cast<GeneralView*>(shownContent(again, SettingsTab::general));
        QVERIFY(generalAgain->findChild<QCheckBox*>(QStringLiteral("betaUpdates"))->isChecked());
        QVERIFY(generalAgain->findChild<QCheckBox*>(QStringLiteral("checksAutomatically"))
                    ->isChecked());
    }

    void aboutReadsTheInformationValues_data() {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("notice");
        // The values of the running build; the second row changes a copy, so a new key in the
        // build reaches both rows by itself.
        const QVariantMap full = BuildInfo::values();
        QTest::newRow("this build")
            << full << "Lullwick"
            << QStringLiteral("Version %1 (%2)")
                   .arg(BuildInfo::version(), full.value("CFBundleVersion").toString())
            << BuildInfo::version() << true;
        QVariantMap bundleName = full;
        bundleName.remove("CFBundleDisplayName");
        // Used only because the display name was taken out, and expected without the blanks and
        // the line break around it.
        bundleName["CFBundleName"] = QStringLiteral("  Lullwick Beta \n");
        QTest::newRow("bundle name")
            << bundleName << "Lullwick Beta"
            << QStringLiteral("Version %1 (%2)")
                   .arg(BuildInfo::version(), full.value("CFBundleVersion").toString())
            << BuildInfo::version() << true;
        // Starts empty, so every value not set here is absent. A name of blanks and a name that is
        // a number both count as none, which leaves the built-in "Lullwick"; a blank version
        // becomes "Unknown", while the build number 7 is usable and is kept.
        QVariantMap blank;
        blank["CFBundleDisplayName"] = QStringLiteral("   ");
        blank["CFBundleName"] = 42;
        blank["CFBundleShortVersionString"] = QStringLiteral("   ");
        blank["CFBundleVersion"] = QStringLiteral("7");
        QTest::newRow("nothing usable") << blank << "Lullwick"
                                        << "Version Unknown (7)"
                                        << "Unknown" << false;
    }
    void aboutReadsTheInformationValues() {
        QFETCH(QVariantMap, info);
        QFETCH(QString, name);
        QFETCH(QString, header);
        QFETCH(QString, version);
        QFETCH(bool, notice);
        // Built straight from the map, without the fixture's program, so each row decides alone
        // what is shown.
        AboutView about(info, {});
        QCOMPARE(labelText(&about, "displayName"), name);
        QCOMPARE(labelText(&about, "headerVersion"), header);
        QCOMPARE(labelText(&about, "versionValue"), version);
        // Asks whether the section exists at all: without a notice it is not made, rather than
        // made and hidden.
        QCOMPARE(about.findChild<QWidget*>(QStringLiteral("noticeSection")) != nullptr, notice);
    }

    // The window can be made larger (or smaller, down to what its content needs), and opens
    // next time at the size it was given; a stored size that is no size is the default.
    void theWindowResizesAndKeepsItsSize() {
        f_->start();
        openView(*f_);
        SettingsWindow* window = f_->app->settingsWindow();
        // A window of fixed size would have its minimum and maximum equal; here there must be room
        // between them in both directions.
        QVERIFY(window->minimumSize().width() < window->maximumSize().width());
        QVERIFY(window->minimumSize().height() < window->maximumSize().height());
        window->resize(800, 600);
        QCoreApplication::processEvents();
        QCOMPARE(window->size(), QSize(800, 600));
        // The view has to grow with the window and fill it completely.
        QCOMPARE(window->view().size(), QSize(800, 600));
        // Kept once the size rests, and at the latest when the window closes.
        QTRY_COMPARE(f_->defaults.object(QStringLiteral("settingsWindowSize")),
                     QVariant(QStringLiteral("800x600")));
        // A second size, closed before it can rest. The plain comparison after close() does not
        // wait, so closing must write the size at once.
        window->resize(700, 500);
        QCoreApplication::processEvents();
        window->close();
        QCOMPARE(f_->defaults.object(QStringLiteral("settingsWindowSize")),
                 QVariant(QStringLiteral("700x500")));
        // A second window on the same defaults, built without the program, shows that the size is
        // read from the store and not passed on by the first window.
        SettingsWindow again(SettingsContext{f_->defaults,
                                             f_->app->preferences(),
                                             f_->app->monitor(),
                                             f_->app->log(),
                                             f_->app->updater(),
                                             f_->loginItems,
                                             f_->workspace,
                                             BuildInfo::values(),
                                             {},
                                             nullptr},
                             {});
        QCOMPARE(again.size(), QSize(700, 500));
        // In turn: one number alone, a size of nothing, letters for numbers, a third part, and a
        // width too large to accept. Each gives no size at all, not a corrected one.
        for (const char* stored : {"700", "0x0", "axb", "700x500x3", "99999x500"}) {
            f_->defaults.setObject(QStringLiteral("settingsWindowSize"),
                                   QString::fromLatin1(stored));
            QCOMPARE(SettingsWindow::storedSize(f_->defaults), std::nullopt);
        }
        // A good size, but stored as bytes and not as a string, is refused as well.
        f_->defaults.setObject(QStringLiteral("settingsWindowSize"), QByteArray("800x600"));
        QCOMPARE(SettingsWindow::storedSize(f_->defaults), std::nullopt);
    }

    // The stack pages the open window's calls went down to come back when it closes; what is
    // shallow enough for the calls still running stays.
    void theStackTheWindowWentDownToIsGivenBackWhenItCloses() {
        f_->start();
        openView(*f_);
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        volatile char here = 0;
        // Begins 128 KiB below this call, 32 pages of 4096 bytes, to leave room for calls still
        // running, and is rounded down to a page bound: with such pages 0x12345 becomes 0x12000.
        const std::uintptr_t top =
            (reinterpret_cast<std::uintptr_t>(&here) - 128 * 1024) & ~(page - 1);
        // Rounded up, so that the lowest page, perhaps written only in part, is left out. Of the
        // 512 KiB written at the least, some 384 KiB remain to be watched, about 96 pages of 4096
        // bytes.
        const std::uintptr_t from = (writeStack(128) + page - 1) & ~(page - 1);
        // Guards the subtraction below: the values are unsigned, and a range the wrong way round
        // would wrap to a huge count.
        QVERIFY(from < top);
        const std::size_t written = (top - from) / page;
        // All pages must be in memory before the window closes; otherwise finding none afterwards
        // would prove nothing.
        QCOMPARE(residentPages(from, top), written);
        f_->app->settingsWindow()->close();
        // Waited for, since the pages need not be gone by the time close() returns. The waiting
        // itself uses the stack, and must stay within the 128 KiB left out above.
        QTRY_COMPARE(residentPages(from, top), std::size_t{0});
    }

    void aboutSaysWhatTheSystemNeedsInLinuxTerms() {
        AboutView about(BuildInfo::values(), {});
        QCOMPARE(labelText(&about, "requirementValue"),
                 QStringLiteral("Linux kernel 5.3 or newer"));
        QCOMPARE(labelText(&about, "appIdValue"), QStringLiteral("app.lullwick.Lullwick"));
        QStringList labels;
        // findChildren() goes through the whole tree, so this covers the row captions as well as
        // the values.
        for (QLabel* label : about.findChildren<QLabel*>()) {
            labels << label->text();
        }
        QVERIFY(labels.contains(QStringLiteral("App ID")));
        QVERIFY(labels.contains(QStringLiteral("Requires")));
        QVERIFY(!labels.contains(QStringLiteral("Bundle ID")));
        // Without a known minimum the row says nothing rather than "Unknown".
        QVariantMap info = BuildInfo::values();
        info.remove(QStringLiteral("LSMinimumSystemVersion"));
        AboutView bare(info, {});
        // The value's label is not made at all, so it is looked for by name and must not be found.
        QVERIFY(bare.findChild<QLabel*>(QStringLiteral("requirementValue")) == nullptr);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "test_SettingsWindow.moc"
