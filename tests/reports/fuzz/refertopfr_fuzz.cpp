// Any result-file bytes give a brake-test report in every edition, without a fault.

#include "platform/inifile.h"
#include "reports/refertofreni.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::IniFile ini;
    ini.loadBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    referto::TDATIREFERTOFRENI d;
    d.risultato = referto::leggiRisultatoFreni(ini);
    d.VEICOLO4WD = size % 2 == 1;
    d.CATEGORIA = size % 3 == 0 ? QStringLiteral("MOTO") : QStringLiteral("AUTO");
    d.NRUOTE = static_cast<int>(size % 5);
    d.ASSERUOTASINGOLA = 2;
    for (auto ed : {referto::Edizione::Base, referto::Edizione::UK, referto::Edizione::Serba}) {
        auto r = referto::nuovoRefertoFreni(ed, d);
        const referto::Documento doc = r->crea();
        (void)doc.pagine();
    }
    return 0;
}
