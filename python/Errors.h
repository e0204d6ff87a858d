// The module's exceptions: dictconv.Error and its kinds, IoError an OSError
// too (with a kind for each of Python's own OSError kinds, so that
// "except FileNotFoundError" catches a missing file), and QueryError a
// ValueError; the library's exceptions are raised as them.
#pragma once

#include <pybind11/pybind11.h>

namespace dictconv::python {

// Makes the exception types in module and has the library's exceptions
// raised as them.
void DefineErrors(pybind11::module_& module);

}  // namespace dictconv::python
