// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QWidget>

namespace lectoria::ui {

/// The sign that the learner is being recorded: a red dot, the time recorded so far and a bar
/// that follows how loud the microphone hears them, so that a silent or muted input shows at once.
class RecordingMeter : public QWidget
{
    Q_OBJECT

public:
    explicit RecordingMeter(QWidget* parent = nullptr);

    /// `level` from 0 (silence) to 1 (full scale), as the recorder measures it.
    void Show(double level, std::int64_t recordedMs);

    double level() const { return m_level; }
    /// "0:03": the time shown beside the dot.
    QString elapsedText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0.0;
    std::int64_t m_recordedMs = 0;
};

} // namespace lectoria::ui
