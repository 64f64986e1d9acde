/*
 * Copies one configuration row into the test settings record, column by column, converting each
 * value by the type of the member that receives it.
 */
#include "provacomune/serviziprova.h"

#include "store/dbtable.h"

#include <type_traits>

void leggiConfigurazioneProva(const TDBTable& riga, TCONFIGPROVA& c)
{
    const auto leggi = [&riga](const char* colonna, auto& campo) {
        const TDBField f = riga.fieldByName(QString::fromLatin1(colonna));
        // A column that yields no valid field leaves its member as the caller passed it, so
        // defaults must be set before the call.
        if (!f.isValid())
            return;
        using T = std::decay_t<decltype(campo)>;
        // decltype gives a reference here, so without the decay no test would match; a double
        // member such as one declared for a ratio takes asFloat, and a type not listed falls to
        // asString.
        if constexpr (std::is_same_v<T, bool>)
            campo = f.asBoolean();
        else if constexpr (std::is_same_v<T, int>)
            campo = f.asInteger();
        else if constexpr (std::is_same_v<T, double>)
            campo = f.asFloat();
        else
            campo = f.asString();
    };
    leggi("SLITTAMENTO", c.SLITTAMENTO);
    leggi("PROVASOSATTIVA", c.PROVASOSATTIVA);
    leggi("PROVADERATTIVA", c.PROVADERATTIVA);
    leggi("NUMPORTA", c.NUMPORTA);
    leggi("TIPOPEDOMETRO", c.TIPOPEDOMETRO);
    leggi("NUMPORTAPED", c.NUMPORTAPED);
    leggi("PORTAPRESSSX", c.PORTAPRESSSX);
    leggi("PAESE", c.PAESE);
    leggi("LINGUA", c.LINGUA);
    leggi("TIPOPFR", c.TIPOPFR);
    leggi("ABILITAWEBCAM", c.ABILITAWEBCAM);
    leggi("CHIUDIFINEPROVA", c.CHIUDIFINEPROVA);
    leggi("AVANZAMENTOMANUALE", c.AVANZAMENTOMANUALE);
    leggi("VERFIRMWARE", c.VERFIRMWARE);
    leggi("PORTA", c.PORTA);
    leggi("RAPPORTOVOLTMM", c.RAPPORTOVOLTMM);
    leggi("RAPPORTOVOLTMM2", c.RAPPORTOVOLTMM2);
}
