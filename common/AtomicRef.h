// Atomic operations on a plain object that threads share: std::atomic_ref
// where the standard library has it, else (libc++ before 19, the one the
// WebAssembly build compiles with) the same operations through the
// compiler's __atomic builtins, which GCC and clang both provide. Header only.
#pragma once

#include <atomic>
#include <type_traits>

#if defined(__cpp_lib_atomic_ref)

template <class T>
using TAtomicRef = std::atomic_ref<T>;

#else

// The members of std::atomic_ref that the builder uses, for a trivially
// copyable T that is lock-free at its size and suitably aligned.
template <class T>
class TAtomicRef {
    static_assert(std::is_trivially_copyable_v<T> && __atomic_always_lock_free(sizeof(T), 0));

public:
    explicit TAtomicRef(T& object) noexcept : Object_(&object) {}

    T load(std::memory_order order = std::memory_order_seq_cst) const noexcept {
        return __atomic_load_n(Object_, Order(order));
    }
    void store(T value, std::memory_order order = std::memory_order_seq_cst) const noexcept {
        __atomic_store_n(Object_, value, Order(order));
    }
    bool compare_exchange_strong(T& expected, T desired, std::memory_order order = std::memory_order_seq_cst) const noexcept {
        return __atomic_compare_exchange_n(Object_, &expected, desired, false, Order(order), FailureOrder(order));
    }
    bool compare_exchange_weak(T& expected, T desired, std::memory_order order = std::memory_order_seq_cst) const noexcept {
        return __atomic_compare_exchange_n(Object_, &expected, desired, true, Order(order), FailureOrder(order));
    }

private:
    static constexpr int Order(std::memory_order order) noexcept {
        switch (order) {
            case std::memory_order_relaxed: return __ATOMIC_RELAXED;
            case std::memory_order_consume: return __ATOMIC_CONSUME;
            case std::memory_order_acquire: return __ATOMIC_ACQUIRE;
            case std::memory_order_release: return __ATOMIC_RELEASE;
            case std::memory_order_acq_rel: return __ATOMIC_ACQ_REL;
            default: return __ATOMIC_SEQ_CST;
        }
    }
    // A failed exchange only loads: release parts of the order drop out, as
    // std::atomic_ref derives it.
    static constexpr int FailureOrder(std::memory_order order) noexcept {
        if (order == std::memory_order_release) return __ATOMIC_RELAXED;
        if (order == std::memory_order_acq_rel) return __ATOMIC_ACQUIRE;
        return Order(order);
    }

    T* Object_;
};

#endif
