// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lectoria::cli {

/// "words LESSON_DIR": one line per word of every sentence with timings, in reading order:
/// sentence number, word, start ms and end ms, tab-separated. `args` starts with the command
/// name. Exit 0, or 2 when LESSON_DIR is not a lesson folder.
int Words(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace lectoria::cli
