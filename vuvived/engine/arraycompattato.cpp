/*
 * Collects packed 16-bit words and turns them into signed samples, through flat functions around
 * one heap object owned by the caller. Words are added first, one unpacking call converts them,
 * and the samples are then read by count and index. Unpacking starts again from the first word at
 * each call and appends, so a reset must come between batches or the earlier samples appear twice.
 */
#include "engine/arraycompattato.h"

#include "engine/pstrfrenikvr.h"

ArrayCompattato::ArrayCompattato()
{
    compattati.Reserve(1000);
    decompattati.Reserve(1000);
}

int ArrayCompattato::Aggiungi(int word)
{
    return compattati.Add(static_cast<unsigned short>(word & 0xFFFF));
}

int ArrayCompattato::Decompatta()
{
    int phase = 0;
    unsigned previous = 0;
    for (int i = 0; i < compattati.GetCount(); ++i) {
        const unsigned w = compattati[i];
        switch (phase) {
        case 0:
            decompattati.Add(static_cast<short>((w >> 4) - 2048));
            phase = 1;
            break;
        case 1:
            decompattati.Add(static_cast<short>((((previous & 0x0F) << 8) | (w >> 8)) - 2048));
            phase = 2;
            break;
        default:
            // The third word closes a group and yields two samples. For example 0x8018, 0x0280,
            // 0x3804 hold 0x801, 0x802, 0x803 and 0x804, which become 1, 2, 3 and 4.
            decompattati.Add(static_cast<short>((((previous & 0xFF) << 4) | (w >> 12)) - 2048));
            decompattati.Add(static_cast<short>((w & 0x0FFF) - 2048));
            phase = 0;
            break;
        }
        previous = w;
    }
    // A result other than 0 means the last group is incomplete: four words give phase 1 and five
    // samples.
    return phase;
}

void ArrayCompattato::Reset()
{
    compattati.SetSize(0);
    decompattati.SetSize(0);
}

PSTR_API ArrayCompattato* _CreateDecompattatore_PstrFreniKvr(ArrayCompattato** out)
{
    ArrayCompattato* unpacker = nullptr;
    try {
        unpacker = new ArrayCompattato;
    } catch (...) {
        CObj::ShowError(CString("CArray<Tipo>::AllocSpace() fallito (richiesti %d elementi)", 1001));
    }
    if (out)
        *out = unpacker;
    return unpacker;
}

PSTR_API void _DeleteDecompattatore_PstrFreniKvr(ArrayCompattato** unpacker)
{
    if (!unpacker)
        return;
    delete *unpacker;
    *unpacker = nullptr;
}

PSTR_API void _ResetDecompattatore_PstrFreniKvr(ArrayCompattato* unpacker)
{
    if (unpacker)
        unpacker->Reset();
}

PSTR_API int _AddValueCompattato_PstrFreniKvr(ArrayCompattato* unpacker, int word)
{
    return unpacker ? unpacker->Aggiungi(word) : 0;
}

PSTR_API int _DecompattaValori_PstrFreniKvr(ArrayCompattato* unpacker)
{
    return unpacker ? unpacker->Decompatta() : 0;
}

PSTR_API void _GetNumDecompattati_PstrFreniKvr(ArrayCompattato* unpacker, int* out)
{
    if (unpacker && out)
        *out = unpacker->decompattati.GetCount();
}

PSTR_API void _GetDecompattato_PstrFreniKvr(ArrayCompattato* unpacker, int index, int* out)
{
    // An index out of range leaves the caller's variable as it was.
    if (unpacker && out && index >= 0 && index < unpacker->decompattati.GetCount())
        *out = unpacker->decompattati[index];
}
