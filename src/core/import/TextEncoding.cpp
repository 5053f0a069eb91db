// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include "library/RegularFiles.h"

namespace lectoria::import {

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// Text files hold tabs, line ends and form feeds, but no other control characters; a NUL in
// particular shows UTF-16 without a byte-order mark or a binary file.
bool HasForeignControl(const QString& text)
{
    // The replacement character counts as foreign as well, so a decoder that substitutes it
    // without reporting an error still fails and the next encoding is tried.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u < 0xA0);
        if (control && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') {
            return true;
        }
        if (u == 0xFFFD) {
            return true;
        }
    }
    return false;
}

bool Decode(QStringDecoder& decoder, std::string_view bytes, QString& out)
{
    // A decoder that could not be created, for example one named for an encoding the Qt build
    // lacks, is invalid, so decoding with it fails.
    out = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return decoder.isValid() && !decoder.hasError() && !HasForeignControl(out);
}

DecodedText Success(TextEncoding encoding, const QString& text)
{
    // QString::toStdString yields UTF-8, so every successful result is UTF-8 whatever the source
    // encoding.
    return DecodedText{true, encoding, text.toStdString(), std::string()};
}

DecodedText Failure(std::string reason)
{
    return DecodedText{false, TextEncoding::Utf8, std::string(), std::move(reason)};
}

} // namespace

DecodedText DecodeText(std::string_view bytes)
{
    QString text;
    // The three-byte mark is stripped before decoding, so the text does not begin with U+FEFF.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        return Decode(utf8, bytes.substr(3), text)
                   ? Success(TextEncoding::Utf8Bom, text)
                   : Failure("not valid UTF-8 text although it starts with a UTF-8 mark");
    }
    // A first byte of 0xFF marks little-endian. The mark takes two bytes, so an odd total length
    // cannot be UTF-16 and fails.
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        QStringDecoder utf16(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        return bytes.size() % 2 == 0 && Decode(utf16, bytes.substr(2), text)
                   ? Success(little ? TextEncoding::Utf16LeBom : TextEncoding::Utf16BeBom, text)
                   : Failure("not valid UTF-16 text although it starts with a UTF-16 mark");
    }
    // UTF-8 is tried before GB18030, so plain ASCII text is reported as UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    if (Decode(utf8, bytes, text)) {
        return Success(TextEncoding::Utf8, text);
    }
    QStringDecoder gb18030("GB18030");
    if (Decode(gb18030, bytes, text)) {
        return Success(TextEncoding::Gb18030, text);
    }
    return Failure("not a text file in UTF-8, UTF-16 with a byte-order mark, or GB18030/GBK");
}

DecodedText ReadTextFile(const std::string& path)
{
    // Only a regular file is read, and only up to a size a text can have: a FIFO would hold the
    // import, /dev/zero would fill the memory.
    std::string bytes;
    // At most kMaxTextFileBytes are read; the reader's reason is prefixed with the path.
    if (const library::RegularFile read = library::ReadRegularFile(path, library::kMaxTextFileBytes, bytes);
        !read.ok()) {
        return Failure(path + ": " + read.reason());
    }
    DecodedText decoded = DecodeText(bytes);
    if (!decoded.ok) {
        // The path is prefixed so that a message about several files names the one that failed.
        decoded.reason = path + ": " + decoded.reason;
    }
    return decoded;
}

const char* EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf8Bom:
        return "UTF-8 with BOM";
    case TextEncoding::Utf16LeBom:
        return "UTF-16LE";
    case TextEncoding::Utf16BeBom:
        return "UTF-16BE";
    case TextEncoding::Gb18030:
        return "GB18030";
    }
    // Reached only by a value outside the listed enumerators.
    return "";
}

} // namespace lectoria::import
