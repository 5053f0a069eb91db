// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/LessonBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "import/SentenceFileNames.h"
#include "import/SentenceSplit.h"
#include "import/SilenceTrim.h"
#include "import/SpokenTimings.h"
#include "library/WordTimings.h"
#include "import/StagedLesson.h"
#include "import/TextEncoding.h"
#include "import/TimedText.h"
#include "library/FileNames.h"
#include "library/Library.h"
#include "library/SentenceAudio.h"
#include "notes/LessonNotes.h"

namespace fs = std::filesystem;

namespace lectoria::import {

namespace {

ImportResult Failure(ImportError error, std::string file, std::string reason)
{
    ImportResult result;
    result.error = error;
    result.file = std::move(file);
    result.reason = std::move(reason);
    return result;
}

// A null flag means the caller cannot cancel. The flag is read at each check, so a cancel takes
// effect at the next check point: after decoding, before each sentence, or before the commit.
bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

// The sentences the source holds, before any audio is made; `durationMs` < 0 when unknown.
ImportResult ReadSentences(const ImportRequest& request, std::int64_t durationMs, std::vector<PlannedSentence>& planned)
{
    ImportResult result;
    // For a timed text, the cue times come from PlanCues, and `durationMs` decides how cues are
    // clipped at the end of the audio.
    if (request.source == ImportRequest::Source::AudioWithTimedText) {
        const DecodedText decoded = ReadTextFile(request.timedTextPath);
        if (!decoded.ok) {
            return Failure(ImportError::SourceUnreadable, request.timedTextPath, decoded.reason);
        }
        const TimedText timed = ParseTimedText(decoded.text, request.timedTextPath);
        // This fails only when the parser found neither cues nor bad times. A file whose every cue
        // has a bad time goes on, so that PlanCues can list those cues as skipped.
        if (timed.cues.empty() && timed.badTimes.empty()) {
            return Failure(ImportError::NoSentences, request.timedTextPath,
                           request.timedTextPath + ": no timed cues found (expected LRC, SRT or WebVTT)");
        }
        result.sourceTitle = timed.title;
        CuePlan plan = PlanCues(timed, durationMs);
        planned = std::move(plan.sentences);
        result.skipped = std::move(plan.skipped);
        if (planned.empty()) {
            ImportResult failed = Failure(ImportError::NoSentences, request.timedTextPath,
                                          request.timedTextPath + ": no cue holds an English sentence within the audio");
            // The skipped list travels with the failure, so the user still sees why each cue was
            // left out.
            failed.skipped = std::move(result.skipped);
            return failed;
        }
    } else {
        // When `textPath` is set, the file's decoded contents replace `request.text`.
        std::string text = request.text;
        const std::string name = request.textPath.empty() ? std::string("pasted text") : request.textPath;
        if (!request.textPath.empty()) {
            const DecodedText decoded = ReadTextFile(request.textPath);
            if (!decoded.ok) {
                return Failure(ImportError::SourceUnreadable, request.textPath, decoded.reason);
            }
            text = decoded.text;
        }
        for (SentenceWithNote& sentence : SentencesOfText(text)) {
            if (!HasEnglishLetter(sentence.text)) {
                // A sentence with no English letter is listed as skipped at time 0, because plain
                // text has no times.
                result.skipped.push_back(SkippedCue{0, sentence.text, SkipReason::NotEnglish});
                continue;
            }
            // Times of -1 mark sentences that have no audio yet; ImportLesson sets them once each
            // sentence is spoken.
            planned.push_back(PlannedSentence{-1, -1, std::move(sentence.text), std::move(sentence.note)});
        }
        if (planned.empty()) {
            return Failure(ImportError::NoSentences, name, name + ": no English sentence found");
        }
    }
    std::vector<std::string> texts;
    for (const PlannedSentence& sentence : planned) {
        texts.push_back(sentence.text);
    }
    // Titles are made from all the texts at once, because the width of the number depends on how
    // many sentences there are.
    const std::vector<std::string> titles = SentenceTitles(texts);
    for (std::size_t i = 0; i < planned.size(); ++i) {
        // Sentences are numbered from 1 in plan order, and each one's file name is derived from
        // its title.
        result.sentences.push_back(ImportedSentence{static_cast<int>(i + 1), planned[i].startMs, planned[i].endMs,
                                                    titles[i], SentenceFileName(titles[i]), planned[i].note});
    }
    return result;
}

ImportResult CheckRequest(const ImportRequest& request)
{
    std::error_code error;
    // The error_code overload makes a missing or unreachable root return false instead of
    // throwing.
    if (request.libraryRoot.empty() || !fs::is_directory(fs::path(request.libraryRoot), error)) {
        return Failure(ImportError::BadRequest, request.libraryRoot,
                       request.libraryRoot + ": the library folder does not exist");
    }
    // A book folder may be named in GBK bytes (a library from a Windows archive); its characters,
    // not its bytes, are what must make a safe name: a GBK character's second byte may be '\' or '|'.
    const std::string shownBook = library::DisplayName(request.book);
    // The shown name must come out of SafeNamePart unchanged. For example, "Book.1" loses its dot
    // as a folder part and is refused. The raw bytes are also checked for '/' and NUL, which no
    // folder name may hold.
    if (request.book.empty() || SafeNamePart(shownBook, true) != shownBook ||
        request.book.find('/') != std::string::npos || request.book.find('\0') != std::string::npos) {
        return Failure(ImportError::BadRequest, request.book,
                       "'" + request.book + "' cannot be a book folder name (empty, or holds . / \\ : * ? \" < > |)");
    }
    if (SafeNamePart(request.title, true).empty()) {
        return Failure(ImportError::BadRequest, request.title, "the lesson needs a title");
    }
    // At most six digits, kept as written. For example, "0012" passes and "12a" is refused.
    if (!request.lessonNumber.empty() && (request.lessonNumber.find_first_not_of("0123456789") != std::string::npos ||
                                          request.lessonNumber.size() > 6)) {
        return Failure(ImportError::BadRequest, request.lessonNumber, "a lesson number is written in digits");
    }
    return ImportResult{};
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // This avoids doubling the separator when the folder already ends with one.
    if (!folder.empty() && (folder.back() == library::kPathSeparator || folder.back() == '/')) {
        return folder + name;
    }
    return folder + library::kPathSeparator + name;
}

std::string NoteFileName(const std::string& book, const std::string& number)
{
    // For example, book "NCE1" and number "005" give "NCE1 Lesson005.txt".
    return book + " Lesson" + number + ".txt";
}

// True when the book already has a lesson numbered `number` (compared as written).
bool NumberTaken(const std::string& bookDir, const std::string& number)
{
    for (const std::string& lesson : library::LessonFolders(bookDir)) {
        // The number is compared as written, so "5" and "005" differ. A folder named exactly
        // "Lesson 5", with no title, also counts.
        if (library::LessonNumberOf(lesson) == number || lesson == "Lesson " + number) {
            return true;
        }
    }
    return false;
}

} // namespace

ImportResult PreviewImport(const ImportRequest& request)
{
    std::vector<PlannedSentence> planned;
    // The preview passes an unknown duration, so no cue is clipped to the audio. The planned list
    // is dropped; only the result is returned.
    return ReadSentences(request, -1, planned);
}

ImportResult ImportLesson(const ImportRequest& request, const ImportServices& services, const ImportProgress& progress,
                          const std::atomic<bool>* cancel)
{
    // The request is checked before anything is read, decoded or written.
    if (ImportResult checked = CheckRequest(request); !checked.ok()) {
        return checked;
    }
    const bool fromAudio = request.source == ImportRequest::Source::AudioWithTimedText;
    const std::string bookDir = JoinPath(request.libraryRoot, request.book);
    // This early check spares the decoding or speaking work. It is repeated under the book's lock
    // before the commit.
    if (!request.lessonNumber.empty() && NumberTaken(bookDir, request.lessonNumber)) {
        return Failure(ImportError::LessonExists, JoinPath(bookDir, "Lesson " + request.lessonNumber),
                       "the book already has a lesson " + request.lessonNumber);
    }

    std::vector<PlannedSentence> planned;
    // The first read is done before decoding, so that bad sources and misplaced notes fail fast.
    // For audio, the sentences are read again once the real length is known.
    ImportResult result = ReadSentences(request, -1, planned);
    if (!result.ok()) {
        return result;
    }
    // Notes are kept for sentences 1..kMaxNoteLine; a note further on is refused now, before any
    // audio is made, rather than lost.
    for (const ImportedSentence& sentence : result.sentences) {
        if (sentence.number > notes::kMaxNoteLine && !sentence.note.empty()) {
            const std::string name = request.textPath.empty() ? request.timedTextPath : request.textPath;
            return Failure(ImportError::BadRequest, name,
                           name + ": sentence " + std::to_string(sentence.number) +
                               " has a note, but notes are kept for sentences 1 to " +
                               std::to_string(notes::kMaxNoteLine) + " only");
        }
    }
    // Decoding counts as one step. For example, 10 sentences from audio give a total of 11:
    // report(1) after decoding, then 2 to 11, one per sentence.
    const int total = static_cast<int>(result.sentences.size()) + (fromAudio ? 1 : 0);
    const auto report = [&progress, total](int done) {
        if (progress) {
            progress(done, total);
        }
    };

    PcmAudio source;
    if (fromAudio) {
        std::error_code error;
        // Without the error_code overload, a missing path would throw instead of returning false.
        if (!fs::is_regular_file(fs::path(request.audioPath), error)) {
            return Failure(ImportError::AudioUndecodable, request.audioPath,
                           request.audioPath + ": no such audio file");
        }
        const MediaStatus decoded = services.decoder->Decode(request.audioPath, source, cancel);
        // Cancel is checked before the decode status, so a stopped decode is reported as Cancelled
        // rather than as undecodable.
        if (Cancelled(cancel)) {
            return Failure(ImportError::Cancelled, request.audioPath, "cancelled");
        }
        if (!decoded.ok() || source.samples.empty()) {
            return Failure(ImportError::AudioUndecodable, request.audioPath,
                           request.audioPath + ": " + (decoded.ok() ? "holds no audio" : decoded.error));
        }
        // The second pass uses the real duration: cues past the end are skipped, the other cues
        // are clipped, and the last LRC cue gets its end. The whole result is replaced, numbering
        // included.
        planned.clear();
        result = ReadSentences(request, source.DurationMs(), planned);
        if (!result.ok()) {
            return result;
        }
        report(1);
    } else {
        // The voice is selected before any staging, so a wrong voice name fails with nothing
        // written.
        const MediaStatus voice = services.speech->SelectVoice(request.voice, request.wordsPerMinute);
        if (!voice.ok()) {
            return Failure(ImportError::SpeechFailed, request.voice, voice.error);
        }
    }

    StagedLesson staged;
    std::string failedPath;
    std::string reason;
    // From here on, every failure returns without CommitAs, so the staged folder never becomes a
    // lesson.
    if (!staged.Begin(bookDir, failedPath, reason)) {
        return Failure(ImportError::WriteFailed, failedPath, failedPath + ": " + reason);
    }
    // This number is provisional: the note file is named with it and is renamed at the commit if
    // the number finally taken differs.
    std::string number =
        request.lessonNumber.empty() ? NextLessonNumber(library::LessonFolders(bookDir)) : request.lessonNumber;
    std::string lessonName = LessonFolderName(number, request.title);

    std::int64_t spokenMs = 0;
    std::map<int, std::string> notesByNumber;
    std::vector<library::SentenceTimings> timings;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (Cancelled(cancel)) {
            return Failure(ImportError::Cancelled, request.title, "cancelled");
        }
        ImportedSentence& sentence = result.sentences[i];
        PcmAudio spoken;
        std::vector<SpokenWord> spokenWords;
        // `audio` points at the decoded source, which is cut by time, or at the sentence just
        // spoken, which is used whole.
        const PcmAudio* audio = &source;
        std::size_t first = 0;
        std::size_t end = 0;
        if (fromAudio) {
            first = source.IndexOf(planned[i].startMs);
            // IndexOf clamps to the audio's samples, and max keeps `end` at or after `first`, so
            // `end - first` cannot wrap. For example, at 16000 Hz a start of 1500 ms gives 24000;
            // an end of 1200 ms gives 19200, which is raised to 24000, so the slice is empty.
            end = std::max(first, source.IndexOf(planned[i].endMs));
        } else {
            const MediaStatus spokenStatus = services.speech->SpeakWithTimings(planned[i].text, spoken, spokenWords);
            if (!spokenStatus.ok() || spoken.samples.empty()) {
                return Failure(ImportError::SpeechFailed, sentence.title,
                               "cannot speak '" + planned[i].text +
                                   "': " + (spokenStatus.ok() ? "no sound came out" : spokenStatus.error));
            }
            audio = &spoken;
            end = spoken.samples.size();
        }
        // TrimSilence looks only at the slice, so `kept` counts from `first`.
        const SampleRange kept = TrimSilence(audio->samples.data() + first, end - first, audio->sampleRate);
        if (fromAudio) {
            // The times are re-derived from the trimmed samples and rounded down by MsOf.
            sentence.startMs = audio->MsOf(first + kept.first);
            sentence.endMs = audio->MsOf(first + kept.end);
        } else {
            // Spoken sentences are laid end to end. For example, a first sentence kept at 1.2 s
            // spans 0 to 1200, and the next one starts at 1200.
            sentence.startMs = spokenMs;
            sentence.endMs = spokenMs + audio->MsOf(kept.end - kept.first);
            spokenMs = sentence.endMs;
        }
        std::string mp3;
        const MediaStatus encoded = services.encoder->Encode(audio->samples.data() + first + kept.first,
                                                             kept.end - kept.first, audio->sampleRate, mp3);
        // `target` is where the file will be after the commit. Messages name it, while the writes
        // go into the staged folder.
        const std::string target = JoinPath(JoinPath(bookDir, lessonName), sentence.fileName);
        if (!encoded.ok()) {
            return Failure(ImportError::EncodeFailed, target, target + ": " + encoded.error);
        }
        const library::AudioResult written =
            library::WriteScrambledFile(mp3, JoinPath(staged.path(), sentence.fileName));
        if (!written.ok()) {
            // The detail is cut after its last ": ", and the rest is prefixed with `target`, so
            // the message names the final path and not the staged one.
            const std::size_t colon = written.detail.rfind(": ");
            return Failure(ImportError::WriteFailed, target,
                           target + ": " +
                               (colon == std::string::npos ? written.detail : written.detail.substr(colon + 2)));
        }
        if (!spokenWords.empty()) {
            // The word times are taken within the kept part: its offset from the start of the
            // speech, and its length. A sentence with no word times adds no entry.
            std::vector<library::WordTime> words = TitleWordTimes(
                spokenWords, sentence.title, audio->MsOf(kept.first), audio->MsOf(kept.end - kept.first));
            if (!words.empty()) {
                timings.push_back({sentence.fileName, mp3.size(), std::move(words)});
            }
        }
        if (!sentence.note.empty()) {
            notesByNumber[sentence.number] = sentence.note;
        }
        // The count of steps done is passed on; for audio, it includes the decoding step.
        report(static_cast<int>(i) + 1 + (fromAudio ? 1 : 0));
    }

    // Every sentence gets its line, so the file has as many lines as the lesson has sentences.
    // Sentences past kMaxNoteLine are read as usual but have no line.
    for (const ImportedSentence& sentence : result.sentences) {
        if (sentence.number <= notes::kMaxNoteLine) {
            // emplace leaves real notes in place and fills every other number up to kMaxNoteLine
            // with an empty note.
            notesByNumber.emplace(sentence.number, std::string());
        }
    }
    if (!notes::CreateNoteFile(JoinPath(staged.path(), NoteFileName(request.book, number)), notesByNumber).ok) {
        const std::string target = JoinPath(JoinPath(bookDir, lessonName), NoteFileName(request.book, number));
        return Failure(ImportError::WriteFailed, target, target + ": the note file cannot be written");
    }
    if (!timings.empty()) {
        const std::string text = library::FormatWordTimings(timings);
        const std::string file = JoinPath(staged.path(), std::string(library::kWordTimingsFileName));
        // The timings text is handed to WriteFileAtomically as a QByteArray of the same bytes.
        if (!notes::WriteFileAtomically(file, QByteArray(text.data(), static_cast<qsizetype>(text.size()))).ok) {
            const std::string target =
                JoinPath(JoinPath(bookDir, lessonName), std::string(library::kWordTimingsFileName));
            return Failure(ImportError::WriteFailed, target, target + ": the word timings cannot be written");
        }
    }
    // This is the last cancel check. Once the lock is taken, the import either commits or fails.
    if (Cancelled(cancel)) {
        return Failure(ImportError::Cancelled, request.title, "cancelled");
    }
    // The number is taken under the book's lock, from the lessons there now: imports running in
    // other processes take theirs one after another, each a number of its own.
    const BookLock lock(bookDir);
    const std::string chosen =
        request.lessonNumber.empty() ? NextLessonNumber(library::LessonFolders(bookDir)) : request.lessonNumber;
    if (!request.lessonNumber.empty() && NumberTaken(bookDir, request.lessonNumber)) {
        return Failure(ImportError::LessonExists, JoinPath(bookDir, "Lesson " + request.lessonNumber),
                       "the book already has a lesson " + request.lessonNumber);
    }
    // A folder made meanwhile without the lock (by hand, by an older version) may still take a
    // name: the next free number then.
    for (int attempt = 0;; ++attempt) {
        // The first attempt uses the number chosen under the lock; each retry counts the folders
        // again.
        const std::string next = attempt == 0 ? chosen : NextLessonNumber(library::LessonFolders(bookDir));
        if (next != number) {
            std::error_code error;
            // The note file's name holds the number, so it is renamed inside the staged folder
            // whenever the number changes.
            fs::rename(fs::path(JoinPath(staged.path(), NoteFileName(request.book, number))),
                       fs::path(JoinPath(staged.path(), NoteFileName(request.book, next))), error);
            if (error) {
                const std::string target = JoinPath(bookDir, LessonFolderName(next, request.title));
                return Failure(ImportError::WriteFailed, target, target + ": " + error.message());
            }
            number = next;
            lessonName = LessonFolderName(number, request.title);
        }
        // Besides Done and Failed, CommitAs can report a third outcome, which the code below
        // treats as the name being taken.
        const StagedLesson::Commit committed = staged.CommitAs(lessonName, reason);
        if (committed == StagedLesson::Commit::Done) {
            break;
        }
        const std::string target = JoinPath(bookDir, lessonName);
        if (committed == StagedLesson::Commit::Failed) {
            return Failure(ImportError::WriteFailed, target, target + ": " + reason);
        }
        // A number asked for is never retried. Otherwise attempts 0 to 21 are made, 22 in all,
        // before giving up.
        if (!request.lessonNumber.empty() || attempt > 20) {
            return Failure(ImportError::LessonExists, target, target + ": a lesson of that name exists");
        }
    }
    // The lesson path is set only after a successful commit.
    result.lessonPath = JoinPath(bookDir, lessonName);
    return result;
}

std::string ImportErrorMessage(const ImportResult& result)
{
    if (result.error == ImportError::Cancelled) {
        // A cancel always gets this fixed message, whatever file and reason it holds.
        return "import cancelled; nothing was written";
    }
    // The file is prefixed only when the reason does not already start with it. For example, a
    // reason of "a.lrc: no timed cues" stays as it is, while file "X" with reason "the lesson
    // needs a title" gives "X: the lesson needs a title".
    if (!result.file.empty() && result.reason.rfind(result.file, 0) != 0) {
        return result.file + ": " + result.reason;
    }
    return result.reason;
}

std::string ImportErrorMessageZh(const ImportResult& result)
{
    const char* what = "";
    // Each error gets a Chinese summary, then the English detail, then a line saying the library
    // is unchanged. None returns an empty string, and Cancelled returns only its fixed line.
    switch (result.error) {
    case ImportError::None:
        return std::string();
    case ImportError::BadRequest:
        what = "导入设置不完整或书名不能作为文件夹名。";
        break;
    case ImportError::SourceUnreadable:
        what = "无法读取文件，或文件编码不是 UTF-8、带 BOM 的 UTF-16、GB18030/GBK。";
        break;
    case ImportError::NoSentences:
        what = "文件中没有可用的英文句子或时间标签。";
        break;
    case ImportError::AudioUndecodable:
        what = "音频文件不存在或无法解码。";
        break;
    case ImportError::SpeechFailed:
        what = "语音合成失败（请检查语音名称）。";
        break;
    case ImportError::EncodeFailed:
        what = "MP3 编码失败。";
        break;
    case ImportError::WriteFailed:
        what = "无法写入课文库（磁盘已满或没有写入权限）。";
        break;
    case ImportError::LessonExists:
        what = "该课文已存在，不会覆盖。";
        break;
    case ImportError::Cancelled:
        return "导入已取消，课文库没有任何改动。";
    }
    return std::string(what) + "\n" + ImportErrorMessage(result) + "\n课文库没有任何改动。";
}

} // namespace lectoria::import
