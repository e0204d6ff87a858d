// Work done without the interpreter's lock, so that other Python threads run
// meanwhile.
#pragma once

#include <Python.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#ifdef __GLIBCXX__
#include <cxxabi.h>
#endif

namespace dictconv::python {

// Runs work (which must not touch Python) without the interpreter's lock
// and gives its result or throws its exception. The lock is taken back in
// the routine's own flow, outside any handler and never in a destructor: a
// thread that asks for it while the interpreter finalizes (a daemon thread
// at exit) is ended there by an unwinding of its stack that may not pass
// through a destructor, as it would from pybind11's gil_scoped_release (the
// program would end on std::terminate).
template <class TWork>
auto Unlocked(TWork&& work) {
    using TResult = std::invoke_result_t<TWork>;
    if constexpr (std::is_void_v<TResult>) {
        Unlocked([&work] {
            std::forward<TWork>(work)();
            return true;
        });
    } else {
        std::optional<TResult> result;
        std::exception_ptr error;
        PyThreadState* const state = PyEval_SaveThread();
        try {
            result.emplace(std::forward<TWork>(work)());
#ifdef __GLIBCXX__
        } catch (abi::__forced_unwind&) {
            throw;
#endif
        } catch (...) {
            error = std::current_exception();
        }
        PyEval_RestoreThread(state);
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}

}  // namespace dictconv::python
