// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace lectoria::platform {

/// A folder only this user can reach, for the single-instance lock and socket: $XDG_RUNTIME_DIR
/// when it is a folder of this user's that nobody else may enter, else a folder of this user's
/// own made with mode 0700 (under the temporary folder, else under the user's cache folder). A
/// folder someone else made or may enter is never used: whoever listens in a shared folder could
/// answer for this program. Empty, with `why` set, when there is none.
QString PrivateRuntimeFolder(QString* why = nullptr);

/// One running program per user profile: two copies on the same lessons would write over each
/// other's notes. The first start holds a lock file and listens on a local socket, both in the
/// user's private runtime folder; a second start hands its request (come forward, or open another
/// library) to the first and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Primary,    ///< this is the one running copy
        HandedOver, ///< another copy runs and took the request
        Failed,     ///< another copy holds the lock but did not answer
        Unguarded,  ///< no copy could be found or kept out (see problem()); this one runs anyway
    };

    /// `key` names the profile (its file); copies on different profiles do not meet.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the running copy, or hands the request to the one that runs: an empty `library`
    /// asks it to come forward, a folder asks it to open that library.
    Outcome Start(const QString& library = QString());

    /// Why Start failed or ran unguarded, in words for the user; empty otherwise.
    QString problem() const { return m_problem; }
    /// The lock file and the socket this profile's copies meet at (empty without a private folder).
    QString lockFileName() const { return m_lockPath; }
    QString socketName() const { return m_serverName; }

signals:
    /// A second start asked this copy to come forward, and to open `library` when that is not empty.
    void activationRequested(const QString& library);

private:
    void Answer(QLocalSocket* client);

    QString m_lockPath;
    QString m_serverName;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace lectoria::platform
