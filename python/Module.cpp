// The Python module dictconv over the library's public API: dictionaries
// opened from a file or from bytes, cursors over their graph, the queries,
// and builds from a list of words or a word list.
#include <pybind11/pybind11.h>
#include <pybind11/stl/filesystem.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dictconv/DictConv.h"

namespace py = pybind11;

namespace {

// Words cross as str: the bytes decoded as UTF-8, a byte outside valid UTF-8
// as a lone surrogate ("surrogateescape", as os.fsdecode does), so that any
// word goes back to the same bytes. bytes and bytearray are taken as they are.
std::string WordBytes(const py::handle& word) {
    if (PyBytes_Check(word.ptr()))
        return std::string(PyBytes_AS_STRING(word.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(word.ptr())));
    if (PyByteArray_Check(word.ptr()))
        return std::string(PyByteArray_AS_STRING(word.ptr()),
                           static_cast<std::size_t>(PyByteArray_GET_SIZE(word.ptr())));
    if (PyUnicode_Check(word.ptr())) {
        const auto encoded =
            py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(word.ptr(), "utf-8", "surrogateescape"));
        if (!encoded) throw py::error_already_set();
        return std::string(PyBytes_AS_STRING(encoded.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.ptr())));
    }
    throw py::type_error("a word is str or bytes, not " + std::string(py::str(py::type::handle_of(word).attr("__name__"))));
}

// Returns word's bytes as str, as WordBytes reads them back.
py::str WordText(std::string_view word) {
    PyObject* text = PyUnicode_DecodeUTF8(word.data(), static_cast<Py_ssize_t>(word.size()), "surrogateescape");
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

// Returns a file name, or a message that names one, as str: the bytes as
// os.fsdecode decodes them, so that a name outside UTF-8 is no error.
py::str NameText(std::string_view name) {
    PyObject* text = PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

// Returns the words as a list of str.
py::list WordList(const std::vector<std::string>& words) {
    py::list list(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) list[i] = WordText(words[i]);
    return list;
}

// Returns the words of an iterable (of str or bytes) as bytes.
std::vector<std::string> WordsOf(const py::iterable& words) {
    std::vector<std::string> bytes;
    if (py::hasattr(words, "__len__")) bytes.reserve(py::len(words));
    for (const py::handle word : words) bytes.push_back(WordBytes(word));
    return bytes;
}

// Returns a file name (str, bytes or os.PathLike) as the library takes it.
std::string FileName(const std::filesystem::path& name) { return name.string(); }

// Returns a byte given as an int 0..255 or as a str or bytes of one byte.
std::uint8_t LetterOf(const py::handle& letter) {
    if (PyLong_Check(letter.ptr())) {
        const long value = letter.cast<long>();
        if (value < 0 || value > 255) throw py::value_error("a letter is a byte, 0..255");
        return static_cast<std::uint8_t>(value);
    }
    const std::string bytes = WordBytes(letter);
    if (bytes.size() != 1) throw py::value_error("a letter is one byte");
    return static_cast<std::uint8_t>(bytes[0]);
}

dictconv::TCheck CheckOf(bool checked) { return checked ? dictconv::TCheck::Checked : dictconv::TCheck::Unchecked; }

dictconv::TBuildOptions OptionsOf(unsigned threads) {
    dictconv::TBuildOptions options;
    options.Threads = threads;
    return options;
}

// A node of a dictionary, with the Python dictionary it walks: holding it
// keeps the dictionary, and so the bytes the cursor points into, alive.
struct TPyCursor {
    dictconv::TCursor Node;
    py::object Owner;

    TPyCursor Moved(dictconv::TCursor node) const { return TPyCursor{node, Owner}; }
};

// The module's exception types, kept alive by the module that holds them.
struct TErrorTypes {
    py::handle Error;
    py::handle IoError;
    py::handle FormatError;
    py::handle BuildError;
    py::handle Stopped;
    py::handle QueryError;
};
TErrorTypes ErrorTypes;

// Makes the exception type module.name with base, documented by doc.
py::handle AddErrorType(py::module_& module, const char* name, py::handle base, const char* doc) {
    const std::string fullName = std::string("dictconv.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(fullName.c_str(), doc, base.ptr(), nullptr);
    if (type == nullptr) throw py::error_already_set();
    module.add_object(name, py::reinterpret_steal<py::object>(type));
    return type;
}

// Raises type with the library's message and its file name (file_name, as
// os.fsdecode gives it), and the attributes attributes adds.
void RaiseError(py::handle type, const dictconv::EError& error,
                const std::function<void(py::object&)>& attributes = {}) {
    py::object instance = type(NameText(error.what()));
    instance.attr("file_name") = NameText(error.FileName());
    if (attributes) attributes(instance);
    PyErr_SetObject(type.ptr(), instance.ptr());
}

// Turns the library's exceptions into the module's.
void TranslateError(std::exception_ptr thrown) {
    try {
        if (thrown) std::rethrow_exception(thrown);
    } catch (const dictconv::EIoError& error) {
        RaiseError(ErrorTypes.IoError, error, [&error](py::object& instance) { instance.attr("code") = error.Code(); });
    } catch (const dictconv::EFormatError& error) {
        RaiseError(ErrorTypes.FormatError, error,
                   [&error](py::object& instance) { instance.attr("reason") = NameText(error.Reason()); });
    } catch (const dictconv::EBuildError& error) {
        RaiseError(ErrorTypes.BuildError, error);
    } catch (const dictconv::EStopped& error) {
        RaiseError(ErrorTypes.Stopped, error);
    } catch (const dictconv::EError& error) {
        RaiseError(ErrorTypes.Error, error);
    } catch (const dictconv::EQueryError& error) {
        PyErr_SetString(ErrorTypes.QueryError.ptr(), error.what());
    }
}

// Runs a query that gives words, without the interpreter's lock while it walks.
template <class TQuery>
py::list AskWords(TQuery&& query) {
    std::vector<std::string> words;
    {
        py::gil_scoped_release unlocked;
        words = query();
    }
    return WordList(words);
}

// Returns the build's bytes as Python bytes.
py::bytes BytesOf(const std::vector<std::uint8_t>& bytes) {
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void DefineBuildStats(py::module_& module) {
    using dictconv::TBuildStats;
    py::class_<TBuildStats>(module, "BuildStats", "The figures of one build.")
        .def_readonly("lines_read", &TBuildStats::LinesRead, "Every line, empty ones included.")
        .def_readonly("empty_lines", &TBuildStats::EmptyLines, "Lines skipped because they hold nothing.")
        .def_readonly("words_added", &TBuildStats::WordsAdded, "Non-empty lines.")
        .def_readonly("duplicate_words", &TBuildStats::DuplicateWords, "Non-empty lines whose word came before.")
        .def_readonly("non_letter_words", &TBuildStats::NonLetterWords,
                      "Words holding a byte outside a-z after folding.")
        .def_readonly("first_non_letter_line", &TBuildStats::FirstNonLetterLine,
                      "The line of the first such word, 0 if none.")
        .def_property_readonly(
            "first_non_letter_word", [](const TBuildStats& stats) { return WordText(stats.FirstNonLetterWord); },
            "That line as read.")
        .def_readonly("longest_word", &TBuildStats::LongestWord, "In bytes.")
        .def_readonly("trie_nodes", &TBuildStats::TrieNodes, "Nodes of the letter trie.")
        .def_readonly("stored_lists", &TBuildStats::StoredLists, "Node lists written.")
        .def_readonly("records", &TBuildStats::Records, "Node records after the header.")
        .def_readonly("bytes_written", &TBuildStats::BytesWritten, "The dictionary's size in bytes.")
        .def("__repr__", [](const TBuildStats& stats) {
            return "<dictconv.BuildStats words_added=" + std::to_string(stats.WordsAdded) +
                   " records=" + std::to_string(stats.Records) + " bytes_written=" + std::to_string(stats.BytesWritten) +
                   ">";
        });
}

void DefineCursor(py::module_& module) {
    py::class_<TPyCursor>(module, "Cursor",
                          "One node of a dictionary's graph, or none: a letter byte of a list, which may end a word\n"
                          "and may have a child list of the letters that can follow it. Holds its dictionary.")
        .def("__bool__", [](const TPyCursor& cursor) { return static_cast<bool>(cursor.Node); })
        .def_property_readonly(
            "index", [](const TPyCursor& cursor) { return cursor.Node.Index(); },
            "The node's record number in the file, 1 and up (0 at no node).")
        .def_property_readonly(
            "letter", [](const TPyCursor& cursor) { return cursor.Node.Letter(); }, "The node's letter byte, an int.")
        .def_property_readonly(
            "ends_word", [](const TPyCursor& cursor) { return cursor.Node.EndsWord(); },
            "Whether a word ends at the node.")
        .def_property_readonly(
            "is_last", [](const TPyCursor& cursor) { return cursor.Node.IsLast(); },
            "Whether the node is the last of its list.")
        .def_property_readonly(
            "has_children", [](const TPyCursor& cursor) { return cursor.Node.HasChildren(); },
            "Whether the node has a child list.")
        .def(
            "child", [](const TPyCursor& cursor) { return cursor.Moved(cursor.Node.Child()); },
            "The first node of the child list; no node when there is none.")
        .def(
            "next", [](const TPyCursor& cursor) { return cursor.Moved(cursor.Node.Next()); },
            "The next node of the list; no node after its last.")
        .def(
            "find",
            [](const TPyCursor& cursor, const py::object& letter) {
                return cursor.Moved(cursor.Node.Find(LetterOf(letter)));
            },
            py::arg("letter"),
            "The node of letter (an int byte, or a str or bytes of one byte) among this node and the ones\n"
            "after it in its list; no node when there is none. Compared as it is: capitals are not folded.")
        .def(
            "follow",
            [](const TPyCursor& cursor, const py::object& letters) {
                return cursor.Moved(cursor.Node.Follow(WordBytes(letters)));
            },
            py::arg("letters"),
            "Follows letters down from the list this node starts; the node of the last letter, no node when\n"
            "one is missing. follow(word).ends_word tells whether word (folded) is in the dictionary.")
        .def(
            "nodes",
            [](const TPyCursor& cursor) {
                py::list nodes;
                for (const dictconv::TCursor node : cursor.Node.List()) nodes.append(cursor.Moved(node));
                return nodes;
            },
            "This node and the rest of its list, in ascending letter order.")
        .def("__iter__",
             [](const TPyCursor& cursor) {
                 py::list nodes;
                 for (const dictconv::TCursor node : cursor.Node.List()) nodes.append(cursor.Moved(node));
                 return py::iter(nodes);
             })
        .def(
            "words",
            [](const TPyCursor& cursor, const py::object& prefix) {
                const std::string start = prefix.is_none() ? std::string() : WordBytes(prefix);
                const std::string name = cursor.Owner.cast<const dictconv::TDictionary&>().Name();
                return AskWords([&cursor, &start, &name] {
                    std::vector<std::string> words;
                    dictconv::TWordWalker walker(cursor.Node, start);
                    try {
                        while (walker.Next()) words.emplace_back(walker.Word());
                    } catch (const dictconv::EFormatError& error) {
                        // Bytes opened unchecked that are no dictionary: named as the queries name them.
                        throw dictconv::EFormatError(name, error.Reason());
                    }
                    return words;
                });
            },
            py::arg("prefix") = py::none(),
            "The words below the list this node starts, in byte order, each behind prefix.")
        .def("__eq__",
             [](const TPyCursor& cursor, const py::object& other) {
                 return py::isinstance<TPyCursor>(other) && cursor.Node == other.cast<const TPyCursor&>().Node;
             })
        .def("__hash__",
             [](const TPyCursor& cursor) {
                 return py::hash(py::make_tuple(reinterpret_cast<std::uintptr_t>(cursor.Owner.ptr()), cursor.Node.Index()));
             })
        .def("__repr__", [](const TPyCursor& cursor) {
            if (!cursor.Node) return std::string("<dictconv.Cursor at no node>");
            return "<dictconv.Cursor " + std::to_string(cursor.Node.Index()) + ": letter " +
                   std::to_string(cursor.Node.Letter()) + (cursor.Node.EndsWord() ? ", ends a word" : "") +
                   (cursor.Node.IsLast() ? ", last" : "") + ">";
        });
}

void DefineDictionary(py::module_& module) {
    using dictconv::TDictionary;
    py::class_<TDictionary>(module, "Dictionary",
                            "A .DAW dictionary: its node records walked in place through cursors (root) and the\n"
                            "queries. Words are str (bytes outside UTF-8 as lone surrogates); str or bytes are taken.")
        .def_static(
            "open",
            [](const std::filesystem::path& fileName, bool checked) {
                return TDictionary::Open(FileName(fileName), CheckOf(checked));
            },
            py::arg("file_name"), py::arg("checked") = true, py::call_guard<py::gil_scoped_release>(),
            "Opens a dictionary file (mapped into memory where the system allows). checked=False checks the\n"
            "size, the header and the last record only, for files made or checked before. Raises IoError\n"
            "when the file cannot be read, FormatError when it is no dictionary file.")
        .def_static(
            "from_bytes",
            [](const py::buffer& data, bool checked, const std::string& name) {
                const py::buffer_info info = data.request();
                if (info.ndim != 1 || info.itemsize != 1 || info.strides[0] != 1)
                    throw py::type_error("the bytes of a dictionary file are wanted");
                const auto* first = static_cast<const std::uint8_t*>(info.ptr);
                std::vector<std::uint8_t> bytes(first, first + info.size);
                py::gil_scoped_release unlocked;
                return TDictionary::Adopt(std::move(bytes), CheckOf(checked), name);
            },
            py::arg("data"), py::arg("checked") = true, py::arg("name") = "",
            "A dictionary of a copy of the bytes of a dictionary file (bytes, bytearray, memoryview); name is\n"
            "used in messages only. Raises FormatError when they are no dictionary file.")
        .def_static(
            "from_words",
            [](const py::iterable& words) {
                std::vector<std::string> bytes = WordsOf(words);
                py::gil_scoped_release unlocked;
                return TDictionary::Adopt(dictconv::BuildBytes(bytes).Bytes, dictconv::TCheck::Unchecked);
            },
            py::arg("words"), "A dictionary built of words, as build() builds it.")
        .def_property_readonly(
            "root", [](const py::object& self) { return TPyCursor{self.cast<const TDictionary&>().Root(), self}; },
            "The first node of the top-level list; no node when the dictionary holds no word.")
        .def_property_readonly("record_count", &TDictionary::RecordCount, "The records after the header.")
        .def_property_readonly(
            "name", [](const TDictionary& dictionary) { return NameText(dictionary.Name()); },
            "The name given when opening, for messages.")
        .def_property_readonly("is_mapped", &TDictionary::IsMapped, "Whether the bytes are a file mapped into memory.")
        .def_property_readonly("is_checked", &TDictionary::IsChecked, "Whether the bytes were checked in full.")
        .def(
            "__bytes__",
            [](const TDictionary& dictionary) {
                const auto bytes = dictionary.Bytes();
                return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            },
            "The dictionary file's bytes, the header included.")
        .def(
            "has",
            [](const TDictionary& dictionary, const py::object& word) {
                const std::string bytes = WordBytes(word);
                py::gil_scoped_release unlocked;
                return dictconv::Has(dictionary, bytes);
            },
            py::arg("word"), "Whether word (capitals folded) is in the dictionary.")
        .def("__contains__",
             [](const TDictionary& dictionary, const py::object& word) {
                 const std::string bytes = WordBytes(word);
                 py::gil_scoped_release unlocked;
                 return dictconv::Has(dictionary, bytes);
             })
        .def(
            "words", [](const TDictionary& dictionary) { return AskWords([&] { return dictconv::Words(dictionary); }); },
            "Every word, in byte order.")
        .def("__iter__",
             [](const TDictionary& dictionary) {
                 return py::iter(AskWords([&] { return dictconv::Words(dictionary); }));
             })
        .def(
            "with_prefix",
            [](const TDictionary& dictionary, const py::object& prefix) {
                const std::string bytes = WordBytes(prefix);
                return AskWords([&] { return dictconv::WithPrefix(dictionary, bytes); });
            },
            py::arg("prefix"), "The words that begin with prefix, prefix itself included.")
        .def(
            "anagrams",
            [](const TDictionary& dictionary, const py::object& rack, const py::object& minLength) {
                const std::string bytes = WordBytes(rack);
                const std::size_t least = minLength.is_none() ? bytes.size() : minLength.cast<std::size_t>();
                return AskWords([&] { return dictconv::Anagrams(dictionary, bytes, least); });
            },
            py::arg("rack"), py::arg("min_length") = py::none(),
            "The words of at least min_length letters (default: the whole rack) that the letters of rack\n"
            "spell, each used at most once, '?' a blank for any one letter byte. The search remembers at\n"
            "most MAX_ANAGRAM_STATES states. Raises QueryError for a rack of more than MAX_RACK_LENGTH\n"
            "letters, or for a search that takes more than MAX_ANAGRAM_STEPS steps to find a word.")
        .def(
            "matches",
            [](const TDictionary& dictionary, const py::object& pattern) {
                const std::string bytes = WordBytes(pattern);
                return AskWords([&] { return dictconv::Matches(dictionary, bytes); });
            },
            py::arg("pattern"),
            "The words pattern matches: '?' one letter byte, '*' any run of them, a backslash and the\n"
            "character after it that character itself. Raises QueryError for a lone backslash at the end,\n"
            "and for a pattern whose items (a run of '*' one) and one, times the records, pass\n"
            "MAX_MATCH_STATES.")
        .def("__repr__", [](const TDictionary& dictionary) {
            return "<dictconv.Dictionary " + py::repr(NameText(dictionary.Name())).cast<std::string>() + ", " +
                   std::to_string(dictionary.RecordCount()) + " records>";
        });
}

void DefineBuilds(py::module_& module) {
    module.def(
        "build",
        [](const py::iterable& words, unsigned threads) {
            std::vector<std::string> bytes = WordsOf(words);
            std::vector<std::uint8_t> built;
            {
                py::gil_scoped_release unlocked;
                built = dictconv::BuildBytes(bytes, OptionsOf(threads)).Bytes;
            }
            return BytesOf(built);
        },
        py::arg("words"), py::arg("threads") = 0,
        "Builds a dictionary of words (str or bytes) and gives its file's bytes: the bytes makedawg writes\n"
        "for them. Capitals are folded, empty words skipped, duplicates kept once. Raises BuildError for\n"
        "a word holding a control character (line ends included) or for more words than the format holds.");
    module.def(
        "convert",
        [](const py::buffer& wordList, unsigned threads) {
            const py::buffer_info info = wordList.request();
            if (info.ndim != 1 || info.itemsize != 1 || info.strides[0] != 1)
                throw py::type_error("the bytes of a word list are wanted");
            const std::string_view text(static_cast<const char*>(info.ptr), static_cast<std::size_t>(info.size));
            std::vector<std::uint8_t> built;
            {
                py::gil_scoped_release unlocked;
                built = dictconv::ConvertBytes(text, OptionsOf(threads)).Bytes;
            }
            return BytesOf(built);
        },
        py::arg("word_list"), py::arg("threads") = 0,
        "Builds a dictionary of the bytes of a word list read as a word list file is (lines end at CR,\n"
        "CR LF or LF; byte 26 ends it; a UTF-8 byte-order mark is skipped) and gives its file's bytes.");
    module.def(
        "build_file",
        [](const py::iterable& words, const std::filesystem::path& dictionary, unsigned threads) {
            std::vector<std::string> bytes = WordsOf(words);
            py::gil_scoped_release unlocked;
            return dictconv::BuildFile(bytes, FileName(dictionary), OptionsOf(threads));
        },
        py::arg("words"), py::arg("dictionary"), py::arg("threads") = 0,
        "Builds a dictionary of words into the file dictionary (replaced only once the new one is complete)\n"
        "and gives the build's BuildStats. Raises IoError when the file cannot be written.");
    module.def(
        "convert_file",
        [](const std::filesystem::path& wordList, const std::filesystem::path& dictionary, unsigned threads) {
            return dictconv::ConvertFile(FileName(wordList), FileName(dictionary), OptionsOf(threads));
        },
        py::arg("word_list"), py::arg("dictionary"), py::arg("threads") = 0, py::call_guard<py::gil_scoped_release>(),
        "Converts the word list file into the dictionary file as makedawg does and gives the BuildStats.");
}

}  // namespace

PYBIND11_MODULE(dictconv, module) {
    module.doc() =
        "Dictionary Converter: .DAW dictionary files (a minimised word graph of 4-byte node records) opened,\n"
        "walked, queried and built.";
    module.attr("__version__") = dictconv::LibraryVersion();
    module.attr("MAX_RACK_LENGTH") = dictconv::MaxRackLength;
    module.attr("MAX_ANAGRAM_STATES") = dictconv::MaxAnagramStates;
    module.attr("MAX_ANAGRAM_STEPS") = dictconv::MaxAnagramSteps;
    module.attr("MAX_MATCH_STATES") = dictconv::MaxMatchStates;

    ErrorTypes.Error = AddErrorType(module, "Error", PyExc_Exception,
                                    "A failure about a file or the words of a build; file_name names the file.");
    ErrorTypes.IoError = AddErrorType(module, "IoError", ErrorTypes.Error,
                                      "A file that cannot be opened, read, written or replaced; code is the run-time "
                                      "error code (2 file not found, 5 access denied, 101 disk full, ...).");
    ErrorTypes.FormatError = AddErrorType(module, "FormatError", ErrorTypes.Error,
                                          "Bytes that are no dictionary file; reason is the rule they break.");
    ErrorTypes.BuildError = AddErrorType(module, "BuildError", ErrorTypes.Error,
                                         "Words that cannot become a dictionary.");
    ErrorTypes.Stopped = AddErrorType(module, "Stopped", ErrorTypes.Error, "A build that was asked to stop.");
    ErrorTypes.QueryError = AddErrorType(module, "QueryError", PyExc_ValueError, "A query that cannot be asked.");
    py::register_exception_translator(&TranslateError);

    DefineBuildStats(module);
    DefineCursor(module);
    DefineDictionary(module);
    DefineBuilds(module);
}
