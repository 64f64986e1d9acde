#pragma once
// A small band-layout engine on QPainter, for the printed reports.
//
// A report is a list of bands, each of a given height in millimetres and printed only
// while enabled. Bands follow one another down the page; a band that does not fit in the
// room left starts a new page. A band "kept with" another starts a new page unless the
// room left holds both its own height and the other band's (when that band is enabled).
// A page header prints at the top of every page, a page footer (when enabled) at the
// bottom. Inside a band sit named items: text fields, frames, filled shapes, lines, images
// and painted areas (charts), placed in millimetres from the band's top-left corner.
//
// Pages are A4 portrait with 10 mm margins, set explicitly on the PDF writer and on the
// printer. Fonts are given in points.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace referto {

constexpr double kLarghezzaPaginaMm = 210.0;
constexpr double kAltezzaPaginaMm = 297.0;
constexpr double kMargineMm = 10.0;
constexpr double kAreaLarghezzaMm = kLarghezzaPaginaMm - 2 * kMargineMm;
constexpr double kAreaAltezzaMm = kAltezzaPaginaMm - 2 * kMargineMm;

enum class TipoElemento { Testo, Cornice, Forma, Linea, Immagine, Disegno };

// One item of a band. Coordinates in millimetres from the band's top-left corner.
struct Elemento {
    TipoElemento tipo = TipoElemento::Testo;
    QString nome;            // for look-up; may be empty for fixed captions
    QRectF rect;
    QString testo;
    double punti = 8;        // font size in points
    bool grassetto = false;
    QColor colore = Qt::black;
    QColor sfondo;           // invalid: no background
    Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool abilitato = true;
    bool aCapo = false;      // text may wrap
    QImage immagine;
    bool adatta = false;     // image stretched to its rectangle
    std::function<void(QPainter&, const QRectF&)> disegno;  // area painted by the caller, in device units
};

struct Banda {
    QString nome;
    double altezza = 0;      // mm
    bool abilitata = true;
    QString conCui;          // name of the band it is kept with (empty: none)
    std::vector<Elemento> elementi;

    Elemento& aggiungi(Elemento e);
    // Fixed caption / named value field.
    Elemento& testo(double x, double y, double w, double h, const QString& testo, double punti = 8,
                    bool grassetto = false, Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter);
    Elemento& campo(const QString& nome, double x, double y, double w, double h, double punti = 8,
                    Qt::Alignment al = Qt::AlignCenter, const QString& testoIniziale = {});
    Elemento& cornice(double x, double y, double w, double h, const QString& nome = {});
    Elemento& linea(double x1, double y1, double x2, double y2, const QString& nome = {});
};

// Where a band landed: page (from 0) and top in millimetres within the printable area.
struct Posizione {
    const Banda* banda = nullptr;
    int pagina = 0;
    double alto = 0;
};

class Documento {
public:
    QString titolo;          // document title of the PDF
    // In place of Arial, a font of the Windows platform that the workstations do not have:
    // a family the install step puts on every workstation, so a report prints alike on all
    // of them: a family the machine lacks is replaced by whatever it has nearest, with other
    // widths (and so other sizes for the texts drawn smaller to fit their boxes).
    QString famigliaFont = QStringLiteral("DejaVu Sans");
    std::vector<Banda> bande;          // in print order
    Banda intestazionePagina;          // page header
    Banda piedePagina;                 // page footer

    Documento();

    Banda& banda(const QString& nome);
    Banda* trovaBanda(const QString& nome);
    const Banda* trovaBanda(const QString& nome) const;
    // The item of that name in any band, names compared without case; nullptr when none.
    Elemento* elemento(const QString& nome);
    const Elemento* elemento(const QString& nome) const;
    // Sets the text of a named item; false when the report has no such item.
    bool imposta(const QString& nome, const QString& testo);
    bool abilita(const QString& nome, bool acceso);

    // Lays out the enabled bands on pages.
    std::vector<Posizione> impagina() const;
    int pagine() const;

    // Paints every page on the device (a PDF writer, a printer or an image device),
    // starting new pages on the device between pages. Returns false when painting failed.
    bool disegna(QPagedPaintDevice& device) const;
    // One page on a painter whose device has `dpi` dots per inch; (0,0) is the page corner.
    void disegnaPagina(QPainter& p, double dpi, int pagina, const std::vector<Posizione>& pos) const;
};

// A text is drawn at its point size, or smaller when it would be wider than its rectangle
// (a longer translation, a long value; for a wrapping text, its longest word): never below
// kPuntiMinimi.
constexpr double kPuntiMinimi = 4.0;
double puntiAdattati(const Elemento& e, const QString& famiglia);
// Millimetres the text of `e` (its longest word when it wraps) takes at the size it is
// drawn at.
double larghezzaTestoMm(const Elemento& e, const QString& famiglia);

// A4 portrait, 10 mm margins, resolution `dpi`.
void impostaPagina(QPagedPaintDevice& device);

// Writes the document as a PDF into `cartella` as <targa>.PDF: first into a temporary
// file of the same folder, renamed on success, so a failed report leaves no half file.
// The plate is a name from outside: a bad one is refused and nothing is written.
// Returns an empty text on success, otherwise the message to show.
QString esportaPdf(const Documento& doc, const QString& cartella, const QString& targa);
// The same to an explicit path (the folder must exist or is created).
QString scriviPdf(const Documento& doc, const QString& percorso);

// Prints on the printer of index `indice` among the system's printers (the default
// printer when there is no such index), A4 portrait with 10 mm margins. "Nessuna stampante
// installata" when the system has no printer.
QString stampa(const Documento& doc, int indice);
// Prints on a printer already chosen (tests use a PDF-format printer).
QString stampa(const Documento& doc, QPrinter& printer);
void configuraStampante(QPrinter& printer, int indice);

// One page rendered to an image at `dpi` (white background), for previews and tests.
QImage immaginePagina(const Documento& doc, int pagina, double dpi = 100);

} // namespace referto
