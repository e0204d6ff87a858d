// A dictionary as Python holds it: open until closed, after which every
// call that reads it raises ValueError, and the cursors of its graph, which
// keep it alive.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QueryFeed.h"
#include "dictconv/DictConv.h"

namespace dictconv::python {

namespace py = pybind11;

// One dictionary, shared with the threads of its queries: close drops the
// module's hold on it, and its bytes go once the last query that still
// reads them has ended. Used with the interpreter's lock held.
class TPyDictionary {
public:
    explicit TPyDictionary(TDictionary dictionary);

    // The dictionary; ValueError once it is closed.
    const TDictionary& Get() const;
    // The dictionary, for a query that runs without the interpreter's lock.
    std::shared_ptr<const TDictionary> Shared() const;

    // Ends the queries under way at their next word and lets the bytes go.
    void Close();
    bool Closed() const noexcept { return Dictionary_ == nullptr; }

    // What the dictionary was opened as; kept after it is closed.
    const std::string& Name() const noexcept { return Name_; }
    bool IsMapped() const noexcept { return Mapped_; }
    bool IsChecked() const noexcept { return Checked_; }

    // Keeps sight of a query's feed, to end it on Close.
    void Watch(const std::shared_ptr<TQueryFeed>& feed);

    // The hash of the bytes, worked out once.
    Py_hash_t Hash();

private:
    std::shared_ptr<const TDictionary> Dictionary_;
    std::string Name_;
    bool Mapped_;
    bool Checked_;
    std::vector<std::weak_ptr<TQueryFeed>> Feeds_;
    std::optional<Py_hash_t> Hash_;
};

// A node of a dictionary's graph, with the Python dictionary it walks:
// holding it keeps the dictionary, and so the bytes the cursor points into,
// alive; once the dictionary is closed, Node raises ValueError.
struct TPyCursor {
    TCursor Position;
    py::object Owner;              // the Python Dictionary
    TPyDictionary* Dictionary;     // Owner's, for the check

    // The node, once the dictionary is known to be open.
    TCursor Node() const {
        Dictionary->Get();
        return Position;
    }
    TPyCursor Moved(TCursor node) const { return TPyCursor{node, Owner, Dictionary}; }
};

// Returns the error for a dictionary that is closed.
[[noreturn]] void RaiseClosed(const std::string& name);

// A Python Dictionary as a call's self, for the calls whose results hold it.
struct TDictionarySelf {
    py::object Object;
    TPyDictionary* Dictionary = nullptr;
};

}  // namespace dictconv::python

namespace pybind11::detail {

template <>
struct type_caster<dictconv::python::TDictionarySelf> {
    PYBIND11_TYPE_CASTER(dictconv::python::TDictionarySelf, const_name("dictconv.Dictionary"));

    bool load(handle source, bool) {
        if (!isinstance<dictconv::python::TPyDictionary>(source)) return false;
        value.Object = reinterpret_borrow<object>(source);
        value.Dictionary = &source.cast<dictconv::python::TPyDictionary&>();
        return true;
    }
    static handle cast(const dictconv::python::TDictionarySelf& self, return_value_policy, handle) {
        return self.Object.inc_ref();
    }
};

}  // namespace pybind11::detail
