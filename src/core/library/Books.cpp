// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Books.h"

#include <algorithm>
#include <filesystem>

#include "grammar/TextRules.h"
#include "library/FileNames.h"
#include "library/Library.h"

namespace fs = std::filesystem;

namespace lectoria::library {

std::vector<std::string> LibraryBookNames(const std::string& libraryRoot)
{
    std::vector<std::string> names = BookNames();
    const std::size_t builtIn = names.size();
    std::error_code error;
    // Iteration stops at the first error, and the names gathered up to then are kept. A root that
    // cannot be opened leaves just the built-in names.
    for (fs::directory_iterator it(fs::path(libraryRoot), error), end; !error && it != end; it.increment(error)) {
        std::error_code status;
        // Shown decoded, as the lessons of a book are, so a GBK-named folder reads right.
        const std::string name = DisplayName(it->path().filename().string());
        // A folder is skipped when its shown name starts with '.', when it is not a folder, when
        // it matches a built-in book name, or when it holds no lesson folder.
        if (name.empty() || name.front() == '.' || !it->is_directory(status) ||
            std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(builtIn), name) !=
                names.begin() + static_cast<std::ptrdiff_t>(builtIn) ||
            LessonFolders(it->path().string()).empty()) {
            continue;
        }
        names.push_back(name);
    }
    // Only the user's books are sorted. The built-in names keep their fixed order in front of
    // them.
    std::sort(names.begin() + static_cast<std::ptrdiff_t>(builtIn), names.end(), LessThanIgnoringCase);
    return names;
}

std::string LibraryBookList(const std::string& libraryRoot)
{
    return grammar::JoinList(LibraryBookNames(libraryRoot), '/');
}

} // namespace lectoria::library
