// The library's exceptions raised as the module's.
#include "Errors.h"

#include <exception>
#include <functional>
#include <map>
#include <string>

#include "Arguments.h"
#include "dictconv/Errors.h"

namespace dictconv::python {

namespace {

// The module's exception types, made once when it is imported and kept as
// long as the interpreter keeps the module.
struct TErrorTypes {
    py::handle Error;
    py::handle IoError;
    py::handle FormatError;
    py::handle BuildError;
    py::handle Stopped;
    py::handle QueryError;
    // For an errno that Python raises as a kind of OSError of its own
    // (FileNotFoundError, PermissionError, ...), the IoError of that kind.
    std::map<int, py::handle> IoErrorOf;
};
TErrorTypes ErrorTypes;

// Makes the exception type dictconv.name with the bases given, documented by doc.
py::handle AddErrorType(py::module_& module, const char* name, py::handle bases, const char* doc) {
    const std::string fullName = std::string("dictconv.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(fullName.c_str(), doc, bases.ptr(), nullptr);
    if (type == nullptr) throw py::error_already_set();
    module.add_object(name, py::reinterpret_steal<py::object>(type));
    return type;
}

// Makes IoError.<Kind> for each kind of OSError that Python raises for an
// errno: a subclass of both, so that either "except" catches it.
void AddIoErrorKinds() {
    const py::handle osError = PyExc_OSError;
    const py::dict codes = py::module_::import("errno").attr("errorcode");
    std::map<std::string, py::handle> kinds;
    for (const auto& [number, symbol] : codes) {
        const py::handle kind = py::type::handle_of(osError(number, ""));
        if (kind.is(osError)) continue;
        const std::string name = py::str(kind.attr("__name__"));
        auto known = kinds.find(name);
        if (known == kinds.end()) {
            const std::string fullName = "dictconv." + name;
            const std::string doc = "An IoError that Python raises as " + name + ".";
            PyObject* type = PyErr_NewExceptionWithDoc(fullName.c_str(), doc.c_str(),
                                                       py::make_tuple(ErrorTypes.IoError, kind).ptr(), nullptr);
            if (type == nullptr) throw py::error_already_set();
            auto made = py::reinterpret_steal<py::object>(type);
            // Reached as dictconv.IoError.FileNotFoundError, which is also
            // how pickle finds it again.
            made.attr("__qualname__") = "IoError." + name;
            py::setattr(ErrorTypes.IoError, name.c_str(), made);
            known = kinds.emplace(name, made.release()).first;
        }
        ErrorTypes.IoErrorOf.emplace(number.cast<int>(), known->second);
    }
}

// Raises type with the library's message and its file name, and the
// attributes attributes adds.
void RaiseError(py::handle type, const EError& error, const std::function<void(py::object&)>& attributes = {}) {
    py::object instance = type(NameText(error.what()));
    instance.attr("file_name") = NameText(error.FileName());
    if (attributes) attributes(instance);
    PyErr_SetObject(type.ptr(), instance.ptr());
}

// Raises an IoError as Python raises an OSError: errno, strerror (the
// library's message) and filename, and the kind of IoError that matches
// the errno.
void RaiseIoError(const EIoError& error) {
    const int number = error.Errno();
    const auto kind = ErrorTypes.IoErrorOf.find(number);
    const py::handle type = kind == ErrorTypes.IoErrorOf.end() ? ErrorTypes.IoError : kind->second;
    const py::object fileName = error.FileName().empty() ? py::object(py::none()) : py::object(NameText(error.FileName()));
    py::object instance = type(number, NameText(error.what()), fileName);
    instance.attr("file_name") = NameText(error.FileName());
    instance.attr("code") = error.Code();
    PyErr_SetObject(type.ptr(), instance.ptr());
}

void TranslateError(std::exception_ptr thrown) {
    try {
        if (thrown) std::rethrow_exception(thrown);
    } catch (const EIoError& error) {
        RaiseIoError(error);
    } catch (const EFormatError& error) {
        RaiseError(ErrorTypes.FormatError, error,
                   [&error](py::object& instance) { instance.attr("reason") = NameText(error.Reason()); });
    } catch (const EBuildError& error) {
        RaiseError(ErrorTypes.BuildError, error);
    } catch (const EStopped& error) {
        RaiseError(ErrorTypes.Stopped, error);
    } catch (const EError& error) {
        RaiseError(ErrorTypes.Error, error);
    } catch (const EQueryError& error) {
        PyErr_SetString(ErrorTypes.QueryError.ptr(), error.what());
    }
}

}  // namespace

void DefineErrors(py::module_& module) {
    ErrorTypes.Error = AddErrorType(module, "Error", PyExc_Exception,
                                    "A failure about a file or the words of a build; file_name names the file.");
    ErrorTypes.IoError = AddErrorType(
        module, "IoError", py::make_tuple(ErrorTypes.Error, py::handle(PyExc_OSError)),
        "A file that cannot be opened, read, written or replaced: an OSError with errno, strerror and\n"
        "filename, raised as the kind of IoError that matches its errno (IoError.FileNotFoundError, also a\n"
        "FileNotFoundError; IoError.PermissionError, ...). code is the run-time error code (2 file not\n"
        "found, 3 invalid filename, 4 too many open files, 5 access denied, 101 disk full, ...).");
    AddIoErrorKinds();
    ErrorTypes.FormatError = AddErrorType(module, "FormatError", ErrorTypes.Error,
                                          "Bytes that are no dictionary file; reason is the rule they break.");
    ErrorTypes.BuildError = AddErrorType(module, "BuildError", ErrorTypes.Error,
                                         "Words that cannot become a dictionary.");
    ErrorTypes.Stopped = AddErrorType(module, "Stopped", ErrorTypes.Error, "A build that was asked to stop.");
    ErrorTypes.QueryError = AddErrorType(module, "QueryError", PyExc_ValueError, "A query that cannot be asked.");
    py::register_exception_translator(&TranslateError);
}

}  // namespace dictconv::python
