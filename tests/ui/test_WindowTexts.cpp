// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFixture.h"
#include "monitor/engine/Preferences.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <core/AppRuleStoredForm.h>
#include <core/OtherAppsRuleStoredForm.h>
#include <ui/app/Translations.h>
#include <ui/running/UnruledAppRow.h>
#include <ui/running/UnruledAppsView.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>
#include <ui/widgets/ElidedLabel.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;

namespace {

void removeTranslators() {
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// What of a text the user cannot read on the current tab: the texts cut short.
QStringList cutTexts(QWidget* page) {
    QStringList cut;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page)) {
            continue;
        }
        if (auto* elided = qobject_cast<ElidedLabel*>(widget)) {
            if (elided->text() != elided->fullText()) {
                cut << elided->fullText();
            }
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A wrapping label grows downwards; one that does not must be as wide as its text.
            if (!label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull() &&
                label->width() < label->sizeHint().width()) {
                cut << label->text();
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width()) {
                cut << button->text();
            }
        }
    }
    return cut;
}

} // namespace

// At the size the window opens at, in English and in German, every text a row or a control
// needs shows whole: what a rule does, what will happen to a running app, every switch.
class WindowTextsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { removeTranslators(); }

    void everyTextFitsAtTheDefaultSize_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("otherMode");
        for (const char* language : {"en", "de"}) {
            for (const OtherAppsRule::Mode mode : OtherAppsRule::allModes) {
                QTest::newRow(qPrintable(QStringLiteral("%1, other apps %2")
                                             .arg(QLatin1String(language))
                                             .arg(static_cast<int>(mode))))
                    << QString::fromLatin1(language) << static_cast<int>(mode);
            }
        }
    }
    void everyTextFitsAtTheDefaultSize() {
        QFETCH(QString, language);
        QFETCH(int, otherMode);
        if (language == QStringLiteral("de")) {
            QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Germany),
                                           {QStringLiteral(LULLWICK_TRANSLATIONS_DIR)}),
                     QStringLiteral("de"));
        }
        AppFixture f;
        const auto mode = static_cast<OtherAppsRule::Mode>(otherMode);
        // A long name with each action: the captions of every kind of rule under this mode.
        const std::vector<AppRule> rules{
            AppRule("org.gimp.GIMP", "GNU Image Manipulation Program", AppRule::Action::quit, 20),
            AppRule("org.gnome.Nautilus", "Files", AppRule::Action::never, 5),
            AppRule("firefox-esr", "Firefox ESR", AppRule::Action::hide, 10),
            AppRule("org.gnome.Calculator", "Calculator", AppRule::Action::hide, 15)};
        f.defaults.seed(QStringLiteral("rules"),
                        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
        f.defaults.seed(
            QStringLiteral("otherApps"),
            QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(OtherAppsRule(mode, 10))));
        f.workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
        f.workspace.launch(QStringLiteral("org.inkscape.Inkscape"), QStringLiteral("Inkscape"),
                           102);
        f.workspace.launch(QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad"), 103);
        f.start();
        f.scheduler.advance(90);
        f.app->showSettings(SettingsTab::apps);
        QCoreApplication::processEvents();
        SettingsWindow& window = *f.app->settingsWindow();
        QCOMPARE(window.size(), QSize(SettingsView::contentWidth, SettingsView::contentHeight));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTabWidget* tabs = window.view().tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // A rule given on the Running tab says so in its caption.
            if (auto* running = tabs->currentWidget()->findChild<UnruledAppsView*>()) {
                if (UnruledAppRow* row = running->row(std::string("org.xfce.mousepad"))) {
                    row->ruleControl()->segment(1)->click();
                    QCoreApplication::processEvents();
                    QVERIFY(!row->caption().isEmpty());
                }
            }
            const QStringList cut = cutTexts(tabs->currentWidget());
            QVERIFY2(cut.isEmpty(), qPrintable(tabs->tabText(i) + QStringLiteral(": ") +
                                               cut.join(QStringLiteral(" | "))));
        }
        // Nothing in the window asks for more room than it opens with.
        QVERIFY(window.minimumSizeHint().width() <= SettingsView::contentWidth);
        QVERIFY(window.minimumSizeHint().height() <= SettingsView::contentHeight);
    }
};

QTEST_MAIN(WindowTextsTest)
#include "test_WindowTexts.moc"
