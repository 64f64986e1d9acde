/*
 * Hosts a force graph with two tool bars and turns button presses into changes of the curves or of
 * the graph view. WM_CREATE builds the graph, then the bars, then their buttons from two static
 * tables, and last copies the curves' states into the buttons. A click travels from the button to
 * its bar, which sends WM_COMMAND to this window as its listener; WndProc looks up the button's
 * pressed state and hands both to OnCommand. The link between a curve and its button is numeric:
 * the command is the curve's identifier plus 100.
 */
#include "graphics/platewin.h"

#include "framework/hfile.h"
#include "graphics/graphsettings.h"
#include "windows/kernel.h"

#include <algorithm>

using namespace kvrgraph;

// Commands 109 and 201 stand outside the plus-100 rule: 109 acts on the zone flag of the curves,
// 201 on a switch of the whole curve class. A curve with identifier 9 would therefore get no
// button of its own.
const std::vector<GraficiCelleWin::ButtonDef>& GraficiCelleWin::HorizontalButtons()
{
    static const std::vector<ButtonDef> b = {
        {301, "OpenBtmp", 5, 4, "Apre un grafico precedentemente salvato", false},
        {302, "SaveBtmp", 25, 4, "Salva il grafico corrente", false},
        {101, "GraphPesoCella1Btmp", 60, 4, "Visualizza/Nasconde Peso Anteriore SX", true},
        {102, "GraphPesoCella2Btmp", 110, 4, "Visualizza/Nasconde Peso Anteriore DX", true},
        {103, "GraphPesoCella3Btmp", 160, 4, "Visualizza/Nasconde Peso Posteriore SX", true},
        {104, "GraphPesoCella4Btmp", 210, 4, "Visualizza/Nasconde Peso Posteriore DX", true},
        {105, "GraphFrenoCella1Btmp", 260, 4, "Visualizza/Nasconde Freno Anteriore SX", true},
        {106, "GraphFrenoCella2Btmp", 310, 4, "Visualizza/Nasconde Freno Anteriore DX", true},
        {107, "GraphFrenoCella3Btmp", 360, 4, "Visualizza/Nasconde Freno Posteriore SX", true},
        {108, "GraphFrenoCella4Btmp", 410, 4, "Visualizza/Nasconde Freno Posteriore DX", true},
        {111, "GraphPesoTotBtmp", 500, 4, "Visualizza/Nasconde Peso Totale", true},
        {112, "GraphFrenoTotBtmp", 550, 4, "Visualizza/Nasconde Freno Totale", true},
        {109, "ShowIntegraleBtmp", 600, 4, "Visualizza la zona integrata", true},
        {201, "ShowPuntiBtmp", 650, 4, "Visualizza i punti rilevati", true},
    };
    return b;
}

const std::vector<GraficiCelleWin::ButtonDef>& GraficiCelleWin::VerticalButtons()
{
    // The colour buttons send the colour commands of this window.
    static const std::vector<ButtonDef> b = {
        {360, "ZoomPiuBtmp", 4, 40, "Incrementa Zoom", false},
        {370, "ZoomMenoBtmp", 4, 60, "Decrementa Zoom", false},
        {310, "ZoomWin", 4, 80, "Zoom finestra", false},
        {350, "ZoomPreviousBtmp", 4, 100, "Zoom precedente", false},
        {300, "PanBtmp", 4, 140, "Sposta foglio", false},
        {182, "ColoriBtmp", 4, 180, "Assegna colori bianchi", false},
        {181, "EditBtmp", 4, 200, "Impostazioni foglio grafico", false},
        {183, "LoadColorsBtmp", 4, 240, "Carica colori registrati", false},
        {184, "SaveColorsBtmp", 4, 260, "Registra colori correnti", false},
    };
    return b;
}

GraficiCelleWin::GraficiCelleWin()
{
    for (CToolWin* bar : {&hbar_, &vbar_}) {
        bar->SetParent(this);
        bar->SetListener(this);
        // Replaces the caption and thick frame given by the CToolWin constructor, so the bars are
        // plain child windows.
        bar->SetStyle(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        bar->SetPos(1, 1);
        bar->DisableMove();
    }
    graph_.SetStyle(WS_CHILD | WS_VISIBLE);
    graph_.SetParent(this);
}

CButton* GraficiCelleWin::FindButton(int command)
{
    auto* b = hbar_.FindButton(command);
    return b ? b : vbar_.FindButton(command);
}

GraficiCelleWin::~GraficiCelleWin() = default;

// Writes the pressed fields directly, so no click or command comes back to this window. The states
// are copied, not linked: after curves are added, or their flags change other than through a
// button, this has to be called again.
void GraficiCelleWin::SyncButtons()
{
    auto set = [&](int command, bool pressed) {
        if (CButton* b = FindButton(command)) {
            b->pressed = pressed ? 1 : 0;
            b->Invalidate();
        }
    };
    bool zone = false;
    for (int i = 0; i < graph_.GraphicCount(); ++i) {
        auto* c = dynamic_cast<CurvaCella*>(graph_.GetGraphic(i));
        if (!c)
            continue;
        if ((c->identifier >= 1 && c->identifier <= 8) || c->identifier == 11 || c->identifier == 12)
            set(c->identifier + 100, c->shown);
        // The last curve numbered 5 to 8 in the graph's order decides the zone button, while
        // command 109 sets the flag on all curves alike; with no such curve the button comes up
        // released.
        if (c->identifier >= 5 && c->identifier <= 8)
            zone = c->zoneShown;
    }
    set(109, zone);
    set(201, CurvaCella::PointsShown());
}

void GraficiCelleWin::ClickButton(int command)
{
    CButton* b = FindButton(command);
    if (!b || !b->IsLive())
        return;
    kvr::sendMessage(b->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    kvr::sendMessage(b->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    kvr::processPending();  // the click the button posted to its bar
}

// Only the two-state commands read pressed; the others ignore it. Commands 320, 330, 331 and 999
// have no button in the two tables and run only when something else sends them.
void GraficiCelleWin::OnCommand(int command, bool pressed)
{
    auto eachCurve = [&](auto f) {
        for (int i = 0; i < graph_.GraphicCount(); ++i)
            if (auto* c = dynamic_cast<CurvaCella*>(graph_.GetGraphic(i)))
                f(*c);
    };
    switch (command) {
    case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 108: case 111: case 112:
        eachCurve([&](CurvaCella& c) {
            if (c.identifier + 100 == command)
                c.shown = pressed;
        });
        graph_.Invalidate();
        break;
    case 109:
        eachCurve([&](CurvaCella& c) { c.zoneShown = pressed; });
        graph_.Invalidate();
        break;
    case 181:
        if (EditGraphSettings(&graph_, this, 0, nullptr) == 1)
            graph_.Invalidate();
        break;
    case 182:
        // COLORREF keeps blue in the high byte: 0xF2F7F7 is red F7, green F7, blue F2. The change
        // is in memory until command 184 writes it to a file.
        graph_.SetBkColor(0xF2F7F7);
        graph_.SetColour(3, 0x003333);
        graph_.SetRulerBkColour(3, 0xF4F4F4);
        graph_.SetColour(0x4000, 0xAAAAAA);
        graph_.SetColour(0x5000, 0xBEBEBE);
        graph_.SetColour(0x6000, 0xDCDCDC);
        graph_.SetColour(512, 0x3F6A6A);
        graph_.Invalidate();
        break;
    case 183: {
        const CString path = OpenFileDialog(this, "Colori *.clr|*.clr|", "", nullptr);
        if (path.GetLength() > 0 && graph_.LoadClr(path.c_str()))
            graph_.Invalidate();
        break;
    }
    case 184: {
        const CString chosen = SaveFileDialog(this, "Colori *.clr|*.clr|", "", nullptr);
        if (chosen.GetLength() > 0) {
            // The path is put together from folder and title with a fixed ending, so the saved
            // name ends in .clr whatever the dialog returned.
            const std::string path =
                std::string(ExtractFileDir(chosen).c_str()) + ExtractFileTitle(chosen).c_str() + ".clr";
            if (!graph_.SaveClr(path))
                kvr::showMessage(kvr::MessageError, "ERRORE", ("Impossibile scrivere il file " + path).c_str());
        }
        break;
    }
    case 201:
        CurvaCella::SetPointsShown(pressed);
        graph_.Invalidate();
        break;
    case 300: graph_.SetTool(ToolPan); break;
    case 310: graph_.SetTool(ToolZoomWin); break;
    case 320: graph_.SetTool(ToolColour); break;
    case 330: graph_.SetTool(ToolDelete); break;
    case 331: graph_.SetTool(ToolNone); break;
    case 350: graph_.ZoomPrevious(); break;
    case 360: graph_.ZoomIn(); break;
    case 370: graph_.ZoomOut(); break;
    case 999: Close(); break;
    default: break;
    }
}

int GraficiCelleWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    switch (msg) {
    case WM_CREATE:
        SetTitle("Grafici Forze Freno e Peso per le 4 Piastre");
        kvr::setWindowText(hwnd_, "Grafici Forze Freno e Peso per le 4 Piastre");
        graph_.SetParent(this);
        graph_.SetPos(28, 28);
        graph_.SetAnchors(28, 0, 28, 0);
        // CW_USEDEFAULT is a marker, not a measure, so nothing is subtracted from it. A window 800
        // wide gives a graph of 772, one 20 wide a graph of 1 rather than -8.
        if (width_ != CW_USEDEFAULT && height_ != CW_USEDEFAULT)
            graph_.SetSize(std::max(1, width_ - 28), std::max(1, height_ - 28));
        graph_.Create();
        graph_.ApplyAnchors();
        hbar_.SetPosSize(10, 10, 390, 30);
        hbar_.SetAnchors(10, 10, 10, -1);
        vbar_.SetPosSize(10, 10, 30, 30);
        vbar_.SetAnchors(10, -1, 10, 10);
        // The bar's colour has to be set before the buttons are added below, because AddButton
        // darkens it into the pressed image of each.
        for (CToolWin* bar : {&hbar_, &vbar_}) {
            bar->SetBkColor(kvr::brushColour(kvr::sysColorBrush(COLOR_BTNFACE)));
            bar->Create();
            bar->ApplyAnchors();
        }
        // Group 0 makes the bar give each button a group of its own, so the two-state buttons
        // toggle independently.
        for (const ButtonDef& d : HorizontalButtons())
            hbar_.AddButton(d.bitmap, d.command, d.x, d.y, d.tip, d.twoState ? 1 : 0, 0);
        for (const ButtonDef& d : VerticalButtons())
            vbar_.AddButton(d.bitmap, d.command, d.x, d.y, d.tip, d.twoState ? 1 : 0, 0);
        // Comes last, since FindButton returns null until the buttons exist.
        SyncButtons();
        return 0;
    case WM_SIZE:
        graph_.ApplyAnchors();
        hbar_.ApplyAnchors();
        vbar_.ApplyAnchors();
        return 0;
    case WM_COMMAND: {
        // A two-state command follows the state of its bar button.
        const int id = int(LOWORD(wParam));
        const CButton* b = FindButton(id);
        // The bar sends the command after the button has changed, so pressed is the new state; a
        // command without a button gives false.
        OnCommand(id, b && b->pressed);
        return 0;
    }
    default:
        return 0;
    }
}
