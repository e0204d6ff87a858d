// What crosses between Python and the module's calls: words, letters and
// file names as the calls take them (each with the type its signature
// shows), and bytes turned back into str.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dictconv::python {

namespace py = pybind11;

// A word, a prefix, a rack or a pattern: the bytes of a str (as UTF-8, a
// lone surrogate as the byte it stands for, as os.fsencode gives it) or of
// a bytes or bytearray as they are.
struct TWordArg {
    std::string Bytes;
};

// A letter: an int 0..255, or a str, bytes or bytearray of one byte; checked by
// LetterOf, so that a wrong value is a ValueError rather than a wrong type.
struct TLetterArg {
    py::object Value;
};

// A file name: a str, bytes or os.PathLike, as the system's bytes
// (os.fsencode).
struct TFileNameArg {
    std::string Name;
};

// Returns the bytes of word (str, bytes or bytearray); TypeError for
// anything else.
std::string WordBytes(py::handle word);

// Returns word's bytes as str, as WordBytes reads them back.
py::str WordText(std::string_view word);

// Returns a file name, or a message that names one, as str: the bytes as
// os.fsdecode decodes them, so that a name outside UTF-8 is no error.
py::str NameText(std::string_view name);

// Returns the words of an iterable of str or bytes as bytes.
std::vector<std::string> WordsOf(const py::iterable& words);

// Returns the byte a letter stands for; ValueError when it is none.
std::uint8_t LetterOf(const TLetterArg& letter);

}  // namespace dictconv::python

namespace pybind11::detail {

template <>
struct type_caster<dictconv::python::TWordArg> {
    PYBIND11_TYPE_CASTER(dictconv::python::TWordArg, const_name("str | bytes"));

    bool load(handle source, bool) {
        if (!PyUnicode_Check(source.ptr()) && !PyBytes_Check(source.ptr()) && !PyByteArray_Check(source.ptr()))
            return false;
        value.Bytes = dictconv::python::WordBytes(source);
        return true;
    }
};

template <>
struct type_caster<dictconv::python::TLetterArg> {
    PYBIND11_TYPE_CASTER(dictconv::python::TLetterArg, const_name("int | str | bytes"));

    bool load(handle source, bool) {
        if (!PyLong_Check(source.ptr()) && !PyUnicode_Check(source.ptr()) && !PyBytes_Check(source.ptr()) &&
            !PyByteArray_Check(source.ptr()))
            return false;
        value.Value = reinterpret_borrow<object>(source);
        return true;
    }
};

template <>
struct type_caster<dictconv::python::TFileNameArg> {
    PYBIND11_TYPE_CASTER(dictconv::python::TFileNameArg, const_name("str | bytes | os.PathLike[str]"));

    bool load(handle source, bool) {
        PyObject* encoded = nullptr;
        if (PyUnicode_FSConverter(source.ptr(), &encoded) == 0) {
            PyErr_Clear();
            return false;
        }
        const auto bytes = reinterpret_steal<object>(encoded);
        value.Name.assign(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
        return true;
    }
};

}  // namespace pybind11::detail
