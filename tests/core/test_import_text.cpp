// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the text side of an import: encodings, LRC/SRT/WebVTT, bilingual cues, sentence splitting.
#include <gtest/gtest.h>

#include "Gb18030.h"
#include "import/SentenceSplit.h"
#include "import/SentenceText.h"
#include "import/TextEncoding.h"
#include "import/TimedText.h"

using namespace lectoria::import;
using lectoria::test::Gb18030;

namespace {

// Builds the bytes of a UTF-16 file with its byte-order mark. Each char16_t becomes two bytes, low
// byte first when little is true, so u"H" gives FF FE 48 00 little-endian and FE FF 00 48
// big-endian. Characters beyond the basic plane already arrive as two surrogate units in the
// u16string and are written as two such pairs.
std::string Utf16(const std::u16string& text, bool little)
{
    // The mark comes first so the decoder can tell the byte order: FF FE announces little-endian
    // and FE FF big-endian.
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        // A braced two-char std::string keeps a zero byte, which every ASCII character yields as
        // its high byte and which a C-string literal would stop at.
        bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// Each row feeds raw bytes to DecodeText. Accepted rows must name the detected encoding and return
// text without a byte-order mark. Rejected rows must carry a reason instead of a guess.
TEST(TextEncoding, DetectsEachEncodingAndRejectsTheRest)
{
    // The source literal is UTF-8, so it doubles as the decoded text that every accepted encoding
    // must come back as.
    const std::string chinese = "你好，Tom.";
    struct Case
    {
        const char* name;
        std::string bytes;
        bool ok;
        // Only read for rows whose ok is true; rejected rows put Utf8 here as filler that the loop
        // never compares.
        TextEncoding encoding;
    };
    // Rejected rows cover a Latin-1 byte that is not valid UTF-8, UTF-16 without its mark, binary
    // bytes with zeros, invalid UTF-8 even after a valid UTF-8 mark, and a UTF-16 mark followed by
    // an odd byte count that cannot form whole units. The two GB18030 rows cover both two-byte and
    // four-byte sequences.
    const Case cases[] = {
        {"utf8", chinese, true, TextEncoding::Utf8},
        {"utf8 bom", "\xEF\xBB\xBF" + chinese, true, TextEncoding::Utf8Bom},
        {"utf16le", Utf16(u"你好，Tom.", true), true, TextEncoding::Utf16LeBom},
        {"utf16be", Utf16(u"你好，Tom.", false), true, TextEncoding::Utf16BeBom},
        {"gbk", Gb18030("你好，Tom."), true, TextEncoding::Gb18030},
        {"gb18030 four-byte", Gb18030("𠀀 and €"), true, TextEncoding::Gb18030},
        {"ascii", "plain text\r\n", true, TextEncoding::Utf8},
        {"latin-1", "caf\xE9 au lait", false, TextEncoding::Utf8},
        {"utf-16 without a mark", std::string("H\0i\0", 4), false, TextEncoding::Utf8},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0", 10), false, TextEncoding::Utf8},
        {"broken utf-8 after a mark", "\xEF\xBB\xBF\xC3(", false, TextEncoding::Utf8},
        {"odd utf-16", "\xFF\xFE\x41", false, TextEncoding::Utf8},
    };
    for (const Case& c : cases) {
        const DecodedText decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.ok, c.ok) << c.name;
        // Checking decoded.ok too keeps an unexpected failure, already reported above, from adding
        // a misleading encoding mismatch.
        if (c.ok && decoded.ok) {
            EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
            // UTF-16 rows would otherwise turn their mark into EF BB BF in the UTF-8 output, so
            // this keeps the mark out of every accepted result.
            EXPECT_EQ(decoded.text.find("\xEF\xBB\xBF"), std::string::npos) << c.name;
        } else if (!c.ok) {
            EXPECT_FALSE(decoded.reason.empty()) << c.name;
        }
    }
    // The table only checks which encoding was found. These two round trips check that GB18030 and
    // big-endian UTF-16 bytes decode to the very same UTF-8 bytes.
    EXPECT_EQ(DecodeText(Gb18030("你好，Tom.")).text, chinese);
    EXPECT_EQ(DecodeText(Utf16(u"你好，Tom.", false)).text, chinese);
}

// When the file itself cannot be read, as opposed to its contents, the reason must contain the
// path so the user sees which file failed.
TEST(TextEncoding, AFileThatCannotBeReadNamesItself)
{
    const DecodedText missing = ReadTextFile("/nonexistent/lesson.lrc");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.reason.find("/nonexistent/lesson.lrc"), std::string::npos);
}

// [offset:+500] moves each time 500 ms earlier: [00:01.50] at 1500 ms starts at 1000, [01:02.25]
// at 62250 starts at 61750, the three-digit [00:07.123] lands at 6623 and the colon form
// [00:08:50] at 8000. Two lines with the same time merge into one cue with two lines. A line with
// two tags yields two cues of the same text. Inline word times are removed, and metadata or
// untagged lines give no cue.
TEST(TimedText, LrcTagsOffsetsMetadataAndTranslations)
{
    const TimedText lrc = ParseLrc("[ti:Morning]\n[ar:Someone]\n[offset:+500]\n"
                                   "[00:01.50]Good morning.\n"
                                   "[00:01.50]早上好。\n"
                                   "[00:04.00][01:02.25]Sing it <00:04.50>again!\n"
                                   "[00:07.123]\n"
                                   "[00:08:50]Third form of tag.\n"
                                   "no tag at all\n"
                                   "[la:en]\n");
    // Cues stay in file order, not time order: the 61750 ms cue from the second tag comes before
    // the 6623 ms cue of a later line.
    ASSERT_EQ(lrc.cues.size(), 5u);
    EXPECT_EQ(lrc.cues[0].startMs, 1000);
    EXPECT_EQ(lrc.cues[0].lines, (std::vector<std::string>{"Good morning.", "早上好。"}));
    EXPECT_EQ(lrc.cues[1].startMs, 3500);
    EXPECT_EQ(lrc.cues[1].lines.front(), "Sing it again!");
    EXPECT_EQ(lrc.cues[2].startMs, 61750);
    EXPECT_EQ(lrc.cues[2].lines.front(), "Sing it again!");
    EXPECT_EQ(lrc.cues[3].startMs, 6623);
    // A tag with no text still makes a cue, holding one empty line.
    EXPECT_EQ(lrc.cues[3].lines.front(), "");
    EXPECT_EQ(lrc.cues[4].startMs, 8000);
    for (const Cue& cue : lrc.cues) {
        // LRC gives start times only, so every end is -1.
        EXPECT_EQ(cue.endMs, -1);
    }
    // A negative offset delays: [offset:-250] turns 1000 ms into 1250.
    EXPECT_EQ(ParseLrc("[offset:-250]\n[00:01.00]Later.").cues.front().startMs, 1250);
}

// The tag name matches in any letter case and spaces around the value are trimmed. An empty [ti:]
// is passed over for a later one, but the first non-empty title wins over any later one. Title
// bytes that are not ASCII are kept as written, and a CRLF line end does not hide the tag. Other
// tags, a longer tag name such as tit, or no tag at all leave the title empty.
TEST(TimedText, TheLrcTitleTagNamesTheLesson)
{
    const struct
    {
        const char* file;
        const char* title;
    } cases[] = {
        {"[ti:Morning]\n[00:01.00]Hi.", "Morning"},
        {"[TI:  Excuse me! ]\n[00:01.00]Excuse me!", "Excuse me!"},
        {"[ti:]\n[ti:Second try]\n[00:01.00]Hi.", "Second try"},
        {"[ti:First]\n[ti:Second]\n[00:01.00]Hi.", "First"},
        {"[ti:æ©ä¸å¥½ Good morning]\r\n[00:01.00]Hi.", "æ©ä¸å¥½ Good morning"},
        {"[ar:Someone]\n[al:An album]\n[00:01.00]Hi.", ""},
        {"[tit:Not a title]\n[00:01.00]Hi.", ""},
        {"[00:01.00]Hi.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TimedText lrc = ParseLrc(c.file);
        EXPECT_EQ(lrc.title, c.title);
        // Each file has exactly one timed line, so any metadata tag turned into a cue would raise
        // the count.
        EXPECT_EQ(lrc.cues.size(), 1u) << "a title is no cue";
    }
    // The same tag text inside an SRT cue is cue text, not a title.
    EXPECT_EQ(ParseTimedText("1\n00:00:01,000 --> 00:00:02,000\n[ti:x] Hi.\n", "a.srt").title, "")
        << "only LRC files name themselves";
}

// 00:01:02.25 reads the fraction as a decimal part, giving 60000 + 2000 + 250 = 62250 ms, and text
// after the end time is ignored. Italic tags and the {\an8} override are stripped, and CRLF ends
// each line. The two text lines stay separate lines of one cue. Block 3, whose second line is not
// a timing line, is dropped whole.
TEST(TimedText, SrtBlocksWithMarkupAndTwoLanguages)
{
    const TimedText srt = ParseSrt("1\r\n00:00:01,000 --> 00:00:03,500\r\n<i>Hello</i> there.\r\n你好。\r\n\r\n"
                                   "2\r\n00:01:02.25 --> 00:01:04,000 X1:0\r\n{\\an8}Second line\r\n\r\n"
                                   "3\r\nnot a timing line\r\nlost\r\n");
    ASSERT_EQ(srt.cues.size(), 2u);
    EXPECT_EQ(srt.cues[0].startMs, 1000);
    EXPECT_EQ(srt.cues[0].endMs, 3500);
    EXPECT_EQ(srt.cues[0].lines, (std::vector<std::string>{"Hello there.", "你好。"}));
    EXPECT_EQ(srt.cues[1].startMs, 62250);
    EXPECT_EQ(srt.cues[1].lines.front(), "Second line");
}

// The header block up to its blank line, the STYLE block and the NOTE block give no cue; the bare
// --> inside the NOTE must not be read as a timing. The "intro" identifier before a timing and the
// settings after it are ignored. Voice tags are stripped and &amp;, &lt; and &gt; become their
// characters. 01:00:00.000 with hours is 3600000 ms and 00:02.000 without hours is 2000 ms.
TEST(TimedText, WebVttSkipsHeaderNotesAndSettings)
{
    const TimedText vtt = ParseWebVtt("WEBVTT - a title\nKind: captions\n\nNOTE a comment\n-->\n\n"
                                      "STYLE\n::cue { color: red }\n\n"
                                      "intro\n00:02.000 --> 00:04.500 align:start line:0\n"
                                      "<v Ann>Fish &amp; chips, please.</v>\n\n"
                                      "01:00:00.000 --> 01:00:01.000\nLast &lt;one&gt;\n");
    ASSERT_EQ(vtt.cues.size(), 2u);
    EXPECT_EQ(vtt.cues[0].startMs, 2000);
    EXPECT_EQ(vtt.cues[0].endMs, 4500);
    EXPECT_EQ(vtt.cues[0].lines.front(), "Fish & chips, please.");
    EXPECT_EQ(vtt.cues[1].startMs, 3600000);
    EXPECT_EQ(vtt.cues[1].lines.front(), "Last <one>");
}

// A known extension decides the format in any letter case. An unknown extension, or none, falls
// back to the content, such as an SRT timing line or a WEBVTT header. An .lrc file with no time
// tags yields no cues.
TEST(TimedText, FormatFromExtensionThenContent)
{
    const std::string srt = "1\n00:00:01,000 --> 00:00:02,000\nHi.\n";
    EXPECT_EQ(ParseTimedText(srt, "a.SRT").format, TimedTextFormat::Srt);
    EXPECT_EQ(ParseTimedText(srt, "subtitles.txt").format, TimedTextFormat::Srt);
    EXPECT_EQ(ParseTimedText("WEBVTT\n\n00:01.000 --> 00:02.000\nHi.\n", "x").format, TimedTextFormat::WebVtt);
    EXPECT_EQ(ParseTimedText("[00:01.00]Hi.", "song.lrc").format, TimedTextFormat::Lrc);
    EXPECT_TRUE(ParseTimedText("just words, no times", "x.lrc").cues.empty());
}

// English and Chinese lines give sentence and note in either order. A single mixed line is cut
// where the script changes, and wrapped English lines join with one space. Typographic punctuation
// becomes its ASCII form with runs of spaces collapsed. Chinese alone gives only a note. With
// several mixed lines, the English parts and the Chinese parts are each joined with a space.
TEST(SentenceText, BilingualCuesGiveSentenceAndNote)
{
    struct Case
    {
        std::vector<std::string> lines;
        const char* text;
        const char* note;
    };
    // A Chinese line that contains a Latin name stays whole in the note. When one line is mixed
    // and the other all Chinese, as in the last row, no sentence is taken and both lines go whole
    // into the note.
    const Case cases[] = {
        {{"Where is the bank?", "银行在哪里？"}, "Where is the bank?", "银行在哪里？"},
        {{"银行在哪里？", "Where is the bank?"}, "Where is the bank?", "银行在哪里？"},
        {{"Where is the bank? 银行在哪里？"}, "Where is the bank?", "银行在哪里？"},
        {{"Two lines", "of one sentence."}, "Two lines of one sentence.", ""},
        {{"\xE2\x80\x9CIt\xE2\x80\x99s   fine\xE2\x80\x9D \xE2\x80\x94 she said\xE2\x80\xA6"},
         "\"It's fine\" - she said...",
         ""},
        {{"只有中文"}, "", "只有中文"},
        {{"Where is the bank? 银行在哪里？", "Turn left. 左转。"}, "Where is the bank? Turn left.", "银行在哪里？ 左转。"},
        {{"Where is it?", "Tom 说：它在哪里？"}, "Where is it?", "Tom 说：它在哪里？"},
        {{"Hello. 你好。", "你好吗？"}, "", "Hello. 你好。 你好吗？"},
    };
    for (const Case& c : cases) {
        const SentenceWithNote result = SplitBilingual(c.lines);
        // Failure output names each row by its first line.
        EXPECT_EQ(result.text, c.text) << c.lines.front();
        EXPECT_EQ(result.note, c.note) << c.lines.front();
    }
}

// Full stops after Mr., Dr., e.g., U.S. and p.m. do not end a sentence here, nor does the point in
// 3.5. A stop inside quotes or brackets ends the sentence only after the closing mark. Runs such
// as ?! stay with their sentence, and an ellipsis followed by lower-case text does not end it. A
// single newline joins as a space, while a blank line ends a sentence even without a stop.
TEST(SentenceSplit, KeepsAbbreviationsNumbersQuotesAndBracketsTogether)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> sentences;
    };
    const Case cases[] = {
        {"Mr. Smith met Dr. Brown. They talked.", {"Mr. Smith met Dr. Brown.", "They talked."}},
        {"Eat fruit, e.g. apples. It helps.", {"Eat fruit, e.g. apples.", "It helps."}},
        {"She moved to the U.S. last year. Now she works.", {"She moved to the U.S. last year.", "Now she works."}},
        {"It costs 3.5 dollars. That is cheap!", {"It costs 3.5 dollars.", "That is cheap!"}},
        {"He said, \"Stop. Look around.\" Then he left.", {"He said, \"Stop. Look around.\"", "Then he left."}},
        {"Read this (it is short. Really.) and reply. Thanks.",
         {"Read this (it is short. Really.) and reply.", "Thanks."}},
        {"Really?! Yes. Wait... and then? No.", {"Really?!", "Yes.", "Wait... and then?", "No."}},
        {"A line that is\nwrapped in two. And another.", {"A line that is wrapped in two.", "And another."}},
        {"No stop at the end\n\nNew paragraph here", {"No stop at the end", "New paragraph here"}},
        {"It was 5 p.m. when we met. We ate.", {"It was 5 p.m. when we met.", "We ate."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitSentences(c.text), c.sentences) << c.text;
    }
}

TEST(SentenceSplit, OneSentencePerLineOnlyWhenTheFileIsWrittenSo)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> sentences;
    };
    const Case cases[] = {
        // Most lines are whole sentences: every line stays one, even a short pair or a piece.
        {"Excuse me!\nYes? Can I help you?\nWhen I was young\nI lived by the sea.\nThank you.",
         {"Excuse me!", "Yes? Can I help you?", "When I was young", "I lived by the sea.", "Thank you."}},
        // Hard-wrapped prose: lines break inside sentences.
        {"The first sentence runs on and\nbreaks here. The second one\nends here.",
         {"The first sentence runs on and breaks here.", "The second one ends here."}},
        // One paragraph a line.
        {"One. Two. Three.\nFour. Five.", {"One.", "Two.", "Three.", "Four.", "Five."}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        // Only the sentence text is compared; notes are checked by the next test.
        for (const SentenceWithNote& sentence : SentencesOfText(c.text)) {
            texts.push_back(sentence.text);
        }
        EXPECT_EQ(texts, c.sentences) << c.text;
    }
}

// A Chinese line becomes the note of the English sentence before it, even when it quotes English
// words. Consecutive Chinese lines join with a space, and a sentence with no Chinese line after it
// gets an empty note, so six lines give three sentences.
TEST(SentenceSplit, ChineseLinesAreNotesOfTheSentenceBefore)
{
    const std::vector<SentenceWithNote> sentences =
        SentencesOfText("Excuse me!\nExcuse me 用于引起注意。\nWhere is it?\nHere it is.\n倒装句。\n第二行注释。\n");
    ASSERT_EQ(sentences.size(), 3u);
    EXPECT_EQ(sentences[0].note, "Excuse me 用于引起注意。");
    EXPECT_EQ(sentences[1].note, "");
    EXPECT_EQ(sentences[2].text, "Here it is.");
    EXPECT_EQ(sentences[2].note, "倒装句。 第二行注释。");
}

} // namespace
