#include "platetest/formprovapiastre.h"

#include "platetest/adattacaratteri.h"

#include "engine/pstrnotify.h"
#include "provacomune/grafico.h"
#include "provacomune/timerchiudi.h"

#include <QAction>

#include "provacomune/formnota.h"
#include "provacomune/frameconfermamessaggio.h"

#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>


TFORMPROVAPIASTRE::TFORMPROVAPIASTRE(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, QWidget* parent)
    : QDialog(parent), m_servizi(servizi)
{
    setObjectName(QStringLiteral("FORMPROVAPIASTRE"));
    setWindowTitle(QStringLiteral("FORMPROVAPIASTRE"));
    // Modal from its first showing: the opener shows it before its modal loop, and the
    // forms beneath (the vehicle entry) take no input while the test runs.
    setModal(true);
    auto* l = new QVBoxLayout(this);
    TITOLO = new QLabel(this);
    TITOLO->setObjectName("TITOLO");
    TITOLO->setAlignment(Qt::AlignCenter);
    l->addWidget(TITOLO);
    for (std::size_t i = 0; i < 3; ++i) {
        TESTOCENTRALE[i] = new QLabel(this);
        TESTOCENTRALE[i]->setObjectName(QStringLiteral("TESTOCENTRALE%1").arg(i + 1));
        TESTOCENTRALE[i]->setAlignment(Qt::AlignCenter);
        l->addWidget(TESTOCENTRALE[i]);
    }
    auto* ped = new QHBoxLayout;
    PEDSX = new QLabel(this);
    PEDDX = new QLabel(this);
    ped->addWidget(PEDSX);
    ped->addWidget(PEDDX);
    l->addLayout(ped);
    PIATTAFORMA = new QFrame(this);
    PIATTAFORMA->setObjectName("PIATTAFORMA");
    PIATTAFORMA->setLayout(new QGridLayout);
    l->addWidget(PIATTAFORMA);
    RIEPILOGO = new QPlainTextEdit(this);
    RIEPILOGO->setReadOnly(true);
    RIEPILOGO->hide();
    l->addWidget(RIEPILOGO);
    VELOCITA = new QLabel(this);
    VELOCITA->setObjectName("VELOCITA");
    VELOCITA->hide();
    l->addWidget(VELOCITA);
    Grafico1 = new TGrafico(this);
    Grafico1->setObjectName("Grafico1");
    Grafico1->setMinimumHeight(200);
    Grafico1->setSmorzamento(true);
    Grafico1->setLivelloSmorzamento(0);
    Grafico1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* salva = new QAction(QStringLiteral("Salva Grafico"), Grafico1);
    Grafico1->addAction(salva);
    Grafico1->hide();
    l->addWidget(Grafico1);
    auto* etichette = new QHBoxLayout;
    static const std::array<std::pair<const char*, int>, 8> kCanali{
        {{"P. Ant. SX", 2}, {"P. Ant. DX", 3}, {"F. Ant. SX", 4}, {"F. Ant. DX", 5},
         {"F. Pos. SX", 6}, {"F. Pos. DX", 7}, {"P. Pos. SX", 8}, {"P. Pos. DX", 9}}};
    static const std::array<const char*, 8> kNomi{"PANTSX", "PANTDX", "FANTSX", "FANTDX",
                                                  "FPOSSX", "FPOSDX", "PPOSSX", "PPOSDX"};
    for (std::size_t i = 0; i < kCanali.size(); ++i) {
        auto* e = new QLabel(QString::fromLatin1(kCanali[i].first), this);
        e->setObjectName(QString::fromLatin1(kNomi[i]));
        e->setProperty("Tag", kCanali[i].second);
        e->installEventFilter(this);
        e->hide();
        etichetteCanali[i] = e;
        etichette->addWidget(e);
    }
    l->addLayout(etichette);
    RIEPILOGOFINALE = new QPlainTextEdit(this);
    RIEPILOGOFINALE->setReadOnly(true);
    RIEPILOGOFINALE->hide();
    l->addWidget(RIEPILOGOFINALE);
    PANELIMMAGINETARGA = new QFrame(this);
    auto* foto = new QVBoxLayout(PANELIMMAGINETARGA);
    IMMAGINETARGA = new QLabel(PANELIMMAGINETARGA);
    TARGAINSERITA = new QLabel(PANELIMMAGINETARGA);
    TARGARICONOSCIUTA = new QLabel(PANELIMMAGINETARGA);
    foto->addWidget(IMMAGINETARGA);
    foto->addWidget(TARGAINSERITA);
    foto->addWidget(TARGARICONOSCIUTA);
    PANELIMMAGINETARGA->hide();
    l->addWidget(PANELIMMAGINETARGA);
    PANELMESSAGGICONFERMA = new QFrame(this);
    PANELMESSAGGICONFERMA->setLayout(new QVBoxLayout);
    PANELMESSAGGICONFERMA->hide();
    l->addWidget(PANELMESSAGGICONFERMA);
    Image1 = new QPushButton(QStringLiteral("Grafico"), this);
    Image1->setObjectName("Image1");
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->hide();
    l->addWidget(Image1);
    auto* finale = new QHBoxLayout;
    LbStaticText23 = new QLabel(QStringLiteral("2"), this);
    LbStaticText23->setObjectName("LbStaticText23");
    LbStaticText23->setFrameShape(QFrame::Box);
    LbStaticText23->installEventFilter(this);
    LbStaticText23->hide();
    finale->addWidget(LbStaticText23);
    lblImpostaFrenoSoccorso = new QLabel(QStringLiteral("SOCCORSO"), this);
    lblImpostaFrenoSoccorso->setObjectName("lblImpostaFrenoSoccorso");
    lblImpostaFrenoSoccorso->setFrameShape(QFrame::Box);
    lblImpostaFrenoSoccorso->setCursor(Qt::PointingHandCursor);
    lblImpostaFrenoSoccorso->installEventFilter(this);
    lblImpostaFrenoSoccorso->hide();
    finale->addWidget(lblImpostaFrenoSoccorso);
    fotoButton = new QPushButton(QStringLiteral("Foto"), this);
    fotoButton->setObjectName("fotoButton");
    fotoButton->setFocusPolicy(Qt::NoFocus);
    fotoButton->hide();
    finale->addWidget(fotoButton);
    l->addLayout(finale);
    auto* tasti = new QHBoxLayout;
    for (std::size_t i = 0; i < 4; ++i) {
        PULSANTE[i] = new QPushButton(this);
        PULSANTE[i]->setObjectName(QStringLiteral("PULSANTE%1").arg(i + 1));
        PULSANTE[i]->setFocusPolicy(Qt::NoFocus);
        tasti->addWidget(PULSANTE[i]);
    }
    l->addLayout(tasti);
    m_prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, *this);
    Timerchiudi = creaTimerchiudi(this, [this] { TimerchiudiTimer(); });
    connect(PULSANTE[0], &QPushButton::clicked, this, [this] { m_prova->PULSANTE1Click(); });
    connect(PULSANTE[1], &QPushButton::clicked, this, [this] { m_prova->PULSANTE2Click(); });
    connect(PULSANTE[2], &QPushButton::clicked, this, [this] { m_prova->BTNPULSANT3Execute(); });
    connect(PULSANTE[3], &QPushButton::clicked, this, [this] { m_prova->PULSANTE4Click(); });
    connect(Image1, &QPushButton::clicked, this, [this] { m_prova->Image1Click(); });
    connect(fotoButton, &QPushButton::clicked, this, [this] { fotoButtonClick(); });
    connect(salva, &QAction::triggered, this, [this] {
        if (!m_prova->SalvaGrafico1Click())
            messaggio(m_servizi.TRADUCI(QStringLiteral("Impossibile salvare il grafico")));
    });
    servizi.Imposta_lingua_programma(this);
}

TFORMPROVAPIASTRE::~TFORMPROVAPIASTRE()
{
    if (m_prova->ingresso.eliminaMotore)
        m_prova->ingresso.eliminaMotore();
}

void TFORMPROVAPIASTRE::FormActivate()
{
    m_prova->GRUPPOASSI1 = GRUPPOASSI1;
    m_prova->GRUPPOASSI2 = GRUPPOASSI2;
    m_prova->ASSIMOTRICE = ASSIMOTRICE;
    m_prova->esegui();
    if (m_chiudi)
        accept();
}

void TFORMPROVAPIASTRE::mostraGrafico(const TGRAFICOPIASTRE& copia, const TVISIBILITACANALI& visibili)
{
    auto x = std::make_unique<ttabvalori>();
    auto y = std::make_unique<TGrafico::TVALORI>();
    for (int c = 0; c < TGrafico::kCanali; ++c)
        for (int k = 0; k < TGrafico::kCampioni; ++k)
            (*x)[c][k] = copia.valori[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
    for (int k = 0; k < TGrafico::kCampioni; ++k)
        (*y)[k] = copia.tempo[static_cast<std::size_t>(k)];
    for (std::size_t c = 0; c < visibili.size(); ++c)
        Grafico1->Canali[c].Visible = visibili[c];
    Grafico1->setValoriXOrig(*x);
    Grafico1->setValoriYOrig(*y);
    Grafico1->setValoriX(*x);
    Grafico1->setValoriY(*y);
    Grafico1->setTempo(scalaTempo(copia.tempo, Grafico1->width()));
    // Shown channels: dark blue on white; hidden: white on dark blue.
    const QColor blu(0, 49, 98);
    for (QLabel* e : etichetteCanali) {
        const bool visibile = visibili[static_cast<std::size_t>(std::clamp(e->property("Tag").toInt(), 0, 19))];
        QPalette pal = e->palette();
        pal.setColor(QPalette::WindowText, visibile ? blu : Qt::white);
        pal.setColor(QPalette::Window, visibile ? Qt::white : blu);
        e->setAutoFillBackground(true);
        e->setPalette(pal);
        e->show();
    }
    Grafico1->show();
    Grafico1->update();
}

void TFORMPROVAPIASTRE::didascalieGrafico(const std::array<QString, 20>& testi)
{
    for (std::size_t c = 1; c <= 13; ++c) {
        Grafico1->Canali[c].Testo = testi[c];
        if (!testi[c].isEmpty())
            Grafico1->Canali[c].Penna = 3;
    }
    Grafico1->update();
}

void TFORMPROVAPIASTRE::vistaGrafico(bool attiva)
{
    RIEPILOGOFINALE->setVisible(!attiva);
    lblImpostaFrenoSoccorso->setVisible(!attiva && lblImpostaFrenoSoccorso->isVisible());
    Image1->setVisible(!attiva);
    RIEPILOGO->setVisible(!attiva && RIEPILOGO->isVisible());
    if (!attiva) {
        Grafico1->hide();
        for (QLabel* e : etichetteCanali)
            e->hide();
    }
}

bool TFORMPROVAPIASTRE::salvaGrafico(const QString& file) { return Grafico1->Salva_Grafico(file); }

bool TFORMPROVAPIASTRE::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && o == LbStaticText23) {
        LbStaticText23Click();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && o == lblImpostaFrenoSoccorso) {
        lblImpostaFrenoSoccorsoClick();
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress)
        for (QLabel* l : etichetteCanali)
            if (o == l) {
                m_prova->PANTSXClick(l->property("Tag").toInt());
                return true;
            }
    return QDialog::eventFilter(o, e);
}

bool TFORMPROVAPIASTRE::event(QEvent* e)
{
    if (e->type() == PstrNotifyEvent::eventType()) {
        const auto* n = static_cast<PstrNotifyEvent*>(e);
        const LetturaCelle* lettura = n->hasLettura() ? &n->lettura() : nullptr;
        const FrenataRes* risultati = n->hasRisultati() ? &n->risultati() : nullptr;
        m_prova->notifica(n->code(), lettura, risultati);
        return true;
    }
    return QDialog::event(e);
}

void TFORMPROVAPIASTRE::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_avviata)
        return;
    m_avviata = true;
    // The graph's background picture from the data folder, when there is one.
    const TPROGRAMMA& p = m_prova->programma;
    const QString sfondo = QDir(p.DATA_DIR).filePath(QStringLiteral("GRAFICO.BMP"));
    if (!p.DATA_DIR.isEmpty() && QFileInfo::exists(sfondo)) {
        const QPixmap picture(sfondo);
        if (!picture.isNull())
            Grafico1->setPicture(picture);
    }
    fotoButton->setVisible(m_servizi.CONFIGURAZIONE.ABILITAWEBCAM || p.VERSIONE_FIRMWARE == 200);
    adattaFont();
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFORMPROVAPIASTRE::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    adattaFont();
}

void TFORMPROVAPIASTRE::adattaFont()
{
    std::vector<QLabel*> canali(etichetteCanali.begin(), etichetteCanali.end());
    adattaCaratteri({{TITOLO},
                     {TESTOCENTRALE[0], TESTOCENTRALE[1], TESTOCENTRALE[2]},
                     {PEDSX, PEDDX},
                     {TARGAINSERITA, TARGARICONOSCIUTA},
                     canali});
}

int TFORMPROVAPIASTRE::Conferma_Messaggio(const QString& MSG1, const QString& MSG2)
{
    return confermaNelForm(MSG1, MSG2, false);
}

void TFORMPROVAPIASTRE::fotoButtonClick()
{
    RIEPILOGOFINALE->hide();
    lblImpostaFrenoSoccorso->hide();
    PANELIMMAGINETARGA->show();
    m_prova->VISUALIZZA_PULSANTI(" ", " ", " ", "F4 - USCITA");
}

void TFORMPROVAPIASTRE::LbStaticText23Click()
{
    if (LbStaticText23->isHidden())
        return;
    m_panelStaz2 = LbStaticText23->text() == QLatin1String("2");
    LbStaticText23->setText(m_panelStaz2 ? QStringLiteral("1") : QStringLiteral("2"));
    m_finale.LABSTAZ.testo = m_servizi.TRADUCI(m_panelStaz2 ? QStringLiteral("ASSE STAZ 2") : QStringLiteral("ASSE STAZ 1"));
    mostraFinale();
}

void TFORMPROVAPIASTRE::lblImpostaFrenoSoccorsoClick()
{
    TSoccorso dialogo(m_prova->programma.VEICOLOINESAME, *this, this);
    dialogo.tipoProvafreni = QStringLiteral("PIASTRE");
    dialogo.traduciFinestra = [this](QWidget* w) { m_servizi.Imposta_lingua_programma(w); };
    dialogo.esegui();
}

void TFORMPROVAPIASTRE::CALCOLO_EFFICIENZA() { m_prova->CALCOLO_EFFICIENZA(); }

void TFORMPROVAPIASTRE::VISUALIZZA_RIEPILOGO_FINALE() { m_prova->VISUALIZZA_RIEPILOGO_FINALE(); }

void TFORMPROVAPIASTRE::VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO() { m_prova->VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO(); }

void TFORMPROVAPIASTRE::chiusuraAutomatica() { Timerchiudi->start(); }

void TFORMPROVAPIASTRE::TimerchiudiTimer()
{
    Timerchiudi->stop();
    m_prova->TimerchiudiTimer();
}

void TFORMPROVAPIASTRE::mostraVelocita(const QString& testo)
{
    VELOCITA->setText(testo);
    VELOCITA->show();
}

void TFORMPROVAPIASTRE::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1: case Qt::Key_1: m_prova->tastoCifra(1); return;
    case Qt::Key_F2: case Qt::Key_2: m_prova->tastoCifra(2); return;
    case Qt::Key_F3: case Qt::Key_3: m_prova->tastoCifra(3); return;
    case Qt::Key_F4: case Qt::Key_4: m_prova->tastoCifra(4); return;
    case Qt::Key_Escape: m_prova->ESC(); return;
    default: QDialog::keyPressEvent(e);
    }
}

void TFORMPROVAPIASTRE::closeEvent(QCloseEvent* e)
{
    // Closing the window is Esc: the running test unwinds and its motors and lines close.
    if (m_prova->inEsecuzione) {
        m_prova->ESC();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TFORMPROVAPIASTRE::mousePressEvent(QMouseEvent* e)
{
    if (PANELIMMAGINETARGA->isVisible())
        PANELIMMAGINETARGA->hide();
    QDialog::mousePressEvent(e);
}

void TFORMPROVAPIASTRE::mostraTesti(const QString& t1, const QString& t2, const QString& t3)
{
    const std::array<QString, 3> t{t1, t2, t3};
    for (std::size_t i = 0; i < 3; ++i)
        TESTOCENTRALE[i]->setText(t[i]);
    adattaCaratteri({{TESTOCENTRALE[0], TESTOCENTRALE[1], TESTOCENTRALE[2]}});
}

void TFORMPROVAPIASTRE::mostraPulsanti(const std::array<QString, 4>& d)
{
    for (std::size_t i = 0; i < 4; ++i) {
        PULSANTE[i]->setText(d[i]);
        PULSANTE[i]->setEnabled(!d[i].trimmed().isEmpty());
    }
}

void TFORMPROVAPIASTRE::mostraTitolo(const QString& testo)
{
    TITOLO->setText(testo);
    TITOLO->show();
    // The prompt to leave the plates is orange (it blinks while the boards wait).
    if (testo == m_servizi.TRADUCI(QStringLiteral("SCENDERE DALLE PIATTAFORME")))
        TITOLO->setStyleSheet(QStringLiteral("color: rgb(255,128,0)"));
    else
        TITOLO->setStyleSheet({});
}

void TFORMPROVAPIASTRE::mostraPedometri(bool visibili)
{
    PEDSX->setVisible(visibili);
    PEDDX->setVisible(visibili);
}

void TFORMPROVAPIASTRE::valoriPedometri(int ped1, int ped2)
{
    PEDSX->setNum(ped1);
    PEDDX->setNum(ped2);
}

int TFORMPROVAPIASTRE::consenso_proseguire(const QString& msg1, const QString& msg2)
{
    return confermaNelForm(msg1, msg2, true);
}

int TFORMPROVAPIASTRE::confermaNelForm(const QString& msg1, const QString& msg2, bool siNo)
{
    if (m_conferma)
        return 0;
    PANELMESSAGGICONFERMA->show();
    auto* frame = new TFRAMECONFERMAMESSAGGIO(PANELMESSAGGICONFERMA);
    m_conferma = frame;
    PANELMESSAGGICONFERMA->layout()->addWidget(frame);
    frame->lingua = m_servizi.CONFIGURAZIONE.LINGUA;
    frame->traduci = [this](const QString& t) { return m_servizi.TRADUCI(t); };
    frame->interrotto = [this] { return !m_prova->PROVAPFRATTIVA; };
    bool flag = false;
    const int r = frame->ShowMessageConferma(flag, msg1, msg2, siNo, siNo, !siNo);
    PANELMESSAGGICONFERMA->hide();
    frame->deleteLater();
    return r;
}

void TFORMPROVAPIASTRE::messaggio(const QString& testo)
{
    platform::messageBox(testo, {}, QMessageBox::Ok, QMessageBox::Information, this);
}

void TFORMPROVAPIASTRE::richiestaChiusura()
{
    m_chiudi = true;
    if (!m_prova->inEsecuzione)
        QTimer::singleShot(0, this, [this] { accept(); });
}

void TFORMPROVAPIASTRE::mostraRiepilogoFinale(const TRIEPILOGOFINALE& r, const QString&)
{
    m_finale = r;
    m_panelStaz2 = false;
    // A second parking axle: the label switches the parking summary between the two.
    const bool dueAssi = r.PANELSTAZ && r.FRENO_SXSTAZ2.visibile && !r.FRENO_SXSTAZ2.vuota();
    LbStaticText23->setText(QStringLiteral("2"));
    LbStaticText23->setVisible(dueAssi && !r.autocarro);
    mostraFinale();
}

void TFORMPROVAPIASTRE::mostraFinale()
{
    const TRIEPILOGOFINALE& r = m_finale;
    QStringList righe;
    auto riga = [&righe](std::initializer_list<const TCELLA*> celle) {
        QStringList t;
        for (const TCELLA* c : celle)
            if (c->visibile && !c->vuota())
                t << c->testo;
        if (!t.isEmpty())
            righe << t.join(QStringLiteral("  "));
    };
    if (r.autocarro) {
        for (const auto& a : r.righe)
            riga({&a.lblAsse, &a.massaTot, &a.frenoSx, &a.frenoDx, &a.diss, &a.effSx, &a.effDx});
        for (const auto& a : r.righeStaz)
            riga({&a.lblAsse, &a.frenoSx, &a.frenoDx, &a.diss});
        riga({&r.massaTotaleKg, &r.EFFTOTALESERVIZIOAUTOCARRO, &r.EFFTOTALESTAZAUTOCARRO});
        riga({&r.ESITOFINALEAUTOCARRO});
    } else {
        riga({&r.PESO_SX1, &r.FRENO_SX1, &r.EFF_SX1, &r.FRENO_DISS1, &r.FRENO_DX1, &r.EFF_DX1});
        riga({&r.PESO_SX2, &r.FRENO_SX2, &r.EFF_SX2, &r.FRENO_DISS2, &r.FRENO_DX2, &r.EFF_DX2});
        if (m_panelStaz2)
            riga({&r.LABSTAZ, &r.FRENO_SXSTAZ2, &r.EFF_SXSTAZ2, &r.FRENO_DISSSTAZ2, &r.FRENO_DXSTAZ2, &r.EFF_DXSTAZ2});
        else
            riga({&r.LABSTAZ, &r.FRENO_SXSTAZ, &r.EFF_SXSTAZ, &r.FRENO_DISSSTAZ, &r.FRENO_DXSTAZ, &r.EFF_DXSTAZ});
        riga({&r.TipoPed1, &r.PED1, &r.TipoPed2, &r.PED2});
        riga({&r.PESOTOTALEKG, &r.EFFTOTALESERVIZIO, &r.ESITOEFFSERVIZIO});
        riga({&r.EFFTOTALESTAZ, &r.ESITOEFFSTAZ});
        riga({&r.ESITOFINALE});
    }
    RIEPILOGOFINALE->setPlainText(righe.join('\n'));
    RIEPILOGOFINALE->show();
    const QString& categoria = m_prova->programma.VEICOLOINESAME.CATEGORIA;
    lblImpostaFrenoSoccorso->setVisible(categoria == QLatin1String("AUTO") || categoria == QLatin1String("AUTOCARRO"));
    Image1->show();
    PIATTAFORMA->hide();
}

void TFORMPROVAPIASTRE::mostraPiattaforma(bool visibile, int numPiastre)
{
    PIATTAFORMA->setVisible(visibile);
    auto* g = static_cast<QGridLayout*>(PIATTAFORMA->layout());
    if (g->count() > 0)
        return;
    // Front row left, centre, right; rear row the same: 2, 4 or 6 plates.
    const int colonne = numPiastre >= 6 ? 3 : 2;
    const int righe = numPiastre <= 2 ? 1 : 2;
    int n = 1;
    for (int r = 0; r < righe; ++r)
        for (int c = 0; c < colonne; ++c, ++n) {
            auto* p = new QLabel(QStringLiteral("P.%1 / F.%1").arg(n), PIATTAFORMA);
            p->setFrameShape(QFrame::Box);
            p->setAlignment(Qt::AlignCenter);
            g->addWidget(p, r, c);
        }
}

void TFORMPROVAPIASTRE::canalePiattaforma(int canale, bool ricevuto)
{
    auto* g = static_cast<QGridLayout*>(PIATTAFORMA->layout());
    const int piastra = (canale + 1) / 2;
    if (piastra < 1 || piastra > g->count())
        return;
    if (auto* l = qobject_cast<QLabel*>(g->itemAt(piastra - 1)->widget()))
        l->setStyleSheet(ricevuto ? QStringLiteral("background: green; color: white")
                                  : QStringLiteral("background: yellow; color: black"));
}

void TFORMPROVAPIASTRE::mostraRiepilogoPasso(const TRIEPILOGOPASSOPIASTRE& r, bool visibile)
{
    if (visibile) {
        QStringList righe{r.TITOLO_RIEPILOGO.testo,
                          r.LABEFFSERV.testo + " " + r.EFFSERV.testo,
                          r.LABDISSANT.testo + " " + r.DISSANT.testo,
                          r.LABDISSPOS.testo + " " + r.DISSPOS.testo,
                          r.LABELPED1.testo + " " + r.PED1PARZIALE.testo,
                          r.MESSVELOCITA.testo};
        RIEPILOGO->setPlainText(righe.join('\n'));
        VELOCITA->setText(r.VELOCITA.testo);
    }
    RIEPILOGO->setVisible(visibile);
    VELOCITA->setVisible(visibile && r.VELOCITA.visibile && !r.VELOCITA.vuota());
}

void TFORMPROVAPIASTRE::mostraFotoTarga(const QString& targa, const QString& riconosciuta, bool ok, const QString& foto)
{
    TARGAINSERITA->setText(targa);
    TARGARICONOSCIUTA->setText(riconosciuta);
    TARGARICONOSCIUTA->setStyleSheet(ok ? QStringLiteral("background: green; color: white")
                                        : QStringLiteral("background: red; color: yellow"));
    IMMAGINETARGA->setPixmap(foto.isEmpty() ? QPixmap() : QPixmap(foto));
    PANELIMMAGINETARGA->show();
    raise();
    activateWindow();
}

void TFORMPROVAPIASTRE::nascondiFotoTarga() { PANELIMMAGINETARGA->hide(); }

bool TFORMPROVAPIASTRE::fotoTargaVisibile() const { return PANELIMMAGINETARGA->isVisible(); }

QString TFORMPROVAPIASTRE::chiediNota(const QString& motivo, const QString& nota)
{
    return notaStazionamento(this, motivo, nota);
}
