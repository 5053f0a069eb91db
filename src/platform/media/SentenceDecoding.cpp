// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceDecoding.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "GstAudioDecoder.h"
#include "library/PathText.h"
#include "library/SentenceAudio.h"

namespace lectoria::platform {

namespace {

// The match is case-sensitive and on the end of the path, so "clip.sau" counts and "clip.SAU" does
// not.
bool IsSentenceFile(const std::string& path)
{
    static const std::string kExtension = ".sau";
    return path.size() >= kExtension.size() &&
           path.compare(path.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

/// A private temporary file, removed when it goes out of scope.
class TemporaryFile
{
public:
    TemporaryFile()
    {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        // Falls back to /tmp when the system's temporary folder cannot be found; mkstemp needs the
        // trailing XXXXXX it overwrites in place.
        std::string pattern = (error ? std::string("/tmp") : library::TextOf(folder)) + "/lectoria-audio-XXXXXX";
        const int fd = mkstemp(pattern.data());
        // On failure m_path stays empty, which callers take as the sign that no file exists.
        if (fd >= 0) {
            // Only the name is kept; the file is reopened by name later, and the descriptor would
            // otherwise leak.
            close(fd);
            m_path = pattern;
        }
    }
    ~TemporaryFile()
    {
        if (!m_path.empty()) {
            std::remove(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

lectoria::import::MediaStatus DecodeSentenceFile(const std::string& path, import::PcmAudio& out)
{
    GstAudioDecoder decoder;
    if (!IsSentenceFile(path)) {
        return decoder.Decode(path, out, nullptr);
    }
    // The temporary file lives until this function returns, so it is removed whether decoding
    // succeeds or not.
    TemporaryFile plain;
    if (plain.path().empty()) {
        return {"cannot create a temporary file"};
    }
    const library::AudioResult result = library::ScrambleFile(path, plain.path());
    if (!result.ok()) {
        // Uses the library's own message when it gives one, else names the sentence file.
        return {result.detail.empty() ? "cannot read " + path : result.detail};
    }
    return decoder.Decode(plain.path(), out, nullptr);
} // namespace lectoria::platform

} // namespace lectoria::platform
