// Figures of the document engine on a generated text of about 500 pages with tables and
// index entries, measured with the installed fonts:
//   - pagination: pages per second;
//   - printing 50 pages to a PDF: time and the process's peak memory (pages are drawn as
//     vectors, no page bitmap at printer resolution);
//   - saving and loading the paginated document: MB per second.
//
//   QT_QPA_PLATFORM=offscreen dokpbench [output folder, default /tmp]
#include "documents/dokpkvr.h"

#include "benchutil.h"

#include <QApplication>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using benchutil::peakKiB;
using benchutil::seconds;

void fill(Dokpkvr& d)
{
    for (int chapter = 1; chapter <= 370; ++chapter) {
        d.VoceIndice(1, "Capitolo %d\n", chapter);
        d.Printf("$d14;$bs;Capitolo %d$b;$d10;\n$jg;", chapter);
        for (int p = 0; p < 6; ++p) {
            for (int w = 0; w < 90; ++w)
                d.Printf("parola%d ", (w * 7 + p) % 13);
            d.Append("\n");
        }
        d.Append("$js;");
        d.StartIntestazioneTabella(1, 0, 60, 1, 2, 4, 300, 400, 500, 600);
        for (const char* h : {"Asse", "Sinistra", "Destra", "Squilibrio"})
            d.Cella("$bs;%s$b;", h);
        d.EndIntestazioneStartTabella(50, 4, 300, 400, 500, 600);
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 4; ++c)
                d.Cella("%d.%d", r, c);
        d.EndTabella();
        d.Append("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    Dokpkvr d;
    d.m_bShowProgress = 0;
    fill(d);
    auto start = std::chrono::steady_clock::now();
    d.EnsurePaginated();
    const double paginate = seconds(start);
    std::printf("pagination: %d pages (%d index pages) in %.3f s: %.0f pages/s\n", d.GetPages(), d.GetIndexPages(),
                paginate, d.GetPages() / paginate);

    const long before = peakKiB();
    const QString pdf = dir + "/dokpbench.pdf";
    d.SetPrintOutputFile(CString(pdf.toLocal8Bit().constData()));
    DokpPrintJob job;
    job.flags = 0x10 | 3;
    job.range = "1-50";
    start = std::chrono::steady_clock::now();
    const bool printed = d.Print(job);
    const double print = seconds(start);
    std::printf("print 50 pages to PDF: %s in %.3f s, %.1f MB file, peak memory %.1f MB (before printing %.1f MB)\n",
                printed ? "done" : "FAILED", print, QFileInfo(pdf).size() / 1e6, peakKiB() / 1024.0, before / 1024.0);

    const QString file = dir + "/dokpbench.dkp";
    const QByteArray name = file.toLocal8Bit();
    const int rounds = 20;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        d.SaveFile(CString(name.constData()));
    const double save = seconds(start);
    const double mb = QFileInfo(file).size() / 1e6;
    Dokpkvr loaded;
    start = std::chrono::steady_clock::now();
    bool ok = true;
    for (int i = 0; i < rounds; ++i)
        ok = loaded.LoadFile(CString(name.constData())) && ok;
    const double load = seconds(start);
    std::printf("file: %.2f MB; save %.0f MB/s, load %.0f MB/s%s\n", mb, mb * rounds / save, mb * rounds / load,
                ok ? "" : " (LOAD FAILED)");
    return printed && ok ? 0 : 1;
}
