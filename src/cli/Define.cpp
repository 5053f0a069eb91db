// SPDX-License-Identifier: GPL-3.0-or-later
#include "Define.h"

#include <ostream>

#include "Cli.h"
#include "EspeakSpeech.h"
#include "dictionary/Dictionary.h"

namespace lectoria::cli {

namespace {

/// espeak-ng's IPA for the words the dictionary gives no phonetic for.
class EspeakPronouncer final : public dictionary::IPronouncer
{
public:
    // Forwards each word to the one espeak-ng instance this object owns.
    std::string Ipa(const std::string& word) override { return m_speech.Ipa(word); }

private:
    platform::EspeakSpeech m_speech;
};

std::string Reason(const dictionary::OpenFailure& failure)
{
    using Reason = dictionary::OpenFailure::Reason;
    // Reason::None, or any value without a case, falls through to the generic message below.
    switch (failure.reason) {
    case Reason::Missing:
        return "the dictionary file '" + failure.path + "' is missing";
    case Reason::Unreadable:
        return "cannot read the dictionary file '" + failure.path + "': " + failure.detail;
    case Reason::Damaged:
        return "the dictionary file '" + failure.path + "' is damaged: " + failure.detail;
    case Reason::WrongFormat:
        return "'" + failure.path + "' is not a dictionary this program can read (" + failure.detail + ")";
    case Reason::None:
        break;
    }
    return "cannot use the dictionary file '" + failure.path + "'";
}

// Tabs and line breaks would split the line's fields.
std::string Field(std::string text)
{
    // Only tab, LF and CR are replaced, each by one space; other control bytes pass through.
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

} // namespace

int Define(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> words;
    std::string path;
    // args[0] is the command name. "--dictionary FILE" and "--dictionary=FILE" both set the path,
    // and a later one wins. A bare "--dictionary" as the last argument is collected as a word.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--dictionary" && i + 1 < args.size()) {
            path = args[++i];
        } else if (args[i].rfind("--dictionary=", 0) == 0) {
            // 13 is the length of "--dictionary=".
            path = args[i].substr(13);
        } else {
            words.push_back(args[i]);
        }
    }
    // Zero or several words are a usage error (status 2). A phrase must arrive as a single quoted
    // argument.
    if (words.size() != 1) {
        err << "lectoria-cli: define needs exactly one WORD (quote a phrase)\n";
        return kUsageError;
    }
    if (path.empty()) {
        path = dictionary::ShippedDictionaryPath();
    }
    dictionary::OpenFailure failure;
    const std::unique_ptr<dictionary::Dictionary> book = dictionary::Dictionary::Open(path, failure);
    if (book == nullptr) {
        err << "lectoria-cli: " << Reason(failure) << '\n';
        return kUsageError;
    }
    EspeakPronouncer pronouncer;
    const dictionary::LookUpResult result = book->LookUp(words.front(), &pronouncer);
    switch (result.status) {
    case dictionary::LookUpStatus::Empty:
        err << "lectoria-cli: define needs a word, not '" << words.front() << "'\n";
        return kUsageError;
    // A word that is not English or is not found is not a usage error: these give status 1.
    case dictionary::LookUpStatus::NotEnglish:
        err << "lectoria-cli: '" << words.front() << "' is not an English word\n";
        return 1;
    case dictionary::LookUpStatus::NotFound:
    case dictionary::LookUpStatus::Unavailable:
        err << "lectoria-cli: '" << result.word << "' is not in the dictionary\n";
        return 1;
    case dictionary::LookUpStatus::Number:
        // A number gets the same four tab-separated fields as an entry, with an empty phonetic,
        // "数字" as its meaning and no exam names.
        out << Field(result.word) << "\t\t数字\t\n";
        return 0;
    case dictionary::LookUpStatus::Found:
        break;
    }
    const dictionary::Summary summary = dictionary::Summarise(result);
    // One line: headword, phonetic, meaning and exam names, separated by tabs.
    out << Field(summary.headword) << '\t' << Field(summary.phonetic) << '\t' << Field(summary.meaning) << '\t'
        << dictionary::ExamNames(summary.tags) << '\n';
    return 0;
}

} // namespace lectoria::cli
