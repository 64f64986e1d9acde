// The graph windows: painting through the memory picture, mouse zoom window and pan, the
// colour state file, the plate window's buttons and the graph exports over a recording.
#include "documents/contexthelp.h"
#include "documents/dokp_fixture.h"
#include "engine/vuviveddll.h"
#include "framework/hfile.h"
#include "graphics/graphsettings.h"
#include "graphics/graphwin.h"
#include "graphics/platewin.h"
#include "messages.h"
#include "windows/cdc.h"
#include "windows/question.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

using namespace kvrgraph;

class GraphWinTest : public WindowsTest {};

namespace {

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// A 400 x 300 graph window without rulers: the plot is the whole client area.
void openPlain(CCGraphWin& g)
{
    g.SetPosSize(0, 0, 400, 300);
    g.SetFlags(DefaultFlags & ~(FlagHRuler | FlagVRuler));
    ASSERT_EQ(g.Create(), 1);
}

} // namespace

TEST_F(GraphWinTest, PaintsGridAxesAndCurvesIntoTheMemoryPicture)
{
    CCGraphWin g;
    g.SetPosSize(0, 0, 500, 400);
    g.SetFlags(DefaultFlags & ~(FlagHRuler | FlagVRuler));
    ASSERT_EQ(g.Create(), 1);
    EXPECT_EQ(g.View().PlotWidth(), 500);
    auto* c = new CurvaCella;
    c->colour = 0x0000FF;
    c->SetPoints({{0.0, 5.0}, {20.0, 5.0}});
    g.AddGraphic(c);
    CDc screen, mem;
    ASSERT_TRUE(mem.CreateCompatible(screen, 500, 400));
    g.PaintContent(mem, 500, 400);
    EXPECT_EQ(mem.GetPixel(200, 300), g.GetColour(512));  // vertical axis at x = ox
    EXPECT_EQ(mem.GetPixel(400, 100), g.GetColour(512));  // horizontal axis at y = -oy
    EXPECT_EQ(mem.GetPixel(300, 50), 0x0000FFu);          // the curve at world y 5
    // With the rulers: the plot shrinks and the strips take the ruler background.
    g.SetFlags(DefaultFlags);
    EXPECT_EQ(g.View().PlotWidth(), 500 - 52);
    EXPECT_EQ(g.View().PlotHeight(), 400 - 28);
    g.PaintContent(mem, 500, 400);
    EXPECT_EQ(mem.GetPixel(470, 390), g.GetRulerBkColour(3));
}

// The rulers take their labels from the window's scale formatters, which a derived window
// may replace: the horizontal ruler asks for the world x of each major tick, the vertical
// one for the world y of its major and (with room for them) middle ticks.
TEST_F(GraphWinTest, TheRulersLabelTheirTicksThroughTheScaleFormatters)
{
    struct Etichette : CCGraphWin {
        CString* FormatScaleX(double v, CString* out) const override
        {
            x.push_back(v);
            return CCGraphWin::FormatScaleX(v, out);
        }
        CString* FormatScaleY(double v, CString* out) const override
        {
            y.push_back(v);
            return CCGraphWin::FormatScaleY(v, out);
        }
        mutable std::vector<double> x, y;
    } g;
    g.SetPosSize(0, 0, 500, 400);  // plot 448 x 372, ticks every 100 pixels, origin (200, 100)
    ASSERT_EQ(g.Create(), 1);
    CDc screen, mem;
    ASSERT_TRUE(mem.CreateCompatible(screen, 500, 400));
    g.PaintContent(mem, 500, 400);
    EXPECT_EQ(g.x, (std::vector<double>{-20, -10, 0, 10, 20}));
    EXPECT_EQ(g.y, (std::vector<double>{10, 5, 0, -5, -10, -15, -20, -25}));
}

TEST_F(GraphWinTest, MouseZoomWindowAndPan)
{
    CCGraphWin g;
    openPlain(g);
    g.OnCommand(10003);  // zoom window tool
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, 1, at(240, 170));
    kvr::sendMessage(g.GetHWND(), WM_MOUSEMOVE, 1, at(100, 100));
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONUP, 0, at(40, 20));
    EXPECT_EQ(g.View().Sx(), 20.0);
    EXPECT_EQ(g.ZoomPrevious(), 1);
    EXPECT_EQ(g.View().Sx(), 10.0);
    EXPECT_EQ(g.ZoomPrevious(), 0);

    g.OnCommand(10002);  // pan
    g.SetSnap(5);
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, 1, at(100, 100));
    kvr::sendMessage(g.GetHWND(), WM_MOUSEMOVE, 1, at(103, 100));
    EXPECT_EQ(g.View().Ox(), 200.0);
    kvr::sendMessage(g.GetHWND(), WM_MOUSEMOVE, 1, at(106, 100));
    EXPECT_EQ(g.View().Ox(), 206.0);
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONUP, 0, at(106, 100));
    EXPECT_EQ(g.ZoomPrevious(), 1);
    EXPECT_EQ(g.View().Ox(), 200.0);
    // Keys and characters.
    kvr::sendMessage(g.GetHWND(), WM_CHAR, '+', 0);
    EXPECT_EQ(g.View().Sx(), 11.0);
    kvr::sendMessage(g.GetHWND(), WM_KEYDOWN, 0x27, 0);  // right: scroll 5
    EXPECT_EQ(g.View().Ox(), 200.0 - 40);
}

TEST_F(GraphWinTest, ColourStateFileRoundTripAndRefusals)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("stato.clr").toStdString();
    CCGraphWin a;
    a.SetColour(512, 0x010203);
    a.SetRulerBkColour(3, 0x040506);
    a.View().SetScaleX(37.0);
    a.View().SetOrigin(12, -34);
    ASSERT_TRUE(a.SaveClr(path));
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 131);
    CCGraphWin b;
    ASSERT_TRUE(b.LoadClr(path));
    EXPECT_EQ(b.GetColour(512), 0x010203u);
    EXPECT_EQ(b.GetRulerBkColour(3), 0x040506u);
    EXPECT_EQ(b.View().Sx(), a.View().Sx());
    EXPECT_EQ(b.View().Ox(), 12.0);
    EXPECT_EQ(b.View().HistoryDepth(), 1);  // loading starts a new history

    MessageCapture capture;
    ClrState bad = a.GetState();
    bad.sx = 0.0;
    ASSERT_TRUE(WriteWhole(path, bad.Encode()));
    EXPECT_FALSE(b.LoadClr(path));
    bad.sx = std::nan("");
    ASSERT_TRUE(WriteWhole(path, bad.Encode()));
    EXPECT_FALSE(b.LoadClr(path));
    ASSERT_TRUE(WriteWhole(path, a.GetState().Encode().substr(0, 100)));
    EXPECT_FALSE(b.LoadClr(path));
    EXPECT_EQ(capture.messages().size(), 3u);
    EXPECT_EQ(b.View().Ox(), 12.0);  // unchanged
}

TEST_F(GraphWinTest, PlateWindowButtonsShowCurvesAndZoom)
{
    GraficiCelleWin w;
    std::vector<CellInfo> data(10);
    for (int i = 0; i < 10; ++i) {
        data[size_t(i)] = CellInfo{};
        data[size_t(i)].t = uint32_t(100 * i);
        data[size_t(i)].p[1] = int16_t(50 * i);
    }
    std::vector<std::unique_ptr<CurvaCella>> curves;
    ASSERT_EQ(BuildPlateCurves(data.data(), 10, curves), 1);
    for (auto& c : curves)
        w.Graph().AddGraphic(c.release());
    w.SetSize(800, 600);
    ASSERT_EQ(w.Create(), 1);
    EXPECT_STREQ(w.GetTitle(), "Grafici Forze Freno e Peso per le 4 Piastre");
    EXPECT_TRUE(w.FindButton(102)->pressed);   // curve 2 shown
    EXPECT_FALSE(w.FindButton(111)->pressed);  // total weight hidden
    auto* c2 = dynamic_cast<CurvaCella*>(w.Graph().GetGraphic(1));
    ASSERT_NE(c2, nullptr);
    w.ClickButton(102);
    EXPECT_FALSE(c2->shown);
    w.ClickButton(102);
    EXPECT_TRUE(c2->shown);
    w.ClickButton(360);
    EXPECT_EQ(w.Graph().View().Sx(), 11.0);
    w.ClickButton(201);
    EXPECT_TRUE(CurvaCella::PointsShown());
    w.ClickButton(201);
    EXPECT_FALSE(CurvaCella::PointsShown());
    w.OnCommand(182, false);
    EXPECT_EQ(w.Graph().GetColour(512), 0x3F6A6Au);
    w.ClickButton(310);
    EXPECT_EQ(w.Graph().GetTool(), ToolZoomWin);
}

TEST_F(GraphWinTest, SettingsDialogAppliesFlagsAndRefusesBadSpacing)
{
    CCGraphWin g;
    EditSettingsDlg d(&g, 0, nullptr);
    MessageCapture capture;
    whenModal(d, [&] {
        for (int id = 101; id <= 113; ++id)
            d.SendItemMessage(id, BM_SETCHECK, BST_UNCHECKED, 0);
        d.SendItemMessage(109, BM_SETCHECK, BST_CHECKED, 0);
        d.SetItemInt(0, 301);  // refused: the spacing stays
        d.SetItemInt(7, 250);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 5, 0);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(g.GetFlags(), 0x0098 | 0x0400);
    EXPECT_EQ(g.GetSnap(), 7);
    EXPECT_EQ(g.GetElementSize(0x7000), 5);
    EXPECT_EQ(capture.messages().size(), 1u);
}

TEST_F(GraphWinTest, F1OnEachControlOfTheSettingsDialogShowsItsHelp)
{
    const std::map<int, std::string> want = {
        {101, "Visualizzazione della griglia ON/Off"},
        {102, "Visualizzazione degli assi ON/Off"},
        {103, "Visualizzazione del righello orizzontale ON/Off"},
        {104, "Visualizzazione del righello verticale ON/Off"},
        {105, "Abilitazione al PAN secondo X"},
        {106, "Abilitazione al PAN secondo Y"},
        {107, "Abilitazione allo ZOOM secondo X"},
        {108, "Abilitazione allo ZOOM secondo Y"},
        {109, "Abilitazione della funzionalità di ZOOM FINESTRA"},
        {110, "Abilitazione della funzionalità menù flottante"},
        {111, "Abilitazione della funzionalità di EDIT"},
        {112, "Abilitazione Alla modifica dei colori tramite menù flottante"},
        {113, "Abilitazione della funzionalità di CANCELLAZIONE"},
        {301, "Distanza minima consentita fra le tacche del righello orizzontale"},
        {401, "Distanza minima consentita fra le tacche del righello verticale"},
        {302, "Distanza minima consentita fra due linee orizzontali della griglia"},
        {402, "Distanza minima consentita fra due linee verticali della griglia"},
        {303, "Altezza (in pixel) del righello orizzontale"},
        {403, "Larghezza (in pixel) del righello verticale"},
        {304, "nà di cifre (Punto_old decimale compreso) che saranno rappresentate nel righello orizzontale"},
        {404, "nà di cifre (Punto decimale compreso) che saranno rappresentate nel righello verticale"},
        {305, "Dimensione (punti) del font che verrà usato nei righelli"},
        {250, "Valore dello snap durante il pan."},
        {3, "Lettura della configurazione da disco"},
        {4, "Scrittura della configurazione su disco"},
        {2, "Non applica le impostazioni alla finestra grafica ed esce"},
        {1, "Applica le impostazioni alla finestra grafica"},
        {5, "Applica le impostazioni alla finestra grafica ed esce"},
    };
    [[maybe_unused]] NoPaintingUnderTsan noPainting;  // the help pop-ups are text windows
    CCGraphWin g;
    EditSettingsDlg d(&g, 0, nullptr);
    EXPECT_TRUE(d.IsContextHelpEnabled());
    std::map<int, std::string> shown;
    std::string byKey;
    bool closedByCommand = false;
    // A bound: a fault fails the test, never hangs it. The timer dies with the test, so
    // it never fires into a later test's event loop.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&d] { d.End(-1); });
    bound.start(5000);
    whenModal(d, [&] {
        CContextHelpManager& m = d.ContextHelp();
        for (const auto& [id, text] : want) {
            HELPINFO info{id, 50, 60};
            kvr::sendMessage(d.GetHWND(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            if (m.IsPopupShown())
                shown[id] = kvr::toQt(kvr::getWindowText(m.GetTextPopup().edit.GetHWND()).c_str()).toStdString();
            kvr::sendMessage(d.GetHWND(), WM_COMMAND, 0, 0);  // what the next key posts: the popup goes
        }
        closedByCommand = !m.IsPopupShown();
        // The key itself, pressed on the zoom window's check box.
        kvr::WinWidget* box = kvr::WinWidget::from(d.GetItem(109));
        ASSERT_NE(box, nullptr);
        QCoreApplication::postEvent(box->inner ? box->inner : box,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
        later([&] {
            if (m.IsPopupShown())
                byKey = kvr::toQt(kvr::getWindowText(m.GetTextPopup().edit.GetHWND()).c_str()).toStdString();
            kvr::sendMessage(d.GetHWND(), WM_COMMAND, 0, 0);
            kvr::sendMessage(d.GetHWND(), WM_COMMAND, 2, 0);  // Annulla
        }, 50);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 0);
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(closedByCommand);
    EXPECT_EQ(byKey, want.at(109));
}

TEST_F(GraphWinTest, SettingsFileSavedThenLoadedGivesBackAllValues)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("foglio.gfi").toStdString();
    CCGraphWin g;
    EditSettingsDlg d(&g, 0, path.c_str());
    GfiSettings written, read;
    whenModal(d, [&] {
        GfiSettings s = d.ReadControls();
        s.snap = 9;
        s.minGridX = 21;
        s.fontSize = 13;
        s.axes = 0x112233;
        d.WriteControls(s);
        written = d.ReadControls();
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 4, 0);  // Save...
        d.WriteControls(GfiSettings{});
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 3, 0);  // Load...
        read = d.ReadControls();
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 2, 0);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 0);
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 72);
    EXPECT_EQ(read.Encode(), written.Encode());
    EXPECT_EQ(read.snap, 9);
    EXPECT_EQ(g.GetSnap(), 0);  // "Annulla" applies nothing
}

// The settings and colour files reached through the pickers: the filter and title each
// picker is shown with, the folder it starts in, and the extension the saved name takes.
TEST_F(GraphWinTest, SettingsAndColourFilesThroughThePickers)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string gfiFilter = "Impostazioni foglio *.gfi|*.gfi|Tutti i file (*.*)|*.*|";
    const std::string clrFilter = "Colori *.clr|*.clr|Tutti i file (*.*)|*.*|";

    // Plate window: colours saved under the chosen name with .clr, then loaded back.
    GraficiCelleWin w;
    {
        kvr::QuestionScript script;
        w.Graph().SetColour(512, 0x123456);
        script.choosePath(folder + "colori.txt");
        w.OnCommand(184, false);
        EXPECT_EQ(QFile(QString::fromStdString(folder + "colori.clr")).size(), 131);
        w.Graph().SetColour(512, 0x000000);
        script.choosePath(folder + "colori.clr");
        w.OnCommand(183, false);
        EXPECT_EQ(w.Graph().GetColour(512), 0x123456u);
        const auto picked = script.pickers();
        ASSERT_EQ(picked.size(), 2u);
        EXPECT_TRUE(picked[0].save);
        EXPECT_FALSE(picked[1].save);
        for (const auto& p : picked)
            EXPECT_EQ(p.filter, clrFilter);
    }

    // Settings dialog with a folder as its preset name: both pickers start there.
    CCGraphWin g;
    EditSettingsDlg d(&g, 0, folder.c_str());
    kvr::QuestionScript script;
    script.choosePath(folder + "foglio.txt");
    script.choosePath(folder + "foglio.gfi");
    int snapRead = 0;
    whenModal(d, [&] {
        d.SetItemInt(11, 250);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 4, 0);  // Save...
        d.SetItemInt(0, 250);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 3, 0);  // Load...
        snapRead = d.GetItemInt(250);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 2, 0);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 0);
    EXPECT_EQ(QFile(QString::fromStdString(folder + "foglio.gfi")).size(), 72);
    EXPECT_EQ(snapRead, 11);
    const auto picked = script.pickers();
    ASSERT_EQ(picked.size(), 2u);
    const struct {
        bool save;
        const char* title;
    } expected[2] = {{true, "Salva impostazioni correnti"}, {false, "Impostazioni Foglio Grafico"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(picked[i].save, expected[i].save) << i;
        EXPECT_EQ(picked[i].title, expected[i].title) << i;
        EXPECT_EQ(picked[i].filter, gfiFilter) << i;
        EXPECT_EQ(picked[i].dir, folder) << i;
    }
}

TEST_F(GraphWinTest, ExportsOverARecording)
{
    VuvivedDll* e = nullptr;
    ASSERT_NE(_Allocate_PstrFreniKvr(&e), nullptr);
    PstrCurveList* list = nullptr;
    EXPECT_EQ(_DataToGraphics_PstrFreniKvr(e, &list), 0);  // nothing recorded
    ASSERT_NE(list, nullptr);
    void* plain = nullptr;
    ASSERT_EQ(_NewGWin_PstrFreniKvr(&plain), &plain);
    _SetGraphToSimpleGWin_PstrFreniKvr(list, plain);
    EXPECT_EQ(static_cast<CCGraphWin*>(static_cast<CWin*>(plain))->GraphicCount(), 11);

    for (int i = 0; i < 50; ++i) {
        CellInfo c{};
        c.t = uint32_t(20 * i);
        c.p[0] = int16_t(3000 - i);
        c.a[3] = int16_t(40 * i);
        e->datiRegistrati.Append(c);
    }
    EXPECT_EQ(_DataToGraphics_PstrFreniKvr(e, &list), 1);
    void* win = nullptr;
    _NewGraphWin_PstrFreniKvr(&win);
    ASSERT_NE(win, nullptr);
    // Handed over before the window exists: the fit waits for the window's size.
    _SetGraphToWin_PstrFreniKvr(list, win);
    ASSERT_EQ(_SetWinPos_PstrFreniKvr(win, 10, 10, 900, 600), 1);
    ASSERT_EQ(_CreateWin_PstrFreniKvr(win, nullptr), 1);
    void* hwnd = nullptr;
    _GetWinHWND_PstrFreniKvr(win, &hwnd);
    EXPECT_NE(hwnd, nullptr);
    auto* plate = dynamic_cast<GraficiCelleWin*>(static_cast<CWin*>(win));
    ASSERT_NE(plate, nullptr);
    CCGraphWin& g = plate->Graph();
    ASSERT_EQ(g.GraphicCount(), 11);
    // The graph fits the curves: the whole time span and force range are visible.
    const WorldRect vis = g.View().Visible();
    EXPECT_LE(vis.xmin, 0.0 + 1e-9);
    EXPECT_GE(vis.xmax, 0.98);
    EXPECT_GE(vis.ymax, 3000.0);
    EXPECT_LE(vis.ymin, 0.0);
    EXPECT_EQ(g.GetColour(512), 0x999999u);
    EXPECT_EQ(g.GetElementSize(2), 60);
    // A plain window handed where a plate window is needed is refused.
    PstrCurveList* again = nullptr;
    _DataToGraphics_PstrFreniKvr(e, &again);
    _SetGraphToWin_PstrFreniKvr(again, plain);
    EXPECT_EQ(static_cast<CCGraphWin*>(static_cast<CWin*>(plain))->GraphicCount(), 11);
    _DeleteGraphWin_PstrFreniKvr(&win);
    _DeleteGWin_PstrFreniKvr(&plain);
    EXPECT_EQ(win, nullptr);
    EXPECT_EQ(plain, nullptr);
    _Delete_PstrFreniKvr(&e);
}

// The columns of a memory picture that hold a pixel of the colour (beside the plate
// curves' tests).
std::vector<int> columnsOf(CDc& mem, int width, int height, COLORREF colour);

TEST_F(GraphWinTest, AZoomedPlateGraphDrawsEachCurveUpToBothSideEdges)
{
    // A run recorded every 10 ms for two seconds (from 9 ms on): each plate's brake force swings 200 N
    // from one sample to the next about its own level (1000 to 4000 N), so in seconds x
    // newtons every segment of its curve is within 0.18 degrees of vertical.
    VuvivedDll* e = nullptr;
    ASSERT_NE(_Allocate_PstrFreniKvr(&e), nullptr);
    for (int i = 0; i < 200; ++i) {
        CellInfo c{};
        c.t = uint32_t(10 * i + 9);
        for (int k = 0; k < 4; ++k) {
            c.p[k] = 2500;
            c.a[k] = int16_t(1000 * (k + 1) + (i % 2 ? 100 : -100));
        }
        e->datiRegistrati.Append(c);
    }
    PstrCurveList* list = nullptr;
    ASSERT_EQ(_DataToGraphics_PstrFreniKvr(e, &list), 1);
    void* win = nullptr;
    _NewGraphWin_PstrFreniKvr(&win);
    ASSERT_NE(win, nullptr);
    _SetGraphToWin_PstrFreniKvr(list, win);
    ASSERT_EQ(_SetWinPos_PstrFreniKvr(win, 10, 10, 900, 600), 1);
    ASSERT_EQ(_CreateWin_PstrFreniKvr(win, nullptr), 1);
    auto* plate = dynamic_cast<GraficiCelleWin*>(static_cast<CWin*>(win));
    ASSERT_NE(plate, nullptr);
    CCGraphWin& g = plate->Graph();
    // The weights hidden with their buttons: the brake curves alone.
    for (int button : {101, 102, 103, 104})
        plate->ClickButton(button);
    // The zoom window, dragged from about 0.5 s and 4500 N over half the plot's width.
    plate->ClickButton(310);
    const GraphView& v = g.View();
    const int W = v.PlotWidth(), H = v.PlotHeight();
    const int x1 = v.ToScreenX(0.5), y1 = v.ToScreenY(4500);
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at(x1, y1));
    kvr::sendMessage(g.GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, at(x1 + W / 4, y1 + H / 8));
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONUP, 0, at(x1 + W / 2, y1 + H / 4));
    const WorldRect vis = v.Visible();
    // Zoomed in on the middle of the run, every brake level in sight.
    ASSERT_GT(vis.xmin, 0.3);
    ASSERT_LT(vis.xmax, 1.9);
    ASSERT_LT(vis.xmax - vis.xmin, 1.5);
    ASSERT_GT(vis.ymax, 4100.0);
    ASSERT_LT(vis.ymin, 900.0);
    // The samples nearest the side edges lie a few columns inside them: a curve reaches an
    // edge only through the segment that crosses it.
    const double first = std::ceil((vis.xmin - 0.009) / 0.01) * 0.01 + 0.009;
    const double last = std::floor((vis.xmax - 0.009) / 0.01) * 0.01 + 0.009;
    ASSERT_GE(v.ToScreenX(first), 2);
    ASSERT_LE(v.ToScreenX(last), W - 5);

    const RECT client = kvr::getClientRect(g.GetHWND());
    CDc screen, mem;
    ASSERT_TRUE(mem.CreateCompatible(screen, client.right, client.bottom));
    g.PaintContent(mem, client.right, client.bottom);
    const struct {
        const char* curve;
        COLORREF colour;
    } curves[] = {{"brake 1", 0x0000FF}, {"brake 2", 0x000000}, {"brake 3", 0xFF0000}, {"brake 4", 0x336699}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.curve);
        const std::vector<int> drawn = columnsOf(mem, W, H, c.colour);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front(), 0);
        // A line leaves out its end pixel: the piece that ends on the right edge, at column
        // W (or a hair before it), is drawn up to the column before.
        EXPECT_GE(drawn.back(), W - 2);
    }
    _DeleteGraphWin_PstrFreniKvr(&win);
    _Delete_PstrFreniKvr(&e);
}

namespace {

// A graph window whose menus answer from a script.
class ScriptedMenus : public CCGraphWin {
public:
    std::vector<std::vector<int>> shown;
    std::vector<int> answers;
    int TrackMenu(const std::vector<MenuEntry>& entries, int, int) override
    {
        std::vector<int> ids;
        for (const MenuEntry& e : entries)
            ids.push_back(e.id);
        shown.push_back(ids);
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

} // namespace

TEST_F(GraphWinTest, DeleteToolAsksOncePerGraphicUnderTheBox)
{
    CCGraphWin g;
    openPlain(g);
    for (const char* name : {"A", "B", "C"}) {
        auto* c = new CurvaCella;
        c->name = name;
        c->SetPoints({{0.0, 0.0}, {10.0, 0.0}});  // along world y 0 (pixel row 100)
        g.AddGraphic(c);
    }
    g.GetGraphic(2)->name = "C";
    dynamic_cast<CurvaCella*>(g.GetGraphic(2))->SetPoints({{0.0, 5.0}, {10.0, 5.0}});  // away from the box
    kvr::QuestionScript script;
    script.answer(IDOK);
    script.answer(IDCANCEL);
    g.OnCommand(10024);
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, 1, at(250, 97));
    const auto asked = script.questions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "RICHIESTA CONFERMA");
    EXPECT_EQ(asked[0].text, "Il grafico A sta per essere eliminato");
    EXPECT_EQ(asked[1].text, "Il grafico B sta per essere eliminato");
    ASSERT_EQ(g.GraphicCount(), 2);
    EXPECT_EQ(g.GetGraphic(0)->name, "B");
}

// The delete confirmation is a box with OK and Cancel: Cancel keeps the graphic, OK takes
// it, and a question nobody answers deletes nothing. Once the last graphic is gone, Home
// (zoom all) leaves the view alone, and the next graphic sets the extent afresh.
TEST_F(GraphWinTest, DeletionNeedsAnOkAndZoomAllFollowsTheGraphicsLeft)
{
    CCGraphWin g;
    openPlain(g);
    auto* c = new CurvaCella;
    c->name = "A";
    c->SetPoints({{0.0, 0.0}, {10.0, 0.0}});  // along pixel row 100
    g.AddGraphic(c);
    g.OnCommand(10024);
    {
        kvr::QuestionScript nessunaRisposta;
        kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, 1, at(250, 97));
        EXPECT_EQ(nessunaRisposta.questions().size(), 1u);
    }
    EXPECT_EQ(g.GraphicCount(), 1);

    std::vector<QMessageBox::StandardButtons> bottoni;
    QMessageBox::StandardButton premi = QMessageBox::Cancel;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        bottoni.push_back(box->standardButtons());
        box->button(premi)->click();
    });
    timer.start();
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, 1, at(250, 97));
    EXPECT_EQ(g.GraphicCount(), 1);
    premi = QMessageBox::Ok;
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, 1, at(250, 97));
    timer.stop();
    EXPECT_EQ(g.GraphicCount(), 0);
    ASSERT_EQ(bottoni.size(), 2u);
    EXPECT_EQ(bottoni[0], QMessageBox::Ok | QMessageBox::Cancel);

    const double sx = g.View().Sx(), ox = g.View().Ox(), oy = g.View().Oy();
    kvr::sendMessage(g.GetHWND(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(g.View().Sx(), sx);
    EXPECT_EQ(g.View().Ox(), ox);
    EXPECT_EQ(g.View().Oy(), oy);

    auto* d = new CurvaCella;
    d->SetPoints({{100.0, 50.0}, {120.0, 60.0}});
    g.AddGraphic(d);
    EXPECT_EQ(g.View().Extent().xmin, 100.0);
    EXPECT_EQ(g.View().Extent().ymin, 50.0);
}

TEST_F(GraphWinTest, HoverTextAndRightButtonMenus)
{
    ScriptedMenus g;
    openPlain(g);
    CCGraphWin::ResetHoverPosition();
    auto* c = new CurvaCella;
    c->title = "Peso";
    c->SetPoints({{0.0, 0.0}, {1.5, 2.5}});
    g.AddGraphic(c);
    // A move without a button pressed, as the widget gets it.
    QWidget* w = kvr::WinWidget::from(g.GetHWND());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->hasMouseTracking());
    QMouseEvent move(QEvent::MouseMove, QPointF(215, 75), QPointF(215, 75), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);  // world (1.5, 2.5)
    EXPECT_EQ(g.HoverText(), "Peso t = 1.500 millisec. V = 2.5 Newton");
    kvr::sendMessage(g.GetHWND(), WM_MOUSEMOVE, 0, at(380, 280));
    EXPECT_EQ(g.HoverText(), "");

    g.answers = {10003, 10015, 10017};
    kvr::QuestionScript script;
    kvr::sendMessage(g.GetHWND(), WM_RBUTTONDOWN, 1, at(50, 50));
    EXPECT_EQ(g.GetTool(), ToolZoomWin);
    ASSERT_EQ(g.shown.size(), 1u);
    EXPECT_EQ(g.shown[0].front(), 10001);
    // "Colori..." opens the colour menu; "Assi" then asks for the axes colour (cancelled).
    const COLORREF axes = g.GetColour(512);
    bool cancelled = false;
    auto* timer = new QTimer(scope());
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, scope(), [&, timer] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Impostazione colori RGB") {
                timer->stop();
                timer->deleteLater();
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &esc);
                cancelled = true;
                return;
            }
    });
    timer->start();
    kvr::sendMessage(g.GetHWND(), WM_RBUTTONDOWN, 1, at(60, 60));
    ASSERT_EQ(g.shown.size(), 3u);
    EXPECT_EQ(g.shown[1].front(), 10001);
    EXPECT_EQ(g.shown[2][2], 10016);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(g.GetColour(512), axes);
    // Without the menu flag no menu.
    g.SetFlags(FlagZoomX | FlagOwns);
    kvr::sendMessage(g.GetHWND(), WM_RBUTTONDOWN, 1, at(60, 60));
    EXPECT_EQ(g.shown.size(), 3u);
}

// The hover popup shows the text of the point under the mouse; a view change (zoom,
// scroll, pan) repaints the window, and the repaint hides the popup, whose text no longer
// belongs to that point. A repaint without a view change does not come from hovering.
TEST_F(GraphWinTest, ARepaintAfterAZoomOrPanHidesTheHoverPopup)
{
    CCGraphWin g;
    openPlain(g);
    QWidget* w = kvr::WinWidget::from(g.GetHWND());
    ASSERT_NE(w, nullptr);
    w->show();
    auto* c = new CurvaCella;
    c->title = "Peso";
    c->SetPoints({{0.0, 0.0}, {1.5, 2.5}});
    g.AddGraphic(c);
    const HWND h = g.GetHWND();
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"zoom in with '+'", [&] { kvr::sendMessage(h, WM_CHAR, '+', 0); }},
        {"scroll with the right arrow", [&] { kvr::sendMessage(h, WM_KEYDOWN, VK_RIGHT, 0); }},
        {"pan drag", [&] {
             g.OnCommand(10002);
             kvr::sendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, at(100, 100));
             kvr::sendMessage(h, WM_MOUSEMOVE, MK_LBUTTON, at(140, 120));
             kvr::sendMessage(h, WM_LBUTTONUP, 0, at(140, 120));
             g.OnCommand(10001);
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        QApplication::processEvents();  // no repaint pending
        CCGraphWin::ResetHoverPosition();
        const int x = g.View().ToScreenX(1.5), y = g.View().ToScreenY(2.5);
        kvr::sendMessage(h, WM_MOUSEMOVE, 0, at(x, y));
        ASSERT_EQ(g.HoverText(), "Peso t = 1.500 millisec. V = 2.5 Newton");
        ASSERT_TRUE(g.HoverShown());
        QApplication::processEvents();
        EXPECT_TRUE(g.HoverShown());
        change.make();
        QApplication::processEvents();
        EXPECT_FALSE(g.HoverShown());
        EXPECT_EQ(g.HoverText(), "");
    }
}

TEST_F(GraphWinTest, ClickingAColourFieldChoosesItsColour)
{
    CCGraphWin g;
    EditSettingsDlg d(&g, 0, nullptr);
    COLORREF shown = 0;
    bool rgbSeen = false;
    auto* timer = new QTimer(scope());
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, scope(), [&, timer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* ww = dynamic_cast<kvr::WinWidget*>(w);
            if (!ww || !w->isVisible() || w->windowTitle() != "Impostazione colori RGB")
                continue;
            timer->stop();
            timer->deleteLater();
            rgbSeen = true;
            const HWND h = ww->handle();
            kvr::setWindowText(kvr::getDlgItem(h, 1001), "10");
            kvr::setWindowText(kvr::getDlgItem(h, 1002), "20");
            kvr::setWindowText(kvr::getDlgItem(h, 1003), "286");
            kvr::sendMessage(h, WM_COMMAND, IDOK, 0);
            return;
        }
    });
    whenModal(d, [&] {
        timer->start();
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 502, 0);
        d.GetCtrlBkColor(502, &shown);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 1, 0);  // Applica
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 2, 0);  // Annulla keeps what was applied
    });
    EXPECT_EQ(d.ModalRun(nullptr), 0);
    EXPECT_TRUE(rgbSeen);
    EXPECT_EQ(shown, RGB(10, 20, 30));
    EXPECT_EQ(g.GetColour(0x4000), RGB(10, 20, 30));
}

TEST_F(GraphWinTest, StateThroughAFileDevice)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("dev.clr").toStdString();
    CCGraphWin a;
    a.SetColour(0x6000, 0x0A0B0C);
    a.View().SetOrigin(-5, 7);
    {
        ChFile f;
        ASSERT_EQ(f.Create(nullptr, path.c_str()), 1);
        ASSERT_EQ(a.Save(&f), 1);
    }
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 131);
    CCGraphWin b;
    {
        ChFile f;
        ASSERT_EQ(f.OpenRead(nullptr, path.c_str()), 1);
        ASSERT_EQ(b.Load(&f), 1);
    }
    EXPECT_EQ(b.GetColour(0x6000), 0x0A0B0Cu);
    EXPECT_EQ(b.View().Oy(), 7.0);
    ASSERT_TRUE(WriteWhole(path, std::string(50, '\x01')));
    MessageCapture capture;
    ChFile f;
    ASSERT_EQ(f.OpenRead(nullptr, path.c_str()), 1);
    EXPECT_EQ(b.Load(&f), 0);
    EXPECT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(b.View().Oy(), 7.0);
}

TEST_F(GraphWinTest, WheelAndArrowKeysFromTheWidget)
{
    CCGraphWin g;
    openPlain(g);
    QWidget* w = kvr::WinWidget::from(g.GetHWND());
    ASSERT_NE(w, nullptr);
    const QPointF local(100, 100);
    QWheelEvent forward(local, w->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &forward);
    EXPECT_EQ(g.View().Sx(), 20.0);  // zoomed in at the cursor
    EXPECT_EQ(g.View().Sy(), 20.0);
    QWheelEvent back(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &back);
    EXPECT_LT(g.View().Sx(), 20.0);  // Shift: along x only
    EXPECT_EQ(g.View().Sy(), 20.0);

    const double ox = g.View().Ox();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &right);
    EXPECT_EQ(g.View().Ox(), ox - 40);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &home);  // no graphics: zoom all does nothing
    EXPECT_EQ(g.View().Ox(), ox - 40);
}

TEST_F(GraphWinTest, ACopyTakesTheSettingsAndSharesTheGraphicsWithoutOwningThem)
{
    CCGraphWin source;
    openPlain(source);
    source.SetSnap(5);
    source.SetScaleX(40.0);
    source.SetColour(512, RGB(1, 2, 3));
    auto* c = new CurvaCella;
    c->SetPoints({{0.0, 1.0}, {10.0, 2.0}});
    source.AddGraphic(c);
    {
        CCGraphWin copy;
        openPlain(copy);  // it owns what it is given
        auto* own = new CurvaCella;
        own->SetPoints({{0.0, 0.0}, {1.0, 1.0}});
        copy.AddGraphic(own);
        copy.CopyFrom(source);
        EXPECT_EQ(copy.GetSnap(), 5);
        EXPECT_EQ(copy.View().Sx(), 40.0);
        EXPECT_EQ(copy.GetColour(512), RGB(1, 2, 3));
        ASSERT_EQ(copy.GraphicCount(), 2);
        EXPECT_EQ(copy.GetGraphic(1), c);
        // The copy owns none of its graphics, its own earlier curve included: a removed
        // one is only dropped, and its caller keeps it.
        EXPECT_FALSE(copy.GetFlags() & FlagOwns);
        EXPECT_TRUE(copy.RemoveGraphic(0));
        EXPECT_EQ(own->xmax, 1.0);
        delete own;
        // Given ownership again, the copy deletes a curve of its own with itself, never
        // the source's.
        auto* later = new CurvaCella;
        later->SetPoints({{0.0, 0.0}, {2.0, 2.0}});
        copy.AddGraphic(later);
        copy.SetFlags(copy.GetFlags() | FlagOwns);
        EXPECT_TRUE(copy.GetFlags() & FlagOwns);
    }
    // The copy is gone with its own curve; the source's curve is whole.
    ASSERT_EQ(source.GraphicCount(), 1);
    EXPECT_EQ(source.GetGraphic(0), c);
    EXPECT_EQ(c->xmax, 10.0);
}

TEST_F(GraphWinTest, FilterTakesTheWheelOverTheWindowAndAPressInThePlot)
{
    CCGraphWin g;
    openPlain(g);
    kvr::showWindow(g.GetHWND(), true);
    const RECT r = kvr::getWindowRect(g.GetHWND());
    const POINT inside = kvr::clientToScreen(g.GetHWND(), POINT{100, 100});
    EXPECT_TRUE(g.FilterMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at(inside.x, inside.y)));
    EXPECT_EQ(g.View().Sx(), 20.0);
    EXPECT_FALSE(g.FilterMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at(r.right + 50, r.bottom + 50)));
    EXPECT_EQ(g.View().Sx(), 20.0);
    EXPECT_TRUE(g.FilterMessage(WM_LBUTTONDOWN, 1, at(10, 10)));
    EXPECT_FALSE(g.FilterMessage(WM_LBUTTONDOWN, 1, at(450, 10)));  // outside the plot
    EXPECT_FALSE(g.FilterMessage(WM_KEYDOWN, VK_LEFT, 0));
    EXPECT_EQ(kvr::sendMessage(g.GetHWND(), WM_GETDLGCODE, 0, 0), 135);
}

TEST_F(GraphWinTest, TheCursorFollowsTheTool)
{
    CCGraphWin g;
    openPlain(g);
    QWidget* w = kvr::WinWidget::from(g.GetHWND());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cursor().shape(), Qt::SizeAllCursor);  // pan from the start
    const struct {
        int command;
        HCURSOR cursor;
        Qt::CursorShape shape;
    } cases[] = {{10003, kvr::kernel().GetCursor(0), Qt::CrossCursor},
                 {10024, kvr::kernel().GetCursor(3), Qt::OpenHandCursor},
                 {10025, kvr::kernel().GetCursor(3), Qt::OpenHandCursor},
                 {10002, kvr::kernel().GetCursor(2), Qt::SizeAllCursor},
                 {10001, kvr::loadCursor("arrow"), Qt::ArrowCursor}};
    for (const auto& c : cases) {
        kvr::sendMessage(g.GetHWND(), WM_COMMAND, WPARAM(c.command), 0);
        EXPECT_EQ(g.GetToolCursor(), c.cursor) << c.command;
        EXPECT_EQ(kvr::cursorShape(c.cursor), int(c.shape)) << c.command;
        EXPECT_EQ(w->cursor().shape(), c.shape) << c.command;
    }
    EXPECT_EQ(kvr::loadCursor("KVRCURPAN"), kvr::kernel().GetCursor(2));  // names in any case
    EXPECT_EQ(kvr::loadCursor("nessuno"), nullptr);
    EXPECT_EQ(kvr::kernel().GetCursor(4), nullptr);
    EXPECT_EQ(kvr::cursorShape(nullptr), -1);
}

TEST_F(GraphWinTest, AClickWithoutToolGoesToTheGraphicsUntilOneTakesIt)
{
    // Graphics that record the clicks they are asked and take them as told.
    struct Clickable : CGraphic {
        Clickable(std::vector<std::string>& log, std::string name, bool own, bool inWin)
            : log_(log), name_(std::move(name)), own_(own), inWin_(inWin)
        {
        }
        bool OnClick(const WorldRect& r, int width, int height) override
        {
            log_.push_back(name_ + " click " + std::to_string(width) + "x" + std::to_string(height));
            box = r;
            return own_;
        }
        bool OnClickInWin(CWin* win, const WorldRect&, int, int) override
        {
            log_.push_back(name_ + (win == window ? " in its window" : " in another window"));
            return inWin_;
        }
        std::vector<std::string>& log_;
        std::string name_;
        bool own_, inWin_;
        WorldRect box{};
        CWin* window = nullptr;
    };
    CCGraphWin g;
    openPlain(g);
    std::vector<std::string> log;
    auto* first = new Clickable(log, "first", false, false);
    auto* second = new Clickable(log, "second", false, true);
    auto* third = new Clickable(log, "third", true, true);
    for (Clickable* c : {first, second, third}) {
        c->window = &g;
        g.AddGraphic(c);
    }
    g.OnCommand(10001);  // no tool
    kvr::sendMessage(g.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at(200, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"first click 400x300", "first in its window", "second click 400x300",
                                             "second in its window"}));
    // The box of 3 pixels on each side of the point, in world coordinates.
    const WorldRect expected = g.View().PixelRectToWorld(197, 97, 203, 103);
    EXPECT_DOUBLE_EQ(first->box.xmin, expected.xmin);
    EXPECT_DOUBLE_EQ(first->box.ymax, expected.ymax);
    // A graphic that takes the click itself is not asked as a graphic of the window.
    log.clear();
    EXPECT_TRUE(g.HitGraphic(third, expected));
    EXPECT_EQ(log, (std::vector<std::string>{"third click 400x300"}));
}

TEST(GraphWinCoordinates, WorldPixelAndScaleLabels)
{
    CCGraphWin g;  // no window needed: the plot's scales and origin
    g.View().SetScaleX(10);
    g.View().SetScaleY(20);
    g.View().SetOrigin(200, -100);
    const struct {
        double world;
        int px, py;
    } cases[] = {{0, 200, 100}, {1.55, 215, 69}, {-2.5, 175, 150}};
    for (const auto& c : cases) {
        EXPECT_EQ(g.WorldToPixelX(c.world), c.px) << c.world;
        EXPECT_EQ(g.WorldToPixelY(c.world), c.py) << c.world;
    }
    EXPECT_DOUBLE_EQ(g.PixelToWorldX(215), 1.5);
    EXPECT_DOUBLE_EQ(g.PixelToWorldY(70), 1.5);
    CString label;
    EXPECT_EQ(g.FormatScaleX(2.5, &label), &label);
    EXPECT_STREQ(label.c_str(), "  2.500000");
    EXPECT_EQ(g.FormatScaleY(-1e-12, &label), &label);
    EXPECT_STREQ(label.c_str(), "  0.000000");
    EXPECT_EQ(g.FormatScaleY(1.0, nullptr), nullptr);
}
