// SPDX-License-Identifier: GPL-3.0-or-later
// The volume popup: its growth out of the volume area, the slider's arithmetic and the mapping
// onto the player's linear volume.
#include "CVolumeControl.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "CMediaPlayer2.h"

using namespace lectoria;
using namespace lectoria::ui;

namespace {

// Stores the last value set and counts Set calls. This lets a test check that merely showing the
// popup writes no volume.
class FakeVolume : public IVolume
{
public:
    ChannelVolume Get() const override { return current; }
    void Set(ChannelVolume volume) override
    {
        current = volume;
        ++sets;
    }

    ChannelVolume current;
    int sets = 0;
};

// Step 1 shows the bottom 10 pixels, and each timer tick adds 10 while the bottom edge stays
// fixed. A height of 150 takes 15 steps (14 ticks) and ends exactly at the target's top. A height
// of 155 needs 16 steps (15 ticks), so the popup reaches 160 px and its top lands 5 above the
// target's. A height of 10 is done at step 1. A height of 11 needs two steps, giving 20 px with
// the top 9 px too high.
TEST(VolumeControlTest, GrowsInStepsOfTenUntilItReachesTheTargetTop)
{
    struct Case
    {
        int height;
        int ticks;     // timer ticks after the first 10 pixels shown at creation
        int topOffset; // final top relative to the target's top
    };
    const Case cases[] = {{150, 14, 0}, {155, 15, -5}, {10, 0, 0}, {11, 1, -9}};
    for (const Case& c : cases) {
        const QRect target(40, 300, 32, c.height);
        EXPECT_EQ(VolumeGrowthRect(target, 1), QRect(40, 300 + c.height - 10, 32, 10)) << c.height;
        const int lastStep = 1 + c.ticks;
        EXPECT_TRUE(VolumeGrowthDone(target, lastStep)) << c.height;
        if (c.ticks > 0) {
            // Done must be false one step earlier, so completion is reported no sooner than
            // needed.
            EXPECT_FALSE(VolumeGrowthDone(target, lastStep - 1)) << c.height;
        }
        const QRect last = VolumeGrowthRect(target, lastStep);
        EXPECT_EQ(last.y(), 300 + c.topOffset) << c.height;
        EXPECT_EQ(last.y() + last.height(), 300 + c.height) << c.height;
    }
}

TEST(VolumeControlTest, SliderArithmetic)
{
    // The slider runs upside down: 0 is full volume and 65535 is silence. One full and one silent
    // channel land on 32768.
    EXPECT_EQ(SliderPositionForVolume({65535, 0}), 32768);
    EXPECT_EQ(SliderPositionForVolume({65535, 65535}), 0);
    EXPECT_EQ(SliderPositionForVolume({0, 0}), 65535);
    EXPECT_EQ(VolumeForSliderPosition(0), (ChannelVolume{65535, 65535}));
    EXPECT_EQ(VolumeForSliderPosition(65535), (ChannelVolume{0, 0}));
    // A position maps to 65535 minus itself on both channels, so 1000 becomes 64535.
    EXPECT_EQ(VolumeForSliderPosition(1000), (ChannelVolume{64535, 64535}));
}

TEST(VolumeControlTest, ChannelsMapOntoTheLinearVolume)
{
    EXPECT_FLOAT_EQ(ToLinearVolume(65535), 1.0f);
    EXPECT_FLOAT_EQ(ToLinearVolume(0), 0.0f);
    // The channel value is the linear volume times 65535: 0.5 gives 32768. Values outside 0 to 1
    // clamp to 65535 and 0.
    EXPECT_EQ(ToChannelVolume(0.5f), 32768);
    EXPECT_EQ(ToChannelVolume(1.5f), 65535);
    EXPECT_EQ(ToChannelVolume(-0.1f), 0);
    for (int channel : {0, 1, 255, 32767, 32768, 50000, 65534, 65535}) {
        // Converting each channel value to linear and back must return it unchanged, including the
        // ends and the middle values.
        EXPECT_EQ(ToChannelVolume(ToLinearVolume(channel)), channel);
    }
}

TEST(VolumeControlTest, PlayerVolumeTakesTheMeanOfBothChannels)
{
    platform::CMediaPlayer2 player;
    PlayerVolume volume(player);
    volume.Set({65535, 65535});
    EXPECT_FLOAT_EQ(player.volume(), 1.0f);
    EXPECT_EQ(volume.Get(), (ChannelVolume{65535, 65535}));
    volume.Set({65535, 0});
    // Unequal channels are averaged into the player's single volume. Reading back gives that mean,
    // 32767, on both channels.
    EXPECT_EQ(volume.Get(), (ChannelVolume{32767, 32767}));
    volume.Set({0, 0});
    EXPECT_FLOAT_EQ(player.volume(), 0.0f);
}

TEST(VolumeControlTest, PopupGrowsThenShowsTheSliderAtTheCurrentVolume)
{
    QWidget window;
    window.resize(300, 400);
    window.show();
    FakeVolume volume;
    volume.current = {65535, 0};
    CVolumeControl popup(volume, &window);
    popup.SetBackgroundColor({255, 255, 0});
    const QRect target(120, 100, 40, 150);
    popup.SetTargetRect(target);
    popup.Start();
    // Start shows the bottom 10 pixels at once: y = 100 + 150 − 10 = 240. The slider stays hidden
    // until growth ends.
    EXPECT_EQ(popup.geometry(), QRect(120, 240, 40, 10));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(popup.slider()->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&popup] { return popup.isGrown(); }, 5000));
    // For a height of 150 the growth finishes at step 15, with the popup covering the target
    // exactly. The slider runs the full height inside it.
    EXPECT_EQ(popup.stepCount(), 15);
    EXPECT_EQ(popup.geometry(), target);
    EXPECT_TRUE(popup.slider()->isVisible());
    EXPECT_EQ(popup.slider()->geometry(), QRect(7, 0, 25, 150));
    EXPECT_EQ(popup.slider()->minimum(), 0);
    EXPECT_EQ(popup.slider()->maximum(), 65535);
    // Current volume {65535, 0} places the handle at 32768 through SliderPositionForVolume.
    EXPECT_EQ(popup.slider()->value(), 32768);
    EXPECT_EQ(volume.sets, 0) << "placing the handle must not set the volume";
    EXPECT_EQ(popup.palette().color(QPalette::Window), QColor(255, 255, 0));
}

TEST(VolumeControlTest, MovingTheSliderSetsBothChannelsAndTheTopIsFullVolume)
{
    QWidget window;
    window.resize(300, 400);
    window.show();
    FakeVolume volume;
    volume.current = {20000, 20000};
    CVolumeControl popup(volume, &window);
    popup.SetTargetRect(QRect(10, 10, 40, 200));
    popup.Start();
    ASSERT_TRUE(QTest::qWaitFor([&popup] { return popup.isGrown(); }, 5000));
    QSlider* slider = popup.slider();

    // Each value change writes the volume at once and sets both channels to the same level.
    slider->setValue(0);
    EXPECT_EQ(volume.current, (ChannelVolume{65535, 65535}));

    slider->setValue(65535);
    EXPECT_EQ(volume.current, (ChannelVolume{0, 0}));

    // A click above the handle moves it up, towards full volume.
    slider->setValue(32768);
    // A click at y = 4 lies above the handle at mid-height. It pages towards the top, which lowers
    // the value and raises the volume past the midpoint.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 4));
    EXPECT_LT(slider->value(), 32768);
    EXPECT_GT(volume.current.left, 32767);

    // Keys move the handle the way it looks: Up raises the volume.
    slider->setValue(40000);
    slider->setFocus();
    // Key Up lowers the slider value. So the volume, 65535 minus the value, rises above 25535, and
    // both channels stay equal.
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_LT(slider->value(), 40000);
    EXPECT_GT(volume.current.left, 65535 - 40000);
    EXPECT_EQ(volume.current.left, volume.current.right);
}

} // namespace
