// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SentenceAudio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "library/Library.h"
#include "library/RegularFiles.h"

#include "SystemFiles.h"
#include "SystemProcess.h"

namespace fs = std::filesystem;

namespace lectoria::library {

namespace {

// Deleter that lets FileHandle fclose the stream on every early return.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

AudioResult Failure(AudioError error, const std::string& path, int errorNumber)
{
    return AudioResult{error, std::string(), path + ": " + std::strerror(errorNumber)};
}

// Removes a file or an empty folder, ignoring any error, including a path that does not exist.
void RemoveQuietly(const std::string& path)
{
    std::error_code ignored;
    fs::remove(fs::path(path), ignored);
}

} // namespace

// XOR with one key byte is its own inverse, so the same pass both scrambles plain audio and
// restores scrambled audio; the output is either written whole or removed.
AudioResult ScrambleFile(const std::string& sourcePath, const std::string& outputPath, std::int64_t maxSourceBytes)
{
    // A FIFO would hold the reader until a writer comes, /dev/zero would never end: only a
    // regular file is read.
    const RegularFile opened = OpenRegularFile(sourcePath, maxSourceBytes);
    if (!opened.ok()) {
        return AudioResult{AudioError::SourceUnreadable, std::string(), sourcePath + ": " + opened.reason()};
    }
    // Closes the source descriptor on every return below, including when the output cannot be
    // opened.
    struct SourceCloser
    {
        int descriptor;
        ~SourceCloser() { CloseFile(descriptor); }
    } source{opened.descriptor};
    FileHandle output(std::fopen(outputPath.c_str(), "wb"));
    if (!output) {
        return Failure(AudioError::OutputUnwritable, outputPath, errno);
    }

    unsigned char block[4096];
    for (;;) {
        int readError = 0;
        const std::int64_t count = system::ReadFrom(source.descriptor, block, sizeof block, readError);
        if (count < 0) {
            // The stream is closed before the partial output is removed, so no half-written file
            // is left behind.
            output.reset();
            RemoveQuietly(outputPath);
            return Failure(AudioError::SourceUnreadable, sourcePath, readError);
        }
        if (count == 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(count);
        for (std::size_t i = 0; i < size; ++i) {
            block[i] ^= kAudioKey;
        }
        if (std::fwrite(block, 1, size, output.get()) != size) {
            // errno is saved before closing and removing, which may change it.
            const int error = errno;
            output.reset();
            RemoveQuietly(outputPath);
            return Failure(AudioError::OutputUnwritable, outputPath, error);
        }
    }
    // A full disk often shows only when the buffered data is flushed.
    if (std::fclose(output.release()) != 0) {
        const int error = errno;
        RemoveQuietly(outputPath);
        return Failure(AudioError::OutputUnwritable, outputPath, error);
    }
    return AudioResult{AudioError::None, outputPath, std::string()};
}

AudioResult WriteScrambledFile(const std::string& plain, const std::string& outputPath)
{
    FileHandle output(std::fopen(outputPath.c_str(), "wb"));
    if (!output) {
        return Failure(AudioError::OutputUnwritable, outputPath, errno);
    }
    // The whole text is copied and scrambled in memory, unlike ScrambleFile's fixed 4096-byte
    // blocks.
    std::string scrambled = plain;
    for (char& byte : scrambled) {
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ kAudioKey);
    }
    const bool written = std::fwrite(scrambled.data(), 1, scrambled.size(), output.get()) == scrambled.size();
    // Saved right after fwrite, before fclose can set errno again.
    const int writeError = errno;
    // A full disk often shows only when the buffered data is flushed.
    if (std::fclose(output.release()) != 0 || !written) {
        // A failed write reports fwrite's error number, otherwise fclose's; fclose runs in both
        // cases, so the stream is closed before the removal.
        const int error = written ? errno : writeError;
        RemoveQuietly(outputPath);
        return Failure(AudioError::OutputUnwritable, outputPath, error);
    }
    return AudioResult{AudioError::None, outputPath, std::string()};
}

// The folder lies under the platform's private temporary base and ends with the separator, so
// names such as kFirstTemp are appended directly.
std::string DefaultTempDir()
{
    const fs::path base = system::PrivateTemporaryBase();
    std::string directory = (base / "TemporaryQenReading").string();
    directory += kPathSeparator;
    return directory;
}

SentenceAudioDecoder::SentenceAudioDecoder(std::string tempDir) : m_tempDir(std::move(tempDir)) {}

bool SentenceAudioDecoder::CreateTempDir() const
{
    std::error_code error;
    const fs::path directory(m_tempDir);
    // A folder that already exists is not an error here; the is_directory check below decides the
    // result, and a failed permission change does not.
    fs::create_directories(directory, error);
    if (error) {
        return false;
    }
#ifndef _WIN32
    // Other users must not read or swap the decoded audio.
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace, error);
#endif
    return fs::is_directory(directory, error);
}

AudioResult SentenceAudioDecoder::DecodeSentenceAudio(const std::string& sourcePath)
{
    // Each call flips the flag, so consecutive calls alternate between the two temporary names.
    m_useFirstTemp = !m_useFirstTemp;
    const std::string output = m_tempDir + std::string(m_useFirstTemp ? kFirstTemp : kSecondTemp);
    const std::string other = m_tempDir + std::string(m_useFirstTemp ? kSecondTemp : kFirstTemp);
    // The file from the previous call is removed first, with failures ignored. The new audio then
    // goes to the other name, so a write never targets the name just handed out.
    RemoveQuietly(other);
    // Scrambling again restores the audio; sentence files over kMaxSentenceFileBytes are refused,
    // and m_tempAudioPath changes only on success.
    AudioResult result = ScrambleFile(sourcePath, output, kMaxSentenceFileBytes);
    if (result.ok()) {
        m_tempAudioPath = output;
    } else {
        // The player never gets a stale or partial file from a failed decoding.
        RemoveQuietly(output);
    }
    return result;
}

void SentenceAudioDecoder::DeleteTempAudio() const
{
    RemoveQuietly(m_tempDir + std::string(kFirstTemp));
    RemoveQuietly(m_tempDir + std::string(kSecondTemp));
}

// Paths are compared as text: `inUse` matches only when spelled exactly as m_tempDir plus the
// name, as DecodeSentenceAudio stores it.
void SentenceAudioDecoder::DeleteTempAudioExcept(const std::string& inUse) const
{
    for (const std::string_view name : {kFirstTemp, kSecondTemp}) {
        const std::string path = m_tempDir + std::string(name);
        if (path != inUse) {
            RemoveQuietly(path);
        }
    }
}

// fs::remove deletes only an empty folder, so both temporary files go first; any other file left
// inside keeps the folder in place without an error.
void SentenceAudioDecoder::RemoveTempDir() const
{
    DeleteTempAudio();
    std::error_code ignored;
    fs::remove(fs::path(m_tempDir), ignored);
}

} // namespace lectoria::library
