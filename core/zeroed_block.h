#pragma once
// One object of a plain type on the heap, all bytes zero, from calloc. The allocator takes a
// block this large straight from the system, whose pages are zero already and become resident
// only when first written: a large buffer of which a run uses the start costs only that start.
// (Value-initialising it with new would write every byte, and every page would count.)

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

template <class T>
class ZeroedBlock {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T> &&
                      std::is_trivially_destructible_v<T>,
                  "a zero-filled block holds plain data only");

public:
    ZeroedBlock() : p_(static_cast<T*>(std::calloc(1, sizeof(T)))) {
        if (!p_) throw std::bad_alloc();
    }

    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    T* get() const { return p_.get(); }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> p_;
};
