#pragma once
// The guard of the library's exported functions: an exception never crosses into the
// caller; it is reported with the export's name and the result is the type's zero. A fault
// mended: the library's allocation failure (the int 4443) and every other exception would
// otherwise unwind out of a C function into a caller that cannot take it, which ends the
// program.

#include "framework/obj.h"

namespace kvr {

template <class F>
auto guarded(const char* name, F f) -> decltype(f())
{
    try {
        return f();
    } catch (...) {
        kvr::showMessage(kvr::MessageError, name, "Eccezione non gestita");
        return decltype(f())();
    }
}

} // namespace kvr
