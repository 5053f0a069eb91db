// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>

#include <QElapsedTimer>
#include <QObject>

#include "reading/ReadingLoop.h"

class QTimer;

namespace lectoria::ui {

/// The reading loop's clock in the window: the poll and the loop's waits as timers on the
/// window's thread. Nothing waits in place; the window keeps handling events while they run.
class ReadingTimers : public QObject, public reading::IReadingClock
{
    Q_OBJECT

public:
    ReadingTimers(std::function<void()> onPoll, std::function<void(Wait)> onWaitEnded, QObject* parent = nullptr);

    void StartPolling() override;
    void StopPolling() override;
    void StartWait(Wait wait, int ms) override;
    void CancelWait(Wait wait) override;
    bool isWaiting(Wait wait) const;

private:
    struct PendingWait
    {
        QTimer* timer = nullptr;
        QElapsedTimer since;
        int ms = 0;
    };
    PendingWait& Of(Wait wait) { return m_waits[static_cast<std::size_t>(wait)]; }
    void Expired(Wait wait);

    std::function<void()> m_onPoll;
    std::function<void(Wait)> m_onWaitEnded;
    QTimer* m_poll = nullptr;
    std::array<PendingWait, 2> m_waits;
};

} // namespace lectoria::ui
