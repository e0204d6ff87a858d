// A dictionary held by Python: open or closed, and the queries that read it.
#include "PyDictionary.h"

#include <algorithm>
#include <utility>

#include "Arguments.h"

namespace dictconv::python {

// Holds a dictionary through a shared pointer whose null state means closed. Get and Shared test
// it first and raise ValueError with the name kept from construction. Watch records feeds weakly,
// and Close cancels those still alive before dropping the pointer.
void RaiseClosed(const std::string& name) {
    throw py::value_error(name.empty() ? std::string("the dictionary is closed")
                                       : "the dictionary " + std::string(py::repr(NameText(name))) + " is closed");
}

// The name and flags are read here, before the body moves the dictionary away.
TPyDictionary::TPyDictionary(TDictionary dictionary)
    : Name_(dictionary.Name()), Mapped_(dictionary.IsMapped()), Checked_(dictionary.IsChecked()) {
    Dictionary_ = std::make_shared<const TDictionary>(std::move(dictionary));
}

const TDictionary& TPyDictionary::Get() const {
    if (!Dictionary_) RaiseClosed(Name_);
    return *Dictionary_;
}

std::shared_ptr<const TDictionary> TPyDictionary::Shared() const {
    if (!Dictionary_) RaiseClosed(Name_);
    return Dictionary_;
}

void TPyDictionary::Close() {
    for (const std::weak_ptr<TQueryFeed>& watched : Feeds_)
        if (const std::shared_ptr<TQueryFeed> feed = watched.lock()) feed->Cancel();
    Feeds_.clear();
    Dictionary_.reset();
}

void TPyDictionary::Watch(const std::shared_ptr<TQueryFeed>& feed) {
    std::erase_if(Feeds_, [](const std::weak_ptr<TQueryFeed>& watched) { return watched.expired(); });
    Feeds_.push_back(feed);
}

Py_hash_t TPyDictionary::Hash() {
    // A cached hash is returned even after Close; a first call on a closed dictionary raises
    // through Get.
    if (!Hash_) {
        const auto bytes = Get().Bytes();
        Hash_ = py::hash(py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    return *Hash_;
}

}  // namespace dictconv::python
