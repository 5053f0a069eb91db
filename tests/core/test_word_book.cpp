// SPDX-License-Identifier: GPL-3.0-or-later
// The word book: kept words survive saves, merges with another writer and a folder that cannot be
// written, and export as Anki reads them.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "dictionary/WordBook.h"

namespace lectoria::dictionary {
namespace {

KeptWord Word(const std::string& word, const std::string& sentence = "A sentence.")
{
    return KeptWord{word, "ipa", "n. 意思", sentence, "2026-12-13 08:00"};
}

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Words(const WordBook& book)
{
    std::vector<std::string> words;
    for (const KeptWord& kept : book.words()) {
        words.push_back(kept.word);
    }
    return words;
}

TEST(WordBook, KeepsWordsWithTheirSentenceAcrossLoads)
{
    test::TempFolder folder;
    const std::string path = (folder.path() / "Lectoria" / "wordbook.tsv").string();
    WordBook book(path);
    ASSERT_TRUE(book.Load()); // no file yet: an empty book
    EXPECT_TRUE(book.words().empty());
    ASSERT_TRUE(
        book.Add(KeptWord{"station", "ˈsteɪʃən", "n. 车站", "Where is the\tstation?\nPlease.", "2026-12-13 08:01"}));
    ASSERT_TRUE(book.Add(Word("bank")));
    ASSERT_TRUE(book.Add(Word("Bank", "Another sentence."))); // a word is kept once, whatever its case
    WordBook again(path);
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(Words(again), (std::vector<std::string>{"station", "bank"}));
    const KeptWord& first = again.words().front();
    EXPECT_EQ(first.phonetic, "ˈsteɪʃən");
    EXPECT_EQ(first.meaning, "n. 车站");
    EXPECT_EQ(first.sentence, "Where is the\tstation?\nPlease.");
    EXPECT_EQ(first.added, "2026-12-13 08:01");
    EXPECT_TRUE(again.Contains("STATION"));
    ASSERT_TRUE(again.Remove("Station"));
    WordBook third(path);
    ASSERT_TRUE(third.Load());
    EXPECT_EQ(Words(third), (std::vector<std::string>{"bank"}));
}

TEST(WordBook, KeepsWhatAnotherProgramWroteMeanwhile)
{
    test::TempFolder folder;
    const std::filesystem::path path = folder.path() / "wordbook.tsv";
    WordBook book(path.string());
    ASSERT_TRUE(book.Load());
    ASSERT_TRUE(book.Add(Word("first")));
    ASSERT_TRUE(book.Add(Word("second")));
    // Another program (or a second window) adds a word and removes one after this book read the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "first\tipa\tn. 意思\tA sentence.\t2026-12-13 08:00\n"
                                                            << "other\t\tn. 别的\tFrom elsewhere.\t2026-12-13 08:02\n";
    ASSERT_TRUE(book.Add(Word("third")));
    EXPECT_EQ(Words(book), (std::vector<std::string>{"first", "other", "third"}));
    ASSERT_TRUE(book.Remove("first"));
    WordBook reread(path.string());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(Words(reread), (std::vector<std::string>{"other", "third"}));
}

TEST(WordBook, LosesNothingWhenItsFileCannotBeWritten)
{
    test::TempFolder folder;
    // The book's folder cannot be made: a file stands where it should be.
    const std::filesystem::path blocker = folder.Write("Lectoria", "a file, not a folder");
    const std::filesystem::path path = blocker / "wordbook.tsv";
    WordBook book(path.string());
    ASSERT_TRUE(book.Load());
    EXPECT_FALSE(book.Add(Word("kept")));
    EXPECT_FALSE(book.problem().empty());
    EXPECT_NE(book.problem().find(path.string()), std::string::npos) << book.problem();
    EXPECT_FALSE(book.Add(Word("typed")));
    EXPECT_EQ(Words(book), (std::vector<std::string>{"kept", "typed"}));
    EXPECT_TRUE(book.hasUnsavedChanges());
    // Once the folder can be made, the next save writes every word that was kept meanwhile.
    std::filesystem::remove(blocker);
    ASSERT_TRUE(book.Save()) << book.problem();
    EXPECT_TRUE(book.problem().empty());
    EXPECT_FALSE(book.hasUnsavedChanges());
    WordBook reread(path.string());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(Words(reread), (std::vector<std::string>{"kept", "typed"}));
}

TEST(WordBook, ExportsTabSeparatedNotesForAnki)
{
    test::TempFolder folder;
    const std::vector<KeptWord> words = {
        {"go", "gəʊ", "vi. 去, 走；n. 尝试", "Go straight on.", "2026-12-13 08:00"},
        {"bank", "bæŋk", "n. 银行", "Turn\tleft at the\nbank.", "2026-12-13 08:05"},
    };
    const std::filesystem::path file = folder.path() / "anki.txt";
    std::string problem;
    ASSERT_TRUE(ExportForAnki(words, file.string(), problem)) << problem;
    EXPECT_EQ(Read(file), "go\tgəʊ\tvi. 去, 走；n. 尝试\tGo straight on.\n"
                          "bank\tbæŋk\tn. 银行\tTurn left at the bank.\n");
    EXPECT_FALSE(ExportForAnki(words, (folder.path() / "anki.txt" / "inside").string(), problem));
    EXPECT_FALSE(problem.empty());
}

} // namespace
} // namespace lectoria::dictionary
