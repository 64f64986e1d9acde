#include "provacomune/frameconfermamessaggio.h"

#include "platform/clock.h"
#include "provacomune/fontadattato.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

TFRAMECONFERMAMESSAGGIO::TFRAMECONFERMAMESSAGGIO(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FRAMECONFERMAMESSAGGIO"));
    auto* esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    PANELMESSAGGICONFERMA = new QFrame(this);
    PANELMESSAGGICONFERMA->setStyleSheet(QStringLiteral("background-color: rgb(0, 30, 60); color: white;"));
    esterno->addWidget(PANELMESSAGGICONFERMA);
    auto* v = new QVBoxLayout(PANELMESSAGGICONFERMA);
    LbStaticText1 = new QLabel(QStringLiteral("Attenzione "), PANELMESSAGGICONFERMA);
    MESSAGGIO1 = new QLabel(QStringLiteral("Chiusura morse"), PANELMESSAGGICONFERMA);
    MESSAGGIO2 = new QLabel(QStringLiteral("Confermare"), PANELMESSAGGICONFERMA);
    // The title band above two message lines and the row of buttons, in proportion.
    for (auto [l, quota] : {std::pair{LbStaticText1, 1}, std::pair{MESSAGGIO1, 2}, std::pair{MESSAGGIO2, 2}}) {
        l->setAlignment(Qt::AlignCenter);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        l->installEventFilter(this);
        v->addWidget(l, quota);
    }
    auto* riga = new QHBoxLayout;
    BTNSI = new QPushButton(QStringLiteral("SI [F1]"), PANELMESSAGGICONFERMA);
    BTNOK = new QPushButton(QStringLiteral("OK [F3]"), PANELMESSAGGICONFERMA);
    BTNNO = new QPushButton(QStringLiteral("NO [F2]"), PANELMESSAGGICONFERMA);
    // Each part by its name, as the frame's design names it.
    LbStaticText1->setObjectName(QStringLiteral("LbStaticText1"));
    MESSAGGIO1->setObjectName(QStringLiteral("MESSAGGIO1"));
    MESSAGGIO2->setObjectName(QStringLiteral("MESSAGGIO2"));
    BTNSI->setObjectName(QStringLiteral("BTNSI"));
    BTNOK->setObjectName(QStringLiteral("BTNOK"));
    BTNNO->setObjectName(QStringLiteral("BTNNO"));
    for (QPushButton* b : {BTNSI, BTNOK, BTNNO}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        b->installEventFilter(this);
        riga->addWidget(b, 1);
    }
    v->addLayout(riga, 2);
    connect(BTNSI, &QPushButton::clicked, this, [this] { BTNSIClick(); });
    connect(BTNNO, &QPushButton::clicked, this, [this] { BTNNOClick(); });
    connect(BTNOK, &QPushButton::clicked, this, [this] { BTNOKClick(); });

    const struct {
        const char* nome;
        Qt::Key tasto;
        Qt::Key cifra;
        QPushButton* pulsante;
    } azioni[] = {{"azioneSI", Qt::Key_F1, Qt::Key_1, BTNSI},
                  {"azioneNO", Qt::Key_F2, Qt::Key_2, BTNNO},
                  {"azioneOK", Qt::Key_F3, Qt::Key_3, BTNOK}};
    for (const auto& a : azioni) {
        auto* azione = new QAction(this);
        azione->setObjectName(QString::fromLatin1(a.nome));
        azione->setShortcuts({QKeySequence(a.tasto), QKeySequence(a.cifra)});
        azione->setShortcutContext(Qt::WindowShortcut);
        QPushButton* p = a.pulsante;
        connect(azione, &QAction::triggered, this, [p] { p->click(); });
        addAction(azione);
    }
}

int TFRAMECONFERMAMESSAGGIO::ShowMessageConferma(bool&, const QString& MSG1, const QString& MSG2, bool sibtn,
                                                 bool nobtn, bool okbtn)
{
    const auto tr = [this](const QString& t) { return traduci ? traduci(t) : t; };
    if (lingua == 1040) {
        LbStaticText1->setText(QStringLiteral("Attenzione"));
        BTNSI->setText(QStringLiteral("SI [F1]"));
        BTNOK->setText(QStringLiteral("OK [F3]"));
        BTNNO->setText(QStringLiteral("NO [F2]"));
    } else if (lingua == 2057) {
        LbStaticText1->setText(QStringLiteral("Warning"));
        BTNSI->setText(QStringLiteral("YES [F1]"));
        BTNOK->setText(QStringLiteral("OK [F3]"));
        BTNNO->setText(QStringLiteral("NO [F2]"));
    } else if (lingua == 2074) {
        LbStaticText1->setText(tr(QStringLiteral("Attenzione")));
        BTNSI->setText(tr(QStringLiteral("SI [F1]")));
        BTNOK->setText(tr(QStringLiteral("OK [F3]")));
        BTNNO->setText(tr(QStringLiteral("NO [F2]")));
    }
    MESSAGGIO1->setText(MSG1);
    MESSAGGIO2->setText(MSG2);
    BTNSI->setVisible(sibtn);
    BTNNO->setVisible(nobtn);
    BTNOK->setVisible(okbtn);
    // The new texts take the lettering their room allows.
    for (QWidget* w : std::initializer_list<QWidget*>{LbStaticText1, MESSAGGIO1, MESSAGGIO2, BTNSI, BTNOK, BTNNO})
        adattaCaratteri(w, w->size());
    RISPCONFERMA = 0;
    raise();
    const auto fine = [this] {
        return RISPCONFERMA != 0 || QCoreApplication::closingDown() || (interrotto && interrotto());
    };
    // Idle between events: each wait ends on the answer, a stop or a long pause, whichever first.
    // The wait also ends, answering 0 (neither yes nor no to every caller), when the test it
    // asks for stops or the application is torn down: like every wait of a running test it
    // ends once Esc has stopped the test, so that the run returns and the form Esc closes
    // does close. Waiting only for an answer, Esc during a question left the stopped test's
    // form standing on it until somebody answered a question about a test already ended.
    while (!fine())
        platform::clock().wait(60000, fine);
    return RISPCONFERMA;
}

void TFRAMECONFERMAMESSAGGIO::adattaCaratteri(QWidget* w, QSize prima) const
{
    const QSize nuova = w->size();
    if (nuova.isEmpty())
        return;
    // Each lettering is smaller where its text would not fit across: a cut "YES [F1]" would
    // hide the key that answers.
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        const double altezza = prima.height() < prima.width() ? 0.4 * nuova.height() : 0.3 * nuova.width();
        fontAdattato(b, b->text(), static_cast<int>(std::nearbyint(altezza)), 4);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        // The title and the two lines are read from a distance: half their height.
        fontAdattato(l, l->text(), static_cast<int>(std::nearbyint(0.5 * nuova.height())), 4);
    }
}

bool TFRAMECONFERMAMESSAGGIO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        const auto* e = static_cast<QResizeEvent*>(event);
        adattaCaratteri(static_cast<QWidget*>(watched), e->oldSize().isValid() ? e->oldSize() : e->size());
    }
    return QFrame::eventFilter(watched, event);
}
