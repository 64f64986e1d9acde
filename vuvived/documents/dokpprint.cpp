// Printing: page selection and order, and pages drawn as vectors on a QPrinter (a real
// printer, or a PDF file when an output file is set).
#include "documents/dokpkvr.h"

#include "framework/obj.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

bool passes(int page, int flags)
{
    return (page % 2 == 1 && (flags & 2)) || (page % 2 == 0 && (flags & 1));
}

} // namespace

std::vector<int> dokp::rangePages(const char* range, int flags, int n)
{
    std::vector<int> out;
    if (!range)
        return out;
    long long number = 0;
    bool digits = false, open = false;
    int start = 1;
    auto endNumber = [&]() {
        if (open) {
            const long long end = std::min<long long>(number, n);
            for (long long p = start + 1; p <= end; ++p)
                if (passes(static_cast<int>(p), flags))
                    out.push_back(static_cast<int>(p));
            open = false;
        } else if (number >= 1 && number <= n && passes(static_cast<int>(number), flags)) {
            out.push_back(static_cast<int>(number));
        }
        digits = false;
        number = 0;
    };
    for (const char* c = range; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            number = std::min<long long>(number * 10 + (*c - '0'), INT_MAX);
            digits = true;
        } else if (*c == '-') {
            if (digits) {
                start = static_cast<int>(std::max<long long>(number, 1));
                if (start <= n && passes(start, flags))
                    out.push_back(start);
            } else {
                start = 1;
            }
            open = true;
            digits = false;
            number = 0;
        } else if ((*c == ',' || *c == ' ') && digits) {
            endNumber();
        }
    }
    if (digits)
        endNumber();
    return out;
}

dokp::PrintSequence dokp::printSequence(const DokpPrintJob& job, int n)
{
    PrintSequence sequence;
    if (job.flags & 0x20) {
        for (int p = 1; p <= n; ++p)
            if (passes(p, job.flags))
                sequence.selected.push_back(p);
    } else {
        sequence.selected = rangePages(job.range.c_str(), job.flags, n);
    }
    sequence.copies = job.copies;  // none when below 1
    sequence.collate = (job.flags & 0x40) != 0;
    return sequence;
}

std::vector<int> dokp::printOrder(const DokpPrintJob& job, int n)
{
    const PrintSequence sequence = printSequence(job, n);
    std::vector<int> out;
    for (long long i = 0; i < sequence.size(); ++i)
        out.push_back(sequence.page(i));
    return out;
}

bool Dokpkvr::OpenPrinterDC(QPrinter& printer, const char* printerName)
{
    if (m_printOutputFile.GetLength() > 0) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(m_printOutputFile.c_str()));
        return true;
    }
    if (printerName && *printerName)
        printer.setPrinterName(QString::fromLocal8Bit(printerName));
    if (printer.isValid() && !printer.printerName().isEmpty())
        return true;
    // The system's default printer stands in for the "device" value of the profile.
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    printer.setPrinterName(defaultName);
    if (printer.isValid() && !printer.printerName().isEmpty())
        return true;
    // The box names the default printer, the last one tried.
    kvr::showMessage(kvr::MessagePlain,
                     (CString("ATTENZIONE: Valore restituito da CreateDC() nel file print = NULL ") + "a =   ''" +
                      defaultName.toLocal8Bit().constData() + "  ''")
                         .c_str(),
                     "");
    return false;
}

bool Dokpkvr::RunPrint(const dokp::PrintSequence& pages, bool index, const char* printerName, bool withProgress,
                       QPrinter* setup)
{
    std::unique_ptr<QPrinter> own;
    if (!setup)
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = setup ? *setup : *own;
    if (!OpenPrinterDC(printer, printerName))
        return false;
    printer.setFullPage(true);
    // A printer whose properties were set in the print dialog keeps its paper and
    // orientation, as a printer's own settings reach every job on it; the page is drawn
    // from the paper's corner. Otherwise the paper is the document's page.
    if (!setup) {
        printer.setPageSize(QPageSize(QSizeF(m_page.nWidth / 10.0, m_page.nHeight / 10.0), QPageSize::Millimeter,
                                      QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    }
    printer.setDocName(QStringLiteral("Test"));
    printer.setCreator(QStringLiteral("Dokpkvr"));
    // A job without pages is done once the printer is there. None is begun for it: the
    // print system feeds one blank sheet for a job begun and ended without a page, where
    // the spooler's empty job feeds none.
    if (pages.size() == 0)
        return true;

    const int xOrigin = m_xOrigin, yOrigin = m_yOrigin;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    m_xOrigin = m_yOrigin = 0;  // a full page: coordinates from the paper edge
    std::unique_ptr<DokpProgress> ownProgress;
    DokpProgress* progress = withProgress ? RunProgress(ownProgress) : nullptr;
    const bool shown = progress != nullptr;
    if (shown)
        progress->Open("Invio dati al Driver di Stampa in corso...");
    const double scale = printer.resolution() / 254.0;
    bool ok = true;
    const long long total = pages.size();
    // The progress counts in ints: a longer job is reported in proportion.
    const long long unit = total / INT_MAX + 1;
    for (long long i = 0; i < total; ++i) {
        if (i > 0 && !printer.newPage()) {
            ok = false;
            break;
        }
        DokpPainterCanvas canvas(&painter, scale);
        canvas.Clear();
        DrawPrintedPage(canvas, pages.page(i), index);
        if (shown && !progress->SetProgress(static_cast<int>((i + 1) / unit), static_cast<int>(total / unit)))
            break;
    }
    ok = painter.end() && ok;
    if (shown)
        progress->Close();
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    return ok;
}

bool Dokpkvr::DrawPrintedPage(DokpCanvas& dc, int page, bool index)
{
    if (m_bBusy)
        return false;
    const double zoom = m_dZoom;
    SetZoom(1.0);
    m_bPrinting = 1;
    const bool ok = index ? DrawPrintIndexPage(dc, page) : DrawPrintPage(dc, page);
    m_bPrinting = 0;
    SetZoom(zoom);
    return ok;
}

bool Dokpkvr::PrintPage(int page, bool index)
{
    if (m_bBusy)
        return false;
    // A document never paginated has no page records: it would print a blank sheet and
    // report success. It is paginated first.
    EnsurePaginated();
    dokp::PrintSequence one;
    one.selected = {page};
    one.copies = 1;
    return RunPrint(one, index, nullptr, false);
}

bool Dokpkvr::Print(DokpPrintJob job)
{
    if (m_bBusy || (job.range.GetLength() == 0 && !(job.flags & 0x20)))
        return false;
    // As for one page: an unpaginated document has no pages to count or print.
    EnsurePaginated();
    const int n = job.index ? m_nIndexPages : m_nPages;
    return RunPrint(dokp::printSequence(job, n), job.index, job.printer, true, job.setup.get());
}
