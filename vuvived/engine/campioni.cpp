/*
 * Keeps samples in a growable store and converts them to and from the .pnf byte layout. Growth
 * builds a new zeroed block and swaps it in, and once there is storage the count stays below the
 * capacity. Reading checks the count against the file length before it touches the store, then
 * sizes the store and fills it sample by sample.
 */
#include "engine/campioni.h"

#include "engine/lebytes.h"

#include "framework/cstring.h"
#include "framework/obj.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

namespace vuvived {

bool Campioni::Grow(size_t capacity)
{
    // New storage: the samples up to the count copied, every other element zero (also
    // those the old storage held beyond the count).
    try {
        std::vector<CellInfo> nuovi(capacity, CellInfo{});
        // The copy is made before the swap, so a failed allocation leaves the old samples and
        // count intact.
        std::copy(items_.begin(), items_.begin() + std::min<size_t>(static_cast<size_t>(count_), capacity),
                  nuovi.begin());
        items_.swap(nuovi);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool Campioni::Reserve(int c)
{
    if (c < Capacity() || c >= INT_MAX)
        return c < Capacity();
    return Grow(static_cast<size_t>(c) + 1);
}

bool Campioni::SetCount(int m)
{
    if (m < 0)
        return false;
    if (m >= Capacity() && (m >= INT_MAX || !Grow(static_cast<size_t>(m) + 1)))
        return false;
    // When the capacity suffices only the count moves, and the elements it takes in keep what they
    // held.
    count_ = m;
    return true;
}

int Campioni::SetCountInStorage(int m)
{
    if (m < 0)
        return count_;
    if (SetCount(m))
        return m;
    boxCrescitaFallita(static_cast<long long>(m) + 1);
    count_ = std::max(Capacity() - 1, 0);
    return count_;
}

void boxCrescitaFallita(long long richiesti)
{
    CObj::ShowError(CString("CArray<Tipo>::AllocSpace() fallito (richiesti %d elementi)",
                            static_cast<int>(std::min<long long>(richiesti, INT_MAX))));
}

void Campioni::Append(const CellInfo& c)
{
    // With a growth of 5, the first sample makes the capacity 5, which holds four samples; the
    // fifth makes it 10. The sum is taken in 64 bits so that it cannot overflow.
    if (count_ >= Capacity() - 1) {
        const long long wanted = static_cast<long long>(Capacity()) + growth_;
        if (wanted > INT_MAX || !Grow(static_cast<size_t>(wanted))) {
            boxCrescitaFallita(wanted);
            if (count_ > 0)
                items_[static_cast<size_t>(count_ - 1)] = c;
            return;
        }
    }
    items_[static_cast<size_t>(count_++)] = c;
}

namespace {
int16_t get16(const uint8_t* q)
{
    return static_cast<int16_t>(le::get16(q));
}
void put16(uint8_t* q, int16_t v)
{
    le::put16(q, static_cast<uint16_t>(v));
}
using le::get32;
using le::put32;
} // namespace

int contaPnf(const uint8_t testa[4], uint64_t size)
{
    // Four bytes are read before the size is tested, so testa must hold them whatever the size is.
    const uint32_t m = get32(testa);
    // A negative count reads as an unsigned value above INT_MAX and is refused. A length of 52
    // matches only a count of 2; 53 would also divide to 2, hence the remainder test.
    if (size < 4 || m > static_cast<uint32_t>(INT_MAX) || (size - 4) % 24 != 0 || (size - 4) / 24 != m)
        return -1;
    return static_cast<int>(m);
}

CellInfo campionePnf(const uint8_t* p)
{
    CellInfo c{};
    for (int j = 0; j < 4; ++j) {
        c.p[j] = get16(p + 2 * j);
        c.a[j] = get16(p + 8 + 2 * j);
    }
    c.pdl1 = get16(p + 16);
    c.pdl2 = get16(p + 18);
    c.t = get32(p + 20);
    return c;
}

int leggiPnf(const uint8_t* data, size_t size, Campioni& out)
{
    if (size < 4)
        return -1;
    const int m = contaPnf(data, size);
    // A count of 0 is valid: the store is emptied and 0 returned.
    if (m < 0 || !out.SetCount(m))
        return -1;
    for (int k = 0; k < m; ++k)
        out[k] = campionePnf(data + 4 + 24 * static_cast<size_t>(k));
    return m;
}

std::vector<uint8_t> scriviPnf(const Campioni& in)
{
    const int m = in.Count();
    std::vector<uint8_t> buf(4 + 24 * static_cast<size_t>(m));
    put32(buf.data(), static_cast<uint32_t>(m));
    for (int k = 0; k < m; ++k) {
        const CellInfo& c = in[k];
        uint8_t* p = buf.data() + 4 + 24 * static_cast<size_t>(k);
        for (int j = 0; j < 4; ++j) {
            put16(p + 2 * j, c.p[j]);
            put16(p + 8 + 2 * j, c.a[j]);
        }
        put16(p + 16, c.pdl1);
        put16(p + 18, c.pdl2);
        put32(p + 20, c.t);
    }
    return buf;
}

} // namespace vuvived
