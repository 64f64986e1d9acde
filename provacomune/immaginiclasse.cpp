/*
 * Draws a top view for each vehicle class with QPainter and saves it as a BMP wherever the data
 * folder has no picture of that name. One constant table pairs each file name with its drawing
 * function, and the name list and the drawing by name both read it, so a new row there also
 * reaches the installation. The drawing functions get a painter already open on an image filled
 * with the background; the small helpers they share set their own pens and brushes, so no drawing
 * depends on what the previous step left behind.
 */
#include "provacomune/immaginiclasse.h"

#include "platform/fileutil.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {

constexpr int kLarghezza = 276, kAltezza = 440;
// The summary panel's background, the body, the glass, the tyres and the outlines.
const QColor kSfondo(0, 30, 60);
const QColor kCarrozzeria(200, 200, 210);
const QColor kVetro(70, 95, 125);
const QColor kGomma(25, 25, 25);
const QColor kContorno(240, 240, 240);

void gomma(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kContorno, 2));
    p.setBrush(kGomma);
    p.drawRoundedRect(r, 6, 6);
}

void carrozzeria(QPainter& p, const QRectF& r, qreal raggio)
{
    p.setPen(QPen(kContorno, 3));
    p.setBrush(kCarrozzeria);
    p.drawRoundedRect(r, raggio, raggio);
}

void vetro(QPainter& p, const QPolygonF& forma)
{
    p.setPen(QPen(kContorno, 2));
    p.setBrush(kVetro);
    p.drawPolygon(forma);
}

// The grips are painted over the ends of the bar, thicker than it (12 against 8) and 14 px long
// inwards: for a bar from 70 to 206 they cover 70 to 84 and 192 to 206.
void manubrio(QPainter& p, qreal y, qreal x1, qreal x2)
{
    p.setPen(QPen(kContorno, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x1, y), QPointF(x2, y));
    p.setPen(QPen(kGomma, 12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x1, y), QPointF(x1 + 14, y));
    p.drawLine(QPointF(x2 - 14, y), QPointF(x2, y));
}

// Four wheels, the body between them, windscreen, roof and rear window.
void automobile(QPainter& p)
{
    // The wheels come before the body so that it overlaps them: a left wheel spans x 36 to 64 and
    // the body starts at 56, which hides its inner 8 px.
    for (const qreal x : {36.0, 212.0})
        for (const qreal y : {70.0, 290.0})
            gomma(p, {x, y, 28, 78});
    carrozzeria(p, {56, 28, 164, 384}, 48);
    vetro(p, QPolygonF({{76, 128}, {200, 128}, {186, 176}, {90, 176}}));
    p.setPen(QPen(kContorno, 2));
    p.setBrush(kCarrozzeria.darker(110));
    p.drawRoundedRect(QRectF(90, 180, 96, 130), 10, 10);
    vetro(p, QPolygonF({{90, 314}, {186, 314}, {196, 352}, {80, 352}}));
}

// One front wheel under a narrow cab, two rear wheels under the load bed.
void ape(QPainter& p)
{
    gomma(p, {124, 22, 28, 74});
    for (const qreal x : {30.0, 218.0})
        gomma(p, {x, 300, 28, 78});
    carrozzeria(p, {86, 44, 104, 148}, 36);
    vetro(p, QPolygonF({{98, 84}, {178, 84}, {170, 118}, {106, 118}}));
    p.setPen(QPen(kContorno, 3));
    p.setBrush(kCarrozzeria.darker(125));
    p.drawRect(QRectF(48, 200, 180, 214));
    p.setPen(QPen(kContorno, 1));
    // Five lines, at x 78, 108, 138, 168 and 198; the strict comparison leaves out 228, the right
    // edge of the bed.
    for (qreal x = 78; x < 228; x += 30)
        p.drawLine(QPointF(x, 204), QPointF(x, 410));
}

// Two wheels in line, tank and seat between them, the handlebar across.
void moto(QPainter& p)
{
    gomma(p, {122, 24, 32, 110});
    gomma(p, {122, 306, 32, 110});
    manubrio(p, 132, 70, 206);
    carrozzeria(p, {108, 118, 60, 100}, 28);
    p.setPen(QPen(kContorno, 2));
    p.setBrush(kGomma.lighter(250));
    p.drawRoundedRect(QRectF(114, 214, 48, 110), 20, 20);
}

// Four wheels close to a narrow body, the handlebar across the front.
void quad(QPainter& p)
{
    for (const qreal x : {34.0, 204.0})
        for (const qreal y : {40.0, 300.0})
            gomma(p, {x, y, 38, 92});
    carrozzeria(p, {94, 60, 88, 320}, 30);
    manubrio(p, 120, 60, 216);
    p.setPen(QPen(kContorno, 2));
    p.setBrush(kGomma.lighter(250));
    p.drawRoundedRect(QRectF(108, 190, 60, 120), 22, 22);
}

struct TIMMAGINECLASSE {
    const char* nome;
    void (*disegna)(QPainter&);
};

constexpr TIMMAGINECLASSE kImmagini[] = {
    {"AUTOALTO.BMP", automobile},
    {"APEALTO.BMP", ape},
    {"MOTOALTO.BMP", moto},
    {"QUADALTO.BMP", quad},
};

} // namespace

QStringList nomiImmaginiClasse()
{
    QStringList nomi;
    for (const TIMMAGINECLASSE& i : kImmagini)
        nomi << QString::fromLatin1(i.nome);
    return nomi;
}

QImage disegnaImmagineClasse(const QString& nome)
{
    for (const TIMMAGINECLASSE& i : kImmagini) {
        if (nome.compare(QLatin1String(i.nome), Qt::CaseInsensitive) != 0)
            continue;
        QImage img(kLarghezza, kAltezza, QImage::Format_RGB32);
        img.fill(kSfondo);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        i.disegna(p);
        // The painter lets go of the image before it is returned, so that none is still active on
        // it when the caller receives it.
        p.end();
        return img;
    }
    return {};
}

bool installaImmaginiClasse(const QString& cartellaDati, QString* errore)
{
    bool ok = true;
    for (const QString& nome : nomiImmaginiClasse()) {
        if (QFileInfo::exists(platform::findFileNoCase(cartellaDati, nome)))
            continue;
        // The BMP is encoded in memory first, so a failed encoding never reaches the disk: the
        // write runs only once all the bytes are there.
        QByteArray dati;
        QBuffer buffer(&dati);
        buffer.open(QIODevice::WriteOnly);
        const QString file = QDir(cartellaDati).filePath(nome);
        if (disegnaImmagineClasse(nome).save(&buffer, "BMP") && platform::writeFileAtomic(file, dati))
            continue;
        // `ok` is still true only at the first failure, so later ones do not overwrite its name;
        // the loop goes on to write the remaining pictures.
        if (ok && errore)
            *errore = file;
        ok = false;
    }
    return ok;
}
