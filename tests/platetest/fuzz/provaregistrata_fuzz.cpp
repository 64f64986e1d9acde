// A recorded run is a text file from outside: any bytes must parse without a fault, and
// the samples of the replay are built only from the lines that exist.
#include "platetest/notifichepiastre.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray testo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto righe = leggiProvaRegistrata(testo);
    for (const int n : {1, 3, 500}) {
        const auto campioni = campioniProvaRegistrata(righe, n);
        if (!campioni.empty() && static_cast<int>(campioni.size()) != n)
            std::abort();
        if (campioni.empty() && static_cast<int>(righe.size()) > n)
            std::abort();
    }
    return 0;
}
