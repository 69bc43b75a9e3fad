// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <ui/system/SingleInstance.h>
#include <unistd.h>
#include <vector>

using lullwick::SingleInstance;

namespace {

// A later start that reached the first one, as far as that start can tell.
bool reaches(const QString& path) {
    // The two starts share this process, so a request sent here may still be waiting when the call
    // returns. Callers wait for the signal before they count.
    SingleInstance start(path);
    // The role alone would not do: a start that finds the claim held but cannot get through is
    // secondary as well, and then problem() holds a text.
    return start.claim() == SingleInstance::Role::secondary && start.problem().isEmpty();
}

// Counts this process's entries in /proc/self/fd. QDir::System is needed because the links of
// sockets and pipes point at no real file, and QDir leaves such links out otherwise. Reading the
// folder takes a descriptor that is itself counted, so compare two results with each other rather
// than with a fixed number.
qsizetype openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// The highest number can be the one the listing itself used, which is closed again on return. A
// limit built on it may therefore leave a number free.
int highestDescriptor() {
    int highest = 0;
    const QStringList names =
        QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // A name that is no number gives 0 from toInt(), which cannot raise the maximum.
        highest = std::max(highest, name.toInt());
    }
    return highest;
}

/// A peer that connects and, unless told what, says nothing.
class RawPeer {
public:
    // Uses plain system calls so that each peer costs this process exactly one descriptor, which
    // the flood test subtracts. A failed socket() leaves -1 in fd_; connect() then fails too and
    // connected() is false.
    explicit RawPeer(const QString& path, QByteArrayView says = {})
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Zeroed first, so that the byte after the copied name ends it. The path must therefore be
        // shorter than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::copy(name.begin(), name.end(), address.sun_path);
        // With nothing to say, send() is asked for 0 bytes and returns 0, which equals
        // says.size(), so a silent peer still counts as connected. MSG_NOSIGNAL turns a peer that
        // has already gone into a failed call instead of a SIGPIPE that would end the test
        // program.
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
            ::send(fd_, says.data(), static_cast<size_t>(says.size()), MSG_NOSIGNAL) == says.size();
    }
    // The destructor closes fd_, so a copy would close the same number twice, perhaps after it was
    // given to something else. Lists therefore hold peers by unique_ptr.
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    ~RawPeer() { ::close(fd_); }
    bool connected() const { return connected_; }
    /// The other end closed the connection.
    bool hungUp() const {
        // recv() gives 0 at the end of the stream and -1 while the connection is open with nothing
        // to read. MSG_DONTWAIT keeps the call from blocking, so a test can ask again and again
        // while events run. The tests ask it of peers that sent nothing; an end closed with unread
        // bytes can show as an error instead of 0.
        char byte = 0;
        return ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

// True for an empty list as well, so callers fill the list and check each connection first.
bool allHungUp(const std::vector<std::unique_ptr<RawPeer>>& peers) {
    return std::all_of(peers.begin(), peers.end(), [](const auto& peer) { return peer->hungUp(); });
}

// Uses lstat(), so a symbolic link to a socket does not pass for one. A missing path gives false.
bool isSocket(const QString& path) {
    // The word struct is needed: the function stat() hides the type of the same name.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Given to the constructor where a test waits for silent peers to be hung up on. It has to stay
// well below the five seconds that the QTRY macros wait by default.
constexpr std::chrono::milliseconds shortSilence{200};

} // namespace

// Plays the first run and the later starts as objects in one process, each test with a temporary
// folder of its own. The claim must therefore hold between two objects of the same process; a lock
// owned by the process as a whole would let both become primary. It also means that a process
// number in a problem text is this program's own, and that descriptor counts include both ends of
// a connection.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartAsksTheFirstToShowItself() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        // Connected before the second start exists, so no request can slip past uncounted.
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        SingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        // wait() returns true for a signal that comes after it was called, and it runs the event
        // loop in which the first one takes the request.
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.count(), 1);
    }

    // A primary that listens only once its icon is up holds the claim from the start.
    void aPrimaryThatListensLaterIsReachedOnceItListens() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(SingleInstance::Listening::later), SingleInstance::Role::primary);
        // The claim rests on the lock, so a primary that is not listening yet has no socket to
        // show for it.
        QVERIFY(!QFile::exists(path));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        {
            // Gone again before listen() is called. The single signal counted at the end must then
            // come from the later start, not from this one.
            SingleInstance early(path);
            QCOMPARE(early.claim(), SingleInstance::Role::secondary);
            QVERIFY(early.problem().contains(QString::number(QCoreApplication::applicationPid())));
        }
        first.listen();
        // Called twice on purpose: the second call must neither fail nor take the socket away, as
        // the start after it is still answered.
        first.listen();
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
        QVERIFY(later.problem().isEmpty());
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.count(), 1);
    }

    void aNewRunTakesOverOnceTheFirstEnded() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        {
            SingleInstance ended(path);
            QCOMPARE(ended.claim(), SingleInstance::Role::primary);
        }
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        // Shows that the new run really holds the claim and did not merely report it.
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
    }

    void otherMessagesAreIgnored() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(path);
        QVERIFY(stranger.waitForConnected(2000));
        // A whole line, newline included, so it is turned down for what it says and not for being
        // incomplete.
        stranger.write("quit\n");
        QVERIFY(stranger.waitForBytesWritten(2000));
        // The stranger does not disconnect itself, so this state comes from the first one hanging
        // up. Waiting for it puts the count below after the message was dealt with; counted
        // earlier, 0 would prove nothing.
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(asked.count(), 0);
    }

    // Whatever a peer sends or leaves unsent, the first one keeps answering later starts.
    void aPeerThatDoesNotAskProperlyLeavesLaterStartsAnswered_data() {
        QTest::addColumn<QByteArray>("sent");
        // The peer keeps its end open after sending.
        QTest::addColumn<bool>("peerStays");
        // The first one ends the connection itself, having read all it takes.
        QTest::addColumn<bool>("hungUp");
        // Signals the peer itself causes. The later start in the test adds one more, so "show
        // twice" expects 1 + 1 = 2 in all.
        QTest::addColumn<int>("shows");
        // False for hungUp means that the peer's state is not looked at, not that the connection
        // must stay open.
        QTest::newRow("nothing, then gone") << QByteArray() << false << false << 0;
        QTest::newRow("nothing, and stays") << QByteArray() << true << false << 0;
        QTest::newRow("show without its newline, then gone")
            << QByteArray("show") << false << false << 0;
        // One line of 104 characters before its newline. The "show" at its end must not be taken
        // for a line of its own once the first part was read.
        QTest::newRow("a line longer than 64 bytes") << QByteArray(100, 'x') + "show\n"
                                                     << true << true << 0;
        // The first line decides: a proper request after it is not acted on.
        QTest::newRow("show after another line")
            << QByteArray("hello\nshow\n") << true << true << 0;
        QTest::newRow("show twice") << QByteArray("show\nshow\n") << true << true << 1;
        QTest::newRow("show, and stays") << QByteArray("show\n") << true << true << 1;
    }
    void aPeerThatDoesNotAskProperlyLeavesLaterStartsAnswered() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, peerStays);
        QFETCH(bool, hungUp);
        QFETCH(int, shows);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QLocalSocket peer;
        peer.connectToServer(path);
        QVERIFY(peer.waitForConnected(2000));
        // waitForBytesWritten() would report failure with nothing to write, so the silent rows
        // skip it.
        if (!sent.isEmpty()) {
            peer.write(sent);
            QVERIFY(peer.waitForBytesWritten(2000));
        }
        if (!peerStays) {
            peer.disconnectFromServer();
        }
        // Runs while a peer that stays still has its connection open, which shows that one
        // unfinished peer does not hold up the next.
        QVERIFY(reaches(path));
        QTRY_COMPARE(asked.count(), shows + 1);
        if (hungUp) {
            QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        }
        // QTRY_COMPARE stops at the first match. Another turn of the loop gives a surplus signal
        // the chance to show before the count is compared again.
        QCoreApplication::processEvents();
        QCOMPARE(asked.count(), shows + 1);
    }

    void everyStartInARowIsAnswered() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        // The second round comes after the first one took all of the first.
        for (int round = 1; round <= 2; ++round) {
            // The three starts follow each other without a wait between them, so the first one may
            // find several connections ready at once and must take them all.
            for (int start = 0; start < 3; ++start) {
                QVERIFY(reaches(path));
            }
            // The spy is not cleared between rounds: 3 signals after the first round, 6 after the
            // second.
            QTRY_COMPARE(asked.count(), 3 * round);
        }
    }

    // Whatever the umask, and the run's end removes the socket but leaves the lock file.
    void theSocketIsTheUsersAloneAndGoesWithItsRun() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        const QByteArray name = QFile::encodeName(path);
        {
            SingleInstance first(path);
            {
                // With a umask of 0 nothing is masked away, so access for others stays off only if
                // the first one sees to it itself.
                const mode_t before = ::umask(0);
                // The umask belongs to the whole process, and QCOMPARE returns from the test when
                // it fails. The guard puts the old value back on that way out too.
                const auto restore = qScopeGuard([before] { ::umask(before); });
                QCOMPARE(first.claim(), SingleInstance::Role::primary);
            }
            struct stat info {};
            QCOMPARE(::lstat(name.constData(), &info), 0);
            QVERIFY(S_ISSOCK(info.st_mode));
            QCOMPARE(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
        }
        struct stat info {};
        // The inner block has ended the first run by now, so lstat() finding nothing means that
        // the run took its socket along.
        QCOMPARE(::lstat(name.constData(), &info), -1);
        QVERIFY(QFileInfo(path + QStringLiteral(".lock")).isFile());
    }

    // The socket is not made at the path cut short, which would be another file.
    void aPathTooLongForASocketLeavesTheFirstRunUnreachable() {
        QTemporaryDir runtime;
        // The name alone, at 120 bytes, is longer than the 108 that sun_path holds on Linux,
        // however short the temporary folder's path is.
        const QString name(120, u'l');
        const QString path = runtime.filePath(name);
        SingleInstance first(path);
        // Being primary does not depend on the socket: the lock has no such length limit.
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        SingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        QVERIFY(second.problem().contains(QString::number(QCoreApplication::applicationPid())));
        // Lists the whole folder, sockets included through QDir::System, so a socket under a
        // shortened name would show up beside the lock file.
        QCOMPARE(
            QDir(runtime.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{name + QStringLiteral(".lock")});
    }

    // A connection's descriptor goes when the connection ends, and those still open go with
    // the run.
    void noDescriptorOutlivesItsConnection() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        // The first round only gets Qt to open the descriptors it keeps once it watches one.
        for (int round = 0; round < 2; ++round) {
            const qsizetype beforeRun = openDescriptors();
            {
                // Declared before the first run, so it is destroyed after it. The run thus ends
                // with this connection still open and has to close its own end.
                QLocalSocket idle;
                auto first = std::make_unique<SingleInstance>(path);
                QCOMPARE(first->claim(), SingleInstance::Role::primary);
                QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
                QVERIFY(reaches(path));
                QTRY_COMPARE(asked.count(), 1);
                // Measured after one start was answered, so what the first one opens just once is
                // already part of the number.
                const qsizetype listening = openDescriptors();
                QLocalSocket stranger;
                stranger.connectToServer(path);
                QVERIFY(stranger.waitForConnected(2000));
                stranger.write("quit\n");
                QVERIFY(stranger.waitForBytesWritten(2000));
                // Gives this end's descriptor back; otherwise the count could not return to the
                // earlier number while the stranger is still in scope.
                stranger.disconnectFromServer();
                for (int start = 0; start < 3; ++start) {
                    QVERIFY(reaches(path));
                }
                // One signal from before and three from these starts. The stranger's line adds
                // none.
                QTRY_COMPARE(asked.count(), 4);
                QTRY_COMPARE(openDescriptors(), listening);
                // Taken before the start after it, which is answered.
                idle.connectToServer(path);
                QVERIFY(idle.waitForConnected(2000));
                // Connections are taken in the order they came. Once this start is counted, the
                // idle one before it has been accepted too and holds a descriptor in the first
                // run.
                QVERIFY(reaches(path));
                QTRY_COMPARE(asked.count(), 5);
            }
            if (round == 1) {
                QCOMPARE(openDescriptors(), beforeRun);
            }
        }
    }

    // A start that cannot reach the first one (its socket is not there yet, or a connect timed
    // out) must still not become a second running Lullwick.
    void anUnreachableFirstRunStillHoldsTheClaim() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        // Takes the socket away but leaves the lock held, so the second start has nothing to
        // connect to.
        QVERIFY(QFile::remove(path));
        SingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        // A start that failed to connect must not put up a socket of its own in the first one's
        // place.
        QVERIFY(!QFile::exists(path));
    }

    // What a run that was killed leaves behind: a lock naming a process that is gone.
    void aLockLeftByAnEndedProcessIsTakenOver() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        QProcess ended;
        // The program "true" ends at once, which gives a process number that was real and is free
        // again.
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted(5000));
        // Read before the wait, because QProcess gives 0 once the process has finished.
        const qint64 endedId = ended.processId();
        QVERIFY(ended.waitForFinished(5000));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Three lines: the process number, the program name and the host name. No lock is held on
        // the file, as after a run that was killed.
        lock.write(QByteArray::number(endedId) + "\ntest_SingleInstance\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
    }

    // A start that finds the first one starting says so, instead of ending as if it had shown
    // the window.
    void anUnreachableFirstRunIsSaidSo() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QVERIFY(first.problem().isEmpty());
        QVERIFY(QFile::remove(path));
        SingleInstance second(path);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        // The text names the process that holds the claim, which is this program, as both objects
        // live in it.
        QVERIFY(second.problem().contains(QString::number(QCoreApplication::applicationPid())));
    }

    // Many starts at once: one has just taken the lock and not yet written its number.
    void aHolderThatHasNotNamedItselfIsNotCalledProcessZero() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The test plays the holder: the file is locked but empty. An flock() lock belongs to the
        // open file, so it also keeps out another open of the same file within this process.
        QCOMPARE(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
        SingleInstance start(path);
        QCOMPARE(start.claim(), SingleInstance::Role::secondary);
        QVERIFY(start.problem().contains(QStringLiteral("already running")));
        // An empty file read as a number gives 0, and a text naming process 0 would mislead. The
        // word must be missing altogether.
        QVERIFY(!start.problem().contains(QStringLiteral("process")));
    }

    // The rows differ in what the file says, while none of them holds a lock on it. The last one
    // names this program's parent with its matching executable and host name, so the contents
    // alone look like a running holder.
    void aLockNoLiveLullwickHoldsIsTakenOver_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\xff not a lock\n\n\n");
        QTest::newRow("a number only") << QByteArray("123");
        // A process number can be taken again by another program; only the lock counts.
        QTest::newRow("a live process that holds no lock")
            << QByteArray::number(getppid()) + '\n' +
                   QFileInfo(QStringLiteral("/proc/%1/exe").arg(getppid()))
                       .symLinkTarget()
                       .section(u'/', -1)
                       .toUtf8() +
                   '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    }
    void aLockNoLiveLullwickHoldsIsTakenOver() {
        QFETCH(QByteArray, contents);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        lock.close();
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        QVERIFY(next.problem().isEmpty());
        SingleInstance later(path);
        QCOMPARE(later.claim(), SingleInstance::Role::secondary);
        // An empty problem means that the later start got through, so the run that took over is
        // listening as well.
        QVERIFY(later.problem().isEmpty());
    }

    void aLinkAtTheLockIsRemovedAndNotFollowed_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file") << false;
        QTest::newRow("dangling") << true;
    }
    void aLinkAtTheLockIsRemovedAndNotFollowed() {
        QFETCH(bool, dangling);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        const QString target = runtime.filePath(QStringLiteral("precious"));
        const QByteArray precious("keep me\n");
        if (!dangling) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(precious);
        }
        // The link stands in the lock's place and points at the target, which exists in one row
        // only.
        QVERIFY(QFile::link(target, path + QStringLiteral(".lock")));
        SingleInstance next(path);
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
        struct stat info {};
        // Looks at the entry itself. stat() would follow a link that was left there and report the
        // target as a regular file.
        QCOMPARE(::lstat(QFile::encodeName(path + QStringLiteral(".lock")).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        // Opening a dangling link for writing would create its target, so a target that is still
        // missing shows that the link was not followed.
        if (dangling) {
            QVERIFY(!QFile::exists(target));
        } else {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Truncating the target or writing a process number into it would change these bytes.
            QCOMPARE(file.readAll(), precious);
        }
    }

    // Connections that never say anything are few at a time and short-lived: later starts are
    // answered throughout, and the first one's descriptors do not grow with the flood.
    void aFloodOfSilentConnectionsIsCappedAndTimedOut() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path, nullptr, shortSilence);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        const qsizetype listening = openDescriptors();
        constexpr int flood = 300;
        std::vector<std::unique_ptr<RawPeer>> silent;
        for (int i = 0; i < flood; ++i) {
            // No events run between these connects, so the connections have to wait in the
            // listening socket's queue, and the flood must fit into it.
            silent.push_back(std::make_unique<RawPeer>(path));
            QVERIFY(silent.back()->connected());
        }
        QVERIFY(reaches(path));
        QTRY_COMPARE(asked.count(), 1);
        // Of the increase, 300 descriptors are the peers' own ends in this process. What is left
        // are the ends the first one holds, which must not exceed its cap: from 20 at the start,
        // 330 open now would mean 10 held.
        QVERIFY(openDescriptors() - listening - flood <=
                static_cast<qsizetype>(SingleInstance::mostConnections));
        QTRY_VERIFY(allHungUp(silent));
        // The peers keep their ends open, so the number comes down to listening + 300 and no
        // further.
        QTRY_COMPARE(openDescriptors(), listening + flood);
        QVERIFY(reaches(path));
        QTRY_COMPARE(asked.count(), 2);
    }

    // The program running out of descriptors, while held connections can give theirs back or
    // while none is held, neither takes the socket away nor stops later starts being answered.
    void runningOutOfDescriptorsKeepsTheSocket_data() {
        QTest::addColumn<int>("spare");
        QTest::newRow("a few to spare") << 3;
        QTest::newRow("none to spare") << 0;
    }
    void runningOutOfDescriptorsKeepsTheSocket() {
        QFETCH(int, spare);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        SingleInstance first(path, nullptr, shortSilence);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        // No events run until descriptors are scarce, so these connections are still waiting to be
        // accepted then.
        std::vector<std::unique_ptr<RawPeer>> silent;
        for (int i = 0; i < 40; ++i) {
            silent.push_back(std::make_unique<RawPeer>(path));
            QVERIFY(silent.back()->connected());
        }
        // Comes behind the 40 silent ones in the queue, so it is reached once they have been
        // accepted.
        const RawPeer asking(path, "show\n");
        QVERIFY(asking.connected());

        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &before); });
        // Lowers the soft limit alone. The hard one stays, so the process may raise the soft one
        // again afterwards.
        rlimit scarce = before;
        // The limit is one more than the highest number allowed: with 57 as the highest open
        // descriptor it becomes 58, and 57 is still within it.
        scarce.rlim_cur = static_cast<rlim_t>(highestDescriptor() + 1);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &scarce), 0);
        // Every free number below the limit taken, then a few given back.
        std::vector<int> filler;
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
            filler.push_back(fd);
        }
        // Makes sure that the loop ended for lack of descriptors and not because descriptor 0
        // could not be copied. It must follow the loop directly, before another call changes
        // errno.
        QCOMPARE(errno, EMFILE);
        // Gives the numbers back if a check below fails and returns early. It captures the list by
        // reference, so it closes just what is still in it at that time.
        const auto freeFiller = qScopeGuard([&] {
            for (const int fd : filler) {
                ::close(fd);
            }
        });
        for (int i = 0; i < spare && !filler.empty(); ++i) {
            ::close(filler.back());
            // Taken off the list as well, or the number would be closed a second time after
            // something else had got it.
            filler.pop_back();
        }
        // Several turns, so that the first one meets the shortage more than once and not just on
        // its first try.
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
        }
        QVERIFY(isSocket(path));
        // With none to spare nothing can be accepted yet, so that row expects its answer after the
        // descriptors are given back.
        if (spare > 0) {
            // The silent ones make room for the one that asks.
            QTRY_COMPARE(asked.count(), 1);
        }
        for (const int fd : filler) {
            ::close(fd);
        }
        // Emptied so that the guard does not close these numbers again when the test ends; by then
        // they may belong to new connections.
        filler.clear();
        ::setrlimit(RLIMIT_NOFILE, &before);

        // For the row with spare descriptors this request was counted before, and it must not be
        // counted twice. For the other row it is answered now, having waited in the queue.
        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(isSocket(path));
        QVERIFY(reaches(path));
        QTRY_COMPARE(asked.count(), 2);
        QTRY_VERIFY(allHungUp(silent));
    }

    // A folder in the lock's place cannot be taken over, and nobody answers.
    void aStartThatCanNeitherRunNorReachTheFirstSaysWhy() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("lullwick.socket"));
        QVERIFY(QDir().mkpath(path + QStringLiteral(".lock")));
        SingleInstance start(path);
        // Neither primary nor secondary: the lock cannot be taken, and there is no sign of another
        // run to hand over to.
        QCOMPARE(start.claim(), SingleInstance::Role::unavailable);
        QVERIFY(start.problem().contains(path + QStringLiteral(".lock")));
        // The folder is not this program's to remove, so it must still be there.
        QVERIFY(QFileInfo(path + QStringLiteral(".lock")).isDir());
    }
};

// Makes a QCoreApplication without a GUI, which is enough for the event loop and the process
// number the tests use.
QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_SingleInstance.moc"
