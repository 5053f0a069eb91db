// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace lectoria::platform {

/// Turns SIGINT, SIGTERM and SIGHUP (Ctrl-C, shutdown, log-out, a closed terminal) into one signal
/// on the event loop, so the program leaves through one path that writes what the user typed.
/// The handler only writes one byte to a socket; everything else runs on the main thread.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lectoria::platform
