// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/SpeedSchedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace lectoria::reading {

namespace {

double KeepTwoDecimals(double speed)
{
    // Rounds to hundredths: 0.856 becomes 0.86 and 0.854 becomes 0.85.
    return std::round(speed * 100.0) / 100.0;
}

bool IsSeparatorAt(std::string_view text, std::size_t at, std::size_t& length)
{
    // Separators are a single-byte comma, semicolon, blank or tab, or one of the two wide marks of
    // three UTF-8 bytes each. `length` tells the caller how far to skip.
    static constexpr std::string_view kWide[] = {"\xEF\xBC\x8C" /* ， */, "\xE3\x80\x81" /* 、 */};
    const char c = text[at];
    if (c == ',' || c == ';' || c == ' ' || c == '\t') {
        length = 1;
        return true;
    }
    for (const std::string_view wide : kWide) {
        if (text.substr(at, wide.size()) == wide) {
            length = wide.size();
            return true;
        }
    }
    return false;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Where the piece of text holding `at` ends: at the next separator or the end.
std::size_t PieceEnd(std::string_view text, std::size_t at)
{
    std::size_t length = 0;
    while (at < text.size() && !IsSeparatorAt(text, at, length)) {
        ++at;
    }
    return at;
}

/// Where the run of digits and commas holding `at` starts: a decimal-comma piece like "0,6".
std::size_t PieceStart(std::string_view text, std::size_t at)
{
    // A run of digits and commas is walked back so that the fault shows the whole piece. For
    // "0,65,7" starting at the comma, PieceStart gives 0 and PieceEnd stops at the next comma,
    // which yields "0,65".
    while (at > 0 && (IsDigit(text[at - 1]) || text[at - 1] == ',')) {
        --at;
    }
    return at;
}

/// Length of a "x", "X" or "×" right after a number, or 0.
std::size_t TimesSignAt(std::string_view text, std::size_t at)
{
    static constexpr std::string_view kTimes = "\xC3\x97"; // ×
    if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
        return 1;
    }
    return text.substr(at, kTimes.size()) == kTimes ? kTimes.size() : 0;
}

} // namespace

SpeedSchedule::SpeedSchedule(std::vector<double> speeds) : m_speeds(std::move(speeds))
{
    if (m_speeds.empty()) {
        m_speeds.push_back(1.0);
    }
    for (double& speed : m_speeds) {
        // Each speed is rounded, then clamped into 0.5..1.5: 2.0 becomes 1.5 and 0.333 becomes
        // 0.33 and then 0.5. Together with the default member, an empty list becoming {1.0} keeps
        // m_speeds non-empty for SpeedOf.
        speed = std::clamp(KeepTwoDecimals(speed), kSlowestSpeed, kFastestSpeed);
    }
}

double SpeedSchedule::SpeedOf(int round) const
{
    // Round 1 or lower reads step 0, and later rounds stick at the last step. With {0.7, 0.85,
    // 1.0}, round 2 gives 0.85 and round 5 gives 1.0.
    const std::size_t step = round <= 1 ? 0 : static_cast<std::size_t>(round - 1);
    return m_speeds[std::min(step, m_speeds.size() - 1)];
}

bool SpeedSchedule::isNormal() const
{
    return std::all_of(m_speeds.begin(), m_speeds.end(), [](double speed) { return speed == 1.0; });
}

std::string SpeedSchedule::Text() const
{
    std::string text;
    for (const double speed : m_speeds) {
        if (!text.empty()) {
            text += ", ";
        }
        char buffer[16];
        // One decimal where it is enough ("0.7", "1.0"), two where the schedule has them ("0.85").
        const bool twoDecimals = std::abs(speed * 10.0 - std::round(speed * 10.0)) > 1e-6;
        std::snprintf(buffer, sizeof buffer, twoDecimals ? "%.2f" : "%.1f", speed);
        text += buffer;
    }
    return text;
}

std::optional<SpeedSchedule> ParseSpeedSchedule(std::string_view text, SpeedScheduleFault* fault)
{
    const auto fail = [fault](SpeedScheduleFault::Kind kind, std::string_view piece) -> std::optional<SpeedSchedule> {
        if (fault != nullptr) {
            *fault = SpeedScheduleFault{kind, std::string(piece)};
        }
        return std::nullopt;
    };
    // "0,6" in a text without any decimal point is a decimal comma, as many keyboards and locales
    // write it; read as the speeds 0 and 6 it would only give a puzzling range message.
    if (text.find('.') == std::string_view::npos) {
        // The check only runs when no '.' appears anywhere, and only for a comma between two
        // digits. "0,6 1" fails with the piece "0,6", but in "0.7,0,6" the commas are read as
        // separators.
        for (std::size_t at = 1; at + 1 < text.size(); ++at) {
            if (text[at] == ',' && IsDigit(text[at - 1]) && IsDigit(text[at + 1])) {
                const std::size_t begin = PieceStart(text, at - 1);
                return fail(SpeedScheduleFault::Kind::DecimalComma, text.substr(begin, PieceEnd(text, at + 1) - begin));
            }
        }
    }
    std::vector<double> speeds;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t separator = 0;
        if (IsSeparatorAt(text, at, separator)) {
            at += separator;
            continue;
        }
        const std::string_view piece = text.substr(at, PieceEnd(text, at) - at);
        double speed = 0.0;
        const char* begin = text.data() + at;
        // from_chars reads the longest numeric prefix. In "0.7abc" it stops at 'a', which is
        // neither a times sign nor a separator, so the whole piece is reported as NotANumber;
        // "0.7x" is accepted. Parsed "inf" or "nan" fail the finiteness check as NotANumber, and
        // "-1" fails as OutOfRange.
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), speed);
        if (error != std::errc() || end == begin) {
            return fail(SpeedScheduleFault::Kind::NotANumber, piece);
        }
        at += static_cast<std::size_t>(end - begin);
        at += TimesSignAt(text, at);
        std::size_t next = 0;
        if (at < text.size() && !IsSeparatorAt(text, at, next)) {
            return fail(SpeedScheduleFault::Kind::NotANumber, piece);
        }
        speed = KeepTwoDecimals(speed);
        if (!std::isfinite(speed) || speed < kSlowestSpeed || speed > kFastestSpeed) {
            return fail(std::isfinite(speed) ? SpeedScheduleFault::Kind::OutOfRange : SpeedScheduleFault::Kind::NotANumber,
                        piece);
        }
        speeds.push_back(speed);
        // The check comes after the push, so ten speeds pass and the eleventh fails.
        if (speeds.size() > kMaxScheduleSteps) {
            return fail(SpeedScheduleFault::Kind::TooMany, {});
        }
    }
    // Empty text, or text made only of separators, reaches here.
    if (speeds.empty()) {
        return fail(SpeedScheduleFault::Kind::Empty, {});
    }
    return SpeedSchedule(std::move(speeds));
}

const std::vector<std::string>& SpeedPresets()
{
    static const std::vector<std::string> presets = [] {
        std::vector<std::string> list;
        // Built once on the first call. Running the single speeds 0.5 to 1.5 through Text keeps
        // their wording identical to what the profile stores.
        for (int tenths = 5; tenths <= 15; ++tenths) {
            list.push_back(SpeedSchedule({tenths / 10.0}).Text());
        }
        list.push_back("0.7, 0.85, 1.0");
        list.push_back("0.6, 0.8, 1.0");
        list.push_back("0.5, 0.7, 0.85, 1.0");
        list.push_back("1.0, 1.2");
        return list;
    }();
    return presets;
}

std::string SpeedText(double speed)
{
    // The constructor rounds and clamps first, so 0.7 gives "0.7×" and 2.0 gives "1.5×".
    return SpeedSchedule({speed}).Text() + "\xC3\x97";
}

} // namespace lectoria::reading
