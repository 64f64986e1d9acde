#pragma once
// A small array of values: its element count first, then one owned block of exactly that
// many elements. Step is the number of elements Add makes room for at a time. The
// destructor frees the block and leaves the pointer null.

#include "framework/obj.h"

#include <climits>
#include <cstddef>
#include <new>

template <class T, int Step>
class SlimArray {
    static_assert(Step > 0, "a slim array grows by at least one element");

public:
    SlimArray() = default;
    SlimArray(const SlimArray& other) { CopyFrom(other); }
    SlimArray& operator=(const SlimArray& other)
    {
        if (this != &other) {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    ~SlimArray() { Free(); }

    int GetCount() const { return count_; }
    T& operator[](int i) { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }
    T* GetData() { return items_; }
    const T* GetData() const { return items_; }

    // Count n: the elements kept up to n, new ones default-constructed. Throws
    // kvr::AllocationFailure when the block cannot be had (the array then unchanged).
    void SetSize(int n)
    {
        if (n < 0)
            n = 0;
        if (n > capacity_) {
            const long long wanted = static_cast<long long>(n) + Step - 1 - (n - 1) % Step;
            if (wanted > INT_MAX)
                throw kvr::AllocationFailure;
            T* items = new (std::nothrow) T[static_cast<std::size_t>(wanted)];
            if (!items)
                throw kvr::AllocationFailure;
            for (int i = 0; i < count_; ++i)
                items[i] = items_[i];
            delete[] items_;
            items_ = items;
            capacity_ = static_cast<int>(wanted);
        }
        for (int i = count_; i < n; ++i)
            items_[i] = T();
        count_ = n;
    }

    // Appends a copy; the new count.
    int Add(const T& value)
    {
        const T copy(value);  // the value may live in the block about to move
        SetSize(count_ + 1);
        items_[count_ - 1] = copy;
        return count_;
    }

    void RemoveAll() { count_ = 0; }

private:
    void CopyFrom(const SlimArray& other)
    {
        SetSize(other.count_);
        for (int i = 0; i < other.count_; ++i)
            items_[i] = other.items_[i];
    }
    void Free()
    {
        delete[] items_;
        items_ = nullptr;
        count_ = capacity_ = 0;
    }

    int count_ = 0;
    T* items_ = nullptr;
    int capacity_ = 0;
};
