// The Python module dictconv over the library's public API: dictionaries
// opened from a file or from bytes, cursors over their graph, the queries as
// iterators of words, and builds from a list of words or a word list.
// Imported as dictconv._dictconv; the package dictconv gives its names.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Arguments.h"
#include "Errors.h"
#include "PyDictionary.h"
#include "PyWords.h"
#include "Unlocked.h"
#include "dictconv/DictConv.h"

namespace py = pybind11;

namespace dictconv::python {

namespace {

// Turns the Python flag checked into the library's own type, for both open() and FromBytes.
TCheck CheckOf(bool checked) { return checked ? TCheck::Checked : TCheck::Unchecked; }

// The options of a build on threads threads (0: as many as the machine has
// cores) that keeps only the words made of the letters of letters, a set
// such as "a-z", when given; ValueError for a set that makedawg --letters
// refuses too.
TBuildOptions OptionsOf(unsigned threads, const std::optional<TWordArg>& letters) {
    TBuildOptions options;
    options.Threads = threads;
    // Without letters, KeepOnlyLetters stays as TBuildOptions sets it up.
    if (letters) {
        try {
            options.KeepOnlyLetters = ExpandLetterSet(letters->Bytes, "letters");
        } catch (const std::invalid_argument& refused) {
            // The library's message is kept as the text of the ValueError.
            throw py::value_error(refused.what());
        }
    }
    return options;
}

// Returns the bytes of a buffer of bytes (bytes, bytearray, memoryview);
// TypeError for another kind of buffer.
std::string_view BufferBytes(const py::buffer_info& info, const char* wanted) {
    // The number of dimensions is tested first because strides[0] exists only when there is one.
    // The stride must be 1 because a string_view covers adjacent bytes: memoryview(b"abcd")[::2]
    // has a stride of 2 and is refused.
    if (info.ndim != 1 || info.itemsize != 1 || info.strides[0] != 1) throw py::type_error(wanted);
    // The view points into the buffer that info holds, so the caller must keep info alive for as
    // long as it uses the view.
    return std::string_view(static_cast<const char*>(info.ptr), static_cast<std::size_t>(info.size));
}

// Returns the build's bytes as Python bytes.
py::bytes BytesOf(const std::vector<std::uint8_t>& bytes) {
    // py::bytes copies the bytes, so the vector may be a temporary that goes away after the call.
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Refuses to pickle objects of cls: pickle's older protocols would make one
// that was never built.
template <class TClass>
void RefusePickling(TClass& cls, const char* what) {
    // pickle and copy ask for __reduce_ex__ before falling back on their own ways of taking an
    // object apart, so raising here stops both, unless the class defines __copy__ and __deepcopy__
    // as Cursor does. The lambda keeps only the pointer what, which must outlive the module's use
    // of it; the callers pass string literals.
    cls.def(
        "__reduce_ex__",
        [what](const typename TClass::type&, int) -> py::object {
            throw py::type_error(std::string("cannot pickle ") + what);
        },
        py::arg("protocol"));
}


// A dictionary of a copy of bytes, as from_bytes and pickle make one.
TPyDictionary FromBytes(std::string_view bytes, bool checked, std::string name) {
    // The copy is made before Unlocked is entered, while the caller still holds the buffer that
    // bytes points into. After that the dictionary owns its bytes, and changing the Python object
    // they came from has no effect on it.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    return Unlocked([&] { return TPyDictionary(TDictionary::Adopt(std::move(copy), CheckOf(checked), std::move(name))); });
}

// The words that begin with prefix, prefix itself included.
std::unique_ptr<TPyWords> WordsWithPrefix(const TDictionarySelf& self, std::string_view prefix) {
    const TDictionary& dictionary = self.Dictionary->Get();
    // Follow compares letters as they are, so the capitals of the prefix have to be folded before
    // the way down begins.
    std::string folded = FoldWord(prefix);
    // An empty prefix has no last letter to stand on, so the walk takes the whole graph from the
    // root.
    if (folded.empty()) return TPyWords::Walk(self.Object, dictionary.Root(), {}, false);
    // No word of a valid dictionary is longer than its records.
    const TCursor node = folded.size() > dictionary.RecordCount() ? TCursor() : dictionary.Root().Follow(folded);
    // A prefix that leads nowhere is no error: a walk from no node gives an iterator without
    // words.
    if (!node) return TPyWords::Walk(self.Object, TCursor(), {}, false);
    // node is the last letter of the prefix, so the longer words lie in its child list and each
    // gets folded put before it. The last argument tells whether the prefix is a word itself: for
    // "qu" it is true only when the node of "u" ends a word.
    return TPyWords::Walk(self.Object, node.Child(), std::move(folded), node.EndsWord());
}

// The words from start (or after after) to stop, left out.
std::unique_ptr<TPyWords> WordsBetween(const TDictionarySelf& self, const std::optional<TWordArg>& start,
                                       const std::optional<TWordArg>& stop, const std::optional<TWordArg>& after) {
    const TDictionary& dictionary = self.Dictionary->Get();
    // Both bounds would be stored in range.From, and the single flag After could not serve them
    // both.
    if (start && after) throw py::value_error("words() takes start or after, not both");
    TWalkRange range;
    if (start) range.From = start->Bytes;
    if (after) {
        // The same field as start, with After set to leave the bound itself out. With the words
        // "b" and "c", start="b" gives both and after="b" gives only "c".
        range.From = after->Bytes;
        range.After = true;
    }
    if (stop) range.To = stop->Bytes;
    // The walk starts at the root with no prefix; the range alone limits which words come out.
    return TPyWords::Walk(self.Object, dictionary.Root(), {}, false, range);
}

// The word numbered number; IndexError past the last.
py::str WordNumbered(const TDictionary& dictionary, std::uint64_t number) {
    std::string word;
    // WordAt returns false for a number past the last word, and word is used only when it
    // succeeded. Numbers start at 0, so with 5 words the last valid one is 4.
    if (!dictionary.WordAt(number, word))
        throw py::index_error("word number " + std::to_string(number) + " is out of range: the dictionary holds " +
                              std::to_string(dictionary.WordCount()) + " words");
    return WordText(word);
}

// The word at index, counted from the end when negative, as a list's.
py::str WordIndexed(const TDictionary& dictionary, std::int64_t index) {
    const std::uint64_t count = dictionary.WordCount();
    if (index < 0) {
        // Adding 1 before negating keeps the smallest 64-bit value from overflowing; the 1 is put
        // back in unsigned arithmetic. For index -1 this is -(0) + 1 = 1, the distance from the
        // end.
        const std::uint64_t back = static_cast<std::uint64_t>(-(index + 1)) + 1;
        // A distance equal to count is the first word, so only a greater one is refused. With 5
        // words, -5 gives number 0 and -6 raises IndexError.
        if (back > count) throw py::index_error("word index " + std::to_string(index) + " is out of range");
        return WordNumbered(dictionary, count - back);
    }
    // An index past the end is not tested here, as WordNumbered raises the IndexError for it.
    return WordNumbered(dictionary, static_cast<std::uint64_t>(index));
}

// The words of a slice of the numbers, as a list; a slice of step 1 read by
// one walk from its first word.
py::list WordsSliced(const TDictionary& dictionary, const py::slice& slice) {
    const std::uint64_t count = dictionary.WordCount();
    // slice.compute works in Py_ssize_t, so a greater count has to be refused before it is handed
    // over.
    if (count > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) throw py::index_error("too many words to slice");
    Py_ssize_t start = 0, stop = 0, step = 0, length = 0;
    // compute clips the bounds to the count as Python does for a list: of 10 words, [7:20] gives
    // start 7, stop 10, step 1 and length 3. It fails with a Python error already set, for a step
    // of 0 for instance, and that error is passed on.
    if (!slice.compute(static_cast<std::size_t>(count), &start, &stop, &step, &length)) throw py::error_already_set();
    py::list words;
    // An empty slice must leave here, since its start may be no word's number: [10:] of 10 words
    // gives start 10.
    if (length == 0) return words;
    // Words that are not neighbours in ascending order cannot be read by one forward walk, so each
    // is looked up by its number. [::-1] of 3 words asks for 2, 1 and 0.
    if (step != 1) {
        for (Py_ssize_t i = 0, at = start; i < length; ++i, at += step)
            words.append(WordNumbered(dictionary, static_cast<std::uint64_t>(at)));
        return words;
    }
    std::string first;
    // The length is above 0 here, so start is below count and names a word.
    dictionary.WordAt(static_cast<std::uint64_t>(start), first);
    TWordWalker walker;
    // The walker is placed by spelling, not by number: first was looked up so that the walk can
    // begin at it, and its first Next gives that same word.
    walker.StartAt(dictionary.Root(), first);
    for (Py_ssize_t i = 0; i < length; ++i) {
        bool found = false;
        try {
            found = walker.Next();
        } catch (const EFormatError& error) {
            // The walker was given only a cursor, not the dictionary. The error is thrown again
            // with the dictionary's name, so that file_name on the Python exception tells which
            // dictionary it was, and with the reason unchanged.
            throw EFormatError(dictionary.Name(), error.Reason());
        }
        // The length came from the word count; should the walk run out before that, the list ends
        // with the words it gave.
        if (!found) break;
        words.append(WordText(walker.Word()));
    }
    return words;
}

// No constructor is defined, so Python code cannot make a BuildStats; it gets them from build_file
// and convert_file. All the figures are read-only.
void DefineBuildStats(py::module_& module) {
    py::class_<TBuildStats> stats(module, "BuildStats", "The figures of one build.");
    // Without this the class would show the name of the compiled module, _dictconv, instead of the
    // package that users import.
    stats.attr("__module__") = "dictconv";
    RefusePickling(stats, "a BuildStats");
    // The numbers are exposed as plain fields. first_non_letter_word needs a function because
    // pybind11 would decode a std::string as strict UTF-8, and that word may hold other bytes;
    // WordText carries them as lone surrogates.
    stats.def_readonly("lines_read", &TBuildStats::LinesRead, "Every line, empty ones included.")
        .def_readonly("empty_lines", &TBuildStats::EmptyLines, "Lines skipped because they hold nothing.")
        .def_readonly("words_added", &TBuildStats::WordsAdded, "Non-empty lines.")
        .def_readonly("duplicate_words", &TBuildStats::DuplicateWords, "Non-empty lines whose word came before.")
        .def_readonly("left_out_words", &TBuildStats::LeftOutWords,
                      "Non-empty lines left out because a letter of theirs is not among the build's letters.")
        .def_readonly("non_letter_words", &TBuildStats::NonLetterWords,
                      "Words holding a byte outside a-z after folding.")
        .def_readonly("first_non_letter_line", &TBuildStats::FirstNonLetterLine,
                      "The line of the first such word, 0 if none.")
        .def_property_readonly(
            "first_non_letter_word", [](const TBuildStats& built) { return WordText(built.FirstNonLetterWord); },
            "That line as read.")
        .def_readonly("longest_word", &TBuildStats::LongestWord, "In bytes.")
        .def_readonly("trie_nodes", &TBuildStats::TrieNodes, "Nodes of the letter trie.")
        .def_readonly("stored_lists", &TBuildStats::StoredLists, "Node lists written.")
        .def_readonly("records", &TBuildStats::Records, "Node records after the header.")
        .def_readonly("bytes_written", &TBuildStats::BytesWritten, "The dictionary's size in bytes.")
        .def("__repr__", [](const TBuildStats& built) {
            return "<dictconv.BuildStats words_added=" + std::to_string(built.WordsAdded) +
                   " records=" + std::to_string(built.Records) + " bytes_written=" + std::to_string(built.BytesWritten) +
                   ">";
        });
}

void DefineWordIterator(py::module_& module) {
    // The holder is the unique_ptr that TPyWords::Walk and TPyWords::Search return, so a finished
    // iterator passes into Python's ownership without being copied.
    py::class_<TPyWords, std::unique_ptr<TPyWords>> words(
        module, "WordIterator",
        "The words of a query, in byte order, found as they are asked for: the call that makes it finds the\n"
        "first word (and raises what the query raises before it), each next() the next one. Holds its\n"
        "dictionary; raises ValueError once the dictionary is closed. close() ends it early.");
    words.attr("__module__") = "dictconv";
    // The text is put after "cannot pickle ", so it also tells the user what to do instead.
    RefusePickling(words, "a WordIterator: make it again from its dictionary");
    // Python wants an iterator to return itself here. The reference policy hands back the same
    // object, so a second for loop over a half-used iterator goes on where the first one stopped.
    words.def("__iter__", [](TPyWords& self) -> TPyWords& { return self; }, py::return_value_policy::reference)
        .def("__next__", &TPyWords::Next)
        .def("close", &TPyWords::Close, "Ends the iteration: next() raises StopIteration from now on.");
}

// Whatever reads a record goes through at.Node(), which is where a closed dictionary is refused,
// and the moves wrap their result with at.Moved so that the new cursor belongs to the same
// dictionary. Truth, index, equality and hash use Position alone and go on working after close().
// A new method that reads the node should call Node(), not Position.
void DefineCursor(py::module_& module) {
    py::class_<TPyCursor> cursor(
        module, "Cursor",
        "One node of a dictionary's graph, or none: a letter byte of a list, which may end a word\n"
        "and may have a child list of the letters that can follow it. Holds its dictionary; once the\n"
        "dictionary is closed, everything that reads the node raises ValueError.");
    cursor.attr("__module__") = "dictconv";
    RefusePickling(cursor, "a Cursor: pickle its dictionary");
    // A cursor at no node is false, which is what ends a loop such as: while c: ...; c = c.next().
    cursor.def("__bool__", [](const TPyCursor& at) { return static_cast<bool>(at.Position); })
        // A cursor never changes: a copy is the cursor itself.
        .def("__copy__", [](const TPyCursor& at) { return at; })
        .def("__deepcopy__", [](const TPyCursor& at, const py::dict&) { return at; }, py::arg("memo"))
        .def_property_readonly(
            "index", [](const TPyCursor& at) { return at.Position.Index(); },
            "The node's record number in the file, 1 and up (0 at no node).")
        .def_property_readonly(
            "letter", [](const TPyCursor& at) { return at.Node().Letter(); }, "The node's letter byte, an int.")
        .def_property_readonly(
            "ends_word", [](const TPyCursor& at) { return at.Node().EndsWord(); }, "Whether a word ends at the node.")
        .def_property_readonly(
            "is_last", [](const TPyCursor& at) { return at.Node().IsLast(); },
            "Whether the node is the last of its list.")
        .def_property_readonly(
            "has_children", [](const TPyCursor& at) { return at.Node().HasChildren(); },
            "Whether the node has a child list.")
        .def_property_readonly(
            "word_count",
            [](const TPyCursor& at) {
                // Counts for this node only, not for its neighbours in the list. With the words
                // "car" and "cars", the node of "r" gives 2: its own word and the one below it.
                const TCursor node = at.Node();
                return at.Dictionary->Get().WordCount(node);
            },
            "The words that end at the node or below it: its own, when it ends one, and those below its\n"
            "child list (0 at no node).")
        .def(
            "child", [](const TPyCursor& at) { return at.Moved(at.Node().Child()); },
            "The first node of the child list; no node when there is none.")
        .def(
            "next", [](const TPyCursor& at) { return at.Moved(at.Node().Next()); },
            "The next node of the list; no node after its last.")
        .def(
            "find", [](const TPyCursor& at, const TLetterArg& letter) { return at.Moved(at.Node().Find(LetterOf(letter))); },
            py::arg("letter"),
            "The node of letter (an int byte, or a str or bytes of one byte) among this node and the ones\n"
            "after it in its list; no node when there is none. Compared as it is: capitals are not folded.")
        .def(
            "follow", [](const TPyCursor& at, const TWordArg& letters) { return at.Moved(at.Node().Follow(letters.Bytes)); },
            py::arg("letters"),
            "Follows letters down from the list this node starts; the node of the last letter, no node when\n"
            "one is missing. follow(word).ends_word tells whether word (folded) is in the dictionary.")
        .def(
            "nodes",
            [](const TPyCursor& at) {
                py::list nodes;
                // List() begins at this node, so nodes that stand before it in the same list are
                // not among the results.
                for (const TCursor node : at.Node().List()) nodes.append(at.Moved(node));
                return nodes;
            },
            "This node and the rest of its list, in ascending letter order.")
        .def("__iter__",
             [](const TPyCursor& at) {
                 // The cursors are collected before the loop begins, and the Python iterator holds
                 // that list. Closing the dictionary within the loop therefore does not end it;
                 // reading one of the remaining cursors raises ValueError.
                 py::list nodes;
                 for (const TCursor node : at.Node().List()) nodes.append(at.Moved(node));
                 return py::iter(nodes);
             })
        .def(
            "words",
            [](const TPyCursor& at, const std::optional<TWordArg>& prefix) {
                // The walk covers this node, the nodes after it in its list and all below them,
                // not just this node's children. prefix is only put before each word and is not
                // looked up, so the caller gives the letters that lead to the list: "qu" for the
                // child of the node reached by "qu". The final false keeps the prefix from
                // counting as a word of its own.
                return TPyWords::Walk(at.Owner, at.Node(), prefix ? prefix->Bytes : std::string(), false);
            },
            py::arg("prefix") = py::none(),
            "The words below the list this node starts, in byte order, each behind prefix: a WordIterator.")
        .def("__eq__",
             [](const TPyCursor& at, const py::object& other) {
                 // The type is tested first, since the cast would throw for any other object; a
                 // cursor compared with, say, an int is simply unequal.
                 return py::isinstance<TPyCursor>(other) && at.Position == other.cast<const TPyCursor&>().Position;
             }, py::arg("other"))
        .def("__hash__",
             [](const TPyCursor& at) {
                 // The hash is made of the dictionary object's address and the record number, so
                 // it reads no record and stays the same after close(). The cursor holds its
                 // owner, so that address cannot pass to another object while the cursor lives.
                 return py::hash(py::make_tuple(reinterpret_cast<std::uintptr_t>(at.Owner.ptr()), at.Position.Index()));
             })
        .def("__repr__", [](const TPyCursor& at) {
            // No node has to be dealt with first, because it has no letter to show.
            if (!at.Position) return std::string("<dictconv.Cursor at no node>");
            // Letter, EndsWord and IsLast below are read straight from Position, without the check
            // in Node(), so a closed dictionary must be caught before them. The record number can
            // still be shown.
            if (at.Dictionary->Closed())
                return "<dictconv.Cursor " + std::to_string(at.Position.Index()) + " of a closed dictionary>";
            // The letter is shown as its byte value: a last node for "a" that ends a word, at
            // record 12, reads "<dictconv.Cursor 12: letter 97, ends a word, last>".
            return "<dictconv.Cursor " + std::to_string(at.Position.Index()) + ": letter " +
                   std::to_string(at.Position.Letter()) + (at.Position.EndsWord() ? ", ends a word" : "") +
                   (at.Position.IsLast() ? ", last" : "") + ">";
        });
}

// Methods whose result must hold the dictionary, such as cursors and iterators, take
// TDictionarySelf, which brings the Python object along with the C++ one. Those that return plain
// values mostly take TPyDictionary alone. There is no constructor: open, from_bytes and from_words
// are the ways to make one.
void DefineDictionary(py::module_& module) {
    py::class_<TPyDictionary> dictionary(
        module, "Dictionary",
        "A .DAW dictionary: its node records walked in place through cursors (root) and the queries.\n"
        "Words are str (bytes outside UTF-8 as lone surrogates); str or bytes are taken. A context\n"
        "manager: close() (or the end of a with block) lets its file go, after which everything that\n"
        "reads it raises ValueError. Two dictionaries are equal when their bytes are; pickled as them.");
    dictionary.attr("__module__") = "dictconv";
    dictionary
        .def_static(
            "open",
            [](const TFileNameArg& fileName, bool checked) {
                // The file name has already been turned into a std::string by its type caster, so
                // the lambda needs no Python object while the file is opened and checked.
                return Unlocked([&] { return TPyDictionary(TDictionary::Open(fileName.Name, CheckOf(checked))); });
            },
            py::arg("file_name"), py::arg("checked") = true,
            "Opens a dictionary file (mapped into memory where the system allows). checked=False checks the\n"
            "size, the header and the last record only, for files made or checked before. Raises IoError\n"
            "when the file cannot be read, FormatError when it is no dictionary file.")
        .def_static(
            "from_bytes",
            [](const py::buffer& data, bool checked, const TFileNameArg& name) {
                // info has to stay alive until FromBytes has made its copy, because the view
                // passed on points into it.
                const py::buffer_info info = data.request();
                return FromBytes(BufferBytes(info, "the bytes of a dictionary file are wanted"), checked, name.Name);
            },
            py::arg("data"), py::arg("checked") = true, py::arg("name") = "",
            "A dictionary of a copy of the bytes of a dictionary file (bytes, bytearray, memoryview); name is\n"
            "used in messages only. Raises FormatError when they are no dictionary file.")
        .def_static(
            "from_words",
            [](const py::iterable& words) {
                // Walking the iterable runs Python code and may raise, so all words are turned
                // into bytes before Unlocked is entered.
                std::vector<std::string> bytes = WordsOf(words);
                // The bytes come straight from BuildBytes, so the full check that from_bytes makes
                // by default is left out. No name is given.
                return Unlocked([&] { return TPyDictionary(TDictionary::Adopt(BuildBytes(bytes).Bytes, TCheck::Unchecked)); });
            },
            py::arg("words"), "A dictionary built of words (str or bytes), as build() builds it.")
        .def_property_readonly(
            "root",
            [](const TDictionarySelf& self) {
                // The cursor takes the Python object as well as the position, so the dictionary
                // stays alive even when the cursor is the last thing that refers to it.
                return TPyCursor{self.Dictionary->Get().Root(), self.Object, self.Dictionary};
            },
            "The first node of the top-level list; no node when the dictionary holds no word.")
        .def_property_readonly(
            "record_count", [](const TPyDictionary& opened) { return opened.Get().RecordCount(); },
            "The records after the header.")
        .def_property_readonly(
            "name", [](const TPyDictionary& opened) { return NameText(opened.Name()); },
            "The name given when opening, for messages.")
        .def_property_readonly("is_mapped", &TPyDictionary::IsMapped, "Whether the bytes are a file mapped into memory.")
        .def_property_readonly("is_checked", &TPyDictionary::IsChecked, "Whether the bytes were checked in full.")
        .def_property_readonly("closed", &TPyDictionary::Closed, "Whether close() has been called.")
        .def("close", &TPyDictionary::Close,
             "Lets the dictionary's file (or bytes) go; what reads it from now on raises ValueError, and its\n"
             "iterators and cursors too. Queries under way on other threads end at their next word; the\n"
             "bytes go once the last of them has. Closing again does nothing.")
        .def("__enter__", [](const TDictionarySelf& self) { return self; })
        .def("__exit__", [](TPyDictionary& opened, const py::args&) { opened.Close(); })
        .def(
            "__bytes__",
            [](const TPyDictionary& opened) {
                // The result is a copy in Python's memory of the whole dictionary, so it remains
                // valid after close().
                const auto bytes = opened.Get().Bytes();
                return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            },
            "The dictionary file's bytes, the header included.")
        .def("__eq__",
             [](const TDictionarySelf& self, const py::object& other) -> py::object {
                 // NotImplemented lets Python ask the other object and then fall back on identity,
                 // so comparing with an unrelated type gives False and no exception.
                 if (!py::isinstance<TPyDictionary>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 // The test for the same object comes before the test for closed ones, so a closed
                 // dictionary still equals itself; it also spares comparing the bytes with
                 // themselves.
                 if (self.Object.is(other)) return py::bool_(true);
                 const TPyDictionary& mine = *self.Dictionary;
                 const TPyDictionary& theirs = other.cast<const TPyDictionary&>();
                 // The bytes of a closed dictionary cannot be read, and an exception out of ==
                 // would be a surprise, so a closed one is unequal to every other dictionary.
                 if (mine.Closed() || theirs.Closed()) return py::bool_(false);
                 const auto a = mine.Get().Bytes();
                 const auto b = theirs.Get().Bytes();
                 // With both ends given, std::equal finds ranges of different lengths unequal
                 // without reading past the shorter one.
                 return py::bool_(std::equal(a.begin(), a.end(), b.begin(), b.end()));
             }, py::arg("other"))
        .def("__hash__", &TPyDictionary::Hash)
        .def(
            "__reduce__",
            [](const TPyDictionary& opened) {
                // Made again by dictconv's own function, which pickle finds
                // by its name in every protocol.
                const auto bytes = opened.Get().Bytes();
                // pickle stores the function by name and calls it with these three values on
                // loading. As the contents travel in the pickle, the file the dictionary was
                // opened from is not needed again. NameText keeps name bytes that do not decode,
                // so they cannot make pickling fail.
                return py::make_tuple(py::module_::import("dictconv").attr("_dictionary_of"),
                                      py::make_tuple(py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                                     opened.IsChecked(), NameText(opened.Name())));
            },
            "Pickled as its bytes, whether they were checked, and its name.")
        .def(
            "has", [](const TPyDictionary& opened, const TWordArg& word) { return Has(opened.Get(), word.Bytes); },
            py::arg("word"), "Whether word (capitals folded) is in the dictionary.")
        .def("__contains__",
             [](const TPyDictionary& opened, const TWordArg& word) { return Has(opened.Get(), word.Bytes); }, py::arg("word"))
        .def("words", &WordsBetween, py::arg("start") = py::none(), py::arg("stop") = py::none(), py::kw_only(),
             py::arg("after") = py::none(),
             "The words in byte order, capitals in the bounds folded: from start on (or from the first after\n"
             "after), to the last before stop, each bound left out for every word; a WordIterator\n"
             "(list(d.words()) for a list). words('qu', 'qv'): the words that begin with qu; words(after=w):\n"
             "a page of words after the last one shown, with itertools.islice.")
        .def(
            "__len__", [](const TPyDictionary& opened) { return opened.Get().WordCount(); },
            "The number of words.")
        .def(
            "number_of",
            [](const TPyDictionary& opened, const TWordArg& word) { return opened.Get().NumberOf(word.Bytes); },
            py::arg("word"),
            "The number of word (capitals folded): how many words come before it in byte order; None when\n"
            "it is not in the dictionary.")
        .def(
            "word_at",
            [](const TPyDictionary& opened, std::uint64_t number) { return WordNumbered(opened.Get(), number); },
            py::arg("number"), "The word numbered number (0 the first). Raises IndexError past the last word.")
        .def(
            "__getitem__",
            [](const TPyDictionary& opened, std::int64_t index) { return WordIndexed(opened.Get(), index); },
            py::arg("index"), "The word numbered index, counted from the end when negative, as a list's.")
        .def(
            "__getitem__",
            [](const TPyDictionary& opened, const py::slice& slice) { return WordsSliced(opened.Get(), slice); },
            py::arg("index"), "The words of a slice of the numbers, as a list.")
        .def(
            "cursor_at",
            [](const TDictionarySelf& self, std::uint32_t index) {
                // The parameter is an unsigned 32-bit number, so pybind11 refuses a negative or
                // larger int with a TypeError before this code runs.
                return TPyCursor{self.Dictionary->Get().CursorAt(index), self.Object, self.Dictionary};
            },
            py::arg("index"),
            "The cursor at the node of record index, as Cursor.index gives it; no node for 0 or past the\n"
            "records.")
        .def("__iter__", [](const TDictionarySelf& self) { return WordsWithPrefix(self, {}); })
        .def(
            "with_prefix", [](const TDictionarySelf& self, const TWordArg& prefix) { return WordsWithPrefix(self, prefix.Bytes); },
            py::arg("prefix"), "The words that begin with prefix, prefix itself included: a WordIterator.")
        .def(
            "anagrams",
            [](const TDictionarySelf& self, const TWordArg& rack, std::optional<std::size_t> minLength) {
                // Without min_length, only words that use the whole rack are wanted. The size is
                // counted in bytes with blanks included: "ab?" gives 3, while min_length=2 also
                // lets the words of two letters through.
                const std::size_t least = minLength.value_or(rack.Bytes.size());
                // The lambda holds its own copies of the letters and the limit because the
                // iterator finds words as they are asked for, long after this call and its
                // arguments are gone. The dictionary to search is handed to it by Search.
                return TPyWords::Search(self.Object, [letters = rack.Bytes, least](const TDictionary& opened,
                                                                           const TWordSink& sink) {
                    ForEachAnagram(opened, letters, least, sink);
                });
            },
            py::arg("rack"), py::arg("min_length") = py::none(),
            "The words of at least min_length letters (default: the whole rack) that the letters of rack\n"
            "spell, each used at most once, '?' a blank for any one letter byte: a WordIterator. The search\n"
            "remembers at most MAX_ANAGRAM_STATES states. Raises QueryError for a rack of more than\n"
            "MAX_RACK_LENGTH letters, or for a search that takes more than MAX_ANAGRAM_STEPS steps to find a\n"
            "word.")
        .def(
            "matches",
            [](const TDictionarySelf& self, const TWordArg& pattern) {
                // As with anagrams, the pattern is copied into the lambda, which outlives the
                // call.
                return TPyWords::Search(self.Object, [letters = pattern.Bytes](const TDictionary& opened, const TWordSink& sink) {
                    ForEachMatch(opened, letters, sink);
                });
            },
            py::arg("pattern"),
            "The words pattern matches: '?' one letter byte, '*' any run of them, a backslash and the\n"
            "character after it that character itself: a WordIterator. Raises QueryError for a lone\n"
            "backslash at the end, and for a pattern whose items (a run of '*' one) and one, times the\n"
            "records, pass MAX_MATCH_STATES.")
        .def("__repr__", [](const TPyDictionary& opened) {
            // py::repr puts quotes around the name and escapes characters that cannot be printed,
            // lone surrogates from NameText among them.
            const std::string name = py::repr(NameText(opened.Name()));
            // The name can be read at any time, but the record count goes through Get(), so the
            // closed state is tested before it.
            if (opened.Closed()) return "<dictconv.Dictionary " + name + ", closed>";
            return "<dictconv.Dictionary " + name + ", " + std::to_string(opened.Get().RecordCount()) + " records>";
        });
}

// The builds keep one order: options first, then the Python input turned into C++ data, then the
// work inside Unlocked, and the Python result made only after it. The lambdas given to Unlocked
// must not touch Python objects.
void DefineBuilds(py::module_& module) {
    module.def(
        "build",
        [](const py::iterable& words, unsigned threads, const std::optional<TWordArg>& letters) {
            // The options come before the words, so a letter set that is refused leaves a
            // generator passed as words unread.
            const TBuildOptions options = OptionsOf(threads, letters);
            std::vector<std::string> bytes = WordsOf(words);
            // Only the bytes are kept and the figures of the build are dropped; build_file is the
            // call that gives them for words. BytesOf stands outside Unlocked because it creates a
            // Python object.
            return BytesOf(Unlocked([&] { return BuildBytes(bytes, options).Bytes; }));
        },
        py::arg("words"), py::arg("threads") = 0, py::kw_only(), py::arg("letters") = py::none(),
        "Builds a dictionary of words (str or bytes) and gives its file's bytes: the bytes makedawg writes\n"
        "for them. Capitals are folded, empty words skipped, duplicates kept once. Raises BuildError for\n"
        "a word holding a control character (line ends included) or for more words than the format holds.\n"
        "With letters (a set such as \"a-z\", as makedawg --letters takes it), only the words made of its\n"
        "letters are kept, the others counted in BuildStats.left_out_words; ValueError for a set that\n"
        "cannot be one. The other builds take letters too.");
    module.def(
        "convert",
        [](const py::buffer& wordList, unsigned threads, const std::optional<TWordArg>& letters) {
            const TBuildOptions options = OptionsOf(threads, letters);
            // Unlike from_bytes, this makes no copy: text points into the caller's buffer during
            // the whole conversion. info must therefore live until ConvertBytes returns, and while
            // it does a bytearray refuses to be resized.
            const py::buffer_info info = wordList.request();
            const std::string_view text = BufferBytes(info, "the bytes of a word list are wanted");
            return BytesOf(Unlocked([&] { return ConvertBytes(text, options).Bytes; }));
        },
        py::arg("word_list"), py::arg("threads") = 0, py::kw_only(), py::arg("letters") = py::none(),
        "Builds a dictionary of the bytes of a word list (bytes, bytearray, memoryview) read as a word list\n"
        "file is (lines end at CR, CR LF or LF; byte 26 ends it; a UTF-8 byte-order mark is skipped) and\n"
        "gives its file's bytes.");
    module.def(
        "build_file",
        [](const py::iterable& words, const TFileNameArg& dictionary, unsigned threads,
           const std::optional<TWordArg>& letters) {
            const TBuildOptions options = OptionsOf(threads, letters);
            // All words are held in memory as bytes before the build starts, so an item of the
            // wrong type raises TypeError before BuildFile is called.
            std::vector<std::string> bytes = WordsOf(words);
            // The lambda returns the library's BuildStats structure, which pybind11 turns into a
            // Python object once Unlocked is over.
            return Unlocked([&] { return BuildFile(bytes, dictionary.Name, options); });
        },
        py::arg("words"), py::arg("dictionary"), py::arg("threads") = 0, py::kw_only(),
        py::arg("letters") = py::none(),
        "Builds a dictionary of words into the file dictionary (replaced only once the new one is complete)\n"
        "and gives the build's BuildStats. Raises IoError when the file cannot be written.");
    module.def(
        "convert_file",
        [](const TFileNameArg& wordList, const TFileNameArg& dictionary, unsigned threads,
           const std::optional<TWordArg>& letters) {
            const TBuildOptions options = OptionsOf(threads, letters);
            // Both names are already plain bytes, and the reading, building and writing all happen
            // in this one call, so nothing of the word list passes through Python.
            return Unlocked([&] { return ConvertFile(wordList.Name, dictionary.Name, options); });
        },
        py::arg("word_list"), py::arg("dictionary"), py::arg("threads") = 0, py::kw_only(),
        py::arg("letters") = py::none(),
        "Converts the word list file into the dictionary file as makedawg does and gives the BuildStats.");
}

}  // namespace

}  // namespace dictconv::python

// Runs once, when the module is first imported. The classes are defined before the functions and
// methods that return them, because pybind11 writes each signature into its docstring at the
// moment of definition: WordIterator precedes Cursor, whose words() returns one, both precede
// Dictionary, and BuildStats precedes the builds. A type registered later would appear there under
// its C++ name.
PYBIND11_MODULE(_dictconv, module) {
    using namespace dictconv::python;
    module.doc() = "The compiled part of the dictconv package, which gives its names.";
    module.attr("__version__") = dictconv::LibraryVersion();
    // This limit and the three after it are copies for Python code to read; assigning to them
    // there does not change what the library enforces.
    module.attr("MAX_RACK_LENGTH") = dictconv::MaxRackLength;
    module.attr("MAX_ANAGRAM_STATES") = dictconv::MaxAnagramStates;
    module.attr("MAX_ANAGRAM_STEPS") = dictconv::MaxAnagramSteps;
    module.attr("MAX_MATCH_STATES") = dictconv::MaxMatchStates;
    // Defining the errors first also registers the translator that turns the library's exceptions
    // into these types.
    DefineErrors(module);
    DefineBuildStats(module);
    DefineWordIterator(module);
    DefineCursor(module);
    DefineDictionary(module);
    DefineBuilds(module);
}
