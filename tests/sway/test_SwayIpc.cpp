// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wait.h"
#include "monitor/workspace/wlr/SwayIpc.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lullwick {
namespace {

using test::waitUntil;
using End = SwayIpc::End;

// Puts the six letters "i3-ipc", the payload length, the type and the payload in a row, so a
// header is 14 bytes. Both numbers go in the machine's own byte order. The 17 bytes of a good
// subscribe answer make a message of 31.
QByteArray frame(quint32 type, const QByteArray& payload) {
    QByteArray message("i3-ipc");
    const quint32 size = static_cast<quint32>(payload.size());
    message.append(reinterpret_cast<const char*>(&size), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    return message + payload;
}

constexpr quint32 kSubscribe = 2;
constexpr quint32 kTree = 4;
// Events carry the top bit, which keeps them apart from answers; an answer bears the type of its
// request.
constexpr quint32 kWindowEvent = 0x80000003U;
const QByteArray kSubscribed = frame(kSubscribe, R"({"success": true})");

// Nests root, output and workspace with ids 1 to 3 and puts the windows below them from id 10 on,
// so no id occurs twice. Window i has id 10 + i, process 100 + i and title "Window i"; zero
// windows leave an empty list.
QByteArray treeJson(int windows) {
    QByteArray nodes;
    for (int i = 0; i < windows; ++i) {
        // The comma stands before each entry but the first, as JSON allows none at the end.
        nodes += (i > 0 ? "," : "") + QByteArray(R"({"id": )") + QByteArray::number(10 + i) +
                 R"(, "type": "con", "pid": )" + QByteArray::number(100 + i) +
                 R"(, "app_id": "org.example.App", "name": "Window )" + QByteArray::number(i) +
                 R"(", "focused": false, "nodes": [], "floating_nodes": []})";
    }
    return R"({"id": 1, "type": "root", "nodes": [{"id": 2, "type": "output", "nodes": [{"id": 3, "type": "workspace", "name": "1", "nodes": [)" +
           nodes + R"(], "floating_nodes": []}]}]})";
}

// A stand-in for sway's socket. It records what the client sends and answers each request
// with what `answer` gives for it; `send` writes anything at any time.
class FakeSway {
public:
    using Answer = std::function<QByteArray(quint32 type, const QByteArray& payload)>;

    // The signals arrive through the event loop of the test's own thread, so nothing is accepted
    // or answered until the test waits.
    explicit FakeSway(Answer answer) : answer_(std::move(answer)) {
        EXPECT_TRUE(server_.listen(folder_.filePath("sway-ipc.sock")));
        QObject::connect(&server_, &QLocalServer::newConnection, [this] {
            // The socket is a child of server_, which deletes it; client_ only borrows it. A
            // second connection would take the first one's place here.
            client_ = server_.nextPendingConnection();
            QObject::connect(client_, &QLocalSocket::readyRead, [this] { onReadable(); });
        });
    }
    QString path() const { return server_.fullServerName(); }
    // Bytes sent before a client has connected are dropped, so a test waits for the connection
    // first. The flush hands them to the system at once instead of at the next turn of the event
    // loop. An empty array writes nothing, which is how an answer function stays silent.
    void send(const QByteArray& bytes) {
        if (client_ != nullptr) {
            client_->write(bytes);
            client_->flush();
        }
    }
    void hangUp() {
        if (client_ != nullptr) {
            client_->disconnectFromServer();
        }
    }
    // In order of arrival and whole messages only: the subscription is at 0, what the test asks
    // for follows from 1.
    const QList<QPair<quint32, QByteArray>>& requests() const { return requests_; }

private:
    // Takes every complete message out of the stream and leaves a partial one in buffer_ for the
    // next readyRead.
    void onReadable() {
        buffer_ += client_->readAll();
        while (buffer_.size() >= 14) {
            quint32 size = 0;
            quint32 type = 0;
            // Copied rather than read through a cast pointer, since offsets 6 and 10 need not be
            // aligned for a 32-bit number.
            std::memcpy(&size, buffer_.constData() + 6, 4);
            std::memcpy(&type, buffer_.constData() + 10, 4);
            // A long payload comes over many reads; the header stays in the buffer and is read
            // again each time until the rest is there.
            if (buffer_.size() < 14 + static_cast<qsizetype>(size)) {
                return;
            }
            const QByteArray payload = buffer_.mid(14, size);
            // Brings the next header to the front. The subscription's payload of 10 bytes, for
            // example, takes 24 bytes away.
            buffer_.remove(0, 14 + size);
            requests_.append({type, payload});
            send(answer_(type, payload));
        }
    }

    // Declared before server_ and so destroyed after it: the server is done with its socket file
    // before the folder is deleted.
    QTemporaryDir folder_;
    QLocalServer server_;
    QLocalSocket* client_ = nullptr;
    QByteArray buffer_;
    Answer answer_;
    QList<QPair<quint32, QByteArray>> requests_;
};

class SwayIpcTest : public ::testing::Test {
protected:
    // Sockets and timers of Qt need an application object. The fixture, with ipc in it, is
    // constructed before this runs.
    void SetUp() override { test::ensureCoreApplication(); }

    // Connects the recorders before opening, so that an end told during the open is not missed.
    // Call it once per test: a second call would connect them again and count each event twice.
    void open(FakeSway& fake) {
        QObject::connect(&ipc, &SwayIpc::ended, [this](End why) { end = why; });
        QObject::connect(&ipc, &SwayIpc::treeReceived,
                         [this](const QList<SwayWindow>& windows, quint64 serial) {
                             trees.append({windows, serial});
                         });
        QObject::connect(&ipc, &SwayIpc::windowEvent, [this] { ++events; });
        ipc.open(fake.path());
    }
    ::testing::AssertionResult waitForEnd() {
        return waitUntil([&] { return end.has_value(); }, "the connection ends");
    }
    ::testing::AssertionResult waitForReady() {
        // An ended connection stops the wait as well, so a failed start shows at once instead of
        // after the whole timeout. A test that relies on being ready therefore checks isReady()
        // itself.
        return waitUntil([&] { return ipc.isReady() || end.has_value(); }, "the IPC is ready");
    }

    SwayIpc ipc;
    // Empty until the connection ends, then the reason told last.
    std::optional<End> end;
    // Each tree with the serial it came with, to be compared with what requestTree() returned.
    QList<QPair<QList<SwayWindow>, quint64>> trees;
    int events = 0;
};

TEST_F(SwayIpcTest, SubscribesToWindowEventsThenReadsTreesAndEvents) {
    FakeSway fake([](quint32 type, const QByteArray&) {
        return type == kSubscribe ? kSubscribed : frame(kTree, treeJson(2));
    });
    open(fake);
    ASSERT_TRUE(waitForReady());
    ASSERT_TRUE(ipc.isReady());
    // The subscription is the client's own doing on connecting; no tree is asked for until the
    // test does so.
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests()[0].first, kSubscribe);
    EXPECT_EQ(fake.requests()[0].second, R"(["window"])");

    // Serials count from 1, as 0 is the result of a request that cannot be made.
    EXPECT_EQ(ipc.requestTree(), 1U);
    ASSERT_TRUE(waitUntil([&] { return trees.size() == 1; }, "the tree arrives"));
    EXPECT_EQ(trees[0].second, 1U);
    ASSERT_EQ(trees[0].first.size(), 2);
    EXPECT_EQ(trees[0].first[1].conId, 11);
    EXPECT_EQ(trees[0].first[1].processIdentifier, 101);
    EXPECT_EQ(trees[0].first[1].title, "Window 1");

    // Both events go out in one write. The second is of another kind: it must neither count as a
    // window event nor end the connection.
    fake.send(frame(kWindowEvent, R"({"change": "new"})") + frame(0x80000000U, "{}"));
    EXPECT_TRUE(waitUntil([&] { return events == 1; }, "the window event"));
    EXPECT_FALSE(end.has_value());
}

TEST_F(SwayIpcTest, ATreeAskedForWhileOneIsUnderwayIsAskedOnceMoreAfterIt) {
    // The answers the server owes; the test sends each one when it wants that request to finish.
    QList<QByteArray> held;
    FakeSway fake([&](quint32 type, const QByteArray&) {
        if (type == kSubscribe) {
            return kSubscribed;
        }
        held.append(frame(kTree, treeJson(1)));
        // Nothing is written, so the request stays underway.
        return QByteArray();
    });
    open(fake);
    ASSERT_TRUE(waitForReady());
    EXPECT_EQ(ipc.requestTree(), 1U);
    // The first tree is still underway, so this one has to wait and gets serial 2. The next call
    // finds it waiting and shares its serial.
    EXPECT_EQ(ipc.requestTree(), 2U);
    EXPECT_EQ(ipc.requestTree(), 2U);
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }, "the first request"));
    fake.send(held.takeFirst());
    // The second request reaches the server only after the first has its answer.
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }, "the one more request"));
    fake.send(held.takeFirst());
    ASSERT_TRUE(waitUntil([&] { return trees.size() == 2; }, "both trees"));
    EXPECT_EQ(trees[0].second, 1U);
    EXPECT_EQ(trees[1].second, 2U);
    EXPECT_EQ(ipc.requestsSent(), 3U) << "subscribe and two trees";
}

TEST_F(SwayIpcTest, AnswerInPiecesOfOneByteIsRead) {
    // The answer function needs the server it is passed to, which does not exist yet. The pointer
    // is set before the event loop runs, and so before the first answer.
    FakeSway* server = nullptr;
    FakeSway fake([&](quint32 type, const QByteArray&) {
        const QByteArray whole = type == kSubscribe
                                     ? kSubscribed
                                     : frame(kTree, treeJson(3)) + frame(kWindowEvent, "{}");
        // One write per byte lets a read end anywhere, in the middle of a header too, though the
        // client may still get several bytes together.
        for (char byte : whole) {
            server->send(QByteArray(1, byte));
        }
        return QByteArray();
    });
    server = &fake;
    open(fake);
    ASSERT_TRUE(waitForReady());
    ipc.requestTree();
    ASSERT_TRUE(waitUntil([&] { return trees.size() == 1 && events == 1; }, "tree and event"));
    EXPECT_EQ(trees[0].first.size(), 3);
}

struct Hostile {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    // What the server answers to the tree request.
    QByteArray answer;
    End expected;
};

class SwayIpcHostileTest : public SwayIpcTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(SwayIpcHostileTest, EndsTheConnectionWithoutWaitingOrHoldingTheReply) {
    FakeSway fake([](quint32 type, const QByteArray&) {
        // GetParam() is static, which is why a lambda without captures can call it.
        return type == kSubscribe ? kSubscribed : GetParam().answer;
    });
    open(fake);
    ASSERT_TRUE(waitForReady());
    ipc.requestTree();
    ASSERT_TRUE(waitForEnd());
    // After the end the object refuses further work: a tree request gives serial 0 and a command
    // gives false.
    EXPECT_EQ(*end, GetParam().expected);
    EXPECT_TRUE(trees.isEmpty());
    EXPECT_FALSE(ipc.isReady());
    EXPECT_EQ(ipc.requestTree(), 0U);
    EXPECT_FALSE(ipc.runCommand("nop"));
}

// A header whose length need not match what follows, which frame() cannot make as it measures its
// payload.
QByteArray header(quint32 size, quint32 type) {
    QByteArray message("i3-ipc");
    message.append(reinterpret_cast<const char*>(&size), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    return message;
}

// Each answer follows a good subscription. The one just over the cap brings only 4096 bytes of its
// payload, so the end has to come without the rest. The deeply nested one is balanced JSON, 500
// objects and 500 arrays deep, so its depth is what gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, SwayIpcHostileTest,
    ::testing::Values(
        // A length of 4 GiB is refused from the header alone: nothing of it is ever read.
        Hostile{"FourGibibytes", header(0xFFFFFFFFU, kTree), End::tooLarge},
        Hostile{"JustOverTheCap", header(SwayIpc::kMaxPayload + 1, kTree) + QByteArray(4096, 'x'),
                End::tooLarge},
        Hostile{"NotSwaysFraming", QByteArray("HTTP/1.1 200 OK\r\n\r\n"), End::malformed},
        Hostile{"AnAnswerNotAskedFor", frame(0, "[]"), End::malformed},
        Hostile{"NotJson", frame(kTree, "{ not json"), End::malformed},
        Hostile{"NotAnObject", frame(kTree, "[1, 2, 3]"), End::malformed},
        Hostile{"NestedBeyondAnyTree",
                frame(kTree, QByteArray(R"({"nodes": [)").repeated(500) + "{}" +
                                 QByteArray("]}").repeated(500)),
                End::malformed},
        Hostile{"AWindowWithoutAnId", frame(kTree, R"({"nodes": [{"pid": 5, "name": "x"}]})"),
                End::malformed}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST_F(SwayIpcTest, ARefusedSubscriptionEndsTheConnection) {
    // Framing and type are right here; only the payload says no.
    FakeSway fake(
        [](quint32, const QByteArray&) { return frame(kSubscribe, R"({"success": false})"); });
    open(fake);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*end, End::malformed);
}

TEST_F(SwayIpcTest, AServerThatNeverAnswersIsGivenUp) {
    FakeSway fake([](quint32 type, const QByteArray&) {
        return type == kSubscribe ? kSubscribed : QByteArray();
    });
    // Set before opening. The subscription is answered, so the deadline that runs out is that of
    // the tree request.
    ipc.setAnswerDeadline(200);
    open(fake);
    ASSERT_TRUE(waitForReady());
    ipc.requestTree();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*end, End::noAnswer);
}

TEST_F(SwayIpcTest, AServerThatHangsUpEndsTheConnection) {
    FakeSway fake([](quint32, const QByteArray&) { return kSubscribed; });
    open(fake);
    ASSERT_TRUE(waitForReady());
    fake.hangUp();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*end, End::closed);
}

TEST_F(SwayIpcTest, NothingListeningIsUnreachable) {
    QTemporaryDir folder;
    // Connected by hand, since open() of the fixture wants a server to connect to.
    QObject::connect(&ipc, &SwayIpc::ended, [this](End why) { end = why; });
    ipc.open(folder.filePath("none.sock"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*end, End::unreachable);
}

TEST_F(SwayIpcTest, ABigTreeUnderTheCapIsRead) {
    FakeSway fake([](quint32 type, const QByteArray&) {
        // A window takes about 140 bytes, so this answer is some 700 kB long.
        return type == kSubscribe ? kSubscribed : frame(kTree, treeJson(5000));
    });
    open(fake);
    ASSERT_TRUE(waitForReady());
    ipc.requestTree();
    ASSERT_TRUE(waitUntil([&] { return !trees.isEmpty() || end.has_value(); }, "the tree"));
    ASSERT_FALSE(end.has_value());
    EXPECT_EQ(trees[0].first.size(), 5000);
}

// A long answer is read to its end and no further; what follows it in the same write, and a
// second long answer after the first's room was given back, are read whole too.
TEST_F(SwayIpcTest, LongAnswersAndWhatFollowsThemInOneWriteAreRead) {
    FakeSway fake([](quint32 type, const QByteArray&) {
        return type == kSubscribe ? kSubscribed
                                  : frame(kTree, treeJson(400)) + frame(kWindowEvent, "{}");
    });
    open(fake);
    ASSERT_TRUE(waitForReady());
    ipc.requestTree();
    ASSERT_TRUE(waitUntil([&] { return (trees.size() == 1 && events == 1) || end.has_value(); },
                          "the first tree and its event"));
    // Sent once the first tree and its event are both in, so it is not held back behind another
    // request.
    ipc.requestTree();
    ASSERT_TRUE(waitUntil([&] { return (trees.size() == 2 && events == 2) || end.has_value(); },
                          "the second tree and its event"));
    EXPECT_FALSE(end.has_value());
    EXPECT_EQ(trees[0].first.size(), 400);
    EXPECT_EQ(trees[1].first.size(), 400);
}

// A raw socket of the test's own, for states QLocalServer does not offer.
class Fd {
public:
    // Takes over the descriptor and closes it in the end; a negative one stands for none.
    explicit Fd(int fd) : fd_(fd) {}
    // A copy would close the same descriptor a second time.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes the old descriptor before keeping the new one, so the new one must not be the one
    // already held. A failed call's -1 may be passed and leaves it empty.
    void reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// The path must be shorter than sun_path, as the copy does not check. The rest of the zeroed
// structure ends the string.
sockaddr_un addressOf(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return address;
}

int connectTo(int fd, const sockaddr_un& address) {
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Non-blocking, so that a connect to a full backlog fails with EAGAIN instead of waiting for room.
int unixSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Unlike a missing file, the path exists here and the connect fails with ECONNREFUSED, yet the end
// is the same.
TEST_F(SwayIpcTest, ASocketNobodyListensOnIsUnreachable) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath("bound.sock"));
    const sockaddr_un address = addressOf(path);
    // Bound but not listening: a connect to it is refused.
    Fd bound(unixSocket());
    ASSERT_EQ(::bind(bound.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QObject::connect(&ipc, &SwayIpc::ended, [this](End why) { end = why; });
    ipc.open(QFile::decodeName(path));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(*end, End::unreachable);
}

TEST_F(SwayIpcTest, AConnectAFullBacklogTurnsAwayIsTriedAgain) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath("busy.sock"));
    const sockaddr_un address = addressOf(path);
    Fd listener(unixSocket());
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
    // With a backlog of 0 Linux still lets one connection wait. The socket below takes that place,
    // and the probe shows that the next is turned away.
    ASSERT_EQ(::listen(listener.get(), 0), 0);
    Fd waiting(unixSocket());
    ASSERT_EQ(connectTo(waiting.get(), address), 0);
    Fd probe(unixSocket());
    ASSERT_EQ(connectTo(probe.get(), address), -1);
    ASSERT_EQ(errno, EAGAIN) << "the backlog is not full";

    QObject::connect(&ipc, &SwayIpc::ended, [this](End why) { end = why; });
    ipc.open(QFile::decodeName(path));
    // Being turned away for now is no end.
    EXPECT_FALSE(end.has_value());
    // Room in the backlog: the client's next try gets in.
    Fd first(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(first.get(), 0);
    Fd server(-1);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The listener does not block either, so this gives -1 until the client has tried
            // again.
            server.reset(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            return server.get() >= 0 || end.has_value();
        },
        "the client connects again"));
    ASSERT_FALSE(end.has_value());
    QByteArray request;
    ASSERT_TRUE(waitUntil(
        [&] {
            char bytes[64];
            // An accepted socket does not inherit the listener's non-blocking mode on Linux, hence
            // the flag.
            const ssize_t got = ::recv(server.get(), bytes, sizeof bytes, MSG_DONTWAIT);
            if (got > 0) {
                request.append(bytes, got);
            }
            return request.size() >= 14 || end.has_value();
        },
        "the subscription"));
    // The type lies at offset 10; these bytes are 2 on a little-endian machine. The explicit
    // length is needed because the zeros would end a plain string.
    EXPECT_EQ(request.mid(10, 4), QByteArray::fromRawData("\x02\0\0\0", 4));
    // Without the flag a closed peer would kill the test by SIGPIPE instead of failing this check.
    ASSERT_EQ(::send(server.get(), kSubscribed.constData(), kSubscribed.size(), MSG_NOSIGNAL),
              kSubscribed.size());
    ASSERT_TRUE(waitForReady());
    EXPECT_TRUE(ipc.isReady());
}

TEST_F(SwayIpcTest, ACommandLargerThanTheSocketTakesAtOnceArrivesWhole) {
    FakeSway fake([](quint32 type, const QByteArray&) {
        return type == kSubscribe ? kSubscribed : frame(0, R"([{"success": true}])");
    });
    open(fake);
    ASSERT_TRUE(waitForReady());
    QByteArray command(4 << 20, 'x');
    // Letters at uneven distances show a piece that was lost, repeated or moved: 'a' at 0, 'r' at
    // 4099, 'i' at 8198.
    for (qsizetype i = 0; i < command.size(); i += 4099) {
        command[i] = static_cast<char>('a' + i % 26);
    }
    ASSERT_TRUE(ipc.runCommand(command));
    ASSERT_TRUE(
        waitUntil([&] { return fake.requests().size() == 2 || end.has_value(); }, "the command"));
    ASSERT_FALSE(end.has_value());
    EXPECT_EQ(fake.requests()[1].first, 0U);
    // Compared as a truth value, so a failure does not print two texts of 4 MiB.
    EXPECT_TRUE(fake.requests()[1].second == command);
    ASSERT_TRUE(waitUntil([&] { return ipc.isIdle() || end.has_value(); }, "the answer"));
    EXPECT_FALSE(end.has_value());
}

} // namespace
} // namespace lullwick
