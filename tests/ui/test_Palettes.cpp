// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "Palettes.h"
#include "monitor/engine/Preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <ui/apps/RuleRow.h>
#include <ui/apps/RulesView.h>
#include <ui/menu/MenuContent.h>
#include <ui/settings/SettingsTab.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>
#include <ui/widgets/ElidedLabel.h>
#include <ui/widgets/OutlinedIndicatorStyle.h>
#include <ui/widgets/SecondaryStyle.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;

namespace {

// Checks that the settings window, its controls and the menu stay legible and follow the
// application palette in light, dark and high contrast. The data-driven tests take a name from
// palettes_data(), set the palette that namedPalette() gives for it, and run pending events where
// open widgets have to react. They then read palette roles or grab pixels, and compare the colours
// by luminance, contrast ratio or channel distance. The application palette is shared by the whole
// process, so it is put back around every test, and each test gets a fresh fixture.
double luminance(const QColor& colour) {
    return 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
}

// The mean colour of the fully opaque pixels: the drawing, without its edges.
QColor inkOf(const QImage& image) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                r += c.redF();
                g += c.greenF();
                b += c.blueF();
                ++n;
            }
        }
    }
    // Without one opaque pixel the result is an invalid colour, which callers can tell from a
    // drawing in black.
    return n == 0 ? QColor() : QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

// The contrast ratio of two colours as the accessibility guidelines define it, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    // Undoes the gamma curve of one channel, since contrast is defined on linear light: 0 stays 0,
    // 1 stays 1, and 0.5 becomes about 0.21.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto relative = [&linear](const QColor& c) {
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = relative(a);
    const double lb = relative(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21, and equal colours give
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sums the differences of the three channels, from 0 for equal colours to 3 for black against
// white. It counts hue as well as brightness, so two colours of the same luminance can still be
// far apart. A limit of 0.45 is 0.15 in each channel between two greys.
double distance(const QColor& a, const QColor& b) {
    return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) +
           std::abs(a.blueF() - b.blueF());
}

// What a segment shows away from its text: the left edge, inside its frame.
QColor fillOf(QAbstractButton* segment) {
    // The widget is drawn anew for each call, so the pixel shows its state at that moment.
    const QImage image = segment->grab().toImage();
    return image.pixelColor(4, image.height() / 2);
}

} // namespace

class PalettesTest : public QObject {
    Q_OBJECT
private:
    // The palette the application had before any test changed it; the named palettes are made from
    // it, and each test ends by setting it again.
    QPalette light_;
    std::unique_ptr<AppFixture> f_;

private slots:
    void initTestCase() {
        // The style goes in before the palette is read, so that the saved palette is the one in
        // force under that style.
        OutlinedIndicatorStyle::installOnApplication();
        light_ = QApplication::palette();
    }
    void init() {
        // Set before the fixture starts, so that the program comes up in the starting palette and
        // a test's own switch is a real change.
        QApplication::setPalette(light_);
        f_ = std::make_unique<AppFixture>();
        f_->start();
    }
    void cleanup() {
        // The fixture goes first, so the restored palette no longer reaches any window of the
        // finished test.
        f_.reset();
        QApplication::setPalette(light_);
    }

    // Qt Test looks for a function named like the test with _data added; those functions forward
    // here, so each of their tests runs once for every row.
    void palettes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
        QTest::newRow("high contrast") << "contrast";
    }

    // Switched while the window is open, as a desktop's theme switch does.
    void tabSymbolsTakeTheTextColour_data() { palettes_data(); }
    void tabSymbolsTakeTheTextColour() {
        QFETCH(QString, name);
        f_->app->showSettings();
        QCoreApplication::processEvents();
        QApplication::setPalette(namedPalette(name, light_));
        QCoreApplication::processEvents();
        QTabWidget* tabs = f_->app->settingsWindow()->view().tabs();
        const QColor text = tabs->palette().color(QPalette::WindowText);
        const QColor window = tabs->palette().color(QPalette::Window);
        for (int i = 0; i < tabs->count(); ++i) {
            const QColor ink = inkOf(tabs->tabIcon(i).pixmap(48, 48).toImage());
            // An invalid colour reads as black in its channels and would pass as black text, so it
            // is ruled out before the comparison.
            QVERIFY2(ink.isValid(), "the symbol draws nothing");
            // Near the text and far from the window: with the text at 0.95 and the window at 0.10,
            // the ink must lie above 0.87 to pass both checks.
            QVERIFY2(std::abs(luminance(ink) - luminance(text)) < 0.08,
                     qPrintable(ink.name() + " beside text " + text.name()));
            QVERIFY(std::abs(luminance(ink) - luminance(window)) > 0.5);
        }
    }

    // An unchecked box still shows its box, on a black window too.
    void uncheckedBoxesShowTheirBox_data() { palettes_data(); }
    void uncheckedBoxesShowTheirBox() {
        QFETCH(QString, name);
        QApplication::setPalette(namedPalette(name, light_));
        QCheckBox box(QStringLiteral("Open at Login"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QStyleOptionButton option;
        // Gives the option the box's own size, state and palette, from which the style works out
        // where the indicator lies. Grabbing that rectangle alone keeps the caption's pixels from
        // passing for a box.
        option.initFrom(&box);
        const QRect indicator =
            box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const QImage image = box.grab(indicator).toImage();
        const QColor window = box.palette().color(QPalette::Window);
        double farthest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                farthest = std::max(farthest, distance(image.pixelColor(x, y), window));
            }
        }
        // One pixel that differs enough will do, as the frame may be a single line. On a black
        // window a grey of 0.09 in each channel is enough: 3 x 0.09 = 0.27.
        QVERIFY2(farthest > 0.25, qPrintable(QString::number(farthest)));
    }

    // The Help symbol of the About tab is drawn in the text colour of its button.
    void theHelpSymbolTakesTheTextColour_data() { palettes_data(); }
    void theHelpSymbolTakesTheTextColour() {
        QFETCH(QString, name);
        f_->app->showSettings(SettingsTab::about);
        QCoreApplication::processEvents();
        QApplication::setPalette(namedPalette(name, light_));
        QCoreApplication::processEvents();
        auto* website =
            f_->app->settingsWindow()->findChild<QPushButton*>(QStringLiteral("websiteLink"));
        QVERIFY(website != nullptr);
        const QColor ink = inkOf(website->icon().pixmap(48, 48).toImage());
        // The symbol sits on a push button, so ButtonText is its measure, where the tab symbols
        // are held to WindowText.
        const QColor text = website->palette().color(QPalette::ButtonText);
        QVERIFY2(ink.isValid() && std::abs(luminance(ink) - luminance(text)) < 0.08,
                 qPrintable(ink.name() + " beside text " + text.name()));
    }

    // A selected Apps row keeps its caption readable, its icon in sight and its chosen action
    // apart from the selection behind it.
    void aSelectedRowStaysReadable_data() { palettes_data(); }
    void aSelectedRowStaysReadable() {
        QFETCH(QString, name);
        QApplication::setPalette(namedPalette(name, light_));
        f_->app->preferences().setOtherApps(OtherAppsRule(OtherAppsRule::Mode::hide, 10));
        f_->app->preferences().addRule(AppRule("org.example.A", "A", AppRule::Action::quit, 5));
        f_->app->showSettings(SettingsTab::apps);
        QCoreApplication::processEvents();
        auto* view = f_->app->settingsWindow()->findChild<RulesView*>();
        QVERIFY(view != nullptr);
        RuleRow* row = view->row(0);
        QVERIFY(row != nullptr);
        // The selection is made on the list item, while the row is a widget of its own; the check
        // of isSelected() shows that the row has been told.
        view->list()->item(0)->setSelected(true);
        QCoreApplication::processEvents();
        QVERIFY(row->isSelected());
        const QColor selection = view->list()->palette().color(QPalette::Highlight);
        const QColor caption = row->captionLabel()->palette().color(QPalette::WindowText);
        QVERIFY2(contrast(caption, selection) >= 3.0,
                 qPrintable(caption.name() + " on " + selection.name()));
        QVERIFY2(contrast(row->nameLabel()->palette().color(row->nameLabel()->foregroundRole()),
                          selection) >= 3.0,
                 "the name");
        const QColor chosen = fillOf(row->actionControl()->segment(1));
        // Measured by distance and not by contrast, since the chosen segment may stand apart from
        // the selection by hue alone.
        QVERIFY2(distance(chosen, selection) > 0.45,
                 qPrintable(chosen.name() + " on " + selection.name()));
        auto* icon = row->findChild<QLabel*>(QStringLiteral("ruleIcon"));
        // Selected, the icon paints the list's Base colour behind itself, so that the selection
        // colour does not lie directly under it.
        QVERIFY(icon->autoFillBackground());
        QCOMPARE(icon->palette().color(QPalette::Window),
                 view->list()->palette().color(QPalette::Base));
        // Unselected, it is drawn as before.
        view->list()->item(0)->setSelected(false);
        QCoreApplication::processEvents();
        // Both marks of the selection must be undone, the icon's background and the name's colour,
        // or a row once selected would go on looking different.
        QVERIFY(!icon->autoFillBackground());
        QCOMPARE(row->nameLabel()->palette().color(row->nameLabel()->foregroundRole()),
                 view->list()->palette().color(row->nameLabel()->foregroundRole()));
    }

    void theChosenSegmentStandsOut_data() { palettes_data(); }
    void theChosenSegmentStandsOut() {
        QFETCH(QString, name);
        QApplication::setPalette(namedPalette(name, light_));
        SegmentedControl control({"Hide", "Quit", "Never"});
        control.setSelected(1);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        const QPalette palette = control.palette();
        // The chosen segment carries the highlight's text colour as its own ButtonText, to go with
        // the fill behind it.
        QCOMPARE(control.segment(1)->palette().color(QPalette::ButtonText),
                 palette.color(QPalette::HighlightedText));
        const QColor chosen = fillOf(control.segment(1));
        const QColor other = fillOf(control.segment(0));
        // Apart by more than a shade, whichever the palette; the others alike.
        QVERIFY2(distance(chosen, other) > 0.45,
                 qPrintable(chosen.name() + " against " + other.name()));
        QVERIFY(distance(fillOf(control.segment(2)), other) < 0.1);

        // The mark moves with the choice.
        control.setSelected(2);
        // No events are run in between: grab() draws the control as it stands. The colours taken
        // before the move are the measure, so the old segment must be fully cleared and the new
        // one fully marked.
        QVERIFY(distance(fillOf(control.segment(1)), other) < 0.1);
        QVERIFY(distance(fillOf(control.segment(2)), chosen) < 0.1);
    }

    void theMenuFollowsTheWindowsPalette_data() { palettes_data(); }
    void theMenuFollowsTheWindowsPalette() {
        QFETCH(QString, name);
        QApplication::setPalette(namedPalette(name, light_));
        f_->app->showSettings();
        QCoreApplication::processEvents();
        const QPalette window = f_->app->settingsWindow()->palette();
        const QPalette menu = f_->app->menu().palette();
        // The menu is compared with the open window and not with the named palette, so the two
        // must agree whatever either makes of it.
        for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Highlight,
                                QPalette::HighlightedText, QPalette::Base, QPalette::Text}) {
            QCOMPARE(menu.color(role), window.color(role));
        }
    }

    void secondaryTextFollowsASwitch() {
        QWidget parent;
        auto* label = new QLabel(QStringLiteral("note"), &parent);
        SecondaryStyle::apply(label);
        // Taken as a value before the switch; the same label is asked again afterwards, without a
        // second apply().
        const QColor before = label->palette().color(QPalette::WindowText);
        QApplication::setPalette(namedPalette(QStringLiteral("dark"), light_));
        QCoreApplication::processEvents();
        const QColor after = label->palette().color(QPalette::WindowText);
        // The text must cross the middle, from dark on a light window to light on a dark one; a
        // colour fixed when the style was applied would fail here.
        QVERIFY(luminance(after) > 0.5);
        QVERIFY(luminance(before) < 0.5);
        // Still dimmed against the text it stands beside.
        QVERIFY(luminance(after) < luminance(parent.palette().color(QPalette::WindowText)));
    }
};

QTEST_MAIN(PalettesTest)
#include "test_Palettes.moc"
