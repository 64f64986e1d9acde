// The exported graph functions: the curves of a recording, the plate graph window and
// the plain graph window.
#include "engine/pstrfrenikvr.h"
#include "graphics/curves.h"
#include "graphics/graphwin.h"
#include "graphics/platewin.h"
#include "windows/exportguard.h"

#include <algorithm>
#include <cmath>
#include <new>

// The windows handed out are CWin pointers; each export checks the kind it needs.
static CWin* asWin(void* p) { return static_cast<CWin*>(p); }

// Handle for a set of curves between two calls. The caller owns it after
// _DataToGraphics_PstrFreniKvr and gives it up with either of the _SetGraphTo functions.
struct PstrCurveList {
    std::vector<std::unique_ptr<CurvaCella>> curves;
};

namespace {

// The settings every new graph window gets.
void applyNewWindowSettings(CCGraphWin& g)
{
    g.SetColour(512, 0x999999);
    g.SetColour(0x4000, 0xCCCCCC);
    g.SetColour(0x5000, 0xE7E7E7);
    g.SetColour(0x6000, 0xF5F5F5);
    for (int k = 1; k <= 3; ++k) {
        g.SetColour(k, 0x666666);
        g.SetRulerBkColour(k, 0xF8F4F4);
    }
    g.SetBkColor(0xFFFFFF);
    g.SetElementSize(2, 60);
    g.Style().fontSize = 14;
}

// Hands the curves to the graph (which owns them from now on) and fits its scales.
void handOver(PstrCurveList* list, CCGraphWin& g)
{
    // Earlier curves go first, so the graph shows only the new set. Each release() passes a curve
    // to the graph, leaving null pointers in the list, so deleting the list destroys no curve. The
    // scales are fitted last because they depend on the curves just added.
    g.ClearGraphics();
    for (auto& c : list->curves)
        g.AddGraphic(c.release());
    delete list;
    g.FitToGraphics();
}

} // namespace

PSTR_API int _DataToGraphics_PstrFreniKvr(VuvivedDll* engine, PstrCurveList** out)
{
    return kvr::guarded("_DataToGraphics_PstrFreniKvr", [&] {
        if (!out)
            return 0;
        int n = 0;
        CellInfo* data = nullptr;
        // Without an engine or recorded data the count becomes 0, and the caller still gets a list
        // of empty curves. A return of 0 therefore doesn't mean that there is no list to hand on.
        if (!engine || _GetCellInfo_PstrFreniKvr(engine, &n, &data) <= 0)
            n = 0;
        auto* list = new PstrCurveList;
        const int r = BuildPlateCurves(data, n, list->curves);
        *out = list;
        return r;
    });
}

PSTR_API void _SetGraphToWin_PstrFreniKvr(PstrCurveList* list, void* window)
{
    kvr::guarded("_SetGraphToWin_PstrFreniKvr", [&] {
        auto* w = dynamic_cast<GraficiCelleWin*>(asWin(window));
        // The list is consumed here too, when the window is null or of another kind, so the caller
        // must not use or pass it again after this call.
        if (!list || !w) {
            delete list;
            return 0;
        }
        handOver(list, w->Graph());
        w->SyncButtons();
        return 0;
    });
}

PSTR_API void _SetGraphToSimpleGWin_PstrFreniKvr(PstrCurveList* list, void* window)
{
    kvr::guarded("_SetGraphToSimpleGWin_PstrFreniKvr", [&] {
        auto* w = dynamic_cast<CCGraphWin*>(asWin(window));
        // Same ownership rule as for the plate window: the list is gone after the call in either
        // case.
        if (!list || !w) {
            delete list;
            return 0;
        }
        handOver(list, *w);
        return 0;
    });
}

PSTR_API void _NewGraphWin_PstrFreniKvr(void** out)
{
    kvr::guarded("_NewGraphWin_PstrFreniKvr", [&] {
        if (!out)
            return 0;
        // The object is converted to CWin* before it is stored as void*, because asWin casts
        // straight back to CWin*; storing the derived pointer would be wrong if its base lay at
        // another address. The window belongs to the caller until a delete export gets it.
        auto* w = new GraficiCelleWin;
        w->SetStyle(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        applyNewWindowSettings(w->Graph());
        *out = static_cast<CWin*>(w);
        return 0;
    });
}

PSTR_API void** _NewGWin_PstrFreniKvr(void** out)
{
    return kvr::guarded("_NewGWin_PstrFreniKvr", [&]() -> void** {
        // The return value is the argument itself, so a null out comes back as null.
        if (!out)
            return out;
        auto* w = new CCGraphWin;
        w->SetStyle(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        applyNewWindowSettings(*w);
        *out = static_cast<CWin*>(w);
        return out;
    });
}

PSTR_API int _ModalRunGraphWin_PstrFreniKvr(void* window)
{
    return kvr::guarded("_ModalRunGraphWin_PstrFreniKvr", [&] {
        auto* w = asWin(window);
        return w ? w->ModalRun(nullptr) : 0;
    });
}

PSTR_API int _CreateWin_PstrFreniKvr(void* window, void* parent)
{
    return kvr::guarded("_CreateWin_PstrFreniKvr", [&] {
        auto* w = asWin(window);
        if (!w)
            return 0;
        auto* p = asWin(parent);
        if (!p)
            return w->Create();
        // With a parent, the child style replaces the overlapped style set when the object was
        // made. It has to be set before CreateWith, which creates the window; without a parent the
        // existing style is used.
        w->SetStyle(WS_CHILD | WS_VISIBLE);
        w->SetExStyle(WS_EX_STATICEDGE);
        return w->CreateWith(w->GetInstance(), p);
    });
}

PSTR_API int _SetWinPos_PstrFreniKvr(void* window, int x, int y, int cx, int cy)
{
    return kvr::guarded("_SetWinPos_PstrFreniKvr", [&] {
        auto* w = asWin(window);
        return w ? w->SetPosSize(x, y, cx, cy) : 0;
    });
}

PSTR_API void _GetWinHWND_PstrFreniKvr(void* window, void** out)
{
    // A null window still writes null, so the caller's variable doesn't keep an old handle.
    if (out)
        *out = window ? static_cast<void*>(asWin(window)->GetHWND()) : nullptr;
}

PSTR_API void _DeleteGraphWin_PstrFreniKvr(void** window)
{
    kvr::guarded("_DeleteGraphWin_PstrFreniKvr", [&] {
        // Takes the address of the caller's pointer and clears it after the delete, so a second
        // call with the same variable deletes null, which does nothing.
        if (window) {
            delete asWin(*window);
            *window = nullptr;
        }
        return 0;
    });
}

PSTR_API void _DeleteGWin_PstrFreniKvr(void** window)
{
    kvr::guarded("_DeleteGWin_PstrFreniKvr", [&] {
        if (window) {
            delete asWin(*window);
            *window = nullptr;
        }
        return 0;
    });
}
