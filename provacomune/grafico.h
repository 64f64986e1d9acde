#pragma once
// TGrafico: a live plot of up to 20 channels of 5001 integer samples against their sample
// times, with grid and axis labels, smoothing, automatic fit of both axes, panning by mouse
// drag, a read-out of the value under the pointer, and the graph text file.
//
// The displayed arrays (ValoriX, ValoriY) are what is drawn; their unsmoothed copies
// (ValoriXOrig, ValoriYOrig) are what smoothing starts from and what the file stores. To
// show a curve set: ValoriXOrig, ValoriYOrig, then ValoriX, ValoriY.

#include "instruments/connectscheda.h"

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TCANALE {
    QString Testo;
    QColor Color;
    bool Visible = true;
    quint8 Penna = 2;
};

class TGrafico : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCanali = 20;
    static constexpr int kCampioni = 5001;
    // The last sample the painting draws (the last 15 never are).
    static constexpr int kUltimoDisegnato = 4985;
    using TVALORI = DArray<qint32, 0, 5000>;
    using TTABCH = std::array<qint32, kCanali>;
    using TTABLINE = DArray<bool, 0, 5000>;

    explicit TGrafico(QWidget* parent = nullptr);
    ~TGrafico() override;

    std::array<TCANALE, kCanali> Canali;

    // ---- samples ----
    const ttabvalori& ValoriX() const { return *m_x; }
    const TVALORI& ValoriY() const { return *m_y; }
    const ttabvalori& ValoriXOrig() const { return *m_xOrig; }
    const TVALORI& ValoriYOrig() const { return *m_yOrig; }
    void setValoriX(const ttabvalori& v);
    void setValoriY(const TVALORI& v);
    void setValoriXOrig(const ttabvalori& v);
    void setValoriYOrig(const TVALORI& v);
    const TTABCH& ValoriZero() const { return m_zero; }
    void setValoriZero(const TTABCH& v);
    const TTABLINE& TabellaLinee() const { return *m_linee; }
    void setTabellaLinee(const TTABLINE& v);

    // ---- scale and view ----
    int Origine() const { return m_origine; }
    void setOrigine(int v);
    int Tempo() const { return m_tempo; }
    void setTempo(int v);
    int Inizio() const { return m_inizio; }
    void setInizio(int v);
    int Fine = 0;
    int Divisione() const { return m_divisione; }
    void setDivisione(int v);
    int Offset = -500;
    int DivisioneGrigliaX() const { return m_grigliaX; }
    void setDivisioneGrigliaX(int v);
    int DivisioneGrigliaY() const { return m_grigliaY; }
    void setDivisioneGrigliaY(int v);
    bool GrigliaX() const { return m_mostraGrigliaX; }
    void setGrigliaX(bool v);
    bool GrigliaY() const { return m_mostraGrigliaY; }
    void setGrigliaY(bool v);
    QColor Sfondo = Qt::black;
    void setSfondo(const QColor& c);
    void setPicture(const QPixmap& p);
    const QPixmap& Picture() const { return m_picture; }

    // ---- processing ----
    bool Smorzamento() const { return m_smorzamento; }
    void setSmorzamento(bool v);
    quint8 LivelloSmorzamento() const { return m_livello; }
    void setLivelloSmorzamento(quint8 v);
    bool AutoAdattaX = false;
    bool AutoAdattaY = false;
    void setAutoAdattaX(bool v);
    void setAutoAdattaY(bool v);
    void EseguiSmorzamento();

    // ---- events ----
    std::function<void(TGrafico*)> ONChange;
    void DOCHANGE();

    // Writes the graph text file (whole, or not at all); false with the reason in *errore.
    bool Salva_Grafico(const QString& nomefile, QString* errore = nullptr);
    // The read-out text of the last pointer move ("" when no curve was under it).
    QString lettura() const { return m_lettura; }

    // An axis label as the graph draws it: its text, the point its text starts from (left
    // end of the base line) and the box its letters take.
    struct TETICHETTA {
        QString testo;
        QPoint base;
        QRect riquadro;
    };
    // The labels of the value axis and of the time axis at the graph's present size, scale
    // and font. A label that would not show whole inside the graph, or would run into the
    // label before it on its axis, is left out (its tick stays).
    std::vector<TETICHETTA> etichetteAssi() const;

    // Where the painting puts the curves at the graph's present size and scale: sample
    // `campione` (1..kUltimoDisegnato) of channel `canale` when it is drawn (its time falls
    // right of the value axis and before the control's width), nothing when it is not; and
    // the point a channel's curve starts from (the time of sample 0, the value of sample 1).
    // A point on the right edge itself is drawn on the last pixel column.
    std::optional<QPoint> puntoCurva(int canale, int campione) const;
    QPoint inizioCurva(int canale) const;

signals:
    void mousePremuto(QMouseEvent* event);
    void mouseMosso(QMouseEvent* event);
    void mouseRilasciato(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void adattaY(const ttabvalori& v);
    void adattaX();
    void disegna(QPixmap& pm) const;
    std::vector<TETICHETTA> etichetteAssi(int larghezza, int altezza) const;
    std::optional<QPoint> puntoCurva(int canale, int campione, int larghezza, int altezza) const;
    QPoint inizioCurva(int canale, int larghezza, int altezza) const;

    std::unique_ptr<ttabvalori> m_x, m_xOrig;
    std::unique_ptr<TVALORI> m_y, m_yOrig;
    std::unique_ptr<TTABLINE> m_linee;
    TTABCH m_zero{};
    int m_origine = 30;
    int m_tempo = 2;
    int m_inizio = 0;
    int m_divisione = 60;
    int m_grigliaX = 30;
    int m_grigliaY = 20;
    bool m_mostraGrigliaX = false;
    bool m_mostraGrigliaY = false;
    bool m_smorzamento = false;
    quint8 m_livello = 3;
    QPixmap m_picture;
    bool m_trascina = false;
    int m_xTrascina = 0;
    QString m_lettura;
    QRect m_riquadro;
    QPixmap m_immagine;   // the last painted image
};
