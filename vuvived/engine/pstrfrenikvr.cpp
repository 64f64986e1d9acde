// Exports of the plate library that need no engine: the message sink and the defaults of
// the plate-test settings.
#include "engine/pstrfrenikvr.h"

#include "framework/obj.h"

#include <type_traits>

// The exported header repeats the framework's sink type and kind numbers; these checks stop the
// build when one side changes alone.
static_assert(std::is_same_v<PstrMessageSink, kvr::MessageSink>);
static_assert(PSTR_MESSAGE_ERROR == kvr::MessageError && PSTR_MESSAGE_INFO == kvr::MessageInfo &&
              PSTR_MESSAGE_PLAIN == kvr::MessagePlain);

PSTR_API PstrMessageSink _SetMessageSink_PstrFreniKvr(PstrMessageSink sink)
{
    // The previous sink goes back to the caller, who can install it again later; a null returned
    // for the default restores the default the same way.
    return kvr::setMessageSink(sink);
}

PSTR_API ImpostazioniFrenata_PstrFreniKvr* _ImpostazioniToDefault_PstrFreniKvr(ImpostazioniFrenata_PstrFreniKvr* s)
{
    // Null comes back as null, so a caller that chains on the result must still check it.
    if (!s)
        return s;
    // Earlier values in these fields are overwritten; a record that starts uninitialised still
    // needs its last field set by the caller.
    s->frenominimo = 100;
    s->nLetturemin = 200;
    s->maxerrordt = 200;
    s->bCorreggi = 1;
    s->bWaitSalitaCompleta = 0;
    s->dt = 10;
    s->SogliaMinAttuazione = 300.0f;
    s->SogliaStopIntegrazione = 0.0f;
    s->PesoMinimo = 300.0f;
    s->CoeffForzaFreno = 1.0f;
    s->FattoreCorrettivoMassa = 1.0f;
    s->MassaVeicolo = 1000.0f;
    s->bAutoMassa = 1;
    s->dlmetri = 2.1f;
    s->maxPedalometroNewton1 = 500.0f;
    s->bScriviFrenataTXT = 0;
    s->blglog = 0;
    s->nTentativiAzzeramento = 5;
    s->tdelayAzzeramento = 1000;
    s->nLetturemax = 300;
    s->maxPedalometroNewton2 = 500.0f;
    s->MinFrenoAmmissibile = 1000;
    s->bCorreggiDissimmPost = 1;
    s->gammaCorrezDSSPost = 1.3f;
    s->CicliCorrezDSSPost = 10;
    return s;  // lunghezzaVuvived belongs to the caller
}
