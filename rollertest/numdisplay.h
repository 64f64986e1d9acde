#pragma once
// TNUMDISPLAY: a caption strip over a large value field, whose colours follow a state
// number (1 neutral, 2 passed, 3 failed, 4 warning, 5 not judged).

#include <QColor>
#include <QFrame>

class QLabel;

class TNUMDISPLAY : public QFrame {
    Q_OBJECT
public:
    explicit TNUMDISPLAY(QWidget* parent = nullptr);

    QLabel* LbTesto = nullptr;    // "TESTO": the caption strip
    QLabel* LbValore = nullptr;   // "VALORE": the value field

    quint8 Stato() const { return m_stato; }
    void setStato(quint8 stato);
    bool Attivo() const { return m_attivo; }
    void setAttivo(bool attivo);
    QColor AttivoColor = Qt::black;

    // Colours of the value field in the current state.
    QColor sfondoValore() const { return m_sfondo; }
    QColor testoValore() const { return m_testo; }
    QColor luceValore() const { return m_luce; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applicaColori();
    quint8 m_stato = 0;
    bool m_attivo = true;
    QColor m_sfondo = QColor(0xCA, 0xCA, 0xCA);
    QColor m_testo = Qt::black;
    QColor m_luce = Qt::white;
};
