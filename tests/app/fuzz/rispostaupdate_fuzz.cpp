// Update-service reply documents and SOAP envelopes from arbitrary text.
#include "app/serviceupdate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Runs each input through the reply parser and then the envelope reader, aborting when an accepted
// reply breaks an invariant.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    trispostaserviceupdate e;
    // Marker value: if it changes, the parser wrote the server field.
    e.ftpserver.ftpserver = QStringLiteral("prima");
    if (LEGGI_RISPOSTA_UPDATE(QString::fromUtf8(bytes), e)) {
        const QString& c = e.esitorichiesta.codiceesito;
        // For example, code "05" with one table row aborts, since only 00 and 99 may carry data.
        if (c != QLatin1String("00") && c != QLatin1String("99")
            && (e.ftpserver.ftpserver != QLatin1String("prima") || !e.TabellaUpdate.isEmpty()))
            std::abort();
        for (const tfileupdate& f : e.TabellaUpdate)
            if (f.build.isEmpty() || f.Release.isEmpty())
                std::abort();
    }
    QString ritorno;
    // No assertion on the result; this call only has to survive arbitrary bytes.
    TServiceUpdate::leggiRitorno(bytes, ritorno);
    return 0;
}
