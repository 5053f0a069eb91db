// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/FileNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace fs = std::filesystem;

namespace lectoria::library {

namespace {

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool Missing(const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present. An error other
    // than a missing entry does not count as missing either.
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

} // namespace

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Leads C0 and C1 could only start overlong two-byte forms, so they are rejected along
        // with F5 and above. After E0 the second byte must be at least A0, which rules out
        // overlong forms. After ED it must be at most 9F, which rules out surrogates. After F0 it
        // must be at least 90, and after F4 at most 8F, which keeps code points within U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is not UTF-8.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::string DisplayPath(std::string_view path)
{
    if (IsUtf8(path)) {
        return std::string(path);
    }
    std::string shown;
    std::size_t start = 0;
    // The path is split only at '/', and `<=` lets empty components survive. "/a/" gives "", "a"
    // and "", which are rejoined as "/a/".
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        shown += DisplayName(path.substr(start, end - start));
        if (slash == std::string_view::npos) {
            break;
        }
        shown += '/';
        start = slash + 1;
    }
    return shown;
}

std::string DisplayName(std::string_view rawName)
{
    if (IsUtf8(rawName)) {
        return std::string(rawName);
    }
    QStringDecoder decoder("GB18030");
    // When this Qt build lacks a GB18030 codec, the bytes are read as UTF-8, and invalid sequences
    // become replacement characters.
    if (!decoder.isValid()) {
        return QString::fromUtf8(rawName.data(), static_cast<qsizetype>(rawName.size())).toStdString();
    }
    const QString text = decoder.decode(QByteArrayView(rawName.data(), static_cast<qsizetype>(rawName.size())));
    return text.toStdString();
}

std::string FileSystemPath(std::string_view path)
{
    // A name that is not UTF-8 always shows with a character outside ASCII.
    if (IsAscii(path)) {
        return std::string(path);
    }
    const fs::path given{std::string(path)};
    // A path that exists as given is returned as given, even when it holds non-ASCII names.
    if (!Missing(given)) {
        return std::string(path);
    }
    fs::path resolved;
    for (const fs::path& part : given) {
        const std::string name = part.string();
        fs::path candidate = resolved / part;
        // Only a non-ASCII component that is missing is searched for, and a relative path's first
        // component is looked for in the working folder. The first entry whose raw name differs
        // from the wanted name but decodes to it is taken.
        if (!IsAscii(name) && Missing(candidate)) {
            std::error_code error;
            const fs::path folder = resolved.empty() ? fs::path(".") : resolved;
            for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                const std::string raw = it->path().filename().string();
                if (raw != name && DisplayName(raw) == name) {
                    candidate = resolved / raw;
                    break;
                }
            }
        }
        // With no match the component stays as written, and the following components are joined
        // under it unchanged.
        resolved = std::move(candidate);
    }
    return resolved.string();
}

} // namespace lectoria::library
