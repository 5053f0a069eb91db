// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// The command's lines for the usage text, a literal so that it joins the others.
#define LECTORIA_IMPORT_USAGE \
    "  import [--root ROOT] --book NAME --title TITLE\n" \
    "         (--audio FILE --timed FILE | --text FILE [--voice NAME] [--wpm N])\n" \
    "         [--number DIGITS]\n" \
    "                                  make a new lesson \"Lesson NNN TITLE\" in book NAME of\n" \
    "                                  the library at ROOT, from an audio or video file\n" \
    "                                  cut at the cues of its LRC, SRT or WebVTT file, or from\n" \
    "                                  English text spoken by a voice (default flite:rms, 150\n" \
    "                                  words per minute; flite:NAME or espeak:NAME) that also\n" \
    "                                  records when each word is spoken; NNN is the book's\n" \
    "                                  next free number unless --number gives one; prints the\n" \
    "                                  lesson folder, then one line per sentence file: number,\n" \
    "                                  start ms, end ms and file name, tab-separated\n" \
    "  import --list-voices            print every voice, a tab and what it sounds like\n"

namespace lectoria::cli {

/// "import": makes a lesson from audio with timed text, or from English text spoken aloud.
/// `args` starts with the command name. Exit 0 on success, 2 for bad arguments, 1 when the import
/// fails (the library is then as it was).
int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace lectoria::cli
