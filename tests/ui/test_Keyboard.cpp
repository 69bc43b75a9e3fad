// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "monitor/engine/Preferences.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <core/AppRuleStoredForm.h>
#include <ui/app/Translations.h>
#include <ui/apps/RulesView.h>
#include <ui/menu/MenuContent.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>

using namespace lullwick;

namespace {

// The access key of a label: the letter after a single "&", none without one.
QChar accessKey(const QString& text) {
    // A doubled "&" stands for a plain one and is stepped over as a pair: "Save && &Quit" gives
    // "q". The loop ends one short of the length, so a single "&" at the very end has no letter
    // and is ignored.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                // Lowered because Alt+Q is the same key whichever case the label uses; otherwise
                // "Q" and "q" would pass as distinct.
                return text[i + 1].toLower();
            }
            ++i;
        }
    }
    return {};
}

void removeTranslators() {
    // The application outlives each test, so a language installed in one would still be there in
    // the next. findChildren returns its own list, which makes deleting inside the loop possible;
    // only translators owned by the application are found.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

// Checks that the settings window and the menu can be worked without a mouse. Two kinds of test
// share the fixture: some press keys and follow the focus, for which the window must be active,
// and others read the labels, in English and German, and look for missing or repeated access keys.
class KeyboardTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppFixture> f_;

    // Asks for activation but does not wait for it, as the window system answers later. Tests that
    // depend on the focus wait for the active window themselves.
    SettingsWindow& open(SettingsTab tab) {
        f_->app->showSettings(tab);
        QCoreApplication::processEvents();
        SettingsWindow& window = *f_->app->settingsWindow();
        window.activateWindow();
        return window;
    }

    // The controls Tab reaches on the shown tab, in order, starting after the tab bar.
    QList<QWidget*> tabChain(SettingsWindow& window) {
        // The window must be active before this is called, since without a focus widget there is
        // nothing to send the key to.
        QTabWidget* tabs = window.view().tabs();
        QWidget* page = tabs->currentWidget();
        QList<QWidget*> chain;
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        // The limit ends the walk even if the stop conditions below are never met.
        for (int step = 0; step < 200; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // Normally the walk ends back at the tab bar. A control met twice ends it too, in case
            // the focus circles without passing the bar.
            if (focused == nullptr || focused == tabs->tabBar() || chain.contains(focused)) {
                break;
            }
            // Controls outside the page, such as buttons above the tabs, are left out of the
            // chain, but the walk goes on through them.
            if (page->isAncestorOf(focused)) {
                chain << focused;
            }
        }
        return chain;
    }

private slots:
    void init() {
        f_ = std::make_unique<AppFixture>();
        // One rule that hides and one that never acts, seeded before start so that the Apps tab
        // has rows with controls to walk through.
        f_->defaults.seed(QStringLiteral("rules"),
                          QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(
                              {AppRule("a", "Alpha", AppRule::Action::hide, 5),
                               AppRule("b", "Beta", AppRule::Action::never, 5)})));
        // Two apps without a rule, for the rows of the Running tab.
        f_->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        f_->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        f_->start();
    }
    void cleanup() {
        // The app goes first, so its widgets are gone when the translators are removed and need
        // not react to the change of language.
        f_.reset();
        removeTranslators();
    }

    void escapeClosesTheWindow() {
        SettingsWindow& window = open(SettingsTab::general);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isVisible());
        // Sent to the focused control where there is one, as a real key would be, so Escape must
        // also work from inside a control.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // One row for each tab that is walked; focusIsShown uses the same rows.
    void tabFollowsTheVisualOrder_data() {
        QTest::addColumn<SettingsTab>("tab");
        QTest::newRow("apps") << SettingsTab::apps;
        QTest::newRow("running") << SettingsTab::running;
        QTest::newRow("log") << SettingsTab::log;
        QTest::newRow("general") << SettingsTab::general;
        QTest::newRow("about") << SettingsTab::about;
    }
    void tabFollowsTheVisualOrder() {
        QFETCH(SettingsTab, tab);
        SettingsWindow& window = open(tab);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QList<QWidget*> chain = tabChain(window);
        // With fewer than two controls the loop below would compare nothing and pass.
        QVERIFY(chain.size() >= 2);
        for (qsizetype i = 1; i < chain.size(); ++i) {
            // Neighbours in the chain may have different parents, so both are measured in the
            // window's coordinates.
            const QRect before(chain[i - 1]->mapTo(&window, QPoint(0, 0)), chain[i - 1]->size());
            const QRect after(chain[i]->mapTo(&window, QPoint(0, 0)), chain[i]->size());
            // Controls of unequal height in one row have different tops, so their centres decide.
            // With heights 24 and 32 the limit is 24 / 2 + 4 = 16: centres 10 apart are one line,
            // and only the left edges count; centres 20 apart are two lines, and only the tops
            // count.
            const bool sameLine = std::abs(before.center().y() - after.center().y()) <
                                  std::min(before.height(), after.height()) / 2 + 4;
            const bool forward =
                sameLine ? after.left() > before.left() : after.top() > before.top();
            QVERIFY2(forward, qPrintable(QStringLiteral("%1 at %2,%3 then %4 at %5,%6")
                                             .arg(chain[i - 1]->metaObject()->className())
                                             .arg(before.x())
                                             .arg(before.y())
                                             .arg(chain[i]->metaObject()->className())
                                             .arg(after.x())
                                             .arg(after.y())));
        }
    }

    // Each control Tab reaches looks different while it has the focus.
    void focusIsShown_data() { tabFollowsTheVisualOrder_data(); }
    void focusIsShown() {
        QFETCH(SettingsTab, tab);
        SettingsWindow& window = open(tab);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QList<QWidget*> chain = tabChain(window);
        QVERIFY(!chain.isEmpty());
        for (QWidget* control : chain) {
            // The focus is moved to the tab bar, which is not part of the chain, so the first
            // picture shows the control without it.
            window.view().tabs()->tabBar()->setFocus(Qt::TabFocusReason);
            const QImage unfocused = control->grab().toImage();
            // Reached with the Tab key, as a person does: newer styles (Fusion since Qt 6.11)
            // draw the focus only where it came from the keyboard.
            for (int step = 0; step < 200 && !control->hasFocus(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QVERIFY(control->hasFocus());
            // Any difference in the pixels is enough; how the style marks the focus is left open.
            QVERIFY2(control->grab().toImage() != unfocused, control->metaObject()->className());
        }
    }

    void menuItemsHaveDistinctAccessKeys_data() {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }
    void menuItemsHaveDistinctAccessKeys() {
        QFETCH(bool, german);
        if (german) {
            QVERIFY(!Translations::install(QLocale(QLocale::German, QLocale::Germany),
                                           {QStringLiteral(LULLWICK_TRANSLATIONS_DIR)})
                         .isEmpty());
            // init started the app before the language was installed, so it is started again for
            // its labels to come out in German.
            f_->start();
        }
        // Any pause is ended before the entries are refreshed, so both languages are checked in
        // the same state.
        f_->app->preferences().setPausedUntil(std::nullopt);
        emit f_->app->menu().aboutToShow();
        QMenu* pause = nullptr;
        for (QMenu* menu : {&static_cast<QMenu&>(f_->app->menu()), pause}) {
            if (menu == nullptr) {
                break;
            }
            QSet<QChar> keys;
            for (QAction* action : menu->actions()) {
                if (action->menu() != nullptr) {
                    pause = action->menu();
                }
                // Separators and disabled entries need no key, but a checkable entry is looked at
                // even while it is disabled.
                if (action->isSeparator() || !action->isEnabled() || action->isCheckable()) {
                    if (!action->isCheckable()) {
                        continue;
                    }
                }
                const QChar key = accessKey(action->text());
                QVERIFY2(!key.isNull(), qPrintable(action->text()));
                QVERIFY2(!keys.contains(key), qPrintable(action->text()));
                keys.insert(key);
            }
        }
        QVERIFY(pause != nullptr);
        // A new set, because keys need to differ only within one menu: the submenu may reuse
        // letters of the menu above it.
        QSet<QChar> keys;
        // Nothing is skipped here, so every entry of the submenu needs a key of its own.
        for (QAction* action : pause->actions()) {
            const QChar key = accessKey(action->text());
            QVERIFY2(!key.isNull() && !keys.contains(key), qPrintable(action->text()));
            keys.insert(key);
        }
    }

    void buttonsHaveAccessKeys_data() { menuItemsHaveDistinctAccessKeys_data(); }
    void buttonsHaveAccessKeys() {
        QFETCH(bool, german);
        if (german) {
            Translations::install(QLocale(QLocale::German, QLocale::Germany),
                                  {QStringLiteral(LULLWICK_TRANSLATIONS_DIR)});
            f_->start();
        }
        SettingsWindow& window = open(SettingsTab::apps);
        QTabWidget* tabs = window.view().tabs();
        for (const SettingsTab tab : {SettingsTab::apps, SettingsTab::running, SettingsTab::log,
                                      SettingsTab::general, SettingsTab::about}) {
            // Started afresh for each tab, as only one page shows at a time and a letter may
            // return on another. Within a page, hidden buttons count too, since findChildren
            // returns them as well.
            QSet<QChar> keys;
            QWidget* page = tabs->widget(static_cast<int>(tab));
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                // Segments repeat on every row; they are reached with Tab.
                // An address is shown as it is.
                if ((qobject_cast<QPushButton*>(button) == nullptr &&
                     qobject_cast<QCheckBox*>(button) == nullptr) ||
                    button->text().startsWith(QStringLiteral("https://"))) {
                    continue;
                }
                const QChar key = accessKey(button->text());
                QVERIFY2(!key.isNull(), qPrintable(button->text()));
                QVERIFY2(!keys.contains(key), qPrintable(button->text()));
                keys.insert(key);
            }
        }
    }

    // The buttons above the tabs show beside every tab, so their keys are taken on none.
    void windowButtonsKeepClearOfEveryTab_data() { menuItemsHaveDistinctAccessKeys_data(); }
    void windowButtonsKeepClearOfEveryTab() {
        QFETCH(bool, german);
        if (german) {
            Translations::install(QLocale(QLocale::German, QLocale::Germany),
                                  {QStringLiteral(LULLWICK_TRANSLATIONS_DIR)});
        }
        // In this sight the window offers the button that fixes it. It is set before the second
        // start, which also picks up the language.
        f_->workspace.setSight(WorkspaceSight::extensionDisabled);
        f_->start();
        SettingsWindow& window = open(SettingsTab::apps);
        auto* fix = window.findChild<QPushButton*>(QStringLiteral("fixSight"));
        QVERIFY(fix != nullptr && fix->isVisible());
        const QChar key = accessKey(fix->text());
        // Without this check, a label with no key would match the empty key of other buttons below
        // and fail for the wrong reason.
        QVERIFY2(!key.isNull(), qPrintable(fix->text()));
        QTabWidget* tabs = window.view().tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            // All kinds of buttons are compared here, also those the previous test passes over,
            // and whether or not their tab is the current one.
            for (QAbstractButton* button : tabs->widget(i)->findChildren<QAbstractButton*>()) {
                QVERIFY2(accessKey(button->text()) != key,
                         qPrintable(fix->text() + " beside " + button->text()));
            }
        }
    }

    void anAccessKeyPressesItsButton() {
        SettingsWindow& window = open(SettingsTab::apps);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* rules = window.findChild<RulesView*>();
        QVERIFY(rules != nullptr);
        // The spy has to listen before the key is sent. Alt+D depends on the label's language;
        // this test installs none and relies on cleanup having removed any from earlier tests.
        QSignalSpy pressed(rules->addDefaultsButton(), &QAbstractButton::clicked);
        // Through the window, as the system sends keys: shortcuts are matched there.
        QTest::keyClick(window.windowHandle(), Qt::Key_D, Qt::AltModifier);
        // A key presses the button as a click would, shown pressed for a moment.
        QTRY_COMPARE(pressed.count(), 1);
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_Keyboard.moc"
