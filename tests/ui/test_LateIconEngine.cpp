// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QTest>
#include <ui/app/LateIconEngine.h>
#include <ui/app/Resources.h>

using lullwick::LateIconEngine;

// Checks that a LateIconEngine leaves its file unread until something is drawn from it, even when
// set as the window icon, and then gives the same pixels and sizes as a plain QIcon of that file.
class LateIconEngineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { lullwick::loadResources(); }

    void isReadOnlyWhenFirstDrawnAndThenDrawsAsTheFileDoes() {
        const QString file = QStringLiteral(":/app.lullwick.Lullwick.svg");
        // QIcon takes ownership of the engine, so this pointer is good only while an icon sharing
        // it lives.
        auto* engine = new LateIconEngine(file);
        const QIcon icon(engine);
        QApplication::setWindowIcon(icon);
        QVERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(!engine->isRead());

        const QImage drawn = icon.pixmap(QSize(48, 48)).toImage();
        QVERIFY(engine->isRead());
        const QImage expected = QIcon(file).pixmap(QSize(48, 48)).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(drawn, expected);
        QCOMPARE(icon.availableSizes(), QIcon(file).availableSizes());
        // Drops the application's share of the engine before the next test.
        QApplication::setWindowIcon(QIcon());
    }

    void aMissingFileDrawsNothing() {
        const QIcon icon(new LateIconEngine(QStringLiteral(":/no-such-icon.svg")));
        QVERIFY(icon.pixmap(QSize(24, 24)).isNull());
    }
};

QTEST_MAIN(LateIconEngineTest)
#include "test_LateIconEngine.moc"
