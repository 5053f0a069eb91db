// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lectoria::cli {

/// "define WORD [--dictionary FILE]": the word's dictionary entry on one line.
int Define(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace lectoria::cli
