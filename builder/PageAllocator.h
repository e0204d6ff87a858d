// Memory for the builder's large arrays straight from the system's pages:
// touched only where used, and given back to the system when freed, so that
// a run's peak is what it holds at once, not what the heap kept.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace dictconv::builder {

// Returns bytes of memory aligned for any type; blocks of at least
// PageThreshold bytes are fresh pages, zero until written.
void* AllocatePages(std::size_t bytes);
void FreePages(void* memory, std::size_t bytes) noexcept;

inline constexpr std::size_t PageThreshold = std::size_t{1} << 16;

// An allocator for standard containers over AllocatePages.
template <typename T>
struct TPageAllocator {
    using value_type = T;

    TPageAllocator() = default;
    template <typename U>
    TPageAllocator(const TPageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocatePages(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { FreePages(memory, count * sizeof(T)); }

    friend bool operator==(const TPageAllocator&, const TPageAllocator&) { return true; }
};

// A fixed-size array of a trivial type, left as the pages come (zero for
// large arrays): what is never written costs nothing.
template <typename T>
class TPageArray {
public:
    TPageArray() = default;
    explicit TPageArray(std::size_t count)
        : Data_(static_cast<T*>(AllocatePages(count * sizeof(T)))), Count_(count) {}
    TPageArray(TPageArray&& other) noexcept
        : Data_(std::exchange(other.Data_, nullptr)), Count_(std::exchange(other.Count_, 0)) {}
    TPageArray& operator=(TPageArray&& other) noexcept {
        if (this != &other) {
            Reset();
            Data_ = std::exchange(other.Data_, nullptr);
            Count_ = std::exchange(other.Count_, 0);
        }
        return *this;
    }
    TPageArray(const TPageArray&) = delete;
    TPageArray& operator=(const TPageArray&) = delete;
    ~TPageArray() { Reset(); }

    void Reset() noexcept {
        if (Data_ != nullptr) FreePages(Data_, Count_ * sizeof(T));
        Data_ = nullptr;
        Count_ = 0;
    }
    T& operator[](std::size_t i) { return Data_[i]; }
    const T& operator[](std::size_t i) const { return Data_[i]; }
    T* Get() { return Data_; }
    const T* Get() const { return Data_; }
    std::size_t Size() const { return Count_; }

private:
    T* Data_ = nullptr;
    std::size_t Count_ = 0;
};

}  // namespace dictconv::builder
