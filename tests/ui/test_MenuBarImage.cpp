// SPDX-License-Identifier: GPL-3.0-or-later
#include <QIcon>
#include <QTest>
#include <ui/app/Resources.h>
#include <ui/menu/MenuBarImage.h>

using lullwick::MenuBarImage;
namespace MenuBarImages = lullwick::MenuBarImages;

Q_DECLARE_METATYPE(MenuBarImage)

// The tray item's pictures are drawn from the SVG files at build time; they must be what Qt
// draws from the SVG itself, at every size they come in.
class MenuBarImageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { lullwick::loadResources(); }

    void eachSizeIsTheSvgAsQtDrawsIt_data() {
        QTest::addColumn<MenuBarImage>("image");
        QTest::newRow("icon") << MenuBarImage::icon;
        QTest::newRow("off") << MenuBarImage::off;
        QTest::newRow("paused") << MenuBarImage::paused;
        QTest::newRow("update pending") << MenuBarImage::updatePending;
    }
    void eachSizeIsTheSvgAsQtDrawsIt() {
        QFETCH(MenuBarImage, image);
        const QIcon drawn = MenuBarImages::icon(image);
        const QIcon source(MenuBarImages::resourcePath(image));
        const QList<QSize> sizes = drawn.availableSizes();
        // The sizes XEmbed trays and status notifier hosts ask for most.
        for (const QSize common : {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32)}) {
            QVERIFY2(sizes.contains(common),
                     qPrintable(QStringLiteral("no %1 px").arg(common.width())));
        }
        for (const QSize& size : sizes) {
            QCOMPARE(drawn.pixmap(size).toImage(), source.pixmap(size).toImage());
        }
    }
};

QTEST_MAIN(MenuBarImageTest)
#include "test_MenuBarImage.moc"
