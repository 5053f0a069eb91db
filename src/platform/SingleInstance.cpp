// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace lectoria::platform {

namespace {

constexpr int kAnswerTimeoutMs = 3000;

#ifdef Q_OS_UNIX

// The longest name a local socket may have leaves room for the socket's own file name.
constexpr int kLongestFolder = static_cast<int>(sizeof(sockaddr_un::sun_path)) - 40;

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Whether `path` is a folder of this user's that no one else may enter. `ours` says the program
/// made it: a wrong mode is then put right. A folder the session names (XDG_RUNTIME_DIR) is only
/// looked at, and may be reached through a link.
bool IsPrivateFolder(const QString& path, bool ours, QString& why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if ((ours ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info)) != 0) {
        why = QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = QStringLiteral("%1: 不是文件夹").arg(path);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        why = QStringLiteral("%1: 属于另一个用户").arg(path);
        return false;
    }
    if ((info.st_mode & 077) != 0 && !(ours && ::chmod(name.constData(), 0700) == 0)) {
        why = QStringLiteral("%1: 其他用户也能进入").arg(path);
        return false;
    }
    if (path.size() > kLongestFolder) {
        why = QStringLiteral("%1: 路径太长，放不下本地套接字").arg(path);
        return false;
    }
    return true;
}

/// Makes the folder `path` with mode 0700 unless it is there, then checks it as IsPrivateFolder.
bool MakePrivateFolder(const QString& path, QString& why)
{
    QDir().mkpath(QFileInfo(path).path());
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        why = QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
        return false;
    }
    return IsPrivateFolder(path, true, why);
}

/// Whether the program at the other end of `socket` runs as this user.
bool PeerIsThisUser(qintptr socket)
{
#ifdef SO_PEERCRED
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(static_cast<int>(socket), &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

#else

bool PeerIsThisUser(qintptr)
{
    return true; // a named pipe of the user's session
}

#endif

/// Why nothing can be written in `folder`: QLockFile only says that it failed. Tries a small file.
QString WhyNotWritable(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral(".lectoria-probe-%1").arg(QCoreApplication::applicationPid())));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return probe.errorString();
    }
    const bool written = probe.write(QByteArray(4096, '\0')) == 4096 && probe.flush();
    const QString why = probe.errorString();
    probe.close();
    probe.remove();
    return written ? QStringLiteral("原因不明") : why;
}

QByteArray Request(const QString& library)
{
    return library.isEmpty() ? QByteArrayLiteral("show\n") : "library " + library.toUtf8().toBase64() + '\n';
}

} // namespace

QString PrivateRuntimeFolder(QString* why)
{
#ifdef Q_OS_UNIX
    QStringList reasons;
    QString reason;
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty() && QDir::isAbsolutePath(session)) {
        if (IsPrivateFolder(session, false, reason)) {
            return session;
        }
        reasons << QStringLiteral("XDG_RUNTIME_DIR ") + reason;
    }
    const QString own = QStringLiteral("lectoria-%1").arg(::geteuid());
    for (const QString& folder :
         {QDir(QDir::tempPath()).filePath(own),
          QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath(own)}) {
        if (MakePrivateFolder(folder, reason)) {
            return folder;
        }
        reasons << reason;
    }
    if (why != nullptr) {
        *why = reasons.join(QStringLiteral("；"));
    }
    return QString();
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QDir().mkpath(folder) && why != nullptr) {
        *why = QStringLiteral("%1: 无法建立").arg(folder);
    }
    return folder;
#endif
}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent)
{
    const QString name = QStringLiteral("lectoria-") +
                         QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    QString why;
    const QString folder = PrivateRuntimeFolder(&why);
    if (folder.isEmpty()) {
        m_problem = QStringLiteral("找不到只有本用户能进入的运行文件夹（%1），无法确认是否已有 Lectoria 在运行").arg(why);
        return;
    }
    m_lockPath = QDir(folder).filePath(name + QStringLiteral(".lock"));
#ifdef Q_OS_UNIX
    m_serverName = QDir(folder).filePath(name + QStringLiteral(".socket"));
#else
    m_serverName = name + QStringLiteral("-") + qEnvironmentVariable("USERNAME");
#endif
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::Start(const QString& library)
{
    if (m_lockPath.isEmpty()) {
        return Outcome::Unguarded;
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A copy that crashed leaves its lock behind; QLockFile sees that its process is gone.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(100)) {
        QLocalServer::removeServer(m_serverName);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = m_server->nextPendingConnection()) {
                Answer(client);
            }
        });
        if (!m_server->listen(m_serverName)) {
            m_problem = QStringLiteral("无法在 %1 等候以后启动的 Lectoria（%2）：再次启动时它不能转到这里")
                            .arg(m_serverName, m_server->errorString());
        }
        return Outcome::Primary;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // The lock file could not even be made (a full or read-only folder). A running copy would
        // have left its own lock file there, so none runs: this one goes on without the lock.
        m_problem = QStringLiteral("无法建立锁文件 %1（%2），无法确认是否已有 Lectoria 在运行")
                        .arg(m_lockPath, WhyNotWritable(QFileInfo(m_lockPath).path()));
        return Outcome::Unguarded;
    }
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kAnswerTimeoutMs)) {
        m_problem = QStringLiteral("Lectoria 已在运行，但没有响应切换请求（%1）").arg(socket.errorString());
        return Outcome::Failed;
    }
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        // Only someone with more rights than this user could listen in this user's own folder: it
        // is not the program, and it gets nothing.
        socket.abort();
        m_problem = QStringLiteral("%1 上等候的不是本用户的 Lectoria，已不予理会").arg(m_serverName);
        return Outcome::Unguarded;
    }
    socket.write(Request(library));
    socket.flush();
    // The answer may already be in the buffer, and the first copy hangs up right after it.
    while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerTimeoutMs)) {
    }
    if (!socket.canReadLine() || !socket.readLine().startsWith("ok")) {
        m_problem = QStringLiteral("Lectoria 已在运行，但没有响应切换请求");
        return Outcome::Failed;
    }
    return Outcome::HandedOver;
}

void SingleInstance::Answer(QLocalSocket* client)
{
    // The asking copy hangs up once it has read the answer: hanging up here could drop the answer
    // before it is read, and the copy would think nobody answered.
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    if (!PeerIsThisUser(client->socketDescriptor())) {
        client->abort();
        return;
    }
    const auto read = [this, client] {
        if (!client->canReadLine()) {
            return;
        }
        const QByteArray line = client->readLine().trimmed();
        client->write("ok\n");
        client->flush();
        emit activationRequested(line.startsWith("library ")
                                     ? QString::fromUtf8(QByteArray::fromBase64(line.mid(8)))
                                     : QString());
    };
    connect(client, &QLocalSocket::readyRead, this, read);
    read();
}

} // namespace lectoria::platform
