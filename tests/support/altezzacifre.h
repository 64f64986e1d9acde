#pragma once
// How large a value reads on the screen: the height of the ink of its digits in a picture of
// the screen, against the height of the box that shows it. A row of the box has its own
// colour at the box's left edge (a box may be shaded from top to bottom; a value stands in
// its middle); the ink is every pixel that stands out from its row's colour by at least half
// the strongest contrast in the box (the letters' smoothed edges count by that), and its
// height is that of their bounding box. A test takes the picture from the screen (under an
// X server the window as the server shows it) and expects the digits to fill a fair part of
// their box.

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace testutil {

// The window `finestra` as the screen shows it: grabbed from the screen where the platform
// can (an X server), else painted by the window itself. The window is painted first: what
// it changed is on the screen before the picture is taken.
inline QImage schermata(QWidget& finestra)
{
    finestra.repaint();
    QImage img;
    if (QScreen* s = finestra.screen(); s && QGuiApplication::platformName() == QLatin1String("xcb"))
        img = s->grabWindow(finestra.winId()).toImage();
    if (img.isNull() || img.size() != finestra.size())
        img = finestra.grab().toImage();
    return img.convertToFormat(QImage::Format_RGB32);
}

struct AltezzaCifre {
    int inchiostro = 0;   // the digits' ink, pixels high (0: no ink)
    int casella = 0;      // the box, pixels high
    QRect dove;           // the ink in the picture's coordinates
    double frazione() const { return casella > 0 ? double(inchiostro) / casella : 0; }
};

// The ink of the box `casella` (in the picture's coordinates) of `img`.
inline AltezzaCifre altezzaCifre(const QImage& img, QRect casella)
{
    AltezzaCifre a;
    casella &= img.rect();
    a.casella = casella.height();
    if (casella.isEmpty())
        return a;
    const auto distanza = [](QRgb c, QRgb fondo) {
        return std::abs(qRed(c) - qRed(fondo)) + std::abs(qGreen(c) - qGreen(fondo)) + std::abs(qBlue(c) - qBlue(fondo));
    };
    int massima = 0;
    for (int y = casella.top(); y <= casella.bottom(); ++y)
        for (int x = casella.left(); x <= casella.right(); ++x)
            massima = std::max(massima, distanza(img.pixel(x, y), img.pixel(casella.left(), y)));
    if (massima < 48)
        return a;   // one colour a row: nothing written
    const int soglia = massima / 2;
    int alto = casella.bottom() + 1, basso = casella.top() - 1, sinistra = casella.right() + 1, destra = casella.left() - 1;
    for (int y = casella.top(); y <= casella.bottom(); ++y)
        for (int x = casella.left(); x <= casella.right(); ++x)
            if (distanza(img.pixel(x, y), img.pixel(casella.left(), y)) >= soglia) {
                alto = std::min(alto, y);
                basso = std::max(basso, y);
                sinistra = std::min(sinistra, x);
                destra = std::max(destra, x);
            }
    a.dove = QRect(QPoint(sinistra, alto), QPoint(destra, basso));
    a.inchiostro = a.dove.height();
    return a;
}

// The ink of the label or box `w` of the window `finestra`, shown in `img`: inside its frame,
// when it has one.
inline AltezzaCifre altezzaCifre(const QImage& img, const QWidget& finestra, const QWidget& w)
{
    const QRect dentro = w.contentsRect();
    AltezzaCifre a = altezzaCifre(img, QRect(w.mapTo(&finestra, dentro.topLeft()), dentro.size()));
    a.casella = w.height();
    return a;
}

// Measures each value of `valori` in `img`, the picture of `finestra`, and prints its
// figures, "digits: <dove> <name> "<text>": <ink> of <box> px (<share> %)", for the record;
// the lines of the values whose digits stand less than `minimo` of their boxes' height.
inline QStringList cifrePiccole(const QImage& img, const QWidget& finestra, const QString& dove,
                                const std::vector<const QLabel*>& valori, double minimo)
{
    QStringList piccole;
    for (const QLabel* l : valori) {
        const AltezzaCifre a = altezzaCifre(img, finestra, *l);
        const QString misura = QStringLiteral("%1 %2 \"%3\": %4 of %5 px (%6 %)")
                                   .arg(dove, l->objectName(), l->text())
                                   .arg(a.inchiostro)
                                   .arg(a.casella)
                                   .arg(qRound(100 * a.frazione()));
        std::cout << "digits: " << misura.toStdString() << std::endl;
        if (a.frazione() < minimo)
            piccole << misura;
    }
    return piccole;
}

} // namespace testutil
