// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <ui/settings/TabSymbols.h>
#include <unistd.h>

using namespace lullwick;

namespace {

QImage drawn(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TabSymbolsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // A picture file an entry names is drawn at the lists' sizes.
    void anIconFileIsDrawn() {
        QImage red(40, 40, QImage::Format_ARGB32);
        red.fill(Qt::red);
        const QString path = dir.filePath("red.png");
        QVERIFY(red.save(path));
        const QImage image = drawn(TabSymbols::appIcon(path));
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.pixelColor(8, 8), QColor(Qt::red));
    }

    // What is not a picture file it may read gets the generic symbol, at once: a pipe that
    // nobody writes, a device without end, a file far too large.
    void whatIsNoIconFileGetsTheGenericSymbol_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a named pipe") << "fifo";
        QTest::newRow("/dev/zero") << "zero";
        QTest::newRow("a sparse file of 3 GB") << "huge";
        QTest::newRow("a missing file") << "missing";
    }
    void whatIsNoIconFileGetsTheGenericSymbol() {
        QFETCH(QString, what);
        const QString path = dir.filePath(what + ".png");
        const QByteArray name = QFile::encodeName(path);
        ::unlink(name.constData());
        if (what == "fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (what == "zero") {
            QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
        } else if (what == "huge") {
            QImage red(40, 40, QImage::Format_ARGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(path));
            QVERIFY(QFile::resize(path, 3LL * 1024 * 1024 * 1024));
        }
        QCOMPARE(drawn(TabSymbols::appIcon(path)), drawn(TabSymbols::appIcon(QString())));
    }
};

QTEST_MAIN(TabSymbolsTest)
#include "test_TabSymbols.moc"
