// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace lectoria::dictionary {

/// What the learner's dictionary keeps of ECDICT: words with a Chinese meaning that a learner may
/// meet, as the README describes.
struct BuildOptions
{
    /// A word ranked within this many of the BNC or COCA frequency lists is kept without an exam tag.
    int rankLimit = 20000;
};

struct BuildReport
{
    int entries = 0;     ///< words written
    int forms = 0;       ///< inflected forms that lead to a written word
    std::string problem; ///< empty when the dictionary was written

    bool ok() const { return problem.empty(); }
};

/// Reads an ECDICT database (its `stardict` table) and writes the compact dictionary the program
/// looks words up in. The output appears whole or not at all: it is written beside its place and
/// renamed over it only when complete.
BuildReport BuildDictionary(const std::string& ecdictPath, const std::string& outputPath,
                            const BuildOptions& options = {});

} // namespace lectoria::dictionary
