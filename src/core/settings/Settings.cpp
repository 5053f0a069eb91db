// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <variant>

#include "reading/SpeedSchedule.h"

namespace lectoria::settings {

namespace {

/// A proportion, stored as thousandths.
struct Scale
{
    float Settings::*member;
};
/// A flag, stored as 0 or 1.
struct Flag
{
    bool Settings::*member;
};
/// A number, brought back into its range when the profile holds one outside it.
struct Number
{
    // The inclusive range LoadSettings clamps a stored value into; for example, nDuration allows 0
    // to 21 (kIntervalEntries - 1), so a stored 30 becomes 21 and nRepeatPlayNum 0 becomes 1.
    int Settings::*member;
    int min;
    int max;
};
struct Text
{
    std::string Settings::*member;
};

/// Every profile key but the colours, in the order the profile is read and written; defaults
/// come from `Settings` itself.
struct Key
{
    const char* name;
    // The alternative held decides how LoadSettings and SaveSettings convert the value, and its
    // member pointer names the Settings field it fills.
    std::variant<Scale, Flag, Number, Text> kind;
};

// Both loops walk this array, so a new key needs only one entry here, and load and save use the
// same name and order for it.
const Key kKeys[] = {
    {"fListRightScale", Scale{&Settings::fListRightScale}},
    {"fGrammarTopScale", Scale{&Settings::fGrammarTopScale}},
    {"fWholeBottomScale", Scale{&Settings::fWholeBottomScale}},
    {"isColorTitle", Flag{&Settings::isColorTitle}},
    {"isColorClient", Flag{&Settings::isColorClient}},
    {"nRepeatPlayNum", Number{&Settings::nRepeatPlayNum, 1, kMaxRepeat}},
    {"nDuration", Number{&Settings::nDuration, 0, kIntervalEntries - 1}},
    {"nNowPlayNum", Number{&Settings::nNowPlayNum, 1, INT_MAX}},
    {"strFullPath", Text{&Settings::strFullPath}},
    {"strSubjectWord", Text{&Settings::strSubjectWord}},
    {"strSubjectBook", Text{&Settings::strSubjectBook}},
    {"strSubjectGrammar", Text{&Settings::strSubjectGrammar}},
    {"isSelectSubject", Flag{&Settings::isSelectSubject}},
    {"isSearchByParser", Flag{&Settings::isSearchByParser}},
    {"strSpeedSchedule", Text{&Settings::strSpeedSchedule}},
    {"isShadowing", Flag{&Settings::isShadowing}},
    {"isPlayBackRecording", Flag{&Settings::isPlayBackRecording}},
};

// Merges the lambdas into one callable so std::visit calls the one whose parameter matches the
// alternative held; the guide below lets the braces deduce the lambda types.
template <class... Visitors> struct Overloaded : Visitors...
{
    using Visitors::operator()...;
};
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// Colour keys are the entry number followed by the component, e.g. entry 3 and "Green" give
// "3Green".
std::string ColorKey(std::size_t entry, const char* component)
{
    return std::to_string(entry) + component;
}

// Keeps only the low 8 bits rather than clamping, so a stored 300 becomes 44 and -1 becomes 255.
std::uint8_t Byte(int value)
{
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// A damaged proportion would collapse or invert a pane; keep it strictly inside the window.
float ScaleFromProfile(int value, float fallback)
{
    // Both ends are rejected, so 250 gives 0.25 while 0 or 1000 keep the fallback.
    if (value <= 0 || value >= 1000) {
        return fallback;
    }
    return static_cast<float>(value) / 1000.0f;
}

} // namespace

std::uint32_t ComposeColor(Rgb color)
{
    return static_cast<std::uint32_t>(color.red) | static_cast<std::uint32_t>(color.green) << 8 |
           static_cast<std::uint32_t>(color.blue) << 16;
}

Rgb SplitColor(std::uint32_t color)
{
    return Rgb{static_cast<std::uint8_t>(color & 0xFFu), static_cast<std::uint8_t>((color >> 8) & 0xFFu),
               static_cast<std::uint8_t>((color >> 16) & 0xFFu)};
}

// Built once on the first call and returned by reference; its order follows ColorEntry, and
// Settings copies it as its initial colour table.
const std::array<Rgb, kColorCount>& DefaultColors()
{
    static const std::array<Rgb, kColorCount> colors = {{
        {255, 0, 0},
        {1, 83, 173},
        {255, 255, 0},
        {64, 128, 128},
        {0, 0, 255},
        {238, 255, 221},
        {255, 0, 0},
        {217, 255, 255},
        {255, 255, 255},
        {255, 128, 255},
        {0, 0, 0},
        {219, 255, 200},
        {255, 0, 0},
    }};
    return colors;
}

int ScaleToProfile(float scale)
{
    // Truncates rather than rounds, so 0.25f gives 250 and 0.15f, held in float a little above
    // 0.15, gives 150, while a value just below a step, such as 0.7499, gives 749.
    return static_cast<int>(std::trunc(static_cast<double>(scale) * 1000.0));
}

Settings LoadSettings(ProfileStore& store, Rgb buttonFace)
{
    // Starts from the struct's defaults, and each read passes the current value as its fallback,
    // so a missing key keeps its default.
    Settings settings;
    for (std::size_t entry = 0; entry < kColorCount; ++entry) {
        Rgb& color = settings.colorTable[entry];
        color.red = Byte(store.ReadInt(ColorKey(entry, "Red"), color.red));
        color.green = Byte(store.ReadInt(ColorKey(entry, "Green"), color.green));
        color.blue = Byte(store.ReadInt(ColorKey(entry, "Blue"), color.blue));
    }
    for (const Key& key : kKeys) {
        std::visit(Overloaded{
                       [&](const Scale& scale) {
                           float& value = settings.*scale.member;
                           // The fallback is the default in thousandths, so a missing key
                           // round-trips: 0.25 becomes 250 and then 0.25 again.
                           value = ScaleFromProfile(store.ReadInt(key.name, ScaleToProfile(value)), value);
                       },
                       [&](const Flag& flag) {
                           bool& value = settings.*flag.member;
                           // Any nonzero stored number counts as true.
                           value = store.ReadInt(key.name, value ? 1 : 0) != 0;
                       },
                       [&](const Number& number) {
                           int& value = settings.*number.member;
                           value = std::clamp(store.ReadInt(key.name, value), number.min, number.max);
                       },
                       [&](const Text& text) {
                           std::string& value = settings.*text.member;
                           value = store.ReadString(key.name, value);
                       },
                   },
                   key.kind);
    }
    // This runs after the key loop because it depends on the loaded isColorClient; it overwrites
    // the colour read from the profile, and SaveSettings later writes whatever the table holds.
    if (!settings.isColorClient) {
        settings.colorTable[kClientBackground] = buttonFace;
    }
    // A damaged schedule would read every sentence at a speed nobody chose; normal speed is safe.
    const auto schedule = reading::ParseSpeedSchedule(settings.strSpeedSchedule);
    // A valid schedule is kept in the form its own Text gives, so that form, not the profile's
    // exact text, is what gets saved.
    settings.strSpeedSchedule = schedule ? schedule->Text() : reading::SpeedSchedule().Text();
    return settings;
}

void SaveSettings(ProfileStore& store, const Settings& settings)
{
    for (std::size_t entry = 0; entry < kColorCount; ++entry) {
        const Rgb color = settings.colorTable[entry];
        store.WriteInt(ColorKey(entry, "Red"), color.red);
        store.WriteInt(ColorKey(entry, "Green"), color.green);
        store.WriteInt(ColorKey(entry, "Blue"), color.blue);
    }
    for (const Key& key : kKeys) {
        std::visit(Overloaded{
                       [&](const Scale& scale) { store.WriteInt(key.name, ScaleToProfile(settings.*scale.member)); },
                       [&](const Flag& flag) { store.WriteInt(key.name, settings.*flag.member ? 1 : 0); },
                       [&](const Number& number) { store.WriteInt(key.name, settings.*number.member); },
                       [&](const Text& text) { store.WriteString(key.name, settings.*text.member); },
                   },
                   key.kind);
    }
}

} // namespace lectoria::settings
