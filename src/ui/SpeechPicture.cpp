// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechPicture.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "audio/SpeechAnalysis.h"

namespace lectoria::ui {

namespace {

/// Where a pitch stands on the lane's pitch scale, 0 at the bottom to 1 at the top: logarithmic as
/// the ear hears pitch, over the range the pitch tracker reports.
double PitchShare(double hz)
{
    // Maps pitch on a log scale between the tracker's two limits. A pitch at kLowestPitchHz gives
    // log 1 = 0, which is the bottom of the lane. kHighestPitchHz gives 1, the top. Their
    // geometric mean gives 0.5. Anything outside the range is clamped to the nearest edge.
    return std::clamp(std::log(hz / audio::kLowestPitchHz) / std::log(audio::kHighestPitchHz / audio::kLowestPitchHz),
                      0.0, 1.0);
}

// Pixels left empty on every side of the widget's content.
constexpr int kMargin = 8;
// Vertical pixels between the model lane and the learner lane.
constexpr int kLaneGap = 12;
// The loudness line spans this many decibels below the lane's loudest moment.
constexpr double kLoudnessRangeDb = 50.0;
// The top of the loudness line is never below this: a silent or whispered recording stays low
// instead of being scaled up to look as loud as speech.
constexpr double kQuietestTopDb = -25.0;
// The lines drawn across the pitch scale.
constexpr int kHzLines[] = {100, 200, 300};
// Time ticks are at least this far apart, in pixels, and a step from this list.
constexpr int kTickSpacing = 64;
// Tick steps in milliseconds, in ascending order. Ticks takes the first step whose on-screen
// spacing reaches kTickSpacing. At 0.5 px/ms, 100 ms gives 50 px, which is too close, so the step
// becomes 200 ms (100 px). If no step is wide enough, the last one is used.
constexpr int kTickSteps[] = {100, 200, 500, 1000, 2000, 5000, 10000, 20000, 60000};

// Blends each channel in a straight line: share 0 gives `from` and share 1 gives `to`. For
// example, 255 towards 32 at 0.5 is 143.5, which rounds to 144. The result is always fully opaque,
// whatever alpha the inputs had.
QColor Mix(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// Takes the font by value, so the caller's font is left unchanged.
QFont Larger(QFont font, double factor, bool bold)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace

// Expanding lets the dialog give the picture any spare room. The opaque-paint attribute fits
// because paintEvent fills the whole rectangle before drawing anything else.
SpeechPicture::SpeechPicture(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Colours affect only painting and not the cached columns, so a repaint is enough.
void SpeechPicture::SetColours(const SpeechPictureColours& colours)
{
    m_colours = colours;
    update();
}

void SpeechPicture::SetModel(const import::PcmAudio& model)
{
    SetLane(ModelLane, model);
}

void SpeechPicture::SetRecording(const import::PcmAudio& learner)
{
    SetLane(LearnerLane, learner);
}

// Keeps a copy of the samples, because UpdateColumns must rebuild the columns from them on every
// resize. The whole picture is then realigned, since changing one lane can move the other lane's
// offset and the axis length.
void SpeechPicture::SetLane(Lane lane, const import::PcmAudio& pcm)
{
    LaneData& entry = m_lanes[lane];
    entry.pcm = pcm;
    entry.profile = audio::ProfileSpeech(pcm);
    Realign();
}

// A lane with zero duration counts as absent. It then shows its message in place of curves, gets
// no offset and gets no columns.
bool SpeechPicture::Present(Lane lane) const
{
    return m_lanes[lane].profile.durationMs > 0;
}

void SpeechPicture::Realign()
{
    // Collects the present lanes in model-then-learner order. The second loop reads axis.offsetsMs
    // by the same running count. Both loops must therefore visit the lanes in the same order and
    // skip the same ones.
    std::vector<const audio::SpeechProfile*> present;
    for (const Lane lane : {ModelLane, LearnerLane}) {
        if (Present(lane)) {
            present.push_back(&m_lanes[lane].profile);
        }
    }
    const audio::SharedAxis axis = audio::AlignAtSpeechStart(present);
    m_axisMs = axis.lengthMs;
    // Starts with "no speech" (-1). Any lane whose profile found speech overwrites it. When both
    // lanes have speech, the learner's value is written last.
    m_speechAxisMs = -1;
    std::size_t next = 0;
    for (const Lane lane : {ModelLane, LearnerLane}) {
        LaneData& entry = m_lanes[lane];
        entry.offsetMs = Present(lane) ? axis.offsetsMs[next++] : 0;
        if (Present(lane) && entry.profile.speech.found()) {
            m_speechAxisMs = entry.offsetMs + entry.profile.speech.startMs;
        }
    }
    // The columns depend on m_axisMs through PixelsPerMs, so they must be rebuilt after every
    // realignment.
    UpdateColumns();
    update();
}

void SpeechPicture::resizeEvent(QResizeEvent*)
{
    // One column is made per wave pixel, so a width change needs new columns.
    UpdateColumns();
}

void SpeechPicture::UpdateColumns()
{
    for (const Lane lane : {ModelLane, LearnerLane}) {
        LaneData& entry = m_lanes[lane];
        const int width = waveRect(lane).width();
        // Each column covers 1/PixelsPerMs ms of the lane's own audio, starting at -offsetMs. The
        // first column therefore lines up with the start of the shared axis. For example, an axis
        // of 2000 ms over 800 px gives 2.5 ms per column. The guards keep PixelsPerMs from being
        // 0, which would divide by zero here.
        entry.columns =
            Present(lane) && m_axisMs > 0 && width > 0
                ? audio::WaveColumns(entry.pcm, static_cast<double>(-entry.offsetMs), 1.0 / PixelsPerMs(), width)
                : std::vector<audio::WaveColumn>();
    }
}

QString SpeechPicture::laneLabel(Lane lane) const
{
    const QString name = lane == ModelLane ? QStringLiteral("范读") : QStringLiteral("跟读");
    if (!Present(lane)) {
        return name;
    }
    // The heading gives the spoken part in seconds with one decimal: 2437 ms reads "2.4".
    const double seconds = static_cast<double>(m_lanes[lane].profile.spokenMs()) / 1000.0;
    return name + QLatin1Char(' ') + QString::number(seconds, 'f', 1) + QStringLiteral(" 秒");
}

QString SpeechPicture::laneMessage(Lane lane) const
{
    if (Present(lane)) {
        return {};
    }
    // Used only for absent lanes; PaintLane draws this text centred in the empty wave area.
    return lane == ModelLane ? QStringLiteral("没有范读声音") : QStringLiteral("还没有跟读录音");
}

QColor SpeechPicture::LaneColour(Lane lane) const
{
    return lane == ModelLane ? m_colours.model : m_colours.learner;
}

QColor SpeechPicture::waveColour(Lane lane) const
{
    // Faded towards the background, so the loudness and pitch lines stand out on it.
    return Mix(m_colours.background, LaneColour(lane), 0.42);
}

int SpeechPicture::Gutter() const
{
    // Wide enough for the widest pitch label plus padding. PaintLane and PaintTimeAxis draw labels
    // into Gutter() - 6.
    return fontMetrics().horizontalAdvance(QStringLiteral("300 Hz")) + 12;
}

QRect SpeechPicture::LaneRect(Lane lane) const
{
    // Both lanes share the content width, so the pixels-per-ms scale holds for both.
    const QRect content = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int axisHeight = fontMetrics().height() + 10;
    // First the axis row and the gap are taken away, then the rest is split evenly. Example: at
    // height 420 the content is 404, with a 16 px font the axis is 26, and each lane gets
    // (404-26-12)/2 = 183. The learner lane then starts at 8+183+12 = 203. The max keeps tiny
    // sizes from going negative.
    const int laneHeight = std::max(0, (content.height() - axisHeight - kLaneGap) / 2);
    return QRect(content.left(), content.top() + lane * (laneHeight + kLaneGap), content.width(), laneHeight);
}

QRect SpeechPicture::waveRect(Lane lane) const
{
    // Must use the same font as PaintLane's heading. PaintLane takes its heading height back from
    // wave.top() - whole.top().
    const int heading = QFontMetrics(Larger(font(), 1.15, true)).height() + 6;
    return LaneRect(lane).adjusted(Gutter(), heading, 0, 0);
}

double SpeechPicture::PixelsPerMs() const
{
    // Uses the model lane's width for both lanes; they are equal because they differ only
    // vertically. It returns 0 for an empty axis, and Ticks then draws no ticks.
    return m_axisMs > 0 ? waveRect(ModelLane).width() / static_cast<double>(m_axisMs) : 0.0;
}

double SpeechPicture::XOf(double axisMs) const
{
    return waveRect(ModelLane).left() + axisMs * PixelsPerMs();
}

QSize SpeechPicture::sizeHint() const
{
    return QSize(820, 420);
}

QSize SpeechPicture::minimumSizeHint() const
{
    return QSize(360, 240);
}

void SpeechPicture::paintEvent(QPaintEvent*)
{
    // Draws in layers from back to front: background and lane frames with the pitch grid, time
    // grid, speech-start marker, waveforms and curves, and lastly the axis labels.
    QPainter painter(this);
    painter.fillRect(rect(), m_colours.background);
    for (const Lane lane : {ModelLane, LearnerLane}) {
        PaintLane(painter, lane);
    }
    PaintTimeGrid(painter);
    if (m_speechAxisMs >= 0) {
        // Where both begin to speak.
        QPen marker(Mix(m_colours.background, m_colours.text, 0.45), 1, Qt::DashLine);
        painter.setPen(marker);
        const int x = static_cast<int>(std::lround(XOf(static_cast<double>(m_speechAxisMs))));
        for (const Lane lane : {ModelLane, LearnerLane}) {
            if (Present(lane)) {
                painter.drawLine(x, waveRect(lane).top(), x, waveRect(lane).bottom());
            }
        }
    }
    for (const Lane lane : {ModelLane, LearnerLane}) {
        if (Present(lane)) {
            PaintWave(painter, lane);
            PaintCurves(painter, lane);
        }
    }
    PaintTimeAxis(painter);
}

void SpeechPicture::PaintLane(QPainter& painter, Lane lane) const
{
    const QRect wave = waveRect(lane);
    const QRect whole = LaneRect(lane);
    const QColor grid = Mix(m_colours.background, m_colours.text, 0.14);
    const QColor muted = Mix(m_colours.background, m_colours.text, 0.6);
    // A faint 3.5% tint towards the text colour marks out the wave area.
    painter.fillRect(wave, Mix(m_colours.background, m_colours.text, 0.035));

    // The heading: a swatch of the lane's colour and its name with the spoken length.
    const QFont heading = Larger(font(), 1.15, true);
    const int headingHeight = wave.top() - whole.top();
    // The swatch is a square slightly shorter than the heading's ascent. It is centred in the
    // heading strip, next to the label.
    const int swatch = QFontMetrics(heading).ascent() - 2;
    painter.fillRect(QRect(wave.left(), whole.top() + (headingHeight - swatch) / 2 - 1, swatch, swatch),
                     LaneColour(lane));
    painter.setFont(heading);
    painter.setPen(m_colours.text);
    painter.drawText(QRect(wave.left() + swatch + 6, whole.top(), wave.width(), headingHeight - 2),
                     Qt::AlignLeft | Qt::AlignVCenter, laneLabel(lane));
    painter.setFont(font());

    // An absent lane gets only its heading and message, with no pitch grid.
    if (!Present(lane)) {
        painter.setFont(Larger(font(), 1.3, false));
        painter.setPen(m_colours.text);
        painter.drawText(wave, Qt::AlignCenter, laneMessage(lane));
        painter.setFont(font());
        return;
    }
    for (const int hz : kHzLines) {
        // The grid lines use the same PitchShare mapping as the pitch curve, so the curve can be
        // read against them. Only the top line's label carries the "Hz" unit.
        const int y = wave.bottom() - static_cast<int>(std::lround(PitchShare(hz) * wave.height()));
        painter.setPen(QPen(grid, 1, Qt::DotLine));
        painter.drawLine(wave.left(), y, wave.right(), y);
        painter.setPen(muted);
        const QString label =
            hz == kHzLines[std::size(kHzLines) - 1] ? QStringLiteral("%1 Hz").arg(hz) : QString::number(hz);
        painter.drawText(QRect(whole.left(), y - 20, Gutter() - 6, 40), Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void SpeechPicture::PaintWave(QPainter& painter, Lane lane) const
{
    const LaneData& entry = m_lanes[lane];
    const QRect wave = waveRect(lane);
    const double middle = wave.top() + wave.height() / 2.0;
    const double half = wave.height() / 2.0 - 3;

    // Where the recording lasts, silent or not.
    painter.setPen(Mix(m_colours.background, m_colours.text, 0.22));
    // A thin baseline spans the recording from its offset to offset plus duration. It shows the
    // extent even where the audio is silent.
    painter.drawLine(QPointF(XOf(static_cast<double>(entry.offsetMs)), middle),
                     QPointF(XOf(static_cast<double>(entry.offsetMs + entry.profile.durationMs)), middle));
    // With a zero peak, only the baseline is drawn.
    if (entry.profile.peak <= 0) {
        return;
    }
    // Each lane is scaled to its own loudest sample, so a quiet microphone still shows a shape; but
    // never further than speech at the quietest top of the loudness line, or silence would fill it.
    const double quietestPeak = std::pow(10.0, kQuietestTopDb / 20.0);
    const double scale = half / std::max(static_cast<double>(entry.profile.peak), quietestPeak);
    // Aliasing is switched off so the one-pixel vertical strokes land on whole pixels in the exact
    // wave colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(waveColour(lane));
    for (std::size_t c = 0; c < entry.columns.size(); ++c) {
        const audio::WaveColumn& column = entry.columns[c];
        // Columns outside the audio, and columns shorter than one pixel after scaling, are
        // skipped. This leaves the baseline visible there.
        if (!column.inAudio || (column.high - column.low) * scale < 1.0) {
            continue;
        }
        const int x = wave.left() + static_cast<int>(c);
        painter.drawLine(x, static_cast<int>(std::lround(middle - column.high * scale)), x,
                         static_cast<int>(std::lround(middle - column.low * scale)));
    }
}

void SpeechPicture::PaintCurves(QPainter& painter, Lane lane) const
{
    const LaneData& entry = m_lanes[lane];
    const audio::SpeechProfile& profile = entry.profile;
    // The 2 px inset keeps the round-capped lines at the very top and bottom inside the wave area.
    const QRectF wave = QRectF(waveRect(lane)).adjusted(0, 2, 0, -2);
    const auto xOfHop = [&](std::size_t hop) {
        // Each hop is drawn at its centre. With hopMs 10, hop 3 and offset 200, the point is at
        // 200 + 3.5*10 = 235 ms on the axis.
        return XOf(static_cast<double>(entry.offsetMs) + (static_cast<double>(hop) + 0.5) * profile.hopMs);
    };
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPolygonF loudness;
    // The bottom of the loudness scale lies 50 dB under the lane's top. With the loudest hop at
    // -10 dB, the floor is -60, and a hop at -35 dB sits halfway up. With the loudest at -40 dB,
    // the top is held at -25 and the floor at -75, so the loudest hop only reaches 0.7.
    const double quietest = std::max(static_cast<double>(profile.loudestDb), kQuietestTopDb) - kLoudnessRangeDb;
    for (std::size_t hop = 0; hop < profile.loudnessDb.size(); ++hop) {
        const double share = std::clamp((profile.loudnessDb[hop] - quietest) / kLoudnessRangeDb, 0.0, 1.0);
        loudness << QPointF(xOfHop(hop), wave.bottom() - share * wave.height());
    }
    painter.setPen(QPen(LaneColour(lane), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(loudness);

    // Pitch as runs of line where the voice is steady enough to have one.
    const auto yOfHz = [&](float hz) { return wave.bottom() - PitchShare(hz) * wave.height(); };
    painter.setPen(QPen(m_colours.text, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath pitch;
    bool inRun = false;
    for (std::size_t hop = 0; hop < profile.pitchHz.size(); ++hop) {
        const float hz = profile.pitchHz[hop];
        // A zero or negative pitch marks a hop with no pitch. It ends the current run, so no line
        // bridges the gap.
        if (hz <= 0) {
            inRun = false;
            continue;
        }
        const QPointF point(xOfHop(hop), yOfHz(hz));
        if (inRun) {
            pitch.lineTo(point);
        } else {
            pitch.moveTo(point);
            pitch.lineTo(point); // a lone value still shows as a dot
        }
        inRun = true;
    }
    painter.drawPath(pitch);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

std::vector<SpeechPicture::Tick> SpeechPicture::Ticks() const
{
    // Without a scale, for example when the axis is empty, there are no ticks and so no grid or
    // axis.
    const double perMs = PixelsPerMs();
    if (perMs <= 0) {
        return {};
    }
    int step = kTickSteps[std::size(kTickSteps) - 1];
    for (const int candidate : kTickSteps) {
        if (candidate * perMs >= kTickSpacing) {
            step = candidate;
            break;
        }
    }
    // Seconds count from where speech starts, so the tick under a lane's end reads its length.
    const std::int64_t zero = std::max<std::int64_t>(0, m_speechAxisMs);
    std::vector<Tick> ticks;
    // Ticks start at the speech start and only go forward. Steps under a second get one decimal.
    // Example: step 500 with speech at 300 ms gives ticks at 300, 800 and 1300 ms, reading 0.0,
    // 0.5 and 1.0.
    for (std::int64_t ms = 0; zero + ms <= m_axisMs; ms += step) {
        ticks.push_back({static_cast<int>(std::lround(XOf(static_cast<double>(zero + ms)))),
                         QString::number(static_cast<double>(ms) / 1000.0, 'f', step < 1000 ? 1 : 0)});
    }
    return ticks;
}

void SpeechPicture::PaintTimeGrid(QPainter& painter) const
{
    painter.setPen(Mix(m_colours.background, m_colours.text, 0.14));
    const std::vector<Tick> ticks = Ticks();
    // The first tick is skipped. It lies on the speech-start marker or, without speech, on the
    // wave's left edge.
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        for (const Lane lane : {ModelLane, LearnerLane}) {
            if (Present(lane)) {
                painter.drawLine(ticks[i].x, waveRect(lane).top(), ticks[i].x, waveRect(lane).bottom());
            }
        }
    }
}

void SpeechPicture::PaintTimeAxis(QPainter& painter) const
{
    const std::vector<Tick> ticks = Ticks();
    if (ticks.empty()) {
        return;
    }
    const QRect learner = LaneRect(LearnerLane);
    const QRect wave = waveRect(LearnerLane);
    // The axis row sits just below the learner lane, inside the room LaneRect kept for it.
    const int top = learner.bottom() + 3;
    const int textHeight = fontMetrics().height();
    painter.setPen(Mix(m_colours.background, m_colours.text, 0.6));
    painter.drawText(QRect(learner.left(), top + 4, Gutter() - 6, textHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("秒"));
    for (const Tick& tick : ticks) {
        const int x = tick.x;
        const QString& label = tick.label;
        painter.drawLine(x, top, x, top + 3);
        const int width = fontMetrics().horizontalAdvance(label);
        // Each label is centred on its tick but held within the wave's span. The inner max keeps
        // the clamp's upper bound from falling below its lower one when a label is wider than the
        // wave.
        const int left = std::clamp(x - width / 2, wave.left(), std::max(wave.left(), wave.right() - width));
        painter.drawText(QRect(left, top + 4, width + 2, textHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

} // namespace lectoria::ui
