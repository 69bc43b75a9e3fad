// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ink.h"
#include "TabsFixture.h"
#include "monitor/engine/AppChooser.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <ui/apps/OtherAppsRow.h>
#include <ui/apps/RuleRow.h>
#include <ui/apps/RulesView.h>
#include <ui/widgets/ElidedLabel.h>
#include <ui/widgets/EmptyContentPlaceholder.h>
#include <ui/widgets/MinuteField.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;
using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

namespace {

// Stands in for the file dialog only: answers what the test set and remembers where it opened.
class ChooserDouble : public AppChooser {
public:
    // What the dialog gives back. No value means the user cancelled, which is also what a fresh
    // double answers until a test sets something.
    std::optional<QStringList> answer;
    QString openedIn;
    int shown = 0;

    // Returns at once and opens nothing, so a click on the Add button comes back with the choice
    // already dealt with and the test can check the result in the next line.
    std::optional<QStringList> chooseApplications(const QString& startFolder) override {
        ++shown;
        openedIn = startFolder;
        return answer;
    }
};

// Clicks a segment by position. For a rule the positions are 0 Hide, 1 Quit and 2 Never; for other
// apps 1 is Preview, 2 Hide and 3 Quit. A failed QVERIFY in a helper leaves just the helper: the
// test is marked as failed but its next line still runs.
void clickSegment(SegmentedControl* control, int index) {
    QVERIFY(control->segment(index) != nullptr);
    QTest::mouseClick(control->segment(index), Qt::LeftButton);
}

// Enters minutes as a user would. Selecting everything first makes the typed text replace the old
// number instead of being added to it, and Return commits it.
void type(MinuteField* field, const QString& text) {
    field->edit()->setFocus();
    field->edit()->selectAll();
    QTest::keyClicks(field->edit(), text);
    QTest::keyClick(field->edit(), Qt::Key_Return);
}

} // namespace

// Drives a real RulesView on the fixture's preferences, workspace and scheduler, with the file
// dialog replaced by ChooserDouble. Tests seed rules and the rule for other apps, call open(),
// then click and type. Most of them check both sides of an edit: the stored rules, and what the
// row, its caption and the explanation say afterwards. The rule for other apps matters throughout,
// because captions and the action of newly added rules depend on it.
class RulesViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TabsFixture> fixture;
    // The view gets a reference to this, so it must outlive the view. cleanup() leaves it alone,
    // and the next init() replaces it once the old view is gone.
    std::unique_ptr<ChooserDouble> chooser;
    std::unique_ptr<RulesView> view;

    // Stored rules have to be seeded before this, since start() comes first here and the view is
    // then built on `fixture->preferences`. The width of 620 is what
    // longNamesLeaveTheControlsInSight() relies on to cut its long name.
    void open() {
        fixture->start();
        view = std::make_unique<RulesView>(*fixture->preferences, fixture->workspace,
                                           fixture->scheduler, *chooser);
        view->resize(620, 440);
        view->show();
    }

    // Writes a minimal desktop entry and returns its path, or an empty string if the file cannot
    // be opened. The id goes into the file name, and that is where the rule's app id comes from:
    // "abiword.desktop" ends up as a rule for "abiword".
    QString writeDesktopFile(const QString& id, const QString& name) {
        const QString path = fixture->folder.filePath(id + QStringLiteral(".desktop"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        // Both places are filled by a single arg() call, so a percent sign in the name is not
        // taken for another placeholder. The file is closed, and with that fully written, when
        // `file` goes out of scope on return.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                       .arg(name, id)
                       .toUtf8());
        return path;
    }

private slots:
    void init() {
        fixture = std::make_unique<TabsFixture>();
        chooser = std::make_unique<ChooserDouble>();
    }
    void cleanup() {
        // The view is taken down before the preferences and workspace it was built on.
        view.reset();
        fixture.reset();
    }

    // After a row is chosen with the arrows, Tab goes into that row, not into the first one.
    void tabGoesIntoTheRowChosenWithTheArrows() {
        fixture->seedRules({AppRule("a.A", "A", Action::hide, 5),
                            AppRule("b.B", "B", Action::quit, 5),
                            AppRule("c.C", "C", Action::never, 5)});
        open();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        view->list()->setFocus(Qt::TabFocusReason);
        view->list()->setCurrentRow(0);
        // Two steps down from row 0 lead to row 2, the last one. Its action is Never, so the right
        // segment has position 2, and landing on the first segment or in the first row would both
        // be noticed.
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Down);
        QCOMPARE(view->list()->currentRow(), 2);
        QTest::keyClick(view->list(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QVERIFY2(view->row(2)->isAncestorOf(focused), qPrintable(focused->objectName()));
        // On the segment the rule has chosen.
        QCOMPARE(focused, view->row(2)->actionControl()->segment(2));
    }

    // Alt with a letter that is no access key types nothing into a minutes field.
    void altWithALetterTypesNothingIntoTheMinutes() {
        fixture->seedRules({AppRule("a.A", "A", Action::hide, 5)});
        open();
        MinuteField* field = view->row(0)->minuteField();
        field->edit()->setFocus();
        // With the 5 selected, a single character getting through would replace it, so even one
        // stray letter shows up in the text. The selection also explains why "12" further down
        // gives 12 and not 512.
        field->edit()->selectAll();
        QTest::keyClick(field->edit(), Qt::Key_Q, Qt::AltModifier);
        QTest::keyClick(field->edit(), Qt::Key_Q, Qt::MetaModifier);
        QCOMPARE(field->edit()->text(), QStringLiteral("5"));
        // Digits still go in.
        QTest::keyClicks(field->edit(), QStringLiteral("12"));
        QCOMPARE(field->edit()->text(), QStringLiteral("12"));
    }

    void emptyListExplainsItself() {
        open();
        QVERIFY(view->placeholder()->isVisible());
        QCOMPARE(view->placeholder()->title(), "No Apps Yet");
        QCOMPARE(view->placeholder()->description(), "Add an app such as Slack or Mail.");
        QVERIFY(!view->removeButton()->isEnabled());
        // With no rules and other apps left alone nothing would be tidied, and the text says so.
        // The minutes of the other apps have no meaning in that state, so the field is both dimmed
        // and disabled.
        QCOMPARE(view->otherAppsRow()->explanation(),
                 "Only apps above set to Hide or Quit are tidied.");
        QCOMPARE(view->otherAppsRow()->minuteField()->opacity(), MinuteField::dimmedOpacity);
        QVERIFY(!view->otherAppsRow()->minuteField()->isEnabled());

        // Hide for other apps, chosen on its segment.
        clickSegment(view->otherAppsRow()->modeControl(), 2);
        QCOMPARE(view->placeholder()->description(),
                 "Add an app to give it its own rule, or Never.");
        // Compared exactly, with the space at the end of the sentence.
        QCOMPARE(view->otherAppsRow()->explanation(), "Other apps are hidden. ");
        QVERIFY(view->otherAppsRow()->minuteField()->isEnabled());
        // A click on the segment is stored straight away. The 5 minutes were not typed by anyone:
        // they are what the rule for other apps holds before it is edited.
        QCOMPARE(fixture->storedOtherApps(), OtherAppsRule(Mode::hide, 5));
    }

    void addsRunningAppsWithoutRule() {
        fixture->workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        fixture->workspace.launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
        // Firefox runs too but already has a rule, and a Never rule counts as one. That leaves
        // XTerm as the only entry in the menu.
        fixture->seedRules({rule("firefox-esr", "Firefox", Action::never)});
        open();
        QVERIFY(view->addRunningButton()->isEnabled());
        QCOMPARE(view->addRunningMenu()->actions().size(), 1);
        QCOMPARE(view->addRunningMenu()->actions().first()->text(), "XTerm");

        // Triggering the action does what picking it from the menu does, without opening the
        // popup.
        view->addRunningMenu()->actions().first()->trigger();
        const std::vector<AppRule> expected{rule("firefox-esr", "Firefox", Action::never),
                                            rule("xterm", "XTerm", Action::hide, 5)};
        // A running app is added as Hide after 5 minutes here, where other apps are left alone.
        // Compare addsFromTheChooserAndNothingOnCancel(), where other apps are hidden and new
        // rules start as Never.
        QCOMPARE(fixture->storedRules(), expected);
        QCOMPARE(view->list()->count(), 2);
        QVERIFY(!view->placeholder()->isVisible());
        // Every running app has a rule now.
        QVERIFY(!view->addRunningButton()->isEnabled());
    }

    void addsFromTheChooserAndNothingOnCancel() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        fixture->seedRules({rule("org.kde.konsole", "Konsole", Action::quit, 30)});
        open();
        // Taken before the cancelled choice, so the check below compares the whole stored list and
        // not just its length.
        const std::optional<std::vector<AppRule>> before = fixture->storedRules();

        chooser->answer = std::nullopt;
        QTest::mouseClick(view->addAppButton(), Qt::LeftButton);
        QCOMPARE(chooser->shown, 1);
        QCOMPARE(chooser->openedIn, "/usr/share/applications");
        QCOMPARE(fixture->storedRules(), before);
        QCOMPARE(view->list()->count(), 1);

        // Three picks, one of them for an app that already has a rule and under a different name.
        // That rule must keep its name "Konsole", its Quit and its 30 minutes.
        chooser->answer = QStringList{writeDesktopFile("org.gnome.gedit", "Text Editor"),
                                      writeDesktopFile("org.kde.konsole", "Konsole Terminal"),
                                      writeDesktopFile("abiword", "AbiWord")};
        QTest::mouseClick(view->addAppButton(), Qt::LeftButton);
        // Picked while other apps are hidden: the new rules keep the apps out. The rule that
        // was there stays as it was.
        const std::vector<AppRule> expected{rule("abiword", "AbiWord", Action::never),
                                            rule("org.kde.konsole", "Konsole", Action::quit, 30),
                                            rule("org.gnome.gedit", "Text Editor", Action::never)};
        // The list is in order of names: AbiWord, Konsole, Text Editor. Order of ids would put
        // org.gnome.gedit before org.kde.konsole, and order of picking would start with it.
        QCOMPARE(fixture->storedRules(), expected);
        QCOMPARE(view->list()->count(), 3);
        QCOMPARE(view->row(0)->caption(), "Not hidden by the rule for other apps");
    }

    void addsDefaultsKeepingExistingRules() {
        fixture->seedRules({rule("org.kde.konsole", "Konsole", Action::hide, 12)});
        open();
        QTest::mouseClick(view->addDefaultsButton(), Qt::LeftButton);
        const std::vector<AppRule> expected{rule("org.gnome.Nautilus", "Files", Action::never),
                                            rule("org.kde.konsole", "Konsole", Action::hide, 12)};
        // The existing rule keeps Hide and its 12 minutes, and the single new one is Files, set to
        // Never. It sorts ahead of Konsole by name, so the added rule becomes row 0.
        QCOMPARE(fixture->storedRules(), expected);
        QCOMPARE(view->list()->count(), 2);
        QCOMPARE(view->row(0)->rule(), expected[0]);
    }

    void removesExactlyTheSelectedRows() {
        fixture->seedRules(
            {rule("a.one", "Alpha", Action::hide), rule("b.two", "Bravo", Action::quit),
             rule("c.three", "Charlie", Action::never), rule("d.four", "Delta", Action::hide)});
        open();
        QListWidget* list = view->list();
        // Rows 0, 1 and 3 leave a gap at 2, so removing a continuous range would be caught.
        // Control adds each row to the selection; a plain click would drop the ones before.
        for (const int index : {0, 1, 3}) {
            const QRect area = list->visualItemRect(list->item(index));
            // Sent to the viewport, which is where a list takes its mouse events, and four pixels
            // in from the left edge so that it stays off the row's controls.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              QPoint(area.left() + 4, area.center().y()));
        }
        const std::set<std::string> selected{"a.one", "b.two", "d.four"};
        // The selection is a set of app ids and not of row numbers, so it still names the right
        // rules when rows move.
        QCOMPARE(view->selection(), selected);
        QVERIFY(view->removeButton()->isEnabled());

        QTest::mouseClick(view->removeButton(), Qt::LeftButton);
        const std::vector<AppRule> expected{rule("c.three", "Charlie", Action::never)};
        QCOMPARE(fixture->storedRules(), expected);
        // The ids of removed rules must not stay selected, or the Remove button would remain
        // enabled with nothing to remove.
        QVERIFY(view->selection().empty());
        QVERIFY(!view->removeButton()->isEnabled());
        QCOMPARE(list->count(), 1);
    }

    void minutesAreClampedAndJunkIgnored_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        // The test starts from a rule of 10 minutes, so an expected 10 means that the input was
        // ignored. Numbers outside the range from 1 to 720 are moved to the nearer end. The LL
        // suffix matters: Qt Test insists that the value has the column's type, qint64.
        QTest::newRow("0 becomes 1") << "0" << 1LL;
        QTest::newRow("negative becomes 1") << "-15" << 1LL;
        QTest::newRow("900 becomes 720") << "900" << 720LL;
        // Too long for 64 bits, so converting it to an integer overflows. It still has to count as
        // a large number and not as junk, which would leave the 10 in place.
        QTest::newRow("beyond any integer becomes 720") << "99999999999999999999999" << 720LL;
        QTest::newRow("a whole number stays") << "42" << 42LL;
        QTest::newRow("letters change nothing") << "abc" << 10LL;
        // Not rounded to 2 or 3: anything but a whole number leaves the old value.
        QTest::newRow("a fraction changes nothing") << "2.5" << 10LL;
        QTest::newRow("an empty box changes nothing") << "" << 10LL;
    }
    void minutesAreClampedAndJunkIgnored() {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        fixture->seedRules({rule("xterm", "XTerm", Action::hide, 10)});
        open();
        MinuteField* field = view->row(0)->minuteField();
        type(field, typed);
        // Store, visible text and the field's own value have to agree. After "900" the box itself
        // must be rewritten to "720", so that it does not show a number that is not in force.
        QCOMPARE(fixture->storedRules()->front().minutes, stored);
        QCOMPARE(field->edit()->text(), QString::number(stored));
        QCOMPARE(field->minutes(), stored);
    }

    void minutesCommitWhenFocusLeaves() {
        fixture->seedRules({rule("xterm", "XTerm", Action::hide, 10)});
        open();
        view->activateWindow();
        // A widget in an inactive window does not get the keyboard focus, and then there would be
        // no loss of focus to commit on.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        MinuteField* field = view->row(0)->minuteField();
        field->edit()->setFocus();
        QVERIFY(field->edit()->hasFocus());
        field->edit()->selectAll();
        QTest::keyClicks(field->edit(), QStringLiteral("33"));
        // No Return is pressed here: moving the focus to the list is what commits the 33, and it
        // is stored by the time setFocus() returns.
        view->list()->setFocus();
        QCOMPARE(fixture->storedRules()->front().minutes, 33);
    }

    void otherAppsMinutesAreClamped() {
        fixture->seedOtherApps(OtherAppsRule(Mode::quit, 30));
        open();
        MinuteField* field = view->otherAppsRow()->minuteField();
        // The same limits of 1 and 720 hold for other apps. Both steps also compare the mode, so
        // an edit of the minutes must leave Quit as it is.
        type(field, QStringLiteral("0"));
        QCOMPARE(fixture->storedOtherApps(), OtherAppsRule(Mode::quit, 1));
        type(field, QStringLiteral("900"));
        QCOMPARE(fixture->storedOtherApps(), OtherAppsRule(Mode::quit, 720));
    }

    void neverRuleUnderLeaveAloneIsDimmed() {
        // No rule for other apps is seeded, so they are left alone. Never protects an app from
        // that rule, and with nothing to protect it from it has no effect, which the caption, the
        // dimmed label and the count in the explanation all have to say.
        fixture->seedRules({rule("org.kde.konsole", "Konsole", Action::never)});
        open();
        RuleRow* row = view->row(0);
        QCOMPARE(row->caption(), "No effect: other apps are left alone");
        QCOMPARE(row->labelOpacity(), RuleRow::noEffectOpacity);
        QVERIFY(!row->minuteField()->isEnabled());
        QCOMPARE(row->minuteField()->opacity(), MinuteField::dimmedOpacity);
        QCOMPARE(view->otherAppsRow()->explanation(),
                 "Only apps above set to Hide or Quit are tidied. 1 app set to Never has no effect "
                 "until you choose Preview, Hide or Quit.");

        // Quit on its segment: the row comes to full strength and the field applies again.
        clickSegment(row->actionControl(), 1);
        QCOMPARE(fixture->storedRules()->front().action, Action::quit);
        // Asked for again after the edit, so that the checks do not depend on the old row widget
        // still being the one shown.
        row = view->row(0);
        QCOMPARE(row->caption(), QString());
        QCOMPARE(row->labelOpacity(), 1.0);
        QVERIFY(row->minuteField()->isEnabled());
        QCOMPARE(row->minuteField()->opacity(), 1.0);
    }

    void captionFollowsBothRules() {
        fixture->seedOtherApps(OtherAppsRule(Mode::hide, 10));
        // Starts equal to the rule for other apps, Hide after 10 minutes. Each step then changes
        // one side: 11 against 10 differs, 11 against 11 is the same again, 11 against 12 differs.
        // The caption quotes the minutes of the other apps and not those of the row, so it has to
        // be refreshed by edits on either side.
        fixture->seedRules({rule("xterm", "XTerm", Action::hide, 10)});
        open();
        QCOMPARE(view->row(0)->caption(), "Same as all other apps");
        type(view->row(0)->minuteField(), QStringLiteral("11"));
        QCOMPARE(view->row(0)->caption(), "Own rule, instead of hidden after 10 min");
        type(view->otherAppsRow()->minuteField(), QStringLiteral("11"));
        QCOMPARE(view->row(0)->caption(), "Same as all other apps");
        type(view->otherAppsRow()->minuteField(), QStringLiteral("12"));
        QCOMPARE(view->row(0)->caption(), "Own rule, instead of hidden after 12 min");
        clickSegment(view->otherAppsRow()->modeControl(), 1);
        // With other apps on Preview nothing is hidden by their rule, so the caption changes to
        // speak of the preview even though the row's own rule is untouched.
        QCOMPARE(view->row(0)->caption(), "Own rule, not in the preview");
        // Edits do not sort the list again or rebuild it under the user.
        QCOMPARE(view->list()->count(), 1);
    }

    // A long name is cut short, never the row's controls, and the list does not scroll
    // sideways.
    // The caption under a name is drawn in the dimmed window text, also inside the list, whose
    // own text colour a label takes otherwise. Told apart by hue: window text blue, list red.
    void theCaptionIsDrawnInTheSecondaryColour() {
        const QPalette before = QApplication::palette();
        // The palette belongs to the whole application and would colour the tests that follow. The
        // guard puts it back on every way out, including the early return of a failed check.
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        QPalette palette = before;
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        palette.setColor(QPalette::Text, QColor(255, 0, 0));
        // Set before open(), so the view's widgets are created with these colours.
        QApplication::setPalette(palette);
        fixture->seedOtherApps(OtherAppsRule(OtherAppsRule::Mode::hide, 10));
        // Quit after 3 minutes against Hide after 10 for other apps: the two differ, which gives
        // the row a caption to look at.
        fixture->seedRules({rule("xterm", "XTerm", Action::quit, 3)});
        open();
        ElidedLabel* caption = nullptr;
        // The caption is found by its text, since the row holds other labels of the same type, its
        // name among them. An empty caption could match some empty label, which is why the check
        // after the loop also asks for text.
        for (ElidedLabel* label : view->row(0)->findChildren<ElidedLabel*>()) {
            if (label->fullText() == view->row(0)->caption()) {
                caption = label;
            }
        }
        QVERIFY(caption != nullptr && !caption->fullText().isEmpty());
        const QColor drawn = textOf(caption);
        // Dimming changes the strength of the colour, so pure blue cannot be expected. A clear
        // lead of blue over red is enough to tell window text from list text.
        QVERIFY2(drawn.blue() > drawn.red() + 60, qPrintable(drawn.name()));
    }

    void longNamesLeaveTheControlsInSight() {
        const std::string longName = "GNU Image Manipulation Program with a Much Longer Name";
        fixture->seedRules({AppRule("gimp", longName, AppRule::Action::quit, 10),
                            AppRule("xterm", "XTerm", AppRule::Action::hide, 5)});
        open();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QListWidget* list = view->list();
        // A maximum of 0 means there is nothing to scroll to sideways, so no row is wider than the
        // list.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        const QRect viewport = list->viewport()->rect();
        for (int i = 0; i < 2; ++i) {
            RuleRow* row = view->row(i);
            // The two controls have different types, and the braces need one common type to loop
            // over.
            for (QWidget* control : {static_cast<QWidget*>(row->actionControl()),
                                     static_cast<QWidget*>(row->minuteField())}) {
                const QRect shown(control->mapTo(list->viewport(), QPoint(0, 0)), control->size());
                QVERIFY2(viewport.contains(shown), qPrintable(control->metaObject()->className()));
            }
        }
        ElidedLabel* name = view->row(0)->nameLabel();
        QCOMPARE(name->fullText(), QString::fromStdString(longName));
        QCOMPARE(name->toolTip(), QString::fromStdString(longName));
        // text() is what is drawn, ending in an ellipsis (U+2026) once it is cut, while fullText()
        // and the tooltip keep the whole name. The short name in the other row must stay free of
        // an ellipsis.
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QCOMPARE(view->row(1)->nameLabel()->text(), QStringLiteral("XTerm"));
    }

    void controlsSpeakTheirNames() {
        fixture->seedRules({rule("xterm", "XTerm", Action::hide, 25)});
        open();
        RuleRow* row = view->row(0);
        QCOMPARE(row->actionControl()->accessibleName(), "Action for XTerm");
        QCOMPARE(row->actionControl()->segment(0)->text(), "Hide");
        QCOMPARE(row->actionControl()->selected(), 0);
        // Asks through the accessibility interface, as a screen reader does, so what is compared
        // is the name and value actually offered to it. The value carries its unit: a bare "25"
        // would not tell what is counted.
        QAccessibleInterface* minutes =
            QAccessible::queryAccessibleInterface(row->minuteField()->edit());
        QVERIFY(minutes != nullptr);
        QCOMPARE(minutes->text(QAccessible::Name), "Minutes before XTerm is tidied");
        QCOMPARE(minutes->text(QAccessible::Value), "25 minutes");
        QCOMPARE(view->otherAppsRow()->modeControl()->accessibleName(), "All other apps");
        QAccessibleInterface* other =
            QAccessible::queryAccessibleInterface(view->otherAppsRow()->minuteField()->edit());
        QCOMPARE(other->text(QAccessible::Name), "Minutes before other apps are hidden");
        clickSegment(view->otherAppsRow()->modeControl(), 3);
        // Read from the same interface as before the click: the name has to follow the mode while
        // the field stays the same.
        QCOMPARE(other->text(QAccessible::Name), "Minutes before other apps are asked to quit");
    }

    void ruleAddedElsewhereShowsAtOnce() {
        open();
        // Goes past the view and changes the preferences directly. The action and minutes passed
        // here win over those inside the rule, so a rule built as Hide is stored and shown as Quit
        // after 7 minutes.
        fixture->preferences->setRule(rule("xterm", "XTerm", Action::hide), Action::quit, 7);
        QCOMPARE(view->list()->count(), 1);
        QCOMPARE(view->row(0)->rule(), rule("xterm", "XTerm", Action::quit, 7));
        QVERIFY(!view->placeholder()->isVisible());
    }
};

QTEST_MAIN(RulesViewTest)
#include "test_RulesView.moc"
