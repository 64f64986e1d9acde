// The camera's answer is written by another program: any bytes must read without a fault,
// its photo included.
#include "provacomune/fotocamera.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray testo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TRISPOSTAFOTO r = leggiRispostaFoto(testo);
    if (fotoDaRisposta(testo).size() > kFotoMassimaByte)
        __builtin_trap();
    TRICHIESTAFOTO q;
    (void)r.forzeCoincidono(q);
    (void)r.riconosciuta();
    return 0;
}
