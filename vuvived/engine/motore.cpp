// The exports of the plate engine. Every one refuses a null or unknown handle (result 0,
// outputs untouched): a handle the library did not make, or one already freed, would be
// read and written as an engine. The data exports also refuse while a worker runs (and wait
// for one that was stopped to end): the worker appends to the stores then, and a caller
// reading or writing them at the same time would read a sample half written or storage
// that the growth has just freed.
#include "engine/pstrfrenikvr.h"
#include "engine/serialcom.h"
#include "engine/vuviveddll.h"
#include "framework/cstring.h"
#include "framework/obj.h"

#include <QDir>

#include <algorithm>
#include <climits>
#include <new>

namespace {

VuvivedDll* nuovo()
{
    auto* e = new (std::nothrow) VuvivedDll();
    if (e)
        VuvivedDll::Registra(e);
    return e;
}

// An engine whose stores the caller may touch now: no worker runs, and one that was
// stopped has ended (it ends within one read time-out of the stop).
VuvivedDll* fermo(VuvivedDll* e)
{
    return VuvivedDll::Valido(e) && e->AttendiFine() ? e : nullptr;
}

template <class T>
T esci(T* out, T value)
{
    if (out)
        *out = value;
    return value;
}

// A value beyond 16 bits is held at the nearest limit: keeping only its low 16 bits would
// turn a large force into a small or negative one, which the analysis would then take
// for a real reading.
int16_t satura(int v)
{
    return static_cast<int16_t>(std::clamp(v, static_cast<int>(SHRT_MIN), static_cast<int>(SHRT_MAX)));
}

// Sample `index` of the recorded data, sample 0 outside it. With no sample at all, zeros:
// the storage's first element would still hold a sample of an earlier recording, which
// is no reading of this one.
CellInfo campione(const VuvivedDll& e, int index)
{
    const int n = e.datiRegistrati.Count();
    if (index < 0 || index >= n)
        index = 0;
    return n > 0 ? e.datiRegistrati[index] : CellInfo{};
}

} // namespace

PSTR_API int _Create_PstrFreniKvr(VuvivedDll** out, int, int pedalMode)
{
    if (!out)
        return 0;
    VuvivedDll* e = nuovo();
    if (!e)
        return 0;
    *out = e;
    return e->ApriDaFile(pedalMode);
}

PSTR_API VuvivedDll* _Allocate_PstrFreniKvr(VuvivedDll** out)
{
    VuvivedDll* e = nuovo();
    if (out)
        *out = e;
    return e;
}

PSTR_API int _Open_PstrFreniKvr(VuvivedDll* e, int platePort, int pedalPort, int pedalMode, int* out)
{
    if (!VuvivedDll::Valido(e))
        return 0;
    return esci(out, e->Apri(platePort, pedalPort, pedalMode));
}

PSTR_API void _Delete_PstrFreniKvr(VuvivedDll** handle)
{
    if (!handle)
        return;
    VuvivedDll* e = *handle;
    if (VuvivedDll::Valido(e)) {
        VuvivedDll::Cancella(e);
        e->Chiudi();
        delete e;
    }
    *handle = nullptr;
}

PSTR_API void _StartRead_PstrFreniKvr(VuvivedDll* e, PstrWindow w)
{
    if (VuvivedDll::Valido(e))
        e->Avvia(w, VuvivedDll::Ciclo::Lettura, nullptr, false, false);
}

PSTR_API void _StartReadAndRecord_PstrFreniKvr(VuvivedDll* e, PstrWindow w)
{
    if (VuvivedDll::Valido(e))
        e->Avvia(w, VuvivedDll::Ciclo::Registrazione, nullptr, false, false);
}

PSTR_API void _StartProva_PstrFreniKvr(VuvivedDll* e, PstrWindow w, const ImpostazioniFrenata_PstrFreniKvr* s)
{
    if (VuvivedDll::Valido(e) && s)
        e->Avvia(w, VuvivedDll::Ciclo::Prova, s, false, false);
}

PSTR_API void _StartProvaStazionamento_PstrFreniKvr(VuvivedDll* e, PstrWindow w, const ImpostazioniFrenata_PstrFreniKvr* s)
{
    if (VuvivedDll::Valido(e) && s)
        e->Avvia(w, VuvivedDll::Ciclo::Prova, s, false, true);
}

PSTR_API void _StartProvaMonoAsse_PstrFreniKvr(VuvivedDll* e, PstrWindow w, const ImpostazioniFrenata_PstrFreniKvr* s,
                                               int frontAxle)
{
    if (VuvivedDll::Valido(e) && s)
        e->Avvia(w, VuvivedDll::Ciclo::MonoAsse, s, frontAxle != 0, false);
}

PSTR_API void _Stop_PstrFreniKvr(VuvivedDll* e)
{
    if (VuvivedDll::Valido(e))
        e->Stop();
}

PSTR_API int _Azzeramento_PstrFreniKvr(VuvivedDll* e, int* out, int tries, int pauseMs)
{
    if (!fermo(e))
        return 0;
    return esci(out, e->Azzeramento(tries, pauseMs));
}

PSTR_API int _AttesaUscita_PstrFreniKvr(VuvivedDll* e, int* out, int l1, int l2, int l3, int l4, int pauseMs,
                                        int timeoutMs)
{
    if (!fermo(e))
        return 0;
    const int limiti[4] = {l1, l2, l3, l4};
    return esci(out, e->AttesaUscita(limiti, pauseMs, timeoutMs));
}

PSTR_API void _DirectReadCella_PstrFreniKvr(VuvivedDll* e, int cell, int* weight, int* brake, int* ok)
{
    if (!fermo(e))
        return;
    int16_t w = 0;
    int16_t b = 0;
    const bool letto = cell >= 1 && cell <= 4 && e->LeggiCella(cell, w, b);
    if (letto) {
        if (weight)
            *weight = w;
        if (brake)
            *brake = b;
    }
    if (ok)
        *ok = letto ? 1 : 0;
}

PSTR_API int _DirectReadPedalometri_PstrFreniKvr(VuvivedDll* e, int* pedal1, int* pedal2)
{
    if (!VuvivedDll::Valido(e))
        return 0;
    const int p1 = e->pedalometro.Pedale1();
    const int p2 = e->pedalometro.Pedale2();
    if (pedal1)
        *pedal1 = p1;
    if (pedal2)
        *pedal2 = p2;
    return p2;
}

PSTR_API int _GetNData_PstrFreniKvr(VuvivedDll* e, int* out)
{
    if (!fermo(e))
        return 0;
    return esci(out, e->datiRegistrati.Count());
}

PSTR_API int _GetCellInfo_PstrFreniKvr(VuvivedDll* e, int* count, CellInfo** data)
{
    if (!fermo(e))
        return 0;
    const int n = e->datiRegistrati.Count();
    if (n <= 0)
        return 0;
    if (data)
        *data = e->datiRegistrati.Data();
    return esci(count, n);
}

PSTR_API void _ReadData_PstrFreniKvr(VuvivedDll* e, int index, CellInfo* destination)
{
    if (!fermo(e) || !destination || index < 0 || index >= e->datiRegistrati.Count())
        return;
    *destination = e->datiRegistrati[index];
}

PSTR_API int _ReadPesi_PstrFreniKvr(VuvivedDll* e, int index, int* p1, int* p2, int* p3, int* p4)
{
    if (!fermo(e))
        return 0;
    const CellInfo c = campione(*e, index);
    int* out[4] = {p1, p2, p3, p4};
    for (int k = 0; k < 4; ++k)
        if (out[k])
            *out[k] = c.p[k];
    return c.p[3];
}

PSTR_API int _ReadFreni_PstrFreniKvr(VuvivedDll* e, int index, int* a1, int* a2, int* a3, int* a4)
{
    if (!fermo(e))
        return 0;
    const CellInfo c = campione(*e, index);
    int* out[4] = {a1, a2, a3, a4};
    for (int k = 0; k < 4; ++k)
        if (out[k])
            *out[k] = c.a[k];
    return c.a[3];
}

PSTR_API int _ReadPedalometro_PstrFreniKvr(VuvivedDll* e, int index, int* pdl1, int* pdl2)
{
    if (!fermo(e))
        return 0;
    const CellInfo c = campione(*e, index);
    if (pdl1)
        *pdl1 = c.pdl1;
    if (pdl2)
        *pdl2 = c.pdl2;
    return c.pdl2;
}

PSTR_API void _ReadTempo_PstrFreniKvr(VuvivedDll* e, int index, int* t)
{
    if (!fermo(e) || !t)
        return;
    *t = static_cast<int>(campione(*e, index).t);
}

PSTR_API void _SetInDataNumber_PstrFreniKvr(VuvivedDll* e, int n)
{
    // The box names the elements the allocation asks for, n + 1 (the store keeps a spare
    // element), capped at the largest int as the channels' box caps it. A negative n leaves
    // the count as it was: as the count, the stores of samples and the analyses would index
    // outside the storage (a crash).
    if (fermo(e) && !e->datiIn.SetCount(n) && n > 0)
        vuvived::boxCrescitaFallita(static_cast<long long>(n) + 1);
}

namespace {
bool indiceInData(VuvivedDll* e, int index)
{
    if (index >= 0 && index < e->datiIn.Count())
        return true;
    CObj::ShowError(CString("indice oltre il numero di elementi"), CString("Errore nell'indice di accesso"));
    return false;
}
} // namespace

PSTR_API void _SetInData_PstrFreniKvr(VuvivedDll* e, int index, const CellInfo* sample)
{
    if (!fermo(e) || !sample || !indiceInData(e, index))
        return;
    e->datiIn[index] = *sample;
}

PSTR_API void _SetInDataSingles_PstrFreniKvr(VuvivedDll* e, int index, int p1, int p2, int p3, int p4, int a1, int a2,
                                             int a3, int a4, int pdl1, int pdl2, int t)
{
    if (!fermo(e) || !indiceInData(e, index))
        return;
    CellInfo& c = e->datiIn[index];
    c.p[0] = satura(p1);
    c.p[1] = satura(p2);
    c.p[2] = satura(p3);
    c.p[3] = satura(p4);
    c.a[0] = satura(a1);
    c.a[1] = satura(a2);
    c.a[2] = satura(a3);
    c.a[3] = satura(a4);
    c.pdl1 = satura(pdl1);
    c.pdl2 = satura(pdl2);
    c.t = static_cast<uint32_t>(t);
}

PSTR_API void _GetFrenataData_PstrFreniKvr(VuvivedDll* e, int index, int* a1, int* a2, int* a3, int* a4, int* p1,
                                           int* p2, int* p3, int* p4)
{
    if (!fermo(e) || index < 0 || index >= e->datiIn.Count())
        return;
    const CellInfo& c = e->datiIn[index];
    int* a[4] = {a1, a2, a3, a4};
    int* p[4] = {p1, p2, p3, p4};
    for (int k = 0; k < 4; ++k) {
        if (a[k])
            *a[k] = c.a[k];
        if (p[k])
            *p[k] = c.p[k];
    }
}

PSTR_API int _WriteFrenataInData_PstrFreniKvr(VuvivedDll* e, int* out)
{
    if (!fermo(e))
        return 0;
    return esci(out, e->ScriviInData());
}

PSTR_API int _ReadFrenataInData_PstrFreniKvr(VuvivedDll* e, int number, int* out)
{
    if (!fermo(e))
        return 0;
    return esci(out, e->LeggiInData(number));
}

PSTR_API int _FrenataByUserData_PstrFreniKvr(VuvivedDll* e, const ImpostazioniFrenata_PstrFreniKvr* s,
                                             const CellInfo* data, int count, int* out)
{
    if (!fermo(e))
        return 0;
    return esci(out, e->FrenataByUserData(s, data, count, false));
}

PSTR_API int _FrenataByUserDataStazionamento_PstrFreniKvr(VuvivedDll* e, const ImpostazioniFrenata_PstrFreniKvr* s,
                                                          const CellInfo* data, int count, int* out)
{
    if (!fermo(e))
        return 0;
    return esci(out, e->FrenataByUserData(s, data, count, true));
}

PSTR_API int _FrenataByUserDataMonoAsse_PstrFreniKvr(VuvivedDll* e, const ImpostazioniFrenata_PstrFreniKvr* s,
                                                     int frontAxle, const CellInfo* data, int count, int* out)
{
    if (!fermo(e))
        return 0;
    return esci(out, e->FrenataByUserDataMonoAsse(s, frontAxle != 0, data, count));
}

PSTR_API FrenataRes* _GetFrenataRes_PstrFreniKvr(VuvivedDll* e, FrenataRes** out)
{
    if (!VuvivedDll::Valido(e))
        return nullptr;
    return esci(out, &e->risultati);
}

PSTR_API void _IsPesoPresente_PstrFreniKvr(VuvivedDll* e, int cell, int* out)
{
    if (!fermo(e) || !out)
        return;
    *out = cell >= 1 && cell <= 4 && e->risultati.pesoSt[cell - 1] > e->impostazioni.frenominimo ? 1 : 0;
}

PSTR_API VuvivedDll* _SetFrenataParam_PstrFreniKvr(VuvivedDll* e, int tCampione, int sogliaInizio, int sogliaFine,
                                                   int ritardoPost, int maxPedale1, int maxPedale2)
{
    if (!fermo(e))
        return nullptr;
    e->parametri = {tCampione, sogliaInizio, sogliaFine, ritardoPost, maxPedale1, maxPedale2};
    return e;
}

PSTR_API int _AnalisiFrenataByUser_PstrFreniKvr(VuvivedDll* e, AnalisiFrenataRec* record, int* out)
{
    if (!fermo(e) || !record)
        return 0;
    return esci(out, vuvived::analisiFrenataByUser(e->datiIn, e->parametri, *record, e->datiRegistrati));
}
