// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/RecordingStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QStandardPaths>

#include "library/PathText.h"
#include "notes/LessonNotes.h"

namespace lectoria::practice {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".mp3";

/// A path part as a folder name: the library's own names are already valid, but a part that
/// would climb out of the store ("..") or is empty is replaced.
std::string FolderPart(std::string part)
{
    if (part.empty() || part == "." || part == "..") {
        return "_";
    }
    return part;
}

// "20261211-093015-042.mp3": the names the store gives its recordings. Any other file in a
// sentence's folder is the user's and is neither listed nor deleted.
bool IsRecordingName(const std::string& name)
{
    constexpr std::string_view shape = "00000000-000000-000.mp3";
    if (name.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (shape[i] == '0' ? !digit : name[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

RecordingStore::RecordingStore(std::string root) : m_root(std::move(root)) {}

std::string RecordingStore::FolderOf(const std::string& audioPath) const
{
    std::string text = audioPath;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::vector<std::string> parts;
    std::size_t end = text.size();
    while (parts.size() < 3 && end > 0) {
        const std::size_t slash = text.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (begin < end) {
            parts.push_back(text.substr(begin, end - begin));
        }
        if (slash == std::string::npos) {
            break;
        }
        end = slash;
    }
    if (!parts.empty()) {
        const std::size_t dot = parts.front().rfind('.');
        if (dot != std::string::npos && dot > 0) {
            parts.front().resize(dot);
        }
    }
    fs::path folder = library::PathOf(m_root);
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        folder /= library::PathOf(FolderPart(*part));
    }
    return library::TextOf(folder);
}

std::vector<std::string> RecordingStore::RecordingsOf(const std::string& audioPath) const
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(library::PathOf(FolderOf(audioPath)), error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path& path = entry->path();
        std::error_code typeError;
        if (IsRecordingName(library::TextOf(path.filename())) && !entry->is_symlink(typeError) &&
            entry->is_regular_file(typeError)) {
            names.push_back(library::TextOf(path));
        }
    }
    // The names hold the time in fixed-width fields: their order is the order of the times.
    std::sort(names.begin(), names.end());
    return names;
}

std::string RecordingStore::LastRecordingOf(const std::string& audioPath) const
{
    const std::vector<std::string> recordings = RecordingsOf(audioPath);
    return recordings.empty() ? std::string() : recordings.back();
}

std::string RecordingStore::Keep(const std::string& audioPath, const QByteArray& mp3, std::int64_t msSinceEpoch,
                                 std::string* why)
{
    const fs::path folder = library::PathOf(FolderOf(audioPath));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        if (why != nullptr) {
            *why = "无法建立录音文件夹: " + library::TextOf(folder) + " (" + error.message() + ")";
        }
        return std::string();
    }
    // Two recordings within one millisecond would share a name; the later one takes the next free one.
    std::string file;
    for (std::int64_t stamp = msSinceEpoch;; ++stamp) {
        file = library::TextOf(folder / library::PathOf(RecordingStamp(stamp) + kExtension));
        if (!fs::exists(library::PathOf(file), error)) {
            break;
        }
    }
    const notes::NoteStatus status = notes::WriteFileAtomically(file, mp3);
    if (!status.ok) {
        if (why != nullptr) {
            *why = "无法保存录音: " + status.message;
        }
        return std::string();
    }
    // The older of the store's own recordings go; the new one stays even when the clock was set
    // back and its time is not the latest.
    std::vector<std::string> older = RecordingsOf(audioPath);
    std::erase(older, file);
    if (older.size() >= kKeptRecordings) {
        older.resize(older.size() - (kKeptRecordings - 1));
        for (const std::string& old : older) {
            fs::remove(library::PathOf(old), error);
        }
    }
    return file;
}

std::string RecordingsDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return library::TextOf(library::PathOf(data.toStdString()) / "Lectoria" / "recordings");
}

std::string RecordingStamp(std::int64_t msSinceEpoch)
{
    using namespace std::chrono;
    const sys_seconds moment{seconds(msSinceEpoch / 1000)};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d-%03d", static_cast<int>(date.year()),
                  static_cast<int>(static_cast<unsigned>(date.month())),
                  static_cast<int>(static_cast<unsigned>(date.day())),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(msSinceEpoch % 1000));
    return buffer;
}

} // namespace lectoria::practice
