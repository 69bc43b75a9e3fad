// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <ui/updater/MessageBoxUpdateDialogs.h>

using namespace lullwick;

namespace {

// Opens each update dialog with markup in the text it is sent and checks that the tags appear
// literally. The dialogs return without waiting for an answer, so the test finds the open box
// among the top-level widgets and inspects its labels. Cleanup uses the same search to close what
// is left.
QMessageBox* openBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

class UpdateDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        // A closed box is no longer visible, so openBox passes over it and the loop ends once none
        // is left.
        while (QMessageBox* box = openBox()) {
            box->close();
        }
    }

    // What the feed or the server sent must show as the characters it is.
    void showsWhatTheServerSentAsPlainText_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("sent");
        QTest::newRow("found") << QStringLiteral("found") << QStringLiteral("<b>2.0</b>");
        QTest::newRow("failed") << QStringLiteral("failed")
                                << QStringLiteral("<a href=\"https://x.example/\">here</a>");
    }
    void showsWhatTheServerSentAsPlainText() {
        QFETCH(QString, dialog);
        QFETCH(QString, sent);
        MessageBoxUpdateDialogs dialogs;
        if (dialog == QStringLiteral("found")) {
            dialogs.showUpdateFound(
                AppcastItem{sent, sent, QUrl(QStringLiteral("https://lullwick.app/"))},
                QStringLiteral("1.0"), [](bool) {});
        } else {
            dialogs.showCheckFailed(sent, [] {});
        }
        QMessageBox* box = openBox();
        QVERIFY(box);
        // The default format of a message box guesses from the content, and would render these
        // strings as rich text.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        bool shownVerbatim = false;
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text().contains(sent)) {
                shownVerbatim = true;
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        // Without this check the test would pass if no label contained the text at all.
        QVERIFY(shownVerbatim);
    }
};

QTEST_MAIN(UpdateDialogsTest)
#include "test_UpdateDialogs.moc"
