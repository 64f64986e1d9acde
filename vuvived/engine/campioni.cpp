#include "engine/campioni.h"

#include "framework/cstring.h"
#include "framework/obj.h"

#include <climits>
#include <new>
#include <stdexcept>

namespace vuvived {

bool Campioni::Grow(size_t capacity)
{
    try {
        items_.resize(capacity, CellInfo{});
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
    count_ = m;
    return true;
}

void Campioni::Append(const CellInfo& c)
{
    if (count_ >= Capacity() - 1) {
        const long long wanted = static_cast<long long>(Capacity()) + growth_;
        if (wanted > INT_MAX || !Grow(static_cast<size_t>(wanted))) {
            CObj::ShowError(CString("CArray<Tipo>::AllocSpace() fallito (richiesti %d elementi)",
                                    static_cast<int>(wanted > INT_MAX ? INT_MAX : wanted)));
            if (count_ > 0)
                items_[static_cast<size_t>(count_ - 1)] = c;
            return;
        }
    }
    items_[static_cast<size_t>(count_++)] = c;
}

} // namespace vuvived
