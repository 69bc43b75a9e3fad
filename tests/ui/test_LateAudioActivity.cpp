// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/testing/InMemoryAudioActivity.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <ui/app/LateAudioActivity.h>
#include <vector>

using lullwick::AudioStream;
using lullwick::InMemoryAudioActivity;
using lullwick::LateAudioActivity;

// Checks that a LateAudioActivity can be used before its source exists. With nothing attached it
// answers with no streams and no parent process. Once attach() has taken a source, the answers,
// change signals and ticks run through that source. The first source attached stays for good.
class LateAudioActivityTest : public QObject {
    Q_OBJECT
private slots:
    void answersWithTheAttachedSourceAndPassesOnItsChanges() {
        LateAudioActivity late;
        QSignalSpy changed(&late, &LateAudioActivity::streamsChanged);
        QVERIFY(late.streams().isEmpty());
        QCOMPARE(late.parentProcess(42), std::nullopt);

        auto source = std::make_unique<InMemoryAudioActivity>();
        // attach() takes ownership, so this reference is how the test still reaches the source
        // afterwards.
        InMemoryAudioActivity& inner = *source;
        const AudioStream playing{7, false, false, 42, {}};
        inner.setStreams({playing});
        inner.setParent(42, 40);
        late.attach(std::move(source));
        // Streams the source found before it was attached are reported too.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(late.streams(), QList<AudioStream>{playing});
        QCOMPARE(late.parentProcess(42), std::optional<qint32>(40));

        inner.setStreams({});
        QCOMPARE(changed.count(), 2);
        QVERIFY(late.streams().isEmpty());

        late.tickPassed(15);
        QCOMPARE(inner.ticks(), std::vector<lullwick::Duration>{15});
    }

    void aSecondSourceIsIgnored() {
        LateAudioActivity late;
        auto first = std::make_unique<InMemoryAudioActivity>();
        InMemoryAudioActivity* kept = first.get();
        late.attach(std::move(first));
        auto second = std::make_unique<InMemoryAudioActivity>();
        // This source has a stream while the first has none, so taking it by mistake would show in
        // streams() as well as in attached().
        second->setStreams({AudioStream{1, true, false, 5, {}}});
        late.attach(std::move(second));
        QCOMPARE(late.attached(), kept);
        QVERIFY(late.streams().isEmpty());
    }
};

// Needs an event-loop application object but no window system.
QTEST_GUILESS_MAIN(LateAudioActivityTest)
#include "test_LateAudioActivity.moc"
