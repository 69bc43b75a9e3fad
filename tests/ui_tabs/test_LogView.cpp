// SPDX-License-Identifier: GPL-3.0-or-later
#include "../ui/ShownText.h"
#include "TabsFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <ui/log/FreedMemoryBanner.h>
#include <ui/log/LogModel.h>
#include <ui/log/LogRow.h>
#include <ui/log/LogView.h>
#include <ui/system/InMemoryAppLauncher.h>
#include <ui/widgets/EmptyContentPlaceholder.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;
using Action = AppRule::Action;

namespace {

// Fixed zone and locale for the view under test, so that expected texts such as "Mar 10, 9:30 AM"
// come out the same whatever the machine is set to.
const QTimeZone utc = QTimeZone::utc();
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Builds a log entry whose id, app id and name all follow from `number`: 7 gives
// "org.example.App7" and "App 7". Equal numbers give equal ids, so entries meant to live in one
// log need different numbers. The 30 is the minutes unused, which rows show as "after 30 min
// unused". Without `memory` the entry carries no measured size.
RizuLogEntry entry(std::uint8_t number, Instant date, Action action, RizuOutcome outcome,
                   std::optional<std::uint64_t> memory = std::nullopt) {
    Uuid::Bytes bytes{};
    bytes[15] = number;
    // A constant first byte keeps the id from being all zeros when the number is 0, as it is for
    // the first entry of hides().
    bytes[0] = 0x40;
    return RizuLogEntry(Uuid(bytes), date, "org.example.App" + std::to_string(number),
                        "App " + std::to_string(number), action, 30, outcome, memory);
}

// Finds a button by the text a user reads, which is why both sides are compared after shownText()
// and not by the raw label. Gives null when no button matches, so a wrong label shows up in the
// caller's check for null.
QAbstractButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* candidate : box->buttons()) {
        if (shownText(candidate->text()) == text) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace

// Drives a real LogView against the fixture's log, workspace and clock. A test seeds the stored
// log and sets the clock first, then calls open(), and from there acts as a user would or changes
// the log behind the view. Results are read from the model's roles, from the widgets, and from
// storedLog(), which tells whether a change reached the store and not just the screen. A launcher
// is handed over after open(), in the tests that are about reopening.
class LogViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TabsFixture> fixture;
    // Declared after the fixture, so it is also destroyed before it: the view is built on objects
    // the fixture owns.
    std::unique_ptr<LogView> view;

    // Seeding has to come before this call, since start() comes first here and the view is then
    // built on `fixture->log`. Showing the window matters too: isVisible() is false for every
    // child of a window that is not shown. The fixed size gives the geometry tests a known width.
    void open() {
        fixture->start();
        view = std::make_unique<LogView>(*fixture->log, fixture->workspace, fixture->clock, utc,
                                         english);
        view->resize(620, 440);
        view->show();
    }

    // `count` successful hides, newest first, a minute apart.
    std::vector<RizuLogEntry> hides(int count) {
        // The loop index is also the entry number: hides(3) gives App 0 now, App 1 a minute ago
        // and App 2 two minutes ago. The number is cast to eight bits, so ids are distinct for up
        // to 256 entries.
        std::vector<RizuLogEntry> entries;
        for (int i = 0; i < count; ++i) {
            entries.push_back(entry(static_cast<std::uint8_t>(i), fixture->clock.now() - 60.0 * i,
                                    Action::hide, RizuOutcome::hidden()));
        }
        return entries;
    }

private slots:
    void init() { fixture = std::make_unique<TabsFixture>(); }
    // The view goes first because it still follows the fixture's log and clock. Qt Test runs this
    // after each test function, also after a failed one.
    void cleanup() {
        view.reset();
        fixture.reset();
    }

    void emptyLog() {
        open();
        // The placeholder is checked with isVisible(), which needs the whole window on screen. The
        // checks with isHidden() further down ask just whether the widget itself was hidden.
        QVERIFY(view->placeholder()->isVisible());
        QCOMPARE(view->placeholder()->title(), "Nothing Tidied Yet");
        QVERIFY(!view->clearButton()->isEnabled());
        QCOMPARE(view->banner()->headline(), "No memory freed yet");
        QCOMPARE(view->banner()->detail(),
                 "Apps Lullwick quits give their memory back. Hiding keeps an app in memory.");
        QVERIFY(view->banner()->resetButton()->isHidden());
        QVERIFY(view->unreadableWarning()->isHidden());
        // Problems of an empty log: still nothing tidied, not "No Problems".
        QTest::mouseClick(view->filter()->segment(1), Qt::LeftButton);
        QCOMPARE(view->placeholder()->title(), "Nothing Tidied Yet");
    }

    void filterShowsOnlyProblems() {
        // All three hides succeeded, so the problems filter has to empty the list while the log
        // itself still has entries. That is the case in which the placeholder says "No Problems".
        std::vector<RizuLogEntry> entries = hides(3);
        fixture->seedLog(RizuLog(entries));
        open();
        QCOMPARE(view->model()->rowCount(), 3);
        QVERIFY(!view->placeholder()->isVisible());
        QTest::mouseClick(view->filter()->segment(1), Qt::LeftButton);
        QVERIFY(view->onlyProblems());
        QCOMPARE(view->model()->rowCount(), 0);
        QCOMPARE(view->placeholder()->title(), "No Problems");
        QCOMPARE(view->placeholder()->description(), "Every hide and quit worked.");
        QTest::mouseClick(view->filter()->segment(0), Qt::LeftButton);
        QCOMPARE(view->model()->rowCount(), 3);

        // A failure arriving while the filter is on shows up in it at once.
        QTest::mouseClick(view->filter()->segment(1), Qt::LeftButton);
        // Number 9 is not among the ids 0 to 2 that hides(3) used, so this is a new entry and not
        // a second copy of a seeded one.
        fixture->log->add(entry(9, fixture->clock.now(), Action::quit,
                                RizuOutcome::failed(RizuFailure::refused)));
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(view->model()->index(0).data(LogModel::outcomeTextRole).toString(),
                 "Not quit: the system refused the quit request.");
        QVERIFY(!view->placeholder()->isVisible());
    }

    void rowsFollowTheStore() {
        fixture->seedLog(RizuLog(hides(2)));
        open();
        // Kept in a variable because resolve() below needs its id. The size is 1.5 × 1024 × 1024 ×
        // 1024 bytes, which is why the row later says exactly "1.5 GB": the units count in steps
        // of 1024.
        RizuLogEntry quit =
            entry(7, fixture->clock.now(), Action::quit, RizuOutcome::pending(), 1'610'612'736);
        fixture->log->add(quit);
        QCOMPARE(view->model()->rowCount(), 3);
        const QModelIndex top = view->model()->index(0);
        QCOMPARE(top.data(LogModel::appNameRole).toString(), "App 7");
        QCOMPARE(top.data(LogModel::outcomeTextRole).toString(), "Checking whether it quit…");
        // The size is already known at this point, but nothing counts as freed until the app is
        // known to have quit.
        QCOMPARE(top.data(LogModel::freedLineRole).toString(), QString());

        // Resolving changes the outcome of the entry with this id in place. The row is looked up
        // afresh afterwards, since a plain QModelIndex is not meant to be kept across changes to
        // the model.
        fixture->log->resolve(quit.id, RizuOutcome::quit());
        QCOMPARE(view->model()->index(0).data(LogModel::outcomeTextRole).toString(), "Quit.");
        QCOMPARE(view->model()->index(0).data(LogModel::freedLineRole).toString(), "Freed 1.5 GB");
        // The same resolve also feeds the total: the banner goes from nothing to 1.5 GB, and with
        // something to reset its button appears.
        QCOMPARE(view->banner()->headline(), "1.5 GB memory freed");
        QVERIFY(!view->banner()->resetButton()->isHidden());
        // A hide never shows a freed line.
        QCOMPARE(view->model()->index(1).data(LogModel::freedLineRole).toString(), QString());
    }

    void timeTooltipGivesTheFullDate() {
        // 2025-03-10 09:30 UTC, seen the next day.
        fixture->clock.set(Instant{763291800 + 86400});
        // The entry's time counts seconds from the start of 2001 in UTC: 8834 days × 86400 + 34200
        // for 09:30 makes 763291800. The clock was set one day further on, so the row has to name
        // the date and not just the time.
        fixture->seedLog(
            RizuLog({entry(1, Instant{763291800}, Action::quit, RizuOutcome::quit(), 1024)}));
        open();
        const QModelIndex row = view->model()->index(0);
        // The locale puts a narrow no-break space (U+202F) before AM. With an ordinary space the
        // comparison fails, though the two look alike in the output.
        QCOMPARE(row.data(LogModel::timeTextRole).toString(), "Mar 10, 9:30\u202fAM");
        // The option is filled in by hand the way a list does it for its delegate: font and
        // palette from the viewport, the rectangle from the row. LogRow then lays out its parts as
        // it does on screen, and the centre of each part serves as the mouse position.
        QStyleOptionViewItem option;
        option.initFrom(view->list()->viewport());
        option.rect = view->list()->visualRect(row);
        const LogRow::Geometry parts = LogRow::geometry(option, row, option.rect);
        QCOMPARE(LogRow::toolTipAt(option, row, parts.time.center()),
                 "Monday, March 10, 2025 at 9:30:00\u202fAM");
        QCOMPARE(LogRow::toolTipAt(option, row, parts.freed.center()),
                 "Memory the app used just before it was asked to quit.");
        // The verdict has no tooltip, which shows as an empty string.
        QCOMPARE(LogRow::toolTipAt(option, row, parts.outcome.center()), QString());
        // Only the beginning is compared. The sentence about the outcome that follows is left open
        // here.
        QVERIFY(row.data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith("App 1: Quit after 30 min unused, Mar 10, 9:30\u202fAM. "));
    }

    // The name gives way to " · Quit after 30 min unused", and shows whole in a tooltip.
    void aLongNameIsCutBeforeTheAction() {
        const QString longName = QStringLiteral(
            "GNU Image Manipulation Program, the Free and Open Source Image Editor for Everyone");
        // Built directly because entry() can only make short names of the form "App 2". It is a
        // minute newer than App 2, so it takes row 0 and App 2 takes row 1.
        RizuLogEntry gimp(Uuid(), fixture->clock.now() - 60, "gimp", longName.toStdString(),
                          Action::quit, 30, RizuOutcome::quit(), std::nullopt);
        fixture->seedLog(RizuLog(
            {gimp, entry(2, fixture->clock.now() - 120, Action::hide, RizuOutcome::hidden())}));
        open();
        QStyleOptionViewItem option;
        option.initFrom(view->list()->viewport());
        const QModelIndex cut = view->model()->index(0);
        option.rect = view->list()->visualRect(cut);
        const LogRow::Geometry parts = LogRow::geometry(option, cut, option.rect);
        const QFontMetrics plain(option.font);
        // The action must get at least the width its words need in the row's font, so that all the
        // shortening falls on the name. The next check keeps the action clear of the time to its
        // right.
        QVERIFY(parts.action.width() >= plain.horizontalAdvance("· Quit after 30 min unused"));
        QVERIFY(parts.action.right() < parts.time.left());
        QCOMPARE(LogRow::toolTipAt(option, cut, parts.name.center()), longName);

        const QModelIndex whole = view->model()->index(1);
        // The same option is used again, so its rectangle has to move to the second row before the
        // geometry is worked out. A name that fits has no tooltip.
        option.rect = view->list()->visualRect(whole);
        const LogRow::Geometry short_ = LogRow::geometry(option, whole, option.rect);
        QCOMPARE(LogRow::toolTipAt(option, whole, short_.name.center()), QString());
    }

    // The window may stay open over midnight: this morning's entry becomes yesterday's.
    void timesMoveOnAtMidnight() {
        const Instant morning{763291800}; // 2025-03-10 09:30 UTC
        const Instant midnight{763344000};
        // Half a second before midnight it is still the day of the entry, so the row shows a time
        // without "Mar". Midnight here is the morning plus 14.5 hours: 763291800 + 52200 =
        // 763344000.
        fixture->clock.set(midnight - 0.5);
        fixture->seedLog(RizuLog({entry(1, morning, Action::quit, RizuOutcome::quit(), 1024)}));
        open();
        const QString today = view->model()->index(0).data(LogModel::timeTextRole).toString();
        QVERIFY2(!today.contains("Mar"), qPrintable(today));
        fixture->clock.set(midnight + 60);
        // The new text is waited for, not expected at once. The macro keeps the event loop running
        // and asks again until the text matches or five seconds are over, which gives the view's
        // own update a chance to run.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->index(0).data(LogModel::timeTextRole).toString(),
                                  QStringLiteral("Mar 10, 9:30\u202fAM"), 5000);
    }

    void clearingAsksFirst() {
        std::vector<RizuLogEntry> entries = hides(37);
        // The total is stored beside the entries and not worked out from them: all 37 entries are
        // hides, yet two apps have freed memory. Clearing the entries therefore must not touch it.
        const FreedMemory freed(5'000'000, 2, Instant{763291800});
        fixture->seedLog(RizuLog(entries, freed));
        open();
        // The click returns while the question is still open, so the box can be examined and
        // answered from here. A box that ran its own event loop inside the click would hold up the
        // test.
        QTest::mouseClick(view->clearButton(), Qt::LeftButton);
        QMessageBox* box = view->clearConfirmation();
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), "Clear the log?");
        // The title bar holds no question to be cut short.
        QCOMPARE(box->windowTitle(), "Lullwick");
        QCOMPARE(box->informativeText(), "This removes all 37 entries. Your rules and the memory "
                                         "freed so far stay as they are.");
        QVERIFY(button(box, "Clear Log") != nullptr);
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        // The box goes away through the event loop, hence the wait. Only then is the store
        // checked, to show that Cancel left all 37 entries in place.
        QTRY_VERIFY(view->clearConfirmation() == nullptr);
        QCOMPARE(fixture->storedLog()->entries.size(), 37U);

        QTest::mouseClick(view->clearButton(), Qt::LeftButton);
        // Asked for again because the first box is gone and its pointer must not be used any more.
        box = view->clearConfirmation();
        QVERIFY(box != nullptr);
        QTest::mouseClick(button(box, "Clear Log"), Qt::LeftButton);
        QTRY_VERIFY(view->clearConfirmation() == nullptr);
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(!view->clearButton()->isEnabled());
        QCOMPARE(view->placeholder()->title(), "Nothing Tidied Yet");
        const std::optional<RizuLog> stored = fixture->storedLog();
        // Clearing leaves a stored log with no entries; it does not remove the stored value. The
        // freed total lives in that value and has to come through unchanged, as the banner text
        // below also shows.
        QVERIFY(stored.has_value());
        QVERIFY(stored->entries.empty());
        QCOMPARE(stored->freed, freed);
        QCOMPARE(view->banner()->detail(), "By quitting 2 apps since Mar 10, 2025. An estimate: "
                                           "what each app used just before it quit.");
    }

    void resettingTheCountAsksFirst() {
        // The total is 3 × 1024 × 1024 × 1024 bytes, so the headline reads "3 GB" without a
        // fraction. The four hides are there to show that a reset leaves the entries alone.
        fixture->seedLog(RizuLog(hides(4), FreedMemory(3'221'225'472, 2, Instant{763291800})));
        open();
        QCOMPARE(view->banner()->headline(), "3 GB memory freed");
        QTest::mouseClick(view->banner()->resetButton(), Qt::LeftButton);
        QMessageBox* box = view->resetConfirmation();
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), "Start counting freed memory again?");
        QCOMPARE(box->informativeText(), "The total goes back to zero. The log itself stays.");
        // Dismisses the question without a button, as the Escape key does. That has to count as a
        // no, so the stored total still names two apps.
        box->reject();
        QTRY_VERIFY(view->resetConfirmation() == nullptr);
        QCOMPARE(fixture->storedLog()->freed.apps, 2);

        QTest::mouseClick(view->banner()->resetButton(), Qt::LeftButton);
        QTest::mouseClick(button(view->resetConfirmation(), "Reset Count"), Qt::LeftButton);
        QTRY_VERIFY(view->resetConfirmation() == nullptr);
        QCOMPARE(view->banner()->headline(), "No memory freed yet");
        QVERIFY(view->banner()->resetButton()->isHidden());
        QCOMPARE(view->model()->rowCount(), 4);
        const std::optional<RizuLog> stored = fixture->storedLog();
        // The counterpart of clearingAsksFirst(): here the total returns to its default value
        // while the four entries stay, on screen and in the store.
        QCOMPARE(stored->freed, FreedMemory());
        QCOMPARE(stored->entries.size(), 4U);
    }

    void unreadableLogIsExplained() {
        // A string where the log's data belongs, put there before open() so that it is what the
        // log finds when it starts.
        fixture->defaults->setObject(QStringLiteral("rizuLog"), QStringLiteral("not data"));
        open();
        QVERIFY(!view->unreadableWarning()->isHidden());
        fixture->log->add(entry(1, fixture->clock.now(), Action::hide, RizuOutcome::pending()));
        QCOMPARE(view->model()->rowCount(), 1);
        // The new entry appears in the list but is not written: saving it would replace a value
        // that could not be read, and whatever it holds would be lost.
        QCOMPARE(fixture->storedValue(QStringLiteral("rizuLog")).toString(), "not data");
    }

    void fullLogOfEveryOutcome() {
        std::vector<RizuLogEntry> entries;
        const std::vector<RizuOutcome> outcomes{RizuOutcome::pending(),
                                                RizuOutcome::hidden(),
                                                RizuOutcome::quit(),
                                                RizuOutcome::quitAfterWaiting(),
                                                RizuOutcome::closedMeanwhile(),
                                                RizuOutcome::unchecked(),
                                                RizuOutcome::previewed(),
                                                RizuOutcome::failed(RizuFailure::stillRunning)};
        // Eight outcomes over 200 entries give 25 of each. As eight is even, an outcome meets the
        // same action each time: failed sits at 7, 15 and so on up to 199, all of them hides. At
        // ten minutes apart the entries reach back about 33 hours.
        for (int i = 0; i < 200; ++i) {
            entries.push_back(entry(static_cast<std::uint8_t>(i), fixture->clock.now() - 600.0 * i,
                                    i % 2 == 0 ? Action::quit : Action::hide,
                                    outcomes[static_cast<std::size_t>(i) % outcomes.size()],
                                    1'000'000));
        }
        fixture->seedLog(RizuLog(entries));
        open();
        QCOMPARE(view->model()->rowCount(), 200);
        // Another entry pushes the oldest out: one row in, one row out, the rest kept.
        fixture->log->add(entry(250, fixture->clock.now(), Action::hide, RizuOutcome::hidden()));
        // The log holds 200 entries at most. The one that drops out is number 199, and 199 % 8 = 7
        // makes it one of the failures.
        QCOMPARE(view->model()->rowCount(), 200);
        QCOMPARE(view->model()->index(0).data(LogModel::appNameRole).toString(), "App 250");
        QTest::mouseClick(view->filter()->segment(1), Qt::LeftButton);
        // 25 failures less the one just pushed out. The count also shows that nothing but a
        // failure is a problem: if unchecked or closedMeanwhile were included, 25 more rows would
        // appear for each.
        QCOMPARE(view->model()->rowCount(), 24);
    }

    // Entry 1 quit and is installed, 2 quit and is gone, 3 quit and runs again, 4 was hidden.
    void reopenIsOfferedForAppsThatQuitAndAreInstalledAndNotRunning() {
        const Instant now = fixture->clock.now();
        fixture->seedLog(RizuLog({entry(1, now, Action::quit, RizuOutcome::quit(), 100),
                                  entry(2, now - 60, Action::quit, RizuOutcome::quitAfterWaiting()),
                                  entry(3, now - 120, Action::quit, RizuOutcome::quit()),
                                  entry(4, now - 180, Action::hide, RizuOutcome::hidden())}));
        // App 2 is left out on purpose: without a location there is nothing to start it from. App
        // 4 has one, so its missing button can only come from having been hidden and not quit.
        for (const char* id : {"org.example.App1", "org.example.App3", "org.example.App4"}) {
            fixture->workspace.setApplicationLocation(QString::fromLatin1(id),
                                                      QStringLiteral("/apps/%1.desktop").arg(id));
        }
        fixture->workspace.launch(QStringLiteral("org.example.App3"), QStringLiteral("App 3"), 42);
        InMemoryAppLauncher launcher;
        open();
        view->setLauncher(&launcher);

        QPushButton* reopen = view->reopenButton(0);
        QVERIFY(reopen != nullptr);
        QCOMPARE(reopen->text(), "Reopen");
        QCOMPARE(reopen->accessibleName(), "Reopen App 1");
        QVERIFY(view->reopenButton(1) == nullptr);
        // An app that quit but cannot be started gets a reason in place of the button. App 3 in
        // the next row is already running, so it gets neither.
        QCOMPARE(view->reopenText(1),
                 "Can't reopen: Lullwick does not know how to start this app.");
        QVERIFY(view->reopenButton(2) == nullptr);
        QCOMPARE(view->reopenText(2), QString());
        QVERIFY(view->reopenButton(3) == nullptr);

        reopen->click();
        // The launcher is handed the location the workspace gave for the app, not the app's id.
        // After a start that worked, a note takes the place of the button.
        QCOMPARE(launcher.launched(), QStringList{"/apps/org.example.App1.desktop"});
        QCOMPARE(view->reopenText(0), "Reopened");
        QVERIFY(view->reopenButton(0) == nullptr);

        // Running again, the app is not offered a second start.
        fixture->workspace.launch(QStringLiteral("org.example.App1"), QStringLiteral("App 1"), 43);
        QVERIFY(view->reopenButton(0) == nullptr);
        QCOMPARE(launcher.launched().size(), 1);
    }

    // What the view lays over a row's corner covers none of the row's text: a long note on why
    // an app cannot be reopened gets a line of its own under the freed memory.
    void theReopenNoteCoversNoTextOfItsRow() {
        const Instant now = fixture->clock.now();
        // One row for each kind of corner: App 1 has no known location and gets the note, App 2
        // has one and gets the button. The seeded total is the sum of both sizes, 100'000'000 +
        // 5'000.
        fixture->seedLog(RizuLog({entry(1, now, Action::quit, RizuOutcome::quit(), 100'000'000),
                                  entry(2, now - 60, Action::quit, RizuOutcome::quit(), 5'000)},
                                 FreedMemory(100'005'000, 2)));
        fixture->workspace.setApplicationLocation(QStringLiteral("org.example.App2"),
                                                  QStringLiteral("/apps/app2.desktop"));
        InMemoryAppLauncher launcher;
        open();
        // Narrow, as a longer language makes it: the note does not fit beside the freed line.
        view->resize(440, 440);
        view->setLauncher(&launcher);
        // Lets pending layout and resize events run, so that the positions measured below are
        // those of the narrow window.
        QCoreApplication::processEvents();
        for (int row = 0; row < 2; ++row) {
            const QModelIndex index = view->model()->index(row);
            QWidget* cell = view->list()->indexWidget(index);
            QVERIFY(cell != nullptr);
            // The corner holds either the note, a label, or the button. The label is looked for
            // first and the button is the fallback, so one loop serves both rows.
            QWidget* corner = cell->findChild<QLabel*>();
            if (corner == nullptr) {
                corner = cell->findChild<QPushButton*>();
            }
            QVERIFY(corner != nullptr);
            // Mapped into the viewport, because visualRect() and the parts of the row are given in
            // that system. Rectangles from different systems could not be compared.
            const QRect shown(corner->mapTo(view->list()->viewport(), QPoint()), corner->size());
            QStyleOptionViewItem option;
            option.initFrom(view->list()->viewport());
            option.rect = view->list()->visualRect(index);
            const LogRow::Geometry parts = LogRow::geometry(option, index, option.rect);
            // The verdict's box spans the row; its words end where the text does.
            const QRect verdict(parts.outcome.topLeft(),
                                QSize(option.fontMetrics.horizontalAdvance(
                                          index.data(LogModel::outcomeTextRole).toString()),
                                      parts.outcome.height()));
            for (const QRect& text : {parts.name, parts.time, verdict, parts.freed}) {
                QVERIFY2(!shown.intersects(text), qPrintable(QStringLiteral("row %1: %2,%3 %4x%5")
                                                                 .arg(row)
                                                                 .arg(text.x())
                                                                 .arg(text.y())
                                                                 .arg(text.width())
                                                                 .arg(text.height())));
            }
            // Clear of its own row's text is not enough: the corner must also stay inside the row
            // and not reach into a neighbour.
            QVERIFY(option.rect.contains(shown));
        }
    }

    // Tab goes from the list down its Reopen buttons in the order of the rows, also after a
    // new entry arrives at the top, and each button it reaches is in sight.
    void tabGoesDownTheReopenButtons() {
        const Instant now = fixture->clock.now();
        std::vector<RizuLogEntry> entries;
        for (std::uint8_t i = 1; i <= 12; ++i) {
            entries.push_back(entry(i, now - 60.0 * i, Action::quit, RizuOutcome::quit()));
        }
        fixture->seedLog(RizuLog(entries));
        // Starts at 0 although the seeded entries start at 1: App 0 arrives later and needs a
        // location by then to get a button.
        for (int i = 0; i <= 12; ++i) {
            const QString id = QStringLiteral("org.example.App%1").arg(i);
            fixture->workspace.setApplicationLocation(id,
                                                      QStringLiteral("/apps/%1.desktop").arg(id));
        }
        InMemoryAppLauncher launcher;
        open();
        view->setLauncher(&launcher);
        // Keyboard focus is only given within an active window, so without this wait focusWidget()
        // could still be null.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // As the newest entry it takes row 0, ahead of twelve rows whose buttons were there before
        // it. Tab order by age of the buttons would put it last.
        fixture->log->add(entry(0, now, Action::quit, RizuOutcome::quit()));
        QCOMPARE(view->reopenButton(0)->accessibleName(), "Reopen App 0");

        QListView* list = view->findChild<QListView*>();
        list->setFocus(Qt::TabFocusReason);
        for (int row = 0; row <= 12; ++row) {
            // Each Tab is sent to whatever has the focus now, so the walk goes from the list to
            // row 0 and on from button to button, 13 steps in all.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), view->reopenButton(row));
            const QRect shown(view->reopenButton(row)->mapTo(list->viewport(), QPoint(0, 0)),
                              view->reopenButton(row)->size());
            // The whole button has to lie inside the viewport, so rows below the visible part must
            // be scrolled in as the focus reaches them.
            QVERIFY2(list->viewport()->rect().contains(shown), qPrintable(QString::number(row)));
        }
    }

    void aStartThatFailsSaysSo() {
        // An app that closed by itself in the meantime is offered for reopening just like one that
        // quit on request.
        fixture->seedLog(RizuLog(
            {entry(1, fixture->clock.now(), Action::quit, RizuOutcome::closedMeanwhile())}));
        fixture->workspace.setApplicationLocation(QStringLiteral("org.example.App1"),
                                                  QStringLiteral("/apps/one.desktop"));
        InMemoryAppLauncher launcher;
        launcher.setResult(AppLauncher::Result::failed);
        open();
        view->setLauncher(&launcher);
        QVERIFY(view->reopenButton(0) != nullptr);
        view->reopenButton(0)->click();
        // A failed start also takes the button away and leaves the reason in its place.
        QCOMPARE(view->reopenText(0), "Can't reopen: the app did not start.");
        QVERIFY(view->reopenButton(0) == nullptr);
    }
};

QTEST_MAIN(LogViewTest)
#include "test_LogView.moc"
