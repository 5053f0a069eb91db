// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace lectoria::library {

/// A file or folder name as the program shows, stores and compares it: the name itself when it
/// is UTF-8, else decoded from GB18030 (libraries unpacked from Windows archives carry GBK
/// names).
std::string DisplayName(std::string_view rawName);

/// True when `text` is strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

/// A path on disk as it is shown: each component through DisplayName, so a folder named in GBK
/// reads as its characters and the result is always UTF-8.
std::string DisplayPath(std::string_view path);

/// The path on disk of a path made of shown names: a component that does not exist as written
/// is looked up among its folder's entries by shown name. A path that exists as written, or
/// that is all ASCII, comes back unchanged.
std::string FileSystemPath(std::string_view path);

} // namespace lectoria::library
