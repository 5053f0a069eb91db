// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadingTimers.h"

#include <algorithm>

#include <QTimer>

namespace lectoria::ui {

ReadingTimers::ReadingTimers(std::function<void()> onPoll, std::function<void(Wait)> onWaitEnded, QObject* parent)
    : QObject(parent), m_onPoll(std::move(onPoll)), m_onWaitEnded(std::move(onWaitEnded))
{
    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, [this] { m_onPoll(); });
    for (const Wait wait : {Wait::Interval, Wait::Settle}) {
        PendingWait& pending = Of(wait);
        pending.timer = new QTimer(this);
        pending.timer->setSingleShot(true);
        // Qt's default timer for waits of 2 s and more may fire up to 5 % early; a precise one
        // may still wake a fraction of a millisecond early, so the elapsed time decides.
        pending.timer->setTimerType(Qt::PreciseTimer);
        connect(pending.timer, &QTimer::timeout, this, [this, wait] { Expired(wait); });
    }
}

void ReadingTimers::StartPolling()
{
    m_poll->start();
}

void ReadingTimers::StopPolling()
{
    m_poll->stop();
}

void ReadingTimers::StartWait(Wait wait, int ms)
{
    PendingWait& pending = Of(wait);
    pending.ms = std::max(ms, 0);
    pending.since.start();
    pending.timer->start(pending.ms);
}

void ReadingTimers::CancelWait(Wait wait)
{
    Of(wait).timer->stop();
}

bool ReadingTimers::isWaiting(Wait wait) const
{
    return m_waits[static_cast<std::size_t>(wait)].timer->isActive();
}

void ReadingTimers::Expired(Wait wait)
{
    PendingWait& pending = Of(wait);
    const qint64 left = pending.ms - pending.since.elapsed();
    if (left > 0) {
        pending.timer->start(static_cast<int>(left));
        return;
    }
    // The timer is idle again before the loop hears of it, so the loop may start the next wait.
    m_onWaitEnded(wait);
}

} // namespace lectoria::ui
