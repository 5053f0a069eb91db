// SPDX-License-Identifier: GPL-3.0-or-later
#include "Stretch.h"

#include <cstdio>
#include <optional>
#include <ostream>

#include "Cli.h"
#include "CliChecks.h"
#include "Interrupts.h"
#include "RubberBandStretch.h"
#include "SentenceDecoding.h"
#include "library/RegularFiles.h"
#include "library/SentenceAudio.h"
#include "practice/WavFile.h"
#include "reading/SpeedSchedule.h"

namespace lectoria::cli {

namespace {

// Length in seconds as the sample count over the rate; for example, 48000 samples at 16000 Hz give
// "3.000". A zero rate prints "0.000" rather than dividing by zero.
std::string Seconds(const import::PcmAudio& audio)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f",
                  audio.sampleRate > 0 ? static_cast<double>(audio.samples.size()) / audio.sampleRate : 0.0);
    return text;
}

} // namespace

int Stretch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto fail = [&err](const std::string& message, int status = kUsageError) {
        err << "lectoria-cli: " << message << '\n';
        return status;
    };
    std::vector<std::string> operands;
    std::string speedText;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The "--speed=S" form, where 8 is the length of the prefix; a later --speed replaces an
        // earlier one.
        if (arg.rfind("--speed=", 0) == 0) {
            speedText = arg.substr(8);
        } else if (arg == "--speed") {
            if (i + 1 == args.size()) {
                return fail("option '--speed' needs a value");
            }
            speedText = args[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return fail("stretch takes IN OUT --speed SPEED, not '" + arg + "'");
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2) {
        return fail("stretch needs an input sentence file and an output WAV file");
    }
    if (speedText.empty()) {
        return fail("stretch needs --speed SPEED, from 0.5 to 1.5");
    }
    const auto schedule = reading::ParseSpeedSchedule(speedText);
    // The schedule must hold exactly one speed, the one SpeedOf(1) reads below.
    if (!schedule || schedule->speeds().size() != 1) {
        return fail("the speed must be one number from 0.5 to 1.5, not '" + speedText + "'");
    }
    const std::string& in = operands[0];
    const std::string& output = operands[1];

    // Without a cancel flag, a termination signal deletes the tracked temporary files and ends the
    // process as it would have.
    const InterruptCleanup cleanup;
    StagedOutput staged;
    // Checked before the work, so that a refused OUT costs nothing and IN is never read into itself.
    if (const std::string problem = staged.Begin(in, output); !problem.empty()) {
        return fail(problem);
    }
    // A FIFO would hold the decoder, /dev/zero would fill the memory.
    if (const library::RegularFile source = library::OpenRegularFile(in, library::kMaxSentenceFileBytes);
        !source.ok()) {
        // When error is 0, the reason describes the file itself, so "it " goes before it.
        return fail("cannot read '" + in + "': " + (source.error != 0 ? "" : "it ") + source.reason());
    } else {
        // This open only checks the path: the unscrambler and the decoder open it again
        // themselves.
        library::CloseFile(source.descriptor);
    }
    // A sentence file is unscrambled into a temporary file of this command's own, which an
    // interrupt removes as well.
    const bool sentenceFile = in.size() > 4 && in.compare(in.size() - 4, 4, ".sau") == 0;
    // Kept until the function returns, so the unscrambled file still exists while it is decoded.
    std::optional<PrivateTemporaryFile> plain;
    if (sentenceFile) {
        plain.emplace("stretch");
        if (plain->path().empty()) {
            // Failing to make the temporary file returns kOutputError, unlike the read, decode and
            // stretch failures, which return kUsageError.
            return fail(plain->problem(), kOutputError);
        }
        if (const library::AudioResult unscrambled =
                library::ScrambleFile(in, plain->path(), library::kMaxSentenceFileBytes);
            !unscrambled.ok()) {
            return fail("cannot read " + unscrambled.detail);
        }
    }
    lectoria::import::PcmAudio audio;
    if (const import::MediaStatus decoded = platform::DecodeSentenceFile(plain ? plain->path() : in, audio);
        !decoded.ok()) {
        return fail("cannot decode '" + in + "': " + decoded.error);
    }
    lectoria::import::PcmAudio stretched;
    if (const import::MediaStatus status = platform::StretchSpeech(audio, schedule->SpeedOf(1), stretched);
        !status.ok()) {
        return fail("cannot stretch '" + in + "': " + status.error);
    }
    const QByteArray wav = practice::WavBytes(stretched);
    std::string problem;
    // OUT appears only at Commit; a failed Write or Commit returns kOutputError.
    if (!staged.Write(std::string(wav.constData(), static_cast<std::size_t>(wav.size())), problem)) {
        return fail(problem, kOutputError);
    }
    if (problem = staged.Commit(); !problem.empty()) {
        return fail(problem, kOutputError);
    }
    // Printed after Commit, so the line appears only once OUT is in place; both lengths come from
    // Seconds.
    out << output << '\t' << Seconds(audio) << '\t' << Seconds(stretched) << '\n';
    return 0;
}

} // namespace lectoria::cli
