// Figures of the RTF conversion and the context help:
//   - export of a document whose compiled text is about 1 MB (runs, format changes, tables)
//     to an RTF file: MB of compiled text per second, and the growth of the process's peak
//     memory during the export (the body streams to the file);
//   - import of that RTF file back into markup and into a document: MB of RTF per second;
//   - F1 on a control with a document help: time from the help message to the popup
//     painted, median of 50, on the running platform (offscreen in CI).
//
//   QT_QPA_PLATFORM=offscreen rtfbench [output folder, default /tmp]
#include "documents/contexthelp.h"
#include "documents/rtffilekvr.h"

#include "../dokpbench/benchutil.h"

#include <QApplication>
#include <QFileInfo>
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

    CContextHelpManager manager;
    manager.SetHelp(101, CString("&Dokp,800,300;$d12;$bs;Margine sinistro$b;\nDistanza dal bordo sinistro del "
                                 "foglio, in centimetri."));
    std::vector<double> latencies;
    for (int i = 0; i < 50; ++i) {
        CContextHelpManager::HelpInfo info{101, 100, 100};
        t0 = std::chrono::steady_clock::now();
        manager.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->grab();  // paints the popup: pagination and drawing of its page
        latencies.push_back(seconds(t0) * 1000);
        manager.ClosePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("F1 to document popup painted: median %.2f ms, max %.2f ms (%s platform)\n", latencies[25],
                latencies.back(), qPrintable(QGuiApplication::platformName()));
    std::remove(rtfPath.constData());
    return 0;
}
