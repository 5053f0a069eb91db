// SPDX-License-Identifier: GPL-3.0-or-later
#include "CVolumeControl.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "ButtonStyle.h"
#include "MediaModule.h"

namespace lectoria::ui {

float ToLinearVolume(int channel)
{
    // Clamps to 0..kVolumeMax, then scales to 0..1. Out-of-range channels pin to silent or full.
    return static_cast<float>(std::clamp(channel, 0, kVolumeMax)) / static_cast<float>(kVolumeMax);
}

int ToChannelVolume(float linear)
{
    // The inverse of ToLinearVolume, rounded to the nearest step. Linear 0.5 gives half of
    // kVolumeMax, and values outside 0..1 are clamped first.
    return static_cast<int>(std::lround(std::clamp(linear, 0.0f, 1.0f) * static_cast<float>(kVolumeMax)));
}

// The player keeps one linear volume, so both channels report it.
ChannelVolume PlayerVolume::Get() const
{
    const int channel = ToChannelVolume(m_player.volume());
    return ChannelVolume{channel, channel};
}

void PlayerVolume::Set(ChannelVolume volume)
{
    // Sets the integer average of the two channels. For example, left 10 and right 11 give 10.
    m_player.setVolume(ToLinearVolume((volume.left + volume.right) / 2));
}

QRect VolumeGrowthRect(const QRect& target, int step)
{
    // A strip anchored at the target's bottom edge, kVolumeGrowthStep × step pixels tall, that
    // rises as step grows.
    const int bottom = target.y() + target.height();
    return QRect(target.x(), bottom - kVolumeGrowthStep * step, target.width(), kVolumeGrowthStep * step);
}

bool VolumeGrowthDone(const QRect& target, int step)
{
    // Done once the strip's top reaches or passes the target's top, that is when kVolumeGrowthStep
    // × step ≥ height. The last strip may stand taller than the target.
    return target.y() + target.height() - kVolumeGrowthStep * step <= target.y();
}

int SliderPositionForVolume(ChannelVolume volume)
{
    // Inverted: full volume sits at position 0 and silence at kVolumeMax.
    return kVolumeMax - (volume.left + volume.right) / 2;
}

ChannelVolume VolumeForSliderPosition(int position)
{
    const int channel = kVolumeMax - position;
    return ChannelVolume{channel, channel};
}

CVolumeControl::CVolumeControl(IVolume& volume, QWidget* parent) : QWidget(parent), m_volume(volume)
{
    // The control and its slider start hidden. Both are filtered so that a press on either counts
    // for `released`.
    setAutoFillBackground(true);
    m_slider = new QSlider(Qt::Vertical, this);
    m_slider->setObjectName(QStringLiteral("Slider1"));
    m_slider->setTickPosition(QSlider::NoTicks);
    // Position 0 stands at the top, as on the slider the positions were defined for; the keys
    // and the wheel move the handle the way it looks.
    m_slider->setInvertedAppearance(true);
    m_slider->setInvertedControls(true);
    m_slider->setSingleStep(kVolumeMax / 64);
    m_slider->setPageStep(kVolumeMax / 8);
    m_slider->setAutoFillBackground(true);
    m_slider->setToolTip(QStringLiteral("声音大小"));
    m_slider->hide();
    m_slider->installEventFilter(this);
    installEventFilter(this);
    connect(m_slider, &QSlider::valueChanged, this, &CVolumeControl::OnSliderMoved);

    m_timer = new QTimer(this);
    // Each 1 ms tick grows the control by one step.
    m_timer->setInterval(1);
    connect(m_timer, &QTimer::timeout, this, &CVolumeControl::Grow);
    hide();
}

// Sets the window colour on both widgets. The style sheet takes %1 for the handle, %2 for the
// add-page (level) and %3, a translucent tint, for the groove and sub-page.
void CVolumeControl::SetBackgroundColor(settings::Rgb color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(color.red, color.green, color.blue));
    setPalette(palette);
    m_slider->setPalette(palette);
    // The volume level fills the groove from the bottom up to the handle, in colours that stand
    // out on the background.
    const bool dark = IsDarkColor(color);
    const QString ink = dark ? QStringLiteral("#ffffff") : QStringLiteral("#1f2d3d");
    const QString level = dark ? QStringLiteral("#ffd54a") : QStringLiteral("#d9480f");
    m_slider->setStyleSheet(
        QStringLiteral("QSlider::groove:vertical { width: 6px; border-radius: 3px; background: %3; }\n"
                       "QSlider::sub-page:vertical { width: 6px; border-radius: 3px; background: %3; }\n"
                       "QSlider::add-page:vertical { width: 6px; border-radius: 3px; background: %2; }\n"
                       "QSlider::handle:vertical { height: 12px; margin: 0 -6px; border-radius: 4px; "
                       "background: %1; }\n")
            .arg(ink, level, dark ? QStringLiteral("rgba(255, 255, 255, 70)") : QStringLiteral("rgba(0, 0, 0, 50)")));
}

// Restarts the growth from one step, using m_target as it stands. The slider stays hidden until
// Grow finishes.
void CVolumeControl::Start()
{
    m_steps = 1;
    m_grown = false;
    m_slider->hide();
    setGeometry(VolumeGrowthRect(m_target, m_steps));
    show();
    raise();
    m_timer->start();
}

void CVolumeControl::Grow()
{
    ++m_steps;
    setGeometry(VolumeGrowthRect(m_target, m_steps));
    if (!VolumeGrowthDone(m_target, m_steps)) {
        return;
    }
    m_timer->stop();
    // Centres the slider horizontally at the control's full, final height.
    m_slider->setGeometry((width() - kVolumeSliderWidth) / 2, 0, kVolumeSliderWidth, height());
    {
        // Placing the handle is not a move by the user; it must not set the volume.
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, kVolumeMax);
        m_slider->setValue(SliderPositionForVolume(m_volume.Get()));
    }
    m_slider->show();
    m_grown = true;
}

bool CVolumeControl::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the control or the slider marks it held. The matching release emits `released` at
    // its global position, once no button is still down. Events are never consumed.
    if (event->type() == QEvent::MouseButtonPress) {
        m_held = true;
    } else if (event->type() == QEvent::MouseButtonRelease && m_held) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton) {
            m_held = false;
            emit released(mouse->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CVolumeControl::OnSliderMoved(int position)
{
    // Each slider change sets both channels to the same volume. The blocker in Grow keeps the
    // initial placement from reaching here.
    m_volume.Set(VolumeForSliderPosition(position));
}

} // namespace lectoria::ui
