/*
 * Builds a frameless, topmost wait box whose ring widget animates itself from its own timer, while
 * the dialog publishes itself through a global pointer and takes the program's language each time
 * it is shown.
 */
#include "app/formattesa.h"

#include "app/forminiziale.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

TFORMATTESA* FORMATTESA = nullptr;

namespace {
// A ring of dots, one of them highlighted, moving every 100 ms.
class CircularProgress : public QWidget {
public:
    explicit CircularProgress(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(64, 64);
        m_timer.setInterval(100);
        // The step wraps from 11 back to 0, so a full turn takes 12 ticks, 1.2 seconds.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_step = (m_step + 1) % 12; update(); });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            p.setBrush(i == m_step ? QColor(0, 64, 128) : QColor(200, 200, 200));
            p.setPen(Qt::NoPen);
            // Each dot is drawn at the top of the already rotated axes: with m_step 3 the
            // highlighted one has turned 3 * 30 = 90 degrees, to the right-hand side. Centre
            // distance 24 plus radius 4 stays inside the 32-pixel half-width.
            p.drawEllipse(QPointF(0, -24), 4, 4);
            p.rotate(30);
        }
    }

private:
    QTimer m_timer;
    int m_step = 0;
};
} // namespace

TFORMATTESA::TFORMATTESA(QWidget* parent) : QDialog(parent)
{
    FORMATTESA = this;
    setObjectName("FORMATTESA");
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog);
    setStyleSheet("background-color: white;");
    auto* layout = new QVBoxLayout(this);
    ATTESA = new CircularProgress(this);
    ATTESA->setObjectName("ATTESA");
    Label1 = new QLabel("Verifica aggiornamento in corso...", this);
    Label1->setObjectName("Label1");
    layout->addWidget(ATTESA, 0, Qt::AlignHCenter);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    // Each tick lets pending events through, so the indicator keeps turning while the
    // caller works.
    connect(Timer1, &QTimer::timeout, this, [] { QCoreApplication::processEvents(); });
    Timer1->start();
}

TFORMATTESA::~TFORMATTESA()
{
    // A newer instance may have taken the pointer over; destroying the older one must not clear
    // it.
    if (FORMATTESA == this)
        FORMATTESA = nullptr;
}

void TFORMATTESA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Without a main form the label keeps its Italian text.
    if (FORMINIZIALE)
        FORMINIZIALE->Imposta_lingua_programma(this);
    // Handles the events already queued before show returns, so other handlers can run inside this
    // call.
    QCoreApplication::processEvents();
}
