// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportCommand.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>

#include "Cli.h"
#include "CliChecks.h"
#include "Interrupts.h"
#include "SpeechVoices.h"
#include "GstAudioDecoder.h"
#include "LameMp3Encoder.h"
#include "import/LessonBuilder.h"

namespace lectoria::cli {

namespace {

int Usage(std::ostream& err, const std::string& message)
{
    err << "lectoria-cli: " << message << '\n';
    return kUsageError;
}

} // namespace

int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // --list-voices works only alone; with other arguments it falls to the option check below as
    // an unknown option.
    if (args.size() == 2 && args[1] == "--list-voices") {
        for (const import::VoiceInfo& voice : platform::SpeechVoices::List()) {
            out << voice.name << '\t' << voice.description << '\n';
        }
        return 0;
    }
    static const char* const known[] = {"root", "book", "title", "audio", "timed", "text", "voice", "wpm", "number"};
    std::map<std::string, std::string> options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every argument must be an option of three or more bytes that begins with "--". A bare
        // "--" or "-x" is rejected as an operand.
        if (arg.size() <= 2 || arg.rfind("--", 0) != 0) {
            return Usage(err, "import takes no operand '" + arg + "' (see --help)");
        }
        const std::size_t equals = arg.find('=');
        // "--book=B" and "--book B" both give the name "book". The name ends at the first '=', so
        // a value may contain '='.
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        bool isKnown = false;
        for (const char* option : known) {
            isKnown = isKnown || name == option;
        }
        if (!isKnown) {
            return Usage(err, "unknown option '" + arg + "' (see --help)");
        }
        if (options.count(name) != 0) {
            return Usage(err, "option '--" + name + "' given twice");
        }
        if (equals != std::string::npos) {
            options[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            options[name] = args[++i];
        } else {
            return Usage(err, "option '--" + name + "' needs a value");
        }
    }
    const auto has = [&options](const char* name) { return options.count(name) != 0; };
    for (const char* required : {"book", "title"}) {
        // "--book=" with nothing after it counts as missing.
        if (!has(required) || options[required].empty()) {
            return Usage(err, std::string("import needs --") + required);
        }
    }
    const bool fromAudio = has("audio") || has("timed");
    // Exactly one source is allowed, and an audio import needs both files. For example, --audio
    // alone gives fromAudio true and no --text, but no --timed, so it is rejected.
    if (fromAudio == has("text") || (fromAudio && (!has("audio") || !has("timed")))) {
        return Usage(err, "import needs either --audio FILE --timed FILE or --text FILE");
    }
    if (fromAudio && (has("voice") || has("wpm"))) {
        return Usage(err, "--voice and --wpm go with --text only");
    }

    lectoria::import::ImportRequest request;
    const LibraryRoot library = ChosenLibraryRoot(has("root") ? options["root"] : std::string());
    // "--root=" passes an empty string, which ChosenLibraryRoot would turn into the default
    // library; this is rejected instead.
    if (has("root") && library.path.empty()) {
        return Usage(err, "option '--root' needs a folder");
    }
    std::error_code error;
    // A missing or unlistable root fails with status 1 and the root's origin explained, not as a
    // usage error.
    if (!std::filesystem::is_directory(std::filesystem::path(library.path), error)) {
        err << "lectoria-cli: import failed: " << library.Unreadable() << '\n';
        return 1;
    }
    request.libraryRoot = library.path;
    request.book = options["book"];
    request.title = options["title"];
    const bool numbered = has("number");
    request.lessonNumber = numbered ? options["number"] : std::string();
    // An empty --number value or any non-digit is refused. Without --number, lessonNumber is
    // passed empty.
    if (numbered &&
        (request.lessonNumber.empty() || request.lessonNumber.find_first_not_of("0123456789") != std::string::npos)) {
        return Usage(err, "--number takes digits, not '" + request.lessonNumber + "'");
    }
    if (fromAudio) {
        request.source = import::ImportRequest::Source::AudioWithTimedText;
        request.audioPath = options["audio"];
        request.timedTextPath = options["timed"];
    } else {
        request.source = import::ImportRequest::Source::Text;
        request.textPath = options["text"];
        request.voice = has("voice") ? options["voice"] : std::string(platform::SpeechVoices::kDefaultVoice);
        if (has("wpm")) {
            const std::string& wpm = options["wpm"];
            // At most four digits, so std::stoi cannot overflow. An empty value or a sign is
            // refused.
            if (wpm.empty() || wpm.size() > 4 || wpm.find_first_not_of("0123456789") != std::string::npos) {
                return Usage(err, "--wpm takes a number of words per minute, not '" + wpm + "'");
            }
            request.wordsPerMinute = std::stoi(wpm);
        }
    }

    // A file-size limit then fails a write with EFBIG, which the import reports, instead of
    // killing the program halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::GstAudioDecoder decoder;
    platform::LameMp3Encoder encoder;
    platform::SpeechVoices speech;
    // A voice that is not there is a wrong argument, told before anything is read or written; a
    // pace it cannot take fails the import as before.
    if (!fromAudio) {
        // Only the voice is tested here, at the default pace. A --wpm it cannot take is left to
        // fail the import itself.
        if (const import::MediaStatus chosen = speech.SelectVoice(request.voice, platform::SpeechVoices::kDefaultWpm);
            !chosen.ok()) {
            std::string names;
            for (const import::VoiceInfo& voice : platform::SpeechVoices::List()) {
                names += (names.empty() ? "" : ", ") + voice.name;
            }
            return Usage(err, chosen.error + "; the voices are: " + names);
        }
    }
    // An interrupt or a termination cancels the import, which removes its unfinished lesson, and
    // the command then ends by the signal as it would have.
    std::atomic<bool> cancel{false};
    const InterruptCleanup cleanup(&cancel);
    // The cancel flag is shared with InterruptCleanup, which is set up first, so a signal during
    // ImportLesson cancels it.
    const import::ImportResult result = import::ImportLesson(request, {&decoder, &encoder, &speech}, {}, &cancel);
    if (result.error == import::ImportError::Cancelled) {
        err << "lectoria-cli: " << import::ImportErrorMessage(result) << '\n';
        // EndBySignal comes after the message, so the command ends by the signal as the comment
        // above says.
        cleanup.EndBySignal();
        return 1;
    }
    // Skipped cues are reported even when the import succeeds, each with its start time and
    // reason.
    for (const import::SkippedCue& skipped : result.skipped) {
        err << "lectoria-cli: skipped the cue at " << skipped.startMs << " ms ("
            << import::SkipReasonText(skipped.reason) << ")" << (skipped.text.empty() ? "" : ": ") << skipped.text
            << '\n';
    }
    if (!result.ok()) {
        err << "lectoria-cli: import failed: " << import::ImportErrorMessage(result) << '\n';
        return 1;
    }
    // The lesson's path comes first, then one line per sentence: number, start ms, end ms and file
    // name, separated by tabs.
    out << result.lessonPath << '\n';
    for (const import::ImportedSentence& sentence : result.sentences) {
        out << sentence.number << '\t' << sentence.startMs << '\t' << sentence.endMs << '\t' << sentence.fileName
            << '\n';
    }
    return 0;
}

} // namespace lectoria::cli
