// Words, letters and file names between Python's objects and bytes.
#include "Arguments.h"

namespace dictconv::python {

// Sizes are passed explicitly in all three branches, so a zero byte inside a word does not cut it
// short.
std::string WordBytes(py::handle word) {
    if (PyBytes_Check(word.ptr()))
        return std::string(PyBytes_AS_STRING(word.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(word.ptr())));
    if (PyByteArray_Check(word.ptr()))
        return std::string(PyByteArray_AS_STRING(word.ptr()),
                           static_cast<std::size_t>(PyByteArray_GET_SIZE(word.ptr())));
    if (PyUnicode_Check(word.ptr())) {
        // A byte outside valid UTF-8 comes back as the lone surrogate that
        // WordText made of it, so that any word goes back to its bytes.
        const auto encoded =
            py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(word.ptr(), "utf-8", "surrogateescape"));
        if (!encoded) throw py::error_already_set();
        return std::string(PyBytes_AS_STRING(encoded.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.ptr())));
    }
    throw py::type_error("a word is str or bytes, not " + std::string(py::str(py::type::handle_of(word).attr("__name__"))));
}

// A byte that is not valid UTF-8 becomes a lone surrogate instead of an error: byte E9 alone gives
// U+DCE9, which WordBytes encodes back to E9.
py::str WordText(std::string_view word) {
    PyObject* text = PyUnicode_DecodeUTF8(word.data(), static_cast<Py_ssize_t>(word.size()), "surrogateescape");
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

py::str NameText(std::string_view name) {
    PyObject* text = PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

std::vector<std::string> WordsOf(const py::iterable& words) {
    std::vector<std::string> bytes;
    // A generator has no length, so the vector then simply grows as words arrive.
    if (py::hasattr(words, "__len__")) bytes.reserve(py::len(words));
    for (const py::handle word : words) bytes.push_back(WordBytes(word));
    return bytes;
}

std::uint8_t LetterOf(const TLetterArg& letter) {
    if (PyLong_Check(letter.Value.ptr())) {
        const long long value = PyLong_AsLongLong(letter.Value.ptr());
        // PyLong_AsLongLong gives -1 both for the int -1 and for an int too large for it; only the
        // second sets a Python error, which is cleared so that the caller sees ValueError. A true
        // -1 goes on to the range check.
        if (value == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            throw py::value_error("a letter is a byte, 0..255");
        }
        if (value < 0 || value > 255) throw py::value_error("a letter is a byte, 0..255");
        return static_cast<std::uint8_t>(value);
    }
    const std::string bytes = WordBytes(letter.Value);
    // The count is of bytes, not characters: "a" gives 97, while "é" is two bytes in UTF-8 and is
    // refused, as is an empty str.
    if (bytes.size() != 1) throw py::value_error("a letter is one byte");
    return static_cast<std::uint8_t>(bytes[0]);
}

}  // namespace dictconv::python
