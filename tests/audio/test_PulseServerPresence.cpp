// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/audio/PulseServerPresence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lullwick {
namespace {

using PulseServerPresence::mayAnswer;
using PulseServerPresence::Places;

class PulseServerPresenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString& name) const { return folder.filePath(name); }

    void write(const QString& name, const QByteArray& text) const {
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

} // namespace
} // namespace lullwick
