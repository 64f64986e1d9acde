#pragma once
// A store of samples: the engine's recorded data and in-data. A new element is all zero;
// capacity and growth follow the framework's growable array (capacity c holds c - 1
// samples before it grows by the growth step).

#include "engine/pstrfrenikvr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vuvived {

class Campioni {
public:
    explicit Campioni(int growth = 5) : growth_(growth > 0 ? growth : 1) {}

    int Count() const { return count_; }
    int Capacity() const { return static_cast<int>(items_.size()); }
    CellInfo* Data() { return items_.data(); }
    const CellInfo* Data() const { return items_.data(); }
    CellInfo& operator[](int i) { return items_[static_cast<size_t>(i)]; }
    const CellInfo& operator[](int i) const { return items_[static_cast<size_t>(i)]; }

    // Capacity c + 1 when c is not below the capacity; false when the storage cannot be had.
    bool Reserve(int c);
    // Count m; the storage grows to m + 1 when needed. False (count unchanged) when it
    // cannot grow.
    bool SetCount(int m);
    // Count m for m samples about to be stored (m >= 0). When the storage cannot grow to
    // hold them: the framework's allocation box naming the m + 1 elements asked for, and
    // the store goes on in the storage it had, its count as many samples as that holds
    // (capacity - 1). The count set.
    int SetCountInStorage(int m);
    // Appends; when the storage cannot grow, an error box and the sample replaces the last.
    void Append(const CellInfo& c);
    void Clear() { count_ = 0; }
    void Release()
    {
        count_ = 0;
        std::vector<CellInfo>().swap(items_);
    }

private:
    bool Grow(size_t capacity);

    std::vector<CellInfo> items_;
    int count_ = 0;
    int growth_;
};

// The framework's box for a store that could not grow: "CArray<Tipo>::AllocSpace()
// fallito (richiesti %d elementi)" with the elements asked for, at most the largest int.
void boxCrescitaFallita(long long richiesti);

// A .pnf file is an int32 count m, then m 24-byte samples, little-endian.
// The count of a file of `size` bytes starting with `testa`: m, or -1 when it is negative
// or does not match the length.
int contaPnf(const uint8_t testa[4], uint64_t size);
// One 24-byte sample of a .pnf file.
CellInfo campionePnf(const uint8_t* p);
// The samples of a .pnf file into the store: m, or -1 when the count does not match the
// length or the store cannot hold them (nothing is read then).
int leggiPnf(const uint8_t* data, size_t size, Campioni& out);
// The bytes of a .pnf file of the first n samples.
std::vector<uint8_t> scriviPnf(const Campioni& in);

} // namespace vuvived
