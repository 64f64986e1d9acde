#pragma once
// The framework's growable array of values: it constructs, copies and destroys its
// elements. Growth is by a fixed step (5), and after every Add one spare element remains;
// Reserve and SetSize allocate the size asked for plus one. Addresses from GetAt stay
// valid only until the next Add, Reserve or SetSize.

#include "framework/cstring.h"
#include "framework/obj.h"

#include <climits>
#include <functional>
#include <new>
#include <utility>

template <class T>
class CArray {
public:
    CArray() = default;
    CArray(const CArray& other) : growth_(other.growth_)
    {
        Reserve(other.count_);
        for (int i = 0; i < other.count_; ++i)
            Add(other.items_[i]);
    }
    CArray& operator=(const CArray& other)
    {
        if (this == &other)
            return *this;
        Free();
        growth_ = other.growth_;
        Reserve(other.count_);
        for (int i = 0; i < other.count_; ++i)
            Add(other.items_[i]);
        return *this;
    }
    virtual ~CArray() { Free(); }

    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetGrowthStep() const { return growth_; }
    void SetGrowthStep(int step) { growth_ = step > 0 ? step : 1; }
    // The address of element i; the caller keeps i within 0 .. count - 1.
    T* GetAt(int i) { return items_ + i; }
    const T* GetAt(int i) const { return items_ + i; }
    T& operator[](int i) { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }

    // Appends a copy; the new count, or 0 when the array could not grow.
    int Add(const T& value)
    {
        if (count_ >= capacity_ - 1) {
            const std::less<const T*> before;
            if (items_ && !before(&value, items_) && before(&value, items_ + capacity_)) {
                const T copy(value);  // the value lives in the storage about to move
                return Add(copy);
            }
            if (!AllocSpace())
                return 0;
        }
        items_[count_] = value;
        return ++count_;
    }

    // Grows by one step; on failure an error box and 0, the array unchanged.
    int AllocSpace()
    {
        const long long wanted = static_cast<long long>(capacity_) + growth_;
        T* items = wanted > INT_MAX ? nullptr : new (std::nothrow) T[static_cast<size_t>(wanted)];
        if (!items) {
            CObj::ShowError(CString("CArray<Tipo>::AllocSpace() fallito (richiesti %d elementi)",
                                    static_cast<int>(wanted > INT_MAX ? INT_MAX : wanted)));
            return 0;
        }
        Adopt(items, static_cast<int>(wanted));
        return 1;
    }

    // Capacity n + 1 when n is not below the capacity (1); else 0. A failed allocation
    // throws std::bad_alloc.
    int Reserve(int n)
    {
        if (n < capacity_)
            return 0;
        Adopt(Allocate(n), n + 1);
        return 1;
    }

    // Count n; new class elements are default-constructed, plain ones undefined.
    // SetSize(0) keeps the storage. A failed allocation throws std::bad_alloc.
    void SetSize(int n)
    {
        if (n < 0)
            return;
        if (n != 0 && n >= capacity_)
            Adopt(Allocate(n), n + 1);
        count_ = n;
    }

    // Moves the later elements down by one; false when i is outside the elements.
    bool RemoveAt(int i)
    {
        if (i < 0 || i >= count_)
            return false;
        for (int k = i; k < count_ - 1; ++k)
            items_[k] = std::move(items_[k + 1]);
        --count_;
        return true;
    }

private:
    static T* Allocate(int n)
    {
        if (n >= INT_MAX)
            throw std::bad_alloc();
        return new T[static_cast<size_t>(n) + 1];
    }

    void Adopt(T* items, int capacity)
    {
        for (int i = 0; i < count_; ++i)
            items[i] = std::move(items_[i]);
        delete[] items_;
        items_ = items;
        capacity_ = capacity;
    }

    void Free()
    {
        delete[] items_;
        items_ = nullptr;
        count_ = capacity_ = 0;
    }

    T* items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int growth_ = 5;
};

// A sampled function of time: the values, the time of the first sample, the end time and
// the time between samples.
struct FunzioneDiT {
    CArray<float> samples;
    float tmin = 0;
    float tmax = 0;
    double step = 1.0;
};
