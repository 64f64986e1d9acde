// Figures of the RTF conversion and the context help:
//   - export of a document whose compiled text is about 1 MB (runs, format changes, tables)
//     to an RTF file: MB of compiled text per second, and the growth of the process's peak
//     memory during the export (the body streams to the file);
//   - import of that RTF file back into markup and into a document: MB of RTF per second;
//   - F1 on a control of a modal framework dialog, through the real path (the key event
//     on the control, WM_HELP to the dialog, its help manager, the popup window): time
//     from the key to the popup painted, median of 50, for a document help and a text
//     help, on the running platform (offscreen in CI).
//
//   QT_QPA_PLATFORM=offscreen rtfbench [output folder, default /tmp]
#include "documents/contexthelp.h"
#include "documents/rtffilekvr.h"
#include "windows/cdialog.h"
#include "windows/winwidget.h"

#include "../dokpbench/benchutil.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using benchutil::peakKiB;
using benchutil::seconds;

void fill(Dokpkvr& d, int bytes)
{
    int chapter = 0;
    while (d.GetText().GetLength() < bytes) {
        ++chapter;
        d.Printf("$d14;$bs;Capitolo %d$b;$d10;\n$jg;", chapter);
        for (int p = 0; p < 6; ++p) {
            for (int w = 0; w < 60; ++w)
                d.Printf(w % 9 == 0 ? "$is;parola%d$i; " : "parola%d {x} ", (w * 7 + p) % 13);
            d.Append("\n");
        }
        d.StartTabella(1, 0, 50, 1, 2, 4, 300, 400, 500, 600);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 4; ++c)
                d.Cella(c == 1 ? "%d $bs;%d$b;" : "%d.%d", r, c);
        d.EndTabella();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("/tmp");
    const QByteArray rtfPath = (folder + "/rtfbench.rtf").toLocal8Bit();

    Dokpkvr d;
    d.m_bShowProgress = 0;
    fill(d, 1 << 20);
    const double textMB = d.GetText().GetLength() / 1048576.0;

    const long before = peakKiB();
    auto t0 = std::chrono::steady_clock::now();
    if (!d.ExportRtfFile(CString(rtfPath.constData()))) {
        std::fprintf(stderr, "export failed\n");
        return 1;
    }
    const double exportSeconds = seconds(t0);
    const long after = peakKiB();
    const double rtfMB = QFileInfo(QString::fromLocal8Bit(rtfPath)).size() / 1048576.0;
    std::printf("RTF export: %.2f MB of compiled text -> %.2f MB of RTF in %.3f s: %.1f MB/s; peak memory +%ld KiB\n",
                textMB, rtfMB, exportSeconds, textMB / exportSeconds, after - before);

    t0 = std::chrono::steady_clock::now();
    CString markup;
    if (!Dokpkvr::RtfFileToMarkup(CString(rtfPath.constData()), markup)) {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    const double markupSeconds = seconds(t0);
    std::printf("RTF import to markup: %.2f MB in %.3f s: %.1f MB/s\n", rtfMB, markupSeconds, rtfMB / markupSeconds);
    Dokpkvr back;
    back.m_bShowProgress = 0;
    RTFFilekvr rtf;
    t0 = std::chrono::steady_clock::now();
    rtf.Load(CString(rtfPath.constData()));
    rtf.ReadInto(back);
    const double importSeconds = seconds(t0);
    std::printf("RTF import into a document (compiled, not paginated): %.2f MB in %.3f s: %.1f MB/s\n", rtfMB,
                importSeconds, rtfMB / importSeconds);

    // F1 in a modal dialog, measured inside its modal run.
    kvr::kernel().StartDefaultKernel(reinterpret_cast<HINSTANCE>(0x5A5A));
    kvr::addDialogTemplate({"BenchHelpDlg", "Aiuto", 8, 200, 100,
                            {{101, kvr::DlgCtl::Edit, "", 10, 10, 80, 12, 0},
                             {102, kvr::DlgCtl::Edit, "", 10, 30, 80, 12, 0},
                             {IDOK, kvr::DlgCtl::DefButton, "OK", 140, 80, 40, 14, 0}}});
    CDialog dialog;
    dialog.SetContextHelp(101, CString("&Dokp,800,300;$d12;$bs;Margine sinistro$b;\nDistanza dal bordo sinistro del "
                                       "foglio, in centimetri."));
    dialog.SetContextHelp(102, CString("Margine destro: distanza dal bordo destro del foglio, in centimetri.\n"
                                       "Tra 0 e la larghezza del foglio."));
    CContextHelpManager& manager = dialog.ContextHelp();
    std::vector<double> document, text;
    auto measure = [&](int id, std::vector<double>& into) {
        auto* control = kvr::WinWidget::from(dialog.GetItem(id));
        for (int i = 0; i < 50; ++i) {
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            const auto start = std::chrono::steady_clock::now();
            QCoreApplication::sendEvent(control->inner, &f1);
            CWin& popup = id == 101 ? static_cast<CWin&>(manager.GetDokpPopup()) : manager.GetTextPopup();
            QWidget* w = kvr::WinWidget::from(popup.GetHWND());
            if (!w)
                return;  // no popup: the figure is missing
            w->grab();  // paints the popup: for a document, pagination and drawing of its page
            into.push_back(seconds(start) * 1000);
            if (i == 0 && id == 101)
                std::printf("document popup: %dx%d pixels, %d page(s) laid out\n", w->width(), w->height(),
                            manager.PopupDocument().GetPages());
            // The next key closes it, as the user's would.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QCoreApplication::sendEvent(control->inner, &key);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    // Once the modal run has its window (the run dispatches what waits before it creates it).
    QTimer start;
    start.setInterval(1);
    QObject::connect(&start, &QTimer::timeout, [&] {
        if (!dialog.IsModal() || !kvr::WinWidget::from(dialog.GetItem(102)))
            return;
        start.stop();
        measure(101, document);
        measure(102, text);
        dialog.End(1);
    });
    start.start();
    dialog.ModalRun(nullptr, "BenchHelpDlg");
    for (auto* v : {&document, &text})
        std::sort(v->begin(), v->end());
    if (document.size() == 50 && text.size() == 50) {
        std::printf("F1 to document popup painted (modal dialog): median %.2f ms, max %.2f ms\n", document[25],
                    document.back());
        std::printf("F1 to text popup painted (modal dialog): median %.2f ms, max %.2f ms (%s platform)\n", text[25],
                    text.back(), qPrintable(QGuiApplication::platformName()));
    } else {
        std::fprintf(stderr, "the dialog did not run\n");
        return 1;
    }
    std::remove(rtfPath.constData());
    return 0;
}
