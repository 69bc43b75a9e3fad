// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/audio/PulseServerPresence.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lullwick {
namespace {

using PulseServerPresence::mayAnswer;
using PulseServerPresence::Places;
using PulseServerPresence::Search;

class PulseServerPresenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString& name) const { return folder.filePath(name); }

    // The file system stamps a change with its coarse clock: once that moved on, the next change
    // cannot carry the stamp of the one before, which a search would rightly take as unchanged.
    static void untilTheFileClockMoves() {
        timespec start{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
        timespec now = start;
        while (now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec) {
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        }
    }

    void write(const QString& name, const QByteArray& text) const {
        untilTheFileClockMoves();
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A desktop where nothing names or offers a server.
    Places quiet() const {
        return Places{{}, path("run/pulse"), {path("client.conf")}, path("system/native"), {}};
    }

    QTemporaryDir folder;
};

TEST_F(PulseServerPresenceTest, AServerIsLookedForOnlyWhereOneMayAnswer) {
    EXPECT_FALSE(mayAnswer(quiet()));

    Places named = quiet();
    named.namedServer = QStringLiteral("unix:/elsewhere/native");
    EXPECT_TRUE(mayAnswer(named));

    // The library has older places of its own; this cannot tell that none answers there.
    Places unknown = quiet();
    unknown.runtimeFolder.clear();
    EXPECT_TRUE(mayAnswer(unknown));

    write("run/pulse/native", {});
    EXPECT_TRUE(mayAnswer(quiet()));
}

TEST_F(PulseServerPresenceTest, ASystemServersSocketAnswers) {
    write("system/native", {});
    EXPECT_TRUE(mayAnswer(quiet()));
}

TEST_F(PulseServerPresenceTest, OnlyASetDefaultServerInAConfigurationCounts) {
    const struct {
        QByteArray text;
        bool names;
    } cases[] = {
        {"default-server = tcp:studio\n", true},
        {"autospawn = no\n  default-server=unix:/srv/pulse\n", true},
        {"; default-server = tcp:studio\n# default-server = x\n", false},
        {"default-server =\n", false},
        {"default-server-extra = x\n", false},
        {"autospawn = no\n", false},
    };
    for (const auto& c : cases) {
        write("client.conf", c.text);
        EXPECT_EQ(mayAnswer(quiet()), c.names) << c.text.constData();
    }
    QFile::remove(path("client.conf"));
    EXPECT_FALSE(mayAnswer(quiet())) << "a missing configuration names nothing";

    // Nobody writes to this pipe: reading it must not hold the check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("client.conf")).constData(), 0600), 0);
    EXPECT_FALSE(mayAnswer(quiet())) << "a pipe names nothing";
}

// The drop-in folder is listed at each look: a file put there later is seen.
TEST_F(PulseServerPresenceTest, ADropInConfigurationIsSeenOnceItIsThere) {
    Places places = quiet();
    places.clientConfigurationFolder = path("client.conf.d");
    EXPECT_FALSE(mayAnswer(places)) << "a missing folder names nothing";

    write("client.conf.d/10-quiet.conf", "autospawn = no\n");
    write("client.conf.d/20-server.conf.off", "default-server = tcp:studio\n");
    EXPECT_FALSE(mayAnswer(places)) << "only files ending in .conf are read";

    write("client.conf.d/30-server.conf", "default-server = tcp:studio\n");
    EXPECT_TRUE(mayAnswer(places));
}

// A clock that counts every file written so far as long settled.
qint64 anHourAhead() {
    return QDateTime::currentDateTime().addSecs(3600).toMSecsSinceEpoch() * 1'000'000;
}

// A configuration that named nothing is not read again while it stays as it was, and is read
// again once it changed, in place or replaced.
TEST_F(PulseServerPresenceTest, ASearchReadsAgainOnlyAConfigurationThatChanged) {
    write("client.conf", "autospawn = no\n");
    Search search(quiet(), anHourAhead);
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 1);
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 0) << "an unchanged file is known by its stamp";

    // Written over in place.
    write("client.conf", "default-server=x\n");
    EXPECT_TRUE(search.mayAnswer());
    write("client.conf", "autospawn = yes\n");
    EXPECT_FALSE(search.mayAnswer());
    untilTheFileClockMoves();
    ASSERT_TRUE(QFile::remove(path("client.conf")));
    EXPECT_FALSE(search.mayAnswer());
    write("client.conf", "default-server = tcp:studio\n");
    EXPECT_TRUE(search.mayAnswer()) << "a file that came back is read";

    // Whatever a pipe says next time, its stamp cannot tell.
    untilTheFileClockMoves();
    ASSERT_TRUE(QFile::remove(path("client.conf")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("client.conf")).constData(), 0600), 0);
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 1);
}

// A file changed within the last tick of the file system's clock may change again unseen by its
// stamp: it is read at every look until it has settled.
TEST_F(PulseServerPresenceTest, ASearchReadsAgainAFileThatChangedJustBefore) {
    write("client.conf", "autospawn = no\n");
    qint64 now = QDateTime::currentDateTime().toMSecsSinceEpoch() * 1'000'000;
    Search search(quiet(), [&now] { return now; });
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 1);
    now += Search::unsettledNs + 3'600'000'000'000;
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 1) << "read once more after it settled";
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 0);
}

// The drop-in folder is listed again only when a file was put in, taken out or renamed there;
// each file is looked at by its own stamp.
TEST_F(PulseServerPresenceTest, ASearchSeesDropInFilesComeAndChange) {
    Places places = quiet();
    places.clientConfigurationFolder = path("client.conf.d");
    Search search(places, anHourAhead);
    EXPECT_FALSE(search.mayAnswer()) << "a missing folder names nothing";

    write("client.conf.d/10-quiet.conf", "autospawn = no\n");
    write("client.conf.d/20-server.conf.off", "default-server = tcp:studio\n");
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 1) << "only files ending in .conf are read";
    EXPECT_FALSE(search.mayAnswer());
    EXPECT_EQ(search.filesRead(), 0);

    write("client.conf.d/10-quiet.conf", "default-server=x\n");
    EXPECT_TRUE(search.mayAnswer()) << "a file written over in place";
    write("client.conf.d/10-quiet.conf", "autospawn = no\n");
    EXPECT_FALSE(search.mayAnswer());

    untilTheFileClockMoves();
    ASSERT_TRUE(QFile::rename(path("client.conf.d/20-server.conf.off"),
                              path("client.conf.d/20-server.conf")));
    EXPECT_TRUE(search.mayAnswer()) << "a file renamed into view";
    untilTheFileClockMoves();
    ASSERT_TRUE(QFile::remove(path("client.conf.d/20-server.conf")));
    EXPECT_FALSE(search.mayAnswer());
    untilTheFileClockMoves();
    ASSERT_TRUE(QDir(path("client.conf.d")).removeRecursively());
    EXPECT_FALSE(search.mayAnswer());
    write("client.conf.d/30-server.conf", "default-server = tcp:studio\n");
    EXPECT_TRUE(search.mayAnswer()) << "a folder made again";
}

} // namespace
} // namespace lullwick
