// The camera's answer is written by another program: any bytes must read without a fault.
#include "provacomune/fotocamera.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TRISPOSTAFOTO r =
        leggiRispostaFoto(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TRICHIESTAFOTO q;
    (void)r.forzeCoincidono(q);
    (void)r.riconosciuta();
    return 0;
}
