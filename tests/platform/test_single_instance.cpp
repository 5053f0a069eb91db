// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the program on one profile would write over each other's notes: the second start
// hands over to the first. They meet in a folder only their user reaches, and never hand anything
// to another user's program.
#include "SingleInstance.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QTest>
#include <gtest/gtest.h>


using lectoria::platform::PrivateRuntimeFolder;
using lectoria::platform::SingleInstance;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

/// Sets an environment variable for one scope, and puts back what was there.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        if (value != nullptr) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (m_had) {
            ::setenv(m_name, m_old.c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

/// A throw-away folder with a short name: a local socket's whole path must fit in about a hundred
/// bytes, which the test folders named after their test do not leave.
class ShortFolder
{
public:
    ShortFolder()
    {
        char name[] = "/tmp/lsi-XXXXXX";
        m_path = ::mkdtemp(name) != nullptr ? fs::path(name) : fs::path();
    }
    ~ShortFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ShortFolder(const ShortFolder&) = delete;
    ShortFolder& operator=(const ShortFolder&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path Write(const fs::path& relative, const std::string& content) const
    {
        const fs::path file = m_path / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    fs::path m_path;
};

/// A folder of the test's own, mode 0700, used as XDG_RUNTIME_DIR.
fs::path PrivateFolder(const fs::path& path)
{
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

/// Starts the second copy on a thread of its own: it blocks while it waits for the answer, as a
/// second process would, and the first answers from the event loop.
SingleInstance::Outcome StartSecond(const QString& profile, const QString& library = QString())
{
    std::atomic<int> second{-1};
    std::thread starter([&] {
        SingleInstance other(profile);
        second = static_cast<int>(other.Start(library));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.load() >= 0; }, 10000));
    starter.join();
    return static_cast<SingleInstance::Outcome>(second.load());
}

TEST(SingleInstance, ASecondStartOnTheSameProfileHandsOverAndAnotherProfileRunsApart)
{
    ShortFolder folder;
    const std::string runtime = PrivateFolder(folder.path() / "run").string();
    const ScopedEnv session("XDG_RUNTIME_DIR", &runtime);
    const QString profile = QString::fromStdString((folder.path() / "Lectoria.ini").string());
    SingleInstance first(profile);
    std::vector<QString> requests;
    QObject::connect(&first, &SingleInstance::activationRequested,
                     [&requests](const QString& library) { requests.push_back(library); });
    ASSERT_EQ(first.Start(), SingleInstance::Outcome::Primary);
    EXPECT_EQ(first.problem(), QString());

    EXPECT_EQ(StartSecond(profile), SingleInstance::Outcome::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() == 1; }, 2000));
    EXPECT_EQ(requests, std::vector<QString>{QString()}) << "come forward, nothing else";

    // `--library B` on the second start: the first is asked to open B; any path travels whole.
    const QString library = QStringLiteral("/home/课文 库\nB");
    EXPECT_EQ(StartSecond(profile, library), SingleInstance::Outcome::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() == 2; }, 2000));
    EXPECT_EQ(requests.back(), library);

    SingleInstance elsewhere(QString::fromStdString((folder.path() / "Other.ini").string()));
    EXPECT_EQ(elsewhere.Start(), SingleInstance::Outcome::Primary);
}

// Whoever else may enter or own a folder could listen there in the program's place.
TEST(SingleInstance, TheLockAndTheSocketLieInAFolderOnlyThisUserReaches)
{
    ShortFolder folder;
    const std::string temp = PrivateFolder(folder.path() / "tmp").string();
    const ScopedEnv tmpdir("TMPDIR", &temp);
    const fs::path good = PrivateFolder(folder.path() / "good");
    const fs::path open = folder.path() / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    const fs::path theirs = PrivateFolder(folder.path() / "theirs");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
    }
    const fs::path file = folder.Write("file", "x");
    const fs::path fallback = fs::path(temp) / ("lectoria-" + std::to_string(::geteuid()));

    const struct
    {
        const char* name;
        std::optional<std::string> session; // XDG_RUNTIME_DIR; unset when empty
        bool sessionUsed;
    } cases[] = {
        {"the session's own folder", good.string(), true},
        {"unset", std::nullopt, false},
        {"empty", std::string(), false},
        {"a folder everyone may enter", open.string(), false},
        {"another user's folder", theirs.string(), !root},
        {"a file", file.string(), false},
        {"a relative path", std::string("run"), false},
        {"the shared temporary folder", std::string("/tmp"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv session("XDG_RUNTIME_DIR", c.session ? &*c.session : nullptr);
        QString why;
        const QString chosen = PrivateRuntimeFolder(&why);
        ASSERT_FALSE(chosen.isEmpty()) << why.toStdString();
        EXPECT_EQ(chosen.toStdString(), c.sessionUsed ? *c.session : fallback.string());
        struct stat info = {};
        ASSERT_EQ(::lstat(chosen.toLocal8Bit().constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700U);

        const SingleInstance instance(QString::fromStdString((folder.path() / "Lectoria.ini").string()));
        EXPECT_TRUE(instance.lockFileName().startsWith(chosen + QStringLiteral("/")));
        EXPECT_TRUE(instance.socketName().startsWith(chosen + QStringLiteral("/")));
    }

    // The program's own folder in the temporary folder, made beforehand by someone else (or
    // opened up), is not taken either.
    const ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    fs::permissions(fallback, fs::perms::all);
    EXPECT_EQ(PrivateRuntimeFolder().toStdString(), fallback.string()) << "its own folder is closed again";
    EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::all, fs::perms::owner_all);
    if (root) {
        ASSERT_EQ(::chown(fallback.c_str(), kNobody, kNobody), 0);
        const QString chosen = PrivateRuntimeFolder();
        EXPECT_NE(chosen.toStdString(), fallback.string());
        EXPECT_FALSE(chosen.isEmpty());
        EXPECT_FALSE(chosen.startsWith(QString::fromStdString(temp)));
    }
}

/// Another user's program listening on a local socket: it answers "ok" to anything, and counts
/// the bytes it was sent. Needs root, to become that user.
class ForeignListener
{
public:
    /// Listens at `path` (in a folder that user may write); when `moveTo` is given, the socket is
    /// moved there once it listens, as if it had been made there.
    explicit ForeignListener(const fs::path& path, const fs::path& moveTo = {})
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_done) != 0 || ::pipe(m_count) != 0) {
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(m_done[1]);
            ::close(m_count[0]);
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(1);
            }
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            ::unlink(path.c_str());
            if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(listener, 8) != 0) {
                ::_exit(1);
            }
            (void)!::write(ready[1], "y", 1);
            long received = 0;
            pollfd watched[2] = {{listener, POLLIN, 0}, {m_done[0], POLLIN, 0}};
            while (::poll(watched, 2, -1) > 0 && (watched[1].revents & (POLLIN | POLLHUP)) == 0) {
                const int client = ::accept(listener, nullptr, nullptr);
                pollfd reading = {client, POLLIN, 0};
                char buffer[256];
                while (::poll(&reading, 1, 300) > 0) {
                    const ssize_t got = ::read(client, buffer, sizeof buffer);
                    if (got <= 0) {
                        break;
                    }
                    received += got;
                }
                (void)!::write(client, "ok\n", 3);
                ::close(client);
            }
            (void)!::write(m_count[1], &received, sizeof received);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_done[0]);
        ::close(m_count[1]);
        char answer = 0;
        m_listening = m_child > 0 && ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        if (m_listening && !moveTo.empty()) {
            m_listening = ::rename(path.c_str(), moveTo.c_str()) == 0;
        }
    }
    ~ForeignListener() { Stop(); }

    bool listening() const { return m_listening; }

    /// Stops it; how many bytes it was sent.
    long Stop()
    {
        long received = -1;
        if (m_child > 0) {
            ::close(m_done[1]);
            if (::read(m_count[0], &received, sizeof received) != sizeof received) {
                received = -1;
            }
            ::close(m_count[0]);
            ::waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
        return received;
    }

private:
    pid_t m_child = -1;
    int m_done[2] = {-1, -1};
    int m_count[2] = {-1, -1};
    bool m_listening = false;
};

TEST(SingleInstance, AnotherUsersListenerIsNeverHandedTheRequest)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can start a program as another user";
    }
    ShortFolder folder;
    // The other user reaches the shared folder inside it, as everyone reaches /tmp.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path shared = folder.path() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string temp = shared.string();
    const ScopedEnv tmpdir("TMPDIR", &temp);
    const std::string runtime = PrivateFolder(folder.path() / "run").string();
    const ScopedEnv session("XDG_RUNTIME_DIR", &runtime);
    const QString profile = QString::fromStdString((folder.path() / "Lectoria.ini").string());

    // Listening in the shared temporary folder, on the name a copy's socket once had there.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(profile.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    ForeignListener predictable(shared / ("lectoria-" + hash.toStdString()));
    ASSERT_TRUE(predictable.listening());
    SingleInstance first(profile);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&activations] { ++activations; });
    ASSERT_EQ(first.Start(), SingleInstance::Outcome::Primary);
    EXPECT_EQ(StartSecond(profile), SingleInstance::Outcome::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 1; }, 2000)) << "the first copy was asked";
    EXPECT_EQ(predictable.Stop(), 0);

    // Someone with more rights put another user's socket where this profile's copies meet, while
    // the lock is held: the listener is not this user's program, so it is not asked anything and
    // this copy runs.
    ShortFolder other;
    const std::string otherRuntime = PrivateFolder(other.path() / "run").string();
    const ScopedEnv otherSession("XDG_RUNTIME_DIR", &otherRuntime);
    SingleInstance second(profile);
    QLockFile held(second.lockFileName());
    ASSERT_TRUE(held.tryLock(0));
    ForeignListener planted(shared / "planted", second.socketName().toStdString());
    ASSERT_TRUE(planted.listening());
    EXPECT_EQ(second.Start(QStringLiteral("/secret/library")), SingleInstance::Outcome::Unguarded);
    EXPECT_TRUE(second.problem().contains(QStringLiteral("不是本用户"))) << second.problem().toStdString();
    EXPECT_EQ(planted.Stop(), 0);
}

// The runtime folder is full or read-only: that is said as it is, not as a copy that does not
// answer, and this copy runs; a copy that does run is still found.
TEST(SingleInstance, ARuntimeFolderThatCannotTakeTheLockIsToldAsItIs)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a small file system can only be mounted by root";
    }
    ShortFolder folder;
    const fs::path runtime = folder.path() / "run";
    fs::create_directories(runtime);
    ASSERT_EQ(::mount("tmpfs", runtime.c_str(), "tmpfs", 0, "size=16k,mode=0700"), 0);
    const std::string runtimeText = runtime.string();
    const ScopedEnv session("XDG_RUNTIME_DIR", &runtimeText);
    const QString profile = QString::fromStdString((folder.path() / "Lectoria.ini").string());
    const QString otherProfile = QString::fromStdString((folder.path() / "Other.ini").string());

    SingleInstance running(otherProfile);
    ASSERT_EQ(running.Start(), SingleInstance::Outcome::Primary);
    {
        std::ofstream filler(runtime / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    SingleInstance full(profile);
    EXPECT_EQ(full.Start(), SingleInstance::Outcome::Unguarded);
    EXPECT_TRUE(full.problem().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << full.problem().toStdString();
    EXPECT_FALSE(full.problem().contains(QStringLiteral("没有响应"))) << full.problem().toStdString();
    EXPECT_EQ(StartSecond(otherProfile), SingleInstance::Outcome::HandedOver) << "the running copy is still found";

    ::umount2(runtime.c_str(), MNT_DETACH);

    const fs::path frozen = folder.path() / "frozen";
    fs::create_directories(frozen);
    ASSERT_EQ(::mount("tmpfs", frozen.c_str(), "tmpfs", 0, "size=16k,mode=0700"), 0);
    const bool readOnlyMounted = ::mount(nullptr, frozen.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    const std::string frozenText = frozen.string();
    const ScopedEnv frozenSession("XDG_RUNTIME_DIR", &frozenText);
    SingleInstance readOnly(profile);
    const SingleInstance::Outcome outcome = readOnly.Start();
    ::umount2(frozen.c_str(), MNT_DETACH);
    ASSERT_TRUE(readOnlyMounted);
    EXPECT_EQ(outcome, SingleInstance::Outcome::Unguarded);
    EXPECT_TRUE(readOnly.problem().contains(QString::fromLocal8Bit(std::strerror(EROFS))))
        << readOnly.problem().toStdString();
}

// The program itself as the second start: `lectoria --library B` while a copy runs hands B to it.
TEST(SingleInstance, TheProgramStartedAgainHandsItsLibraryToTheRunningCopy)
{
    ShortFolder folder;
    const std::string runtime = PrivateFolder(folder.path() / "run").string();
    const ScopedEnv session("XDG_RUNTIME_DIR", &runtime);
    const std::string config = (folder.path() / "config").string();
    const ScopedEnv configHome("XDG_CONFIG_HOME", &config);
    // The profile the program names its copies by.
    SingleInstance first(QString::fromStdString(config + "/Lectoria/Lectoria.ini"));
    std::vector<QString> requests;
    QObject::connect(&first, &SingleInstance::activationRequested,
                     [&requests](const QString& library) { requests.push_back(library); });
    ASSERT_EQ(first.Start(), SingleInstance::Outcome::Primary);

    const fs::path library = folder.path() / "library B";
    std::atomic<int> status{-1};
    std::thread starter([&] {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            (void)!::chdir(folder.path().c_str());
            ::execl(LECTORIA_PROGRAM, LECTORIA_PROGRAM, "--library", "library B", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int code = 0;
        ::waitpid(child, &code, 0);
        status = WIFEXITED(code) ? WEXITSTATUS(code) : 128 + WTERMSIG(code);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.load() >= 0; }, 60000));
    starter.join();
    EXPECT_EQ(status.load(), 0) << "the second start handed over and left";
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.size() == 1; }, 2000));
    EXPECT_EQ(requests.front().toStdString(), library.string());
}

} // namespace
