#pragma once
// The brake-force dial of the measuring panel: a dial whose value is the left force, with
// one section painted over its scale between two values (the left and the right force), in
// the colour of the imbalance judgement (green within the limit, red beyond it) and with
// an opacity (0: the section is not seen).

#include <QColor>
#include <QDial>

class TQUADRANTEFORZA : public QDial {
    Q_OBJECT
public:
    explicit TQUADRANTEFORZA(QWidget* parent = nullptr);

    // The section's bounds in the dial's unit (either order).
    void impostaSezione(double inizio, double fine);
    void impostaColoreSezione(const QColor& colore);
    void impostaOpacitaSezione(int opacita);

    double inizioSezione() const { return m_inizio; }
    double fineSezione() const { return m_fine; }
    QColor coloreSezione() const { return m_colore; }
    int opacitaSezione() const { return m_opacita; }
    // Where on the widget a value of the scale lies, at the radius the section is painted.
    QPointF puntoSezione(double valore) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRectF arcoSezione() const;
    double gradi(double valore) const;

    double m_inizio = 0, m_fine = 0;
    QColor m_colore = QColor(0, 128, 0);
    int m_opacita = 255;
};
