/*
 * Lays out a report's bands on A4 pages and paints them to a PDF, a printer or an image. Banda and
 * Documento collect the content in millimetres; impagina then gives each enabled band a page and a
 * top position, and disegnaPagina turns these into device units through one factor, k, the dots
 * per millimetre. The three outputs share this path, so they break pages alike. The positions
 * point at the document's own bands, so the band list must not change between layout and painting.
 */
#include "reports/bande.h"

#include "platform/fileutil.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>

namespace referto {

namespace {

// Tolerance in millimetres for the page-fit tests, so that rounding in the summed heights does not
// push a band that exactly fills the page onto the next one.
constexpr double kEps = 1e-6;

Elemento nuovoTesto(const QString& nome, double x, double y, double w, double h, const QString& testo,
                    double punti, bool grassetto, Qt::Alignment al) {
    Elemento e;
    e.tipo = TipoElemento::Testo;
    e.nome = nome;
    e.rect = QRectF(x, y, w, h);
    e.testo = testo;
    e.punti = punti;
    e.grassetto = grassetto;
    e.allineamento = al;
    return e;
}

// Millimetres a one-line text takes at that font, measured on a 600 dpi device.
double larghezzaMm(const QString& testo, const QFont& font) {
    // Built once and reused: a font metric needs a device for its resolution, and one pixel is
    // enough. A text 1200 dots wide on it measures 1200 / 600 * 25.4 = 50.8 mm, whatever device is
    // painted later.
    static const QImage misura = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(static_cast<int>(600 / 0.0254));
        i.setDotsPerMeterY(static_cast<int>(600 / 0.0254));
        return i;
    }();
    return QFontMetricsF(font, &misura).horizontalAdvance(testo) / 600.0 * 25.4;
}

// Moves the rectangle down by the band's top, then scales it. At 254 dpi k is 10, so an item 5 mm
// down in a band whose top is at 20 mm starts at 250 dots.
QRectF inDevice(const QRectF& mm, double alto, double k) {
    return QRectF(mm.x() * k, (mm.y() + alto) * k, mm.width() * k, mm.height() * k);
}

void disegnaElemento(QPainter& p, const Elemento& e, double alto, double k, const QString& famiglia) {
    const QRectF r = inDevice(e.rect, alto, k);
    QPen bordo(Qt::black);
    bordo.setWidthF(0.2 * k);
    switch (e.tipo) {
    case TipoElemento::Testo: {
        if (e.sfondo.isValid())
            p.fillRect(r, e.sfondo);
        QFont f(famiglia);
        f.setPointSizeF(puntiAdattati(e, famiglia));
        f.setBold(e.grassetto);
        p.setFont(f);
        p.setPen(e.colore);
        // The same half millimetre on each side that puntiAdattati subtracts from the width; the
        // two must change together or fitted texts would no longer match their room.
        const double pad = 0.5 * k;
        int flags = static_cast<int>(e.allineamento);
        if (e.aCapo)
            flags |= Qt::TextWordWrap;
        p.drawText(r.adjusted(pad, 0, -pad, 0), flags, e.testo);
        break;
    }
    case TipoElemento::Cornice:
        p.setPen(bordo);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    case TipoElemento::Forma:
        p.setPen(bordo);
        p.setBrush(e.sfondo.isValid() ? QBrush(e.sfondo) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        break;
    case TipoElemento::Linea:
        p.setPen(bordo);
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case TipoElemento::Immagine:
        if (e.immagine.isNull())
            break;
        if (e.adatta) {
            p.drawImage(r, e.immagine);
        } else {
            QSizeF s = e.immagine.size();
            // The image takes the largest size that keeps its proportions and sits at the top
            // left: 100 x 50 pixels in a 40 x 40 area are drawn 40 x 20.
            s.scale(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), s), e.immagine);
        }
        break;
    case TipoElemento::Disegno:
        if (e.disegno) {
            // The callback may change pen, font or transform; save and restore keep that from the
            // items drawn after it, and the clip keeps its painting inside the rectangle.
            p.save();
            p.setClipRect(r);
            e.disegno(p, r);
            p.restore();
        }
        break;
    }
}

void disegnaBanda(QPainter& p, const Banda& b, double alto, double k, const QString& famiglia) {
    for (const Elemento& e : b.elementi)
        if (e.abilitato)
            disegnaElemento(p, e, alto, k, famiglia);
}

} // namespace

namespace {

// The part of the text that must fit on one line: all of it, or its longest word when it wraps.
QString rigaPiuLunga(const Elemento& e, const QFont& f) {
    if (!e.aCapo)
        return e.testo;
    // Words are compared by measured width, not by number of letters. A text of blanks alone gives
    // an empty string, whose width is zero.
    QString lunga;
    for (const QString& parola : e.testo.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (larghezzaMm(parola, f) > larghezzaMm(lunga, f))
            lunga = parola;
    return lunga;
}

} // namespace

// Tries the item's own size first, then goes down by a quarter point until the line fits. With a
// 21 mm rectangle the room is 20 mm; a text 24 mm wide at 8 points scales to about 20.25 mm at
// 6.75 and 19.5 mm at 6.5, so 6.5 is used. Height is not considered.
double puntiAdattati(const Elemento& e, const QString& famiglia) {
    if (e.tipo != TipoElemento::Testo || e.testo.isEmpty())
        return e.punti;
    // The room inside the half-millimetre padding of each side.
    const double spazio = e.rect.width() - 1.0;
    QFont f(famiglia);
    f.setBold(e.grassetto);
    double punti = e.punti;
    for (; punti > kPuntiMinimi; punti -= 0.25) {
        f.setPointSizeF(punti);
        if (larghezzaMm(rigaPiuLunga(e, f), f) <= spazio)
            break;
    }
    // The last step can pass below the minimum: from 8.1 the sizes reach 4.1 and then 3.85, which
    // is raised to 4. An item given a smaller size than the minimum is raised too.
    return std::max(punti, kPuntiMinimi);
}

double larghezzaTestoMm(const Elemento& e, const QString& famiglia) {
    QFont f(famiglia);
    f.setBold(e.grassetto);
    f.setPointSizeF(puntiAdattati(e, famiglia));
    return larghezzaMm(rigaPiuLunga(e, f), f);
}

// The returned reference points into the vector, so finish setting the item's other fields before
// adding another: growth may move the elements.
Elemento& Banda::aggiungi(Elemento e) {
    elementi.push_back(std::move(e));
    return elementi.back();
}

Elemento& Banda::testo(double x, double y, double w, double h, const QString& t, double punti, bool grassetto,
                       Qt::Alignment al) {
    return aggiungi(nuovoTesto({}, x, y, w, h, t, punti, grassetto, al));
}

Elemento& Banda::campo(const QString& nome, double x, double y, double w, double h, double punti, Qt::Alignment al,
                       const QString& testoIniziale) {
    return aggiungi(nuovoTesto(nome, x, y, w, h, testoIniziale, punti, false, al));
}

Elemento& Banda::cornice(double x, double y, double w, double h, const QString& nome) {
    Elemento e;
    e.tipo = TipoElemento::Cornice;
    e.nome = nome;
    e.rect = QRectF(x, y, w, h);
    return aggiungi(std::move(e));
}

Elemento& Banda::linea(double x1, double y1, double x2, double y2, const QString& nome) {
    Elemento e;
    e.tipo = TipoElemento::Linea;
    e.nome = nome;
    // The rectangle holds the two end points, not a normalised area: a line drawn leftwards or
    // upwards has a negative width or height, and disegnaElemento still joins the same two points.
    e.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    return aggiungi(std::move(e));
}

Documento::Documento() {
    intestazionePagina.nome = QStringLiteral("PageHeader");
    intestazionePagina.abilitata = false;
    piedePagina.nome = QStringLiteral("PageFooter");
    piedePagina.abilitata = false;
}

// Finds or creates: a new band goes to the end of the list, so the order of first calls is the
// print order. The reference is valid until another band is added.
Banda& Documento::banda(const QString& nome) {
    if (Banda* b = trovaBanda(nome))
        return *b;
    Banda b;
    b.nome = nome;
    bande.push_back(std::move(b));
    return bande.back();
}

Banda* Documento::trovaBanda(const QString& nome) {
    return const_cast<Banda*>(std::as_const(*this).trovaBanda(nome));
}

const Banda* Documento::trovaBanda(const QString& nome) const {
    // The header and footer answer to their names like ordinary bands and are searched first, so a
    // listed band with the same name would not be found here.
    if (intestazionePagina.nome.compare(nome, Qt::CaseInsensitive) == 0)
        return &intestazionePagina;
    if (piedePagina.nome.compare(nome, Qt::CaseInsensitive) == 0)
        return &piedePagina;
    for (const Banda& b : bande)
        if (b.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

Elemento* Documento::elemento(const QString& nome) {
    return const_cast<Elemento*>(std::as_const(*this).elemento(nome));
}

const Elemento* Documento::elemento(const QString& nome) const {
    // Fixed captions have empty names; without this test an empty look-up would return the first
    // of them.
    if (nome.isEmpty())
        return nullptr;
    auto cerca = [&](const Banda& b) -> const Elemento* {
        for (const Elemento& e : b.elementi)
            if (e.nome.compare(nome, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    };
    if (const Elemento* e = cerca(intestazionePagina))
        return e;
    if (const Elemento* e = cerca(piedePagina))
        return e;
    for (const Banda& b : bande)
        if (const Elemento* e = cerca(b))
            return e;
    return nullptr;
}

bool Documento::imposta(const QString& nome, const QString& testo) {
    Elemento* e = elemento(nome);
    if (!e)
        return false;
    e->testo = testo;
    return true;
}

bool Documento::abilita(const QString& nome, bool acceso) {
    // Band names come before item names: when both exist, the band is switched and the item is
    // left as it was.
    if (Banda* b = trovaBanda(nome)) {
        b->abilitata = acceso;
        return true;
    }
    Elemento* e = elemento(nome);
    if (!e)
        return false;
    e->abilitato = acceso;
    return true;
}

// Walks the bands from top to bottom, keeping the next free position in `alto`. With a 10 mm
// footer the limit is 277 - 10 = 267: a 20 mm band at 250 would end at 270, so it opens a new page
// below the header.
std::vector<Posizione> Documento::impagina() const {
    std::vector<Posizione> pos;
    const double testa = intestazionePagina.abilitata ? intestazionePagina.altezza : 0;
    const double piede = piedePagina.abilitata ? piedePagina.altezza : 0;
    const double fondo = kAreaAltezzaMm - piede;
    int pagina = 0;
    double alto = testa;
    for (const Banda& b : bande) {
        if (!b.abilitata)
            continue;
        double serve = b.altezza;
        if (!b.conCui.isEmpty()) {
            const Banda* altra = trovaBanda(b.conCui);
            // The other band's height is reserved for the test but not consumed. With a limit of
            // 267, a 10 mm band at 230 kept with a 30 mm one needs 270 and moves on. The other
            // band's own `conCui` is not followed.
            if (altra && altra != &b && altra->abilitata)
                serve += altra->altezza;
        }
        // The second condition leaves a band in place when it is already at the top of a page; one
        // taller than the page would otherwise leave an empty page before it.
        if (alto + serve > fondo + kEps && alto > testa + kEps) {
            ++pagina;
            alto = testa;
        }
        pos.push_back({&b, pagina, alto});
        alto += b.altezza;
    }
    return pos;
}

int Documento::pagine() const {
    const auto pos = impagina();
    // Pages do not decrease along the list, so the last position has the highest number. A
    // document without enabled bands still counts as one page, which carries the header and
    // footer.
    return pos.empty() ? 1 : pos.back().pagina + 1;
}

void Documento::disegnaPagina(QPainter& p, double dpi, int pagina, const std::vector<Posizione>& pos) const {
    const double k = dpi / 25.4;
    if (intestazionePagina.abilitata)
        disegnaBanda(p, intestazionePagina, 0, k, famigliaFont);
    for (const Posizione& x : pos)
        if (x.pagina == pagina)
            disegnaBanda(p, *x.banda, x.alto, k, famigliaFont);
    if (piedePagina.abilitata)
        disegnaBanda(p, piedePagina, kAreaAltezzaMm - piedePagina.altezza, k, famigliaFont);
}

bool Documento::disegna(QPagedPaintDevice& device) const {
    const auto pos = impagina();
    const int n = pos.empty() ? 1 : pos.back().pagina + 1;
    QPainter p;
    if (!p.begin(&device))
        return false;
    p.setRenderHint(QPainter::Antialiasing, true);
    const double dpi = device.logicalDpiX();
    for (int i = 0; i < n; ++i) {
        // The painter starts on the first page, so a new one is requested from the second onwards.
        if (i > 0 && !device.newPage()) {
            p.end();
            return false;
        }
        disegnaPagina(p, dpi, i, pos);
    }
    return p.end();
}

void impostaPagina(QPagedPaintDevice& device) {
    // The margins belong to the page layout, so the painter's origin is the corner of the
    // printable area, from which impagina counts.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kMargineMm, kMargineMm, kMargineMm, kMargineMm), QPageLayout::Millimeter);
    device.setPageLayout(layout);
}

QString scriviPdf(const Documento& doc, const QString& percorso) {
    QByteArray pdf;
    bool ok = false;
    {
        // The block destroys the writer and its buffer before the bytes are checked and edited
        // below. At 300 dpi one millimetre is about 11.8 device units.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(doc.titolo);
        writer.setCreator(QStringLiteral("Tarvisk"));
        impostaPagina(writer);
        ok = doc.disegna(writer);
    }
    if (!ok || pdf.isEmpty())
        return QStringLiteral("Impossibile creare il documento %1").arg(percorso);
    // The writer gives the A4 media box in whole points; the exact size has the same
    // length, so the cross-reference offsets stay valid.
    pdf.replace(QByteArrayLiteral("/MediaBox [0 0 595.000000 842.000000]"),
                QByteArrayLiteral("/MediaBox [0 0 595.275591 841.889764]"));
    // Written whole: a temporary file in the same folder, renamed.
    if (!platform::writeFileAtomic(percorso, pdf))
        return QStringLiteral("Impossibile scrivere il file %1").arg(percorso);
    return {};
}

QString esportaPdf(const Documento& doc, const QString& cartella, const QString& targa) {
    // The plate becomes part of a file name, so it is checked before the path is built; a
    // non-empty answer is the message returned to the caller.
    const QString errore = platform::checkOutsideName(targa);
    if (!errore.isEmpty())
        return errore;
    return scriviPdf(doc, QDir(cartella).filePath(targa + QStringLiteral(".PDF")));
}

void configuraStampante(QPrinter& printer, int indice) {
    const QList<QPrinterInfo> stampanti = QPrinterInfo::availablePrinters();
    // An index outside the list sets no name, which leaves the printer object on the system
    // default.
    if (indice >= 0 && indice < stampanti.size())
        printer.setPrinterName(stampanti.at(indice).printerName());
    impostaPagina(printer);
}

QString stampa(const Documento& doc, QPrinter& printer) {
    printer.setDocName(doc.titolo);
    impostaPagina(printer);
    if (!doc.disegna(printer))
        return QStringLiteral("Stampa non riuscita");
    return {};
}

QString stampa(const Documento& doc, int indice) {
    if (QPrinterInfo::availablePrinters().isEmpty())
        return QStringLiteral("Nessuna stampante installata");
    QPrinter printer(QPrinter::HighResolution);
    configuraStampante(printer, indice);
    return stampa(doc, printer);
}

QImage immaginePagina(const Documento& doc, int pagina, double dpi) {
    const double k = dpi / 25.4;
    // Adding 0.5 rounds to the nearest pixel: at 100 dpi the page is 827 x 1169.
    QImage img(static_cast<int>(kLarghezzaPaginaMm * k + 0.5), static_cast<int>(kAltezzaPaginaMm * k + 0.5),
               QImage::Format_RGB32);
    const int dpm = static_cast<int>(dpi / 0.0254 + 0.5);
    // Point sizes are turned into pixels through the image's resolution, so it must match `dpi`
    // for text to keep its proportion to the boxes.
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    // An image has no page margins of its own, so the origin is moved to where the PDF writer and
    // the printer have it.
    p.translate(kMargineMm * k, kMargineMm * k);
    doc.disegnaPagina(p, dpi, pagina, doc.impagina());
    return img;
}

} // namespace referto
