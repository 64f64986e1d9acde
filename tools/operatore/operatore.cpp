// The remote operator inside the real program: loaded as a Qt input plugin
// ("QT_QPA_GENERIC_PLUGINS=tarviskoperatore:SOCKET" with this folder's build on
// QT_PLUGIN_PATH), it connects to the local socket SOCKET that a test listens on and
// serves one request a line, each answered with one line of JSON:
//
//   stato                 the window on top: {"finestra": class, "nome": object name,
//                         "titolo": title, "pulsanti": [{"nome", "testo", "attivo"}],
//                         "testi": [visible label texts], "etichette": {object name: text}
//                         of the visible labels that have a name, "pannelli": [the visible
//                         panels (widgets that hold others) by name], "fuoco": the name
//                         of the control with the focus, "pid": process id}
//   tasto KEY [NOME]      KEY (as Qt writes a key sequence: "F3", "Return", "Esc") pressed
//                         and released as the keyboard does, on the window on top, with
//                         the focus first put on its control NOME when one is named
//   scrivi NOME TEXT      the line edit NOME of that window emptied and TEXT typed into it
//   scegli NOME TEXT      the item TEXT picked in the drop-down NOME of that window
//   spunta NOME 0|1       the check box NOME of that window clicked until it is cleared (0)
//                         or ticked (1)
//   verifica FILE         the window on top checked as it shows (tests/support: its place
//                         on the screen and its size, every text whole and apart from the
//                         others, every chart with its curves), and the screen saved as
//                         the picture FILE: {"difetti": [what is wrong], "finestra": class,
//                         "grafici": the charts on show}
//   provatasti            every enabled button of the window on top whose caption names a
//                         function key ("F4 - USCITA", "PESO (F8)", "Chiudi [F12]"), that
//                         key pressed with the focus on the window and on each control of
//                         it that takes the focus in turn: each press must press the
//                         button. The button does nothing meanwhile (its signals are held
//                         and its press only marked), so the walk changes nothing.
//                         {"prove": presses made, "difetti": [each press that missed]}
//
// Every answer has "ok" (false with "errore" when the request could not be done). It
// does what an operator at the keyboard does and looks at the screen: the program under
// test is the built program, unchanged.

#include "graficivuoti.h"
#include "platform/functionkeys.h"
#include "verificafinestra.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

QJsonArray lista(const QStringList& l)
{
    QJsonArray a;
    for (const QString& s : l)
        a.append(s);
    return a;
}

class Operatore : public QObject {
public:
    explicit Operatore(const QString& socket) : m_nome(socket)
    {
        // The windows are not there yet while the application is being built.
        QTimer::singleShot(0, this, [this] { collega(); });
    }

private:
    // Without the test's socket the operator does nothing.
    void collega()
    {
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] { leggi(); });
        m_socket.connectToServer(m_nome);
    }

    void leggi()
    {
        m_ricevuto += m_socket.readAll();
        for (qsizetype fine = m_ricevuto.indexOf('\n'); fine >= 0; fine = m_ricevuto.indexOf('\n')) {
            const QString riga = QString::fromUtf8(m_ricevuto.left(fine)).trimmed();
            m_ricevuto.remove(0, fine + 1);
            // The answer goes out before a key that opens a modal window runs its loop.
            QJsonObject risposta;
            const std::function<void()> dopo = esegui(riga, risposta);
            m_socket.write(QJsonDocument(risposta).toJson(QJsonDocument::Compact) + '\n');
            m_socket.flush();
            if (dopo)
                QTimer::singleShot(0, this, dopo);
        }
    }

    static QWidget* inCima()
    {
        // A window the platform activated just as it was hidden again stays "active" until
        // another one is: only a shown window is the operator's.
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
            return w;
        if (QWidget* w = QApplication::activeWindow(); w && w->isVisible())
            return w;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    static QJsonObject stato(QWidget* w)
    {
        QJsonObject s;
        s["pid"] = QCoreApplication::applicationPid();
        if (!w)
            return s;
        s["finestra"] = QString::fromLatin1(w->metaObject()->className());
        s["nome"] = w->objectName();
        s["titolo"] = w->windowTitle();
        QJsonArray pulsanti;
        for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(w))
                continue;
            pulsanti.append(QJsonObject{{"nome", b->objectName()}, {"testo", b->text()}, {"attivo", b->isEnabled()}});
        }
        s["pulsanti"] = pulsanti;
        QJsonArray testi;
        QJsonObject etichette;
        for (const QLabel* l : w->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(w) || l->text().trimmed().isEmpty())
                continue;
            testi.append(l->text().trimmed());
            if (!l->objectName().isEmpty())
                etichette[l->objectName()] = l->text().trimmed();
        }
        s["testi"] = testi;
        QJsonArray pannelli;
        for (const QWidget* p : w->findChildren<QWidget*>()) {
            if (p->isWindow() || !p->isVisibleTo(w) || p->objectName().isEmpty() || qobject_cast<const QLabel*>(p)
                || qobject_cast<const QAbstractButton*>(p) || testutil::casella(p)
                || p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
                continue;
            bool dentroCasella = false;
            for (const QWidget* a = p->parentWidget(); a && a != w; a = a->parentWidget())
                dentroCasella = dentroCasella || testutil::casella(a);
            if (!dentroCasella)
                pannelli.append(p->objectName());
        }
        s["pannelli"] = pannelli;
        s["etichette"] = etichette;
        if (const QWidget* f = w->focusWidget())
            s["fuoco"] = f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName();
        return s;
    }

    // As the keyboard: to the window, which hands the key to its shortcuts and to the
    // control with the focus.
    static void premi(QWidget* finestra, const QKeyCombination& k)
    {
        if (QWindow* h = finestra->windowHandle())
            QTest::keyClick(h, k.key(), k.keyboardModifiers());
        else
            QTest::keyClick(finestra, k.key(), k.keyboardModifiers());
    }

    // A keyboard reaches only the window the display has activated, and a window's
    // shortcuts answer only once it is active: a window just shown, or active again after a
    // closed pop-up, is awaited (bounded) as the display's activation comes in on its own
    // time. Still not active then, the keys go all the same and what they did not press is
    // reported. Only for a request answered after its keys: the client sends nothing while
    // it waits, so the wait's events start no other request. The window itself is awaited
    // as the application's active window, which its shortcuts answer to: a dialog's
    // QWindow::isActive() holds as soon as the window it was opened over is active, before
    // the display has given the dialog the focus.
    static void attendiAttiva(QWidget* finestra)
    {
        const QPointer<QWidget> w = finestra;
        if (QApplication::activeWindow() != w)
            static_cast<void>(QTest::qWaitFor([w] { return !w || QApplication::activeWindow() == w; }, 15000));
    }

    // The screen as it shows (the window alone where the platform has no screen to grab).
    static void salvaSchermo(QWidget* w, const QString& file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QPixmap immagine;
        if (QScreen* s = w->screen(); s && QGuiApplication::platformName() == QLatin1String("xcb"))
            immagine = s->grabWindow(0);
        if (immagine.isNull())
            immagine = w->grab();
        immagine.save(file);
    }

    static QJsonObject provaTasti(QWidget* finestra)
    {
        // A key that closes the window instead of pressing its button ends the trial.
        const QPointer<QWidget> w = finestra;
        QStringList difetti;
        int prove = 0;
        QList<QPointer<QWidget>> fuochi{nullptr};   // the window itself, then its controls
        for (QWidget* c : finestra->findChildren<QWidget*>())
            if (!c->isWindow() && c->isVisibleTo(finestra) && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy())
                fuochi << c;
        const QPointer<QWidget> prima = finestra->focusWidget();
        QList<QPointer<QAbstractButton>> bottoni;
        for (QAbstractButton* b : finestra->findChildren<QAbstractButton*>())
            bottoni << b;
        for (const QPointer<QAbstractButton>& b : bottoni) {
            const int tasto = b ? platform::FunctionKeys::keyNamedBy(b->text()) : 0;
            // A key the form leaves unbound presses nothing, whatever the caption says.
            if (!tasto || !b->isVisibleTo(w) || !b->isEnabled() || platform::FunctionKeys::keyUnbound(b))
                continue;
            const QString nomeTasto = QKeySequence(tasto).toString();
            for (qsizetype i = 0; i < fuochi.size(); ++i) {
                QWidget* c = fuochi[i];
                if (i > 0 && !c)
                    continue;   // gone meanwhile
                if (c) {
                    c->setFocus(Qt::TabFocusReason);
                    if (w->focusWidget() != c)
                        continue;   // it does not take the focus now
                } else if (QWidget* f = w->focusWidget()) {
                    f->clearFocus();
                }
                const QString dove = c ? testutil::nomeWidget(c) + " (" + c->metaObject()->className() + ")"
                                       : QStringLiteral("the window");
                // The button is only marked as pressed: its signals are held.
                const QPointer<QAbstractButton>& guardia = b;
                const bool spuntabile = b->isCheckable(), spuntato = b->isChecked();
                b->setCheckable(true);
                const bool bloccato = b->blockSignals(true);
                attendiAttiva(w);
                premi(w, QKeyCombination(Qt::NoModifier, static_cast<Qt::Key>(tasto)));
                ++prove;
                if (!w || !guardia) {
                    difetti << nomeTasto + " with the focus on " + dove + " closed the window or took the button away";
                    return {{"prove", prove}, {"difetti", lista(difetti)}};
                }
                const bool premuto = b->isChecked() != spuntato;
                b->setChecked(spuntato);
                b->blockSignals(bloccato);
                b->setCheckable(spuntabile);
                if (QWidget* lista = QApplication::activePopupWidget()) {
                    difetti << nomeTasto + " with the focus on " + dove + " opened " + lista->metaObject()->className();
                    lista->close();
                }
                if (!premuto)
                    difetti << QStringLiteral("%1 with the focus on %2 did not press %3 \"%4\"")
                                   .arg(nomeTasto, dove, testutil::nomeWidget(b), b->text());
            }
        }
        if (prima)
            prima->setFocus(Qt::OtherFocusReason);
        return {{"prove", prove}, {"difetti", lista(difetti)}};
    }

    // Does the request, or says what is left to do once the answer has gone out.
    static std::function<void()> esegui(const QString& riga, QJsonObject& risposta)
    {
        const QString comando = riga.section(' ', 0, 0);
        const QString nome = riga.section(' ', 1, 1);
        QWidget* w = inCima();
        risposta["ok"] = true;
        const auto errore = [&](const QString& testo) {
            risposta["ok"] = false;
            risposta["errore"] = testo;
            return std::function<void()>();
        };
        if (comando == "stato") {
            const QJsonObject s = stato(w);
            for (auto it = s.begin(); it != s.end(); ++it)
                risposta[it.key()] = it.value();
            return {};
        }
        if (!w)
            return errore("no window");
        if (comando == "tasto") {
            const QKeySequence sequenza = QKeySequence::fromString(nome, QKeySequence::PortableText);
            if (sequenza.isEmpty())
                return errore("unknown key: " + nome);
            const QString controllo = riga.section(' ', 2, 2);
            if (!controllo.isEmpty()) {
                auto* c = w->findChild<QWidget*>(controllo);
                if (!c || !c->isVisibleTo(w) || !c->isEnabled())
                    return errore("no control " + controllo);
                c->setFocus(Qt::TabFocusReason);
                if (w->focusWidget() != c)
                    return errore(controllo + " does not take the focus");
            }
            const QKeyCombination k = sequenza[0];
            const QPointer<QWidget> finestra = w;
            return [finestra, k] {
                if (finestra)
                    premi(finestra.data(), k);
            };
        }
        if (comando == "scrivi") {
            auto* e = w->findChild<QLineEdit*>(nome);
            if (!e || !e->isVisibleTo(w) || !e->isEnabled())
                return errore("no line edit " + nome);
            e->setFocus(Qt::OtherFocusReason);
            // Emptied as any box allows: from its end, one backspace a character (a box
            // that takes digits only refuses the select-all and delete keys).
            QTest::keyClick(e, Qt::Key_End);
            for (qsizetype i = e->text().size(); i > 0; --i)
                QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, riga.section(' ', 2));
            risposta["testo"] = e->text();
            return {};
        }
        if (comando == "scegli") {
            auto* c = w->findChild<QComboBox*>(nome);
            const int i = c ? c->findText(riga.section(' ', 2)) : -1;
            if (!c || i < 0 || !c->isEnabled())
                return errore("no item " + riga.section(' ', 2) + " in " + nome);
            c->setFocus(Qt::OtherFocusReason);
            c->setCurrentIndex(i);
            emit c->activated(i);
            return {};
        }
        if (comando == "verifica") {
            const QString file = riga.section(' ', 1);
            if (file.isEmpty())
                return errore("no picture file named");
            QApplication::processEvents();
            const QStringList difetti = testutil::difettiFinestra(*w) + testutil::graficiVuoti(w);
            salvaSchermo(w, file);
            risposta["finestra"] = QString::fromLatin1(w->metaObject()->className());
            risposta["difetti"] = lista(difetti);
            risposta["grafici"] = testutil::graficiVisibili(w);
            return {};
        }
        if (comando == "provatasti") {
            if (qobject_cast<QMessageBox*>(w))
                return errore("a message box names no function key");
            const QJsonObject p = provaTasti(w);
            for (auto it = p.begin(); it != p.end(); ++it)
                risposta[it.key()] = it.value();
            return {};
        }
        if (comando == "spunta") {
            auto* c = w->findChild<QCheckBox*>(nome);
            if (!c || !c->isVisibleTo(w) || !c->isEnabled())
                return errore("no check box " + nome);
            const bool spuntata = riga.section(' ', 2) != QLatin1String("0");
            if (c->isChecked() != spuntata)
                QTest::mouseClick(c, Qt::LeftButton);
            risposta["spuntata"] = c->isChecked();
            return {};
        }
        return errore("unknown request: " + comando);
    }

    QString m_nome;
    QLocalSocket m_socket;
    QByteArray m_ricevuto;
};

class OperatorePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "operatore.json")
public:
    QObject* create(const QString& key, const QString& socket) override
    {
        if (key.compare(QLatin1String("tarviskoperatore"), Qt::CaseInsensitive) != 0 || socket.isEmpty())
            return nullptr;
        return new Operatore(socket);
    }
};

} // namespace

#include "operatore.moc"
