// The remote operator inside the real program: loaded as a Qt input plugin
// ("QT_QPA_GENERIC_PLUGINS=tarviskoperatore:SOCKET" with this folder's build on
// QT_PLUGIN_PATH), it connects to the local socket SOCKET that a test listens on and
// serves one request a line, each answered with one line of JSON:
//
//   stato                 the window on top: {"finestra": class, "nome": object name,
//                         "titolo": title, "pulsanti": [{"nome", "testo", "attivo"}],
//                         "testi": [visible label texts], "etichette": {object name: text}
//                         of the visible labels that have a name, "pid": process id}
//   tasto KEY             KEY (as Qt writes a key sequence: "F3", "Return", "Esc") pressed
//                         and released on the window on top
//   scrivi NOME TEXT      the line edit NOME of that window emptied and TEXT typed into it
//   scegli NOME TEXT      the item TEXT picked in the drop-down NOME of that window
//   spunta NOME 0|1       the check box NOME of that window clicked until it is cleared (0)
//                         or ticked (1)
//
// Every answer has "ok" (false with "errore" when the request could not be done). It
// does what an operator at the keyboard does and nothing else: the program under test is
// the built program, unchanged.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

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
        s["etichette"] = etichette;
        return s;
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
            const QKeySequence sequenza = QKeySequence::fromString(riga.section(' ', 1), QKeySequence::PortableText);
            if (sequenza.isEmpty())
                return errore("unknown key: " + riga.section(' ', 1));
            const QKeyCombination k = sequenza[0];
            const QPointer<QWidget> finestra = w;
            return [finestra, k] {
                if (finestra)
                    QTest::keyClick(finestra.data(), k.key(), k.keyboardModifiers());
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
