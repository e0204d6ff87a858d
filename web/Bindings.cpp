// The library's face in WebAssembly: plain C functions over the public API
// that the JavaScript package calls. Every call that can fail returns a
// reply that holds its result or its error (kind, message, file name), which
// the caller frees; the build's notifications go out through two functions
// the JavaScript side provides, whose answer can stop the build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictconv/DictConv.h"

#define DICTCONV_EXPORT(name) extern "C" __attribute__((export_name(#name), used))
#define DICTCONV_IMPORT(name) __attribute__((import_module("dictconv"), import_name(#name)))

// The notifications of a running build; a non-zero answer asks it to stop.
extern "C" DICTCONV_IMPORT(status) int DictConvStatus(const char* text, std::size_t size);
extern "C" DICTCONV_IMPORT(progress) int DictConvProgress(std::int32_t percent);
// Reads the next bytes of the word list a build streams into buffer, at most
// size of them: how many, 0 at its end; -5 when it can no longer be read,
// -100 when it ends before the size it had when it was chosen (the run-time
// codes that the build's error then carries).
extern "C" DICTCONV_IMPORT(read) std::int32_t DictConvRead(char* buffer, std::size_t size);

namespace dictconv::web {

namespace {

// What ended a call; the package throws the matching Error subclass.
enum class TKind : std::int32_t {
    None = 0,
    Io = 1,
    Format = 2,
    Build = 3,
    Stopped = 4,
    Query = 5,
    OutOfMemory = 6,
    Other = 7,
    // Words that were to be split at line feeds held one: they must come
    // with their lengths.
    WordHoldsLineFeed = 8,
    // A set of letters to keep that cannot be taken ("z-a").
    Letters = 9,
};

// Bytes handed over from JavaScript: a word list, words, a dictionary.
struct TBuffer {
    std::vector<std::uint8_t> Bytes;
};

// The outcome of a call: an error, or a result of the kind's subclass.
struct TReply {
    virtual ~TReply() = default;

    TKind Kind = TKind::None;
    std::int32_t Code = 0;  // the I/O error's code
    std::string Message;
    std::string FileName;
    std::string Reason;  // the format error's rule
};

struct TBuildReply : TReply {
    TBuildResult Result;
};

// A dictionary and the cursor that JavaScript moves through it.
struct TWebDictionary {
    explicit TWebDictionary(TDictionary dictionary) : Dictionary(std::move(dictionary)) {}

    TDictionary Dictionary;
    // The cursor of the call in progress: JavaScript copies a cursor's bytes
    // in before a step and the result out after it. TCursor is trivially
    // copyable, so the bytes copied back are the cursor itself.
    TCursor Cursor;
};

struct TOpenReply : TReply {
    std::unique_ptr<TWebDictionary> Dictionary;  // until the caller takes it
};

// Words for JavaScript: their bytes one after another, and where each ends.
struct TWordsReply : TReply {
    std::string Bytes;
    std::vector<std::uint32_t> Ends;

    void Add(std::string_view word) {
        Bytes.append(word);
        Ends.push_back(static_cast<std::uint32_t>(Bytes.size()));
    }
};

// The walk of a lazy list of words, a batch at a time.
struct TWalk {
    TWordWalker Walker;
    TWordsReply Batch;
};

struct TLimitReached {};

static_assert(std::is_trivially_copyable_v<TCursor>);

// A letter set refused, as the package tells it apart.
struct ELettersRefused : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Sets reply's error: its kind, and the message and file name of error.
void Set(TReply& reply, TKind kind, const EError& error) {
    reply.Kind = kind;
    reply.Message = error.what();
    reply.FileName = error.FileName();
}

// Fills reply's error from the exception being handled.
void Fail(TReply& reply) {
    try {
        throw;
    } catch (const ELettersRefused& error) {
        reply.Kind = TKind::Letters;
        reply.Message = error.what();
    } catch (const EIoError& error) {
        Set(reply, TKind::Io, error);
        reply.Code = error.Code();
    } catch (const EFormatError& error) {
        Set(reply, TKind::Format, error);
        reply.Reason = error.Reason();
    } catch (const EStopped& error) {
        Set(reply, TKind::Stopped, error);
    } catch (const EBuildError& error) {
        Set(reply, TKind::Build, error);
    } catch (const EError& error) {
        Set(reply, TKind::Other, error);
    } catch (const EQueryError& error) {
        reply.Kind = TKind::Query;
        reply.Message = error.what();
    } catch (const std::bad_alloc&) {
        reply.Kind = TKind::OutOfMemory;
        reply.Message = "Out of memory";
    } catch (const std::exception& error) {
        reply.Kind = TKind::Other;
        reply.Message = error.what();
    } catch (...) {
        reply.Kind = TKind::Other;
        reply.Message = "Unknown error";
    }
}

// Runs work into reply, catching what it throws into reply's error.
template <class TWork>
void Answer(TReply& reply, TWork&& work) {
    try {
        work();
    } catch (...) {
        Fail(reply);
    }
}

// A new object handed to JavaScript, which gives it back to Taken; none
// when there is no memory even for that.
template <class TType, class... TArgs>
TType* Handed(TArgs&&... args) {
    try {
        return std::make_unique<TType>(std::forward<TArgs>(args)...).release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Frees an object that Handed gave out.
template <class TType>
void Taken(TType* object) {
    std::unique_ptr<TType> owned(object);
}

std::string_view View(const char* data, std::size_t size) { return size == 0 ? std::string_view() : std::string_view(data, size); }

// The options of a build that keeps the letters of a set as makedawg's
// --letters takes them ("a-z'"), all of them when it is empty.
TBuildOptions Options(const char* letters, std::size_t lettersSize, std::int32_t notify, std::atomic<bool>& stop) {
    TBuildOptions options;
    options.Threads = 1;  // WebAssembly without threads
    if (lettersSize != 0) {
        try {
            options.KeepOnlyLetters = ExpandLetterSet(View(letters, lettersSize));
        } catch (const std::invalid_argument& error) {
            throw ELettersRefused(error.what());
        }
    }
    options.StopRequested = &stop;
    if (notify != 0) {
        // The answer of either notification stops the build; the flag is
        // read at the build's next poll.
        std::atomic<bool>* flag = &stop;
        options.Status = [flag](const std::string& text) {
            if (DictConvStatus(text.data(), text.size()) != 0) flag->store(true);
        };
        // The builder repeats a percentage for every node of a phase; only
        // a change crosses into JavaScript.
        options.Progress = [flag, last = std::int32_t{-2}](std::int32_t percent) mutable {
            if (percent == last) return;
            last = percent;
            if (DictConvProgress(percent) != 0) flag->store(true);
        };
    }
    return options;
}

// Runs a build into a new reply with the options of letters and notify (see
// Options): work fills the reply's result; what it throws is the reply's
// error. None when there is no memory even for the reply.
template <class TWork>
TBuildReply* BuildReply(const char* letters, std::size_t lettersSize, std::int32_t notify, TWork&& work) {
    TBuildReply* reply = Handed<TBuildReply>();
    if (reply == nullptr) return nullptr;
    Answer(*reply, [&] {
        std::atomic<bool> stop{false};
        work(*reply, Options(letters, lettersSize, notify, stop));
    });
    return reply;
}

// Collects the words a query sends, up to limit of them (0: all).
class TCollector {
public:
    TCollector(TWordsReply& reply, std::uint32_t limit) : Reply_(reply), Limit_(limit) {}

    TWordSink Sink() {
        return [this](std::string_view word) {
            if (Limit_ != 0 && Reply_.Ends.size() == Limit_) throw TLimitReached();
            Reply_.Add(word);
        };
    }

private:
    TWordsReply& Reply_;
    std::uint32_t Limit_;
};

template <class TQuery>
TWordsReply* AskWords(std::uint32_t limit, TQuery&& query) {
    TWordsReply* reply = Handed<TWordsReply>();
    if (reply == nullptr) return nullptr;
    TCollector collector(*reply, limit);
    Answer(*reply, [&] {
        try {
            query(collector.Sink());
        } catch (const TLimitReached&) {
        }
    });
    return reply;
}

}  // namespace

}  // namespace dictconv::web

using namespace dictconv;
using namespace dictconv::web;

// ---- Memory ----

DICTCONV_EXPORT(dc_buffer_new) TBuffer* BufferNew(std::size_t size) {
    TBuffer* buffer = Handed<TBuffer>();
    if (buffer == nullptr) return nullptr;
    try {
        buffer->Bytes.resize(size);
    } catch (const std::bad_alloc&) {
        Taken(buffer);
        return nullptr;
    }
    return buffer;
}
DICTCONV_EXPORT(dc_buffer_data) std::uint8_t* BufferData(TBuffer* buffer) { return buffer->Bytes.data(); }
DICTCONV_EXPORT(dc_buffer_free) void BufferFree(TBuffer* buffer) { Taken(buffer); }

// ---- Replies ----

DICTCONV_EXPORT(dc_reply_kind) std::int32_t ReplyKind(const TReply* reply) { return static_cast<std::int32_t>(reply->Kind); }
DICTCONV_EXPORT(dc_reply_code) std::int32_t ReplyCode(const TReply* reply) { return reply->Code; }
// Texts of a reply: 0 the message, 1 the file name, 2 the format error's rule.
DICTCONV_EXPORT(dc_reply_text) const char* ReplyText(const TReply* reply, std::int32_t which) {
    return (which == 0 ? reply->Message : which == 1 ? reply->FileName : reply->Reason).data();
}
DICTCONV_EXPORT(dc_reply_text_size) std::size_t ReplyTextSize(const TReply* reply, std::int32_t which) {
    return (which == 0 ? reply->Message : which == 1 ? reply->FileName : reply->Reason).size();
}
DICTCONV_EXPORT(dc_reply_free) void ReplyFree(TReply* reply) { Taken(reply); }

// ---- Building ----

// Builds the dictionary of a word list (words == 0: the bytes of a word list
// file) or of count words (words != 0): the words' bytes one after another,
// each as long as lengths says, or without lengths each ended by a line
// feed but the last. The build stops once stop (when given) reads true or a
// notification (notify != 0) asks it to.
DICTCONV_EXPORT(dc_build) TBuildReply* Build(TBuffer* input, std::int32_t words, std::size_t count,
                                             const std::uint32_t* lengths, const char* letters,
                                             std::size_t lettersSize, std::int32_t notify) {
    return BuildReply(letters, lettersSize, notify, [&](TBuildReply& reply, const TBuildOptions& options) {
        const std::string_view text(reinterpret_cast<const char*>(input->Bytes.data()), input->Bytes.size());
        if (words == 0) {
            reply.Result = ConvertBytes(text, options);
            return;
        }
        std::vector<std::string_view> split;
        split.reserve(count);
        if (lengths != nullptr) {
            std::size_t at = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if (lengths[i] > text.size() - at) throw std::invalid_argument("word lengths beyond the words' bytes");
                split.push_back(text.substr(at, lengths[i]));
                at += lengths[i];
            }
        } else if (count > 0) {
            std::size_t at = 0;
            for (std::size_t end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1)
                split.push_back(text.substr(at, end - at));
            split.push_back(text.substr(at));
            if (split.size() != count) {
                reply.Kind = TKind::WordHoldsLineFeed;
                return;
            }
        }
        reply.Result = BuildBytes(std::span<const std::string_view>(split), options);
    });
}

// Builds the dictionary of a word list that the build reads piece by piece
// through the imported read, so that the module holds the words as the
// build needs them, never the whole list; name names the list in errors.
DICTCONV_EXPORT(dc_build_stream) TBuildReply* BuildStream(const char* name, std::size_t nameSize, const char* letters,
                                                          std::size_t lettersSize, std::int32_t notify) {
    return BuildReply(letters, lettersSize, notify, [&](TBuildReply& reply, const TBuildOptions& options) {
        const std::string listName(View(name, nameSize));
        const auto read = [&listName](char* buffer, std::size_t size) -> std::size_t {
            const std::int32_t got = DictConvRead(buffer, size);
            if (got < 0) throw EIoError(-got, listName);
            return static_cast<std::size_t>(got);
        };
        reply.Result.Stats = ConvertWordList(TWordListSource::Stream(read, listName),
                                             TDictionaryTarget::Memory(reply.Result.Bytes, listName), options);
    });
}

DICTCONV_EXPORT(dc_build_bytes) const std::uint8_t* BuildBytesData(const TBuildReply* reply) {
    return reply->Result.Bytes.data();
}
DICTCONV_EXPORT(dc_build_size) std::size_t BuildBytesSize(const TBuildReply* reply) { return reply->Result.Bytes.size(); }
// The build's figures in the order of TBuildStats, as doubles (exact far
// beyond any list's size).
DICTCONV_EXPORT(dc_build_stat) double BuildStat(const TBuildReply* reply, std::int32_t which) {
    const TBuildStats& stats = reply->Result.Stats;
    const std::int64_t figures[] = {stats.LinesRead,    stats.EmptyLines,         stats.WordsAdded,
                                    stats.DuplicateWords, stats.LeftOutWords,     stats.NonLetterWords,
                                    stats.FirstNonLetterLine, stats.LongestWord, stats.TrieNodes,
                                    stats.StoredLists,  stats.Records,            stats.BytesWritten};
    if (which < 0 || static_cast<std::size_t>(which) >= std::size(figures)) return 0;
    return static_cast<double>(figures[which]);
}
DICTCONV_EXPORT(dc_build_first_non_letter_word) const char* BuildFirstNonLetterWord(const TBuildReply* reply) {
    return reply->Result.Stats.FirstNonLetterWord.data();
}
DICTCONV_EXPORT(dc_build_first_non_letter_word_size) std::size_t BuildFirstNonLetterWordSize(const TBuildReply* reply) {
    return reply->Result.Stats.FirstNonLetterWord.size();
}
// The summary of the build as the converter window shows it for the
// dictionary name (SummaryLines), a line a word of the reply.
DICTCONV_EXPORT(dc_build_summary) TWordsReply* BuildSummary(const TBuildReply* build, const char* name, std::size_t size) {
    TWordsReply* reply = Handed<TWordsReply>();
    if (reply == nullptr) return nullptr;
    Answer(*reply, [&] {
        for (const std::string& line : SummaryLines(build->Result.Stats, std::string(View(name, size)))) reply->Add(line);
    });
    return reply;
}

// ---- Dictionaries ----

// Opens the bytes of buffer as a dictionary (checked unless checked == 0),
// taking them over; name is used in messages.
DICTCONV_EXPORT(dc_open) TOpenReply* Open(TBuffer* buffer, std::int32_t checked, const char* name, std::size_t nameSize) {
    TOpenReply* reply = Handed<TOpenReply>();
    if (reply == nullptr) return nullptr;
    Answer(*reply, [&] {
        TDictionary dictionary = TDictionary::Adopt(std::move(buffer->Bytes),
                                                    checked != 0 ? TCheck::Checked : TCheck::Unchecked,
                                                    std::string(View(name, nameSize)));
        reply->Dictionary = std::make_unique<TWebDictionary>(std::move(dictionary));
    });
    return reply;
}
// Hands the opened dictionary to the caller, who frees it with dc_dictionary_free.
DICTCONV_EXPORT(dc_open_dictionary) TWebDictionary* OpenDictionary(TOpenReply* reply) { return reply->Dictionary.release(); }
DICTCONV_EXPORT(dc_dictionary_free) void DictionaryFree(TWebDictionary* dictionary) { Taken(dictionary); }
DICTCONV_EXPORT(dc_record_count) std::uint32_t RecordCount(const TWebDictionary* dictionary) {
    return dictionary->Dictionary.RecordCount();
}
DICTCONV_EXPORT(dc_bytes) const std::uint8_t* Bytes(const TWebDictionary* dictionary) {
    return dictionary->Dictionary.Bytes().data();
}
DICTCONV_EXPORT(dc_bytes_size) std::size_t BytesSize(const TWebDictionary* dictionary) {
    return dictionary->Dictionary.Bytes().size();
}

DICTCONV_EXPORT(dc_has) std::int32_t HasWord(const TWebDictionary* dictionary, const char* word, std::size_t size) {
    return Has(dictionary->Dictionary, View(word, size)) ? 1 : 0;
}

// Queries that answer with words, up to limit of them (0: all).
DICTCONV_EXPORT(dc_with_prefix) TWordsReply* WithPrefixWords(const TWebDictionary* dictionary, const char* prefix,
                                                             std::size_t size, std::uint32_t limit) {
    return AskWords(limit, [&](const TWordSink& sink) { ForEachWithPrefix(dictionary->Dictionary, View(prefix, size), sink); });
}
DICTCONV_EXPORT(dc_anagrams) TWordsReply* AnagramWords(const TWebDictionary* dictionary, const char* rack,
                                                       std::size_t size, std::size_t minLength, std::uint32_t limit) {
    return AskWords(limit, [&](const TWordSink& sink) {
        ForEachAnagram(dictionary->Dictionary, View(rack, size), minLength, sink);
    });
}
DICTCONV_EXPORT(dc_matches) TWordsReply* MatchWords(const TWebDictionary* dictionary, const char* pattern,
                                                    std::size_t size, std::uint32_t limit) {
    return AskWords(limit, [&](const TWordSink& sink) { ForEachMatch(dictionary->Dictionary, View(pattern, size), sink); });
}

DICTCONV_EXPORT(dc_words_count) std::size_t WordsCount(const TWordsReply* reply) { return reply->Ends.size(); }
DICTCONV_EXPORT(dc_words_bytes) const char* WordsBytes(const TWordsReply* reply) { return reply->Bytes.data(); }
DICTCONV_EXPORT(dc_words_ends) const std::uint32_t* WordsEnds(const TWordsReply* reply) { return reply->Ends.data(); }

// ---- Word numbers ----

DICTCONV_EXPORT(dc_word_count) double WordCount(TWebDictionary* dictionary) {
    return static_cast<double>(dictionary->Dictionary.WordCount());
}
// The number of word, or -1 when it is not there.
DICTCONV_EXPORT(dc_number_of) double NumberOf(TWebDictionary* dictionary, const char* word, std::size_t size) {
    const std::optional<std::uint64_t> number = dictionary->Dictionary.NumberOf(View(word, size));
    return number ? static_cast<double>(*number) : -1.0;
}
// The word numbered number as a reply of one word, or of none past the last.
DICTCONV_EXPORT(dc_word_at) TWordsReply* WordAt(TWebDictionary* dictionary, double number) {
    TWordsReply* reply = Handed<TWordsReply>();
    if (reply == nullptr) return nullptr;
    Answer(*reply, [&] {
        if (!(number >= 0) || number >= 18446744073709551615.0) return;
        if (const std::optional<std::string> word = dictionary->Dictionary.WordAt(static_cast<std::uint64_t>(number)))
            reply->Add(*word);
    });
    return reply;
}

// ---- Cursors ----
// The cursor's bytes live at dc_cursor_slot; each step moves that cursor.

DICTCONV_EXPORT(dc_cursor_slot) TCursor* CursorSlot(TWebDictionary* dictionary) { return &dictionary->Cursor; }
DICTCONV_EXPORT(dc_cursor_size) std::size_t CursorSize() { return sizeof(TCursor); }
// Moves the cursor to the root; 0 when the dictionary holds no word.
DICTCONV_EXPORT(dc_cursor_root) std::int32_t CursorRoot(TWebDictionary* dictionary) {
    dictionary->Cursor = dictionary->Dictionary.Root();
    return dictionary->Cursor ? 1 : 0;
}
// The cursor's letter, with 1 << 8 when a word ends there, 1 << 9 when it is
// the last of its list, 1 << 10 when it has a child list.
DICTCONV_EXPORT(dc_cursor_node) std::uint32_t CursorNode(const TWebDictionary* dictionary) {
    const TCursor node = dictionary->Cursor;
    return node.Letter() | (node.EndsWord() ? 1u << 8 : 0) | (node.IsLast() ? 1u << 9 : 0) |
           (node.HasChildren() ? 1u << 10 : 0);
}
DICTCONV_EXPORT(dc_cursor_index) std::uint32_t CursorIndex(const TWebDictionary* dictionary) {
    return dictionary->Cursor.Index();
}
// Steps: 0 to the child list, 1 to the next node, 2 to letter in the list
// from here; 0 when there is no such node.
DICTCONV_EXPORT(dc_cursor_step) std::int32_t CursorStep(TWebDictionary* dictionary, std::int32_t step, std::uint32_t letter) {
    TCursor& node = dictionary->Cursor;
    node = step == 0 ? node.Child() : step == 1 ? node.Next() : node.Find(static_cast<std::uint8_t>(letter));
    return node ? 1 : 0;
}
DICTCONV_EXPORT(dc_cursor_follow) std::int32_t CursorFollow(TWebDictionary* dictionary, const char* letters, std::size_t size) {
    dictionary->Cursor = dictionary->Cursor.Follow(View(letters, size));
    return dictionary->Cursor ? 1 : 0;
}
DICTCONV_EXPORT(dc_cursor_count) double CursorCount(TWebDictionary* dictionary) {
    return static_cast<double>(dictionary->Dictionary.WordCount(dictionary->Cursor));
}

// ---- Walks ----

// A walk of the words below the list the cursor starts, each behind prefix.
DICTCONV_EXPORT(dc_walk_new) TWalk* WalkNew(const TWebDictionary* dictionary, const char* prefix, std::size_t size) {
    TWalk* walk = Handed<TWalk>();
    if (walk == nullptr) return nullptr;
    try {
        walk->Walker.Start(dictionary->Cursor, View(prefix, size));
    } catch (const std::bad_alloc&) {
        Taken(walk);
        return nullptr;
    }
    return walk;
}
// The next words of the walk, at most limit of them, as the walk's batch
// (which holds none once the walk is over). The batch is the walk's own:
// the caller reads it and never frees it.
DICTCONV_EXPORT(dc_walk_next) TWordsReply* WalkNext(TWalk* walk, std::uint32_t limit) {
    TWordsReply& batch = walk->Batch;
    batch.Bytes.clear();
    batch.Ends.clear();
    batch.Kind = TKind::None;
    Answer(batch, [&] {
        while (batch.Ends.size() < limit && walk->Walker.Next()) batch.Add(walk->Walker.Word());
    });
    return &batch;
}
DICTCONV_EXPORT(dc_walk_free) void WalkFree(TWalk* walk) { Taken(walk); }
