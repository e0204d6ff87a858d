// The summary of a build in the words every front end uses.
#include "dictconv/Texts.h"

#include "Text.h"

namespace dictconv {

// Turns a build's figures into lines of text for the user. SummaryLines gives the dictionary's
// name and the counts first, then adds a note when no word was added, and a warning with a hint
// when words held unusual bytes. NonLetterWarning words that warning and quotes the word as it is
// passed, so shortening it is the caller's task.
std::string NonLetterWarning(std::int64_t count, std::int64_t line, std::string_view word) {
    std::string text = std::to_string(count);
    text += count == 1 ? " word holds" : " words hold";
    text += " bytes outside \"a\"-\"z\"; the first is line ";
    text += std::to_string(line);
    text += ": \"";
    text += word;
    text += '"';
    return text;
}

std::vector<std::string> SummaryLines(const TBuildStats& stats, const std::string& dictionaryName) {
    std::vector<std::string> lines;
    lines.push_back(std::string(SummaryTexts::Wrote) + ' ' + dictionaryName);
    std::string figures;
    // The separator goes before each figure but the first, told by figures still being empty, so
    // no comma trails.
    const auto figure = [&figures](const char* label, std::int64_t value) {
        if (!figures.empty()) figures += ", ";
        figures += label;
        figures += ' ';
        figures += std::to_string(value);
    };
    figure(SummaryTexts::Words, stats.Words());
    figure(SummaryTexts::Duplicates, stats.DuplicateWords);
    figure(SummaryTexts::Records, stats.Records);
    figure(SummaryTexts::Bytes, stats.BytesWritten);
    lines.push_back(figures);
    // "Words: 0" alone would leave the user to wonder whether the list was read.
    if (stats.WordsAdded == 0) lines.push_back(SummaryTexts::NoWords);
    if (stats.NonLetterWords > 0) {
        // A view, so that cutting a long word for the quotation copies nothing and leaves stats as
        // it was.
        const std::string_view word = stats.FirstNonLetterWord;
        lines.push_back("Warning: " + NonLetterWarning(stats.NonLetterWords, stats.FirstNonLetterLine,
                                                       word.substr(0, common::CutLength(word, SummaryTexts::LongestQuotedWord))));
        lines.push_back(SummaryTexts::NonLetterHint);
    }
    return lines;
}

}  // namespace dictconv
