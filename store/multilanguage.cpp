// Translation of texts and forms into the configured language.
#include "store/multilanguage.h"

#include "store/database.h"
#include "store/dm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <atomic>
#include <vector>

namespace {

struct Lingua {
    const char* codice;
    int lcid;
    bool soloComponente;
};

constexpr Lingua kLingue[] = {
    {"ITA", 1040, false}, {"ENG", 2057, false}, {"ESP", 1034, false}, {"FRA", 1036, false},
    {"POR", 2070, false}, {"SRP", 2074, false}, {"MAG", 14, true},
};

// Longest text the message table's columns hold.
constexpr int kLunghezzaColonna = 255;

// ---- form properties ----
//
// LANGUAGE names properties as the forms' designer did (Caption, Hint, Text, Items...).
// This table maps them, for each kind of widget, to what holds the text on our widgets;
// the first row whose class the object inherits wins. A name the table does not know is
// looked up among the object's own Qt properties (without regard to case).

enum class Accesso {
    Proprieta,     // one Qt property of text type
    Righe,         // a Qt property holding lines, translated line by line
    VociCombo,     // the items of a combo box
    VociLista,     // the items of a list widget
    Didascalia,    // a tab page's tab text, a window's title, else the caption label of the widget
};

struct MappaProprieta {
    const char* nome;
    const char* classe;
    Accesso accesso;
    const char* proprieta;
};

constexpr MappaProprieta kMappa[] = {
    {"Caption", "QGroupBox", Accesso::Proprieta, "title"},
    {"Caption", "QMenu", Accesso::Proprieta, "title"},
    {"Caption", "QAbstractButton", Accesso::Proprieta, "text"},
    {"Caption", "QLabel", Accesso::Proprieta, "text"},
    {"Caption", "QAction", Accesso::Proprieta, "text"},
    {"Caption", "QWidget", Accesso::Didascalia, "windowTitle"},
    {"Title", "QGroupBox", Accesso::Proprieta, "title"},
    {"Title", "QMenu", Accesso::Proprieta, "title"},
    {"Hint", "QWidget", Accesso::Proprieta, "toolTip"},
    {"Hint", "QAction", Accesso::Proprieta, "toolTip"},
    {"Text", "QPlainTextEdit", Accesso::Proprieta, "plainText"},
    {"Text", "QTextEdit", Accesso::Proprieta, "plainText"},
    {"Text", "QObject", Accesso::Proprieta, "text"},
    {"Lines", "QPlainTextEdit", Accesso::Righe, "plainText"},
    {"Lines", "QTextEdit", Accesso::Righe, "plainText"},
    {"Items", "QComboBox", Accesso::VociCombo, nullptr},
    {"Items", "QListWidget", Accesso::VociLista, nullptr},
};

struct ProprietaTesto {
    Accesso accesso = Accesso::Proprieta;
    QByteArray nome;
};

// The Qt property of `obj` named `nome` without regard to case; invalid when none.
QMetaProperty proprietaQt(const QObject* obj, const QString& nome)
{
    const QMetaObject* mo = obj->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (nome.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

QTabWidget* schedaDi(const QWidget* w);

// The label that shows the caption of `w` beside it (the label whose buddy `w` is): a panel's
// title, the title of a choice drawn as a drop-down box.
QLabel* etichettaDi(const QWidget* w)
{
    for (QLabel* l : w->window()->findChildren<QLabel*>())
        if (l->buddy() == w)
            return l;
    return nullptr;
}

// The text property `nome` of `obj`, and the object that holds it: the caption of a control
// that shows no caption of its own is the text of its caption label. False when there is
// none: a window title of a widget inside the form is shown nowhere.
bool trovaProprieta(QObject*& obj, const QString& nome, ProprietaTesto* out)
{
    for (const MappaProprieta& m : kMappa) {
        if (nome.compare(QLatin1String(m.nome), Qt::CaseInsensitive) != 0 || !obj->inherits(m.classe))
            continue;
        out->accesso = m.accesso;
        out->nome = m.proprieta ? QByteArray(m.proprieta) : QByteArray();
        if (m.accesso == Accesso::Didascalia) {
            auto* w = static_cast<QWidget*>(obj);
            if (w->isWindow() || schedaDi(w))
                return true;
            QLabel* l = etichettaDi(w);
            if (!l)
                return false;
            obj = l;
            out->accesso = Accesso::Proprieta;
            out->nome = QByteArrayLiteral("text");
        }
        return true;
    }
    const QMetaProperty p = proprietaQt(obj, nome);
    if (!p.isValid() || !p.isReadable() || !p.isWritable() || p.metaType().id() != QMetaType::QString)
        return false;
    out->accesso = Accesso::Proprieta;
    out->nome = p.name();
    return true;
}

QTabWidget* schedaDi(const QWidget* w)
{
    // A page of a tab widget sits in the tab widget's stack.
    if (!w->parentWidget())
        return nullptr;
    auto* tab = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
    return tab && tab->indexOf(const_cast<QWidget*>(w)) >= 0 ? tab : nullptr;
}

QStringList leggi(QObject* obj, const ProprietaTesto& p)
{
    switch (p.accesso) {
    case Accesso::Proprieta:
        return {obj->property(p.nome.constData()).toString()};
    case Accesso::Righe:
        return obj->property(p.nome.constData()).toString().split('\n');
    case Accesso::VociCombo: {
        auto* c = static_cast<QComboBox*>(obj);
        QStringList voci;
        for (int i = 0; i < c->count(); ++i)
            voci << c->itemText(i);
        return voci;
    }
    case Accesso::VociLista: {
        auto* l = static_cast<QListWidget*>(obj);
        QStringList voci;
        for (int i = 0; i < l->count(); ++i)
            voci << l->item(i)->text();
        return voci;
    }
    case Accesso::Didascalia: {
        auto* w = static_cast<QWidget*>(obj);
        if (QTabWidget* tab = schedaDi(w))
            return {tab->tabText(tab->indexOf(w))};
        return {w->windowTitle()};
    }
    }
    return {};
}

void scrivi(QObject* obj, const ProprietaTesto& p, const QStringList& testi)
{
    switch (p.accesso) {
    case Accesso::Proprieta:
        obj->setProperty(p.nome.constData(), testi.value(0));
        break;
    case Accesso::Righe:
        obj->setProperty(p.nome.constData(), testi.join('\n'));
        break;
    case Accesso::VociCombo: {
        auto* c = static_cast<QComboBox*>(obj);
        for (int i = 0; i < c->count() && i < testi.size(); ++i)
            c->setItemText(i, testi[i]);
        break;
    }
    case Accesso::VociLista: {
        auto* l = static_cast<QListWidget*>(obj);
        for (int i = 0; i < l->count() && i < testi.size(); ++i)
            l->item(i)->setText(testi[i]);
        break;
    }
    case Accesso::Didascalia: {
        auto* w = static_cast<QWidget*>(obj);
        if (QTabWidget* tab = schedaDi(w))
            tab->setTabText(tab->indexOf(w), testi.value(0));
        else
            w->setWindowTitle(testi.value(0));
        break;
    }
    }
}

// One step of a property path: the object an object-valued property holds, or else the
// direct child of that name (a part of a control that the forms' designer reached as an
// object-valued property is, on our widgets, a child object of that name).
QObject* passo(QObject* obj, const QString& nome)
{
    const QMetaProperty p = proprietaQt(obj, nome);
    if (p.isValid() && p.isReadable()) {
        const QVariant v = p.read(obj);
        if (v.canConvert<QObject*>())
            return v.value<QObject*>();
        return nullptr;
    }
    for (QObject* c : obj->children())
        if (c->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}


} // namespace

namespace lingue {

QString nomeForm(const QWidget* form)
{
    QString nome = form->objectName();
    if (nome.isEmpty()) {
        nome = QString::fromLatin1(form->metaObject()->className());
        if (nome.startsWith('T'))
            nome.remove(0, 1);
    }
    return nome.toUpper();
}

QString codice(int lcid, bool conUngherese)
{
    for (const Lingua& l : kLingue)
        if (l.lcid == lcid && (conUngherese || !l.soloComponente))
            return QString::fromLatin1(l.codice);
    return {};
}

QString trimTesto(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

bool haLettera(const QString& text)
{
    for (QChar c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

bool daAggiungere(const QString& text)
{
    if (!haLettera(text) || text.size() > kLunghezzaColonna)
        return false;
    for (QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

int lcid(const QString& codice)
{
    for (const Lingua& l : kLingue)
        if (!l.soloComponente && codice == QLatin1String(l.codice))
            return l.lcid;
    return 0;
}

QString traduciTesto(TDBTable& mt, const QString& sorgente, const QString& destinazione, const QString& testo,
                     bool indici)
{
    const QString t = trimTesto(testo);
    const auto cerca = [&](const QString& colonna) {
        if (!mt.hasField(colonna))
            return false;
        if (indici)
            mt.setIndexName(VerificaIndice(mt, colonna, 1));
        mt.setFilter(quotedIdentifier(colonna) + " = ?", {t});
        mt.setFiltered(true);
        if (!mt.active() && !mt.open())
            return false;
        mt.first();
        return !mt.eof();
    };

    if (cerca(sorgente)) {
        const QString v = mt.fieldByName(destinazione).asString();
        return v.isEmpty() ? mt.fieldByName(sorgente).asString() : v;
    }
    if (cerca(destinazione))
        return mt.fieldByName(destinazione).asString();

    // Unknown: kept as it is when it holds a letter, and stored so that the table can be
    // completed later. Mends input handled unsafely and corrupted data, of storing every such text: a text with a digit (a
    // message built with a measured value or a count) added one row per value, so the
    // table, which nothing ever empties, grew without bound at every test; and a text
    // longer than the column was stored cut short, a row its own lookup never finds, so
    // the same text was stored again at every call.
    if (!haLettera(t))
        return {};
    if (daAggiungere(t) && mt.active() && mt.append()) {
        mt.fieldByName("ITA").setAsString(t);
        if (!mt.post())
            mt.cancel();
        mt.close();
        mt.open();
    }
    return t;
}

void traduciForm(QWidget* form, TDBTable& language, const std::function<QString(const QString&)>& traduci,
                 bool ordineIndice, bool eventi)
{
    if (!form)
        return;
    QPointer<QWidget> guardia(form);

    const QString titolo = form->windowTitle();
    if (!titolo.isEmpty()) {
        const QString tradotto = traduci(titolo);
        if (!tradotto.isEmpty())
            form->setWindowTitle(tradotto);
    }

    if (ordineIndice)
        language.setIndexName(VerificaIndice(language, "FORMNAME", 1));
    language.setFilter("\"FORMNAME\" = ?", {nomeForm(form)});
    language.setFiltered(true);
    if (!language.active() && !language.open())
        return;

    // The rows are taken first: while events run between rows another form may translate
    // itself through the same table.
    struct Riga {
        QString oggetto;
        QString proprieta;
    };
    std::vector<Riga> righe;
    for (language.first(); !language.eof(); language.next())
        righe.push_back({language.fieldByName("OBJECTNAME").asString(), language.fieldByName("PROPERTYNAME").asString()});
    if (righe.empty())
        return;

    QHash<QString, QPointer<QObject>> figli;
    for (QObject* o : form->findChildren<QObject*>()) {
        const QString chiave = o->objectName().toLower();
        if (!chiave.isEmpty() && !figli.contains(chiave))
            figli.insert(chiave, o);
    }

    for (const Riga& r : righe) {
        if (eventi)
            QCoreApplication::processEvents();
        if (!guardia)
            return;
        QObject* obj = figli.value(r.oggetto.toLower());
        if (!obj)
            continue;
        const QStringList parti = r.proprieta.split('.');
        for (int i = 0; obj && i < parti.size() - 1; ++i)
            obj = passo(obj, parti[i]);
        ProprietaTesto p;
        if (!obj || !trovaProprieta(obj, parti.last(), &p))
            continue;
        QStringList testi = leggi(obj, p);
        bool cambiato = false;
        for (QString& s : testi) {
            if (s.isEmpty())
                continue;
            // A text whose translation comes back empty (a number, a unit sign or a dash
            // the table does not hold) keeps its value. Mends a plainly wrong result: written
            // back, the empty text blanked a value the form shows, and the component, whose
            // every translation is empty while its language has no code or its message
            // table is not open, blanked every caption the form lists.
            const QString tradotto = traduci(s);
            if (!tradotto.isEmpty() && tradotto != s) {
                s = tradotto;
                cambiato = true;
            }
        }
        if (cambiato)
            scrivi(obj, p, testi);
    }
}

} // namespace lingue

// ---- the component ----

namespace {
std::atomic<int> g_nextTraduttore{1};
}

tmultilanguage::tmultilanguage(QObject* owner)
    : QObject(owner), m_connection(QString("tarvisk-traduttore-%1").arg(g_nextTraduttore.fetch_add(1)))
{
    setObjectName("TRADUTTORE");
    const TableDef* mt = findTable("MESSAGETEXT");
    const TableDef* lang = findTable("LANGUAGE");
    m_messageText.setTableName(mt ? mt->tableName : "MESSAGETEXT");
    m_language.setTableName(lang ? lang->tableName : "Language");
}

tmultilanguage::~tmultilanguage()
{
    m_messageText.close();
    m_language.close();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

void tmultilanguage::setLingua(int lingua)
{
    const QString prec = lingue::codice(m_lingua, true);
    m_linguaPrec = prec.isEmpty() ? QStringLiteral("ENG") : prec;
    m_lingua = lingua;
}

void tmultilanguage::setData_dir(const QString& folder)
{
    m_dataDir = folder;
    m_messageText.close();
    m_language.close();
    {
        QSqlDatabase db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                               : QSqlDatabase::addDatabase("QSQLITE", m_connection);
        db.close();
        db.setDatabaseName(QString(folder).replace('\\', '/') + "/" + kDatabaseFileName);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    }
    m_messageText.setConnectionName(m_connection);
    m_language.setConnectionName(m_connection);
    apri(m_messageText);
    apri(m_language);
}

// A table that was not open is opened at its first use, not only when Data_dir is written:
// the translator is pointed at the data folder before the start-up creates the database and
// brings its tables up to date, so on a first run (or after an update that adds the language
// tables) tables opened only then would stay closed, and every text empty, until the program ends.
bool tmultilanguage::apri(TDBTable& table)
{
    if (table.active())
        return true;
    if (m_dataDir.isEmpty() || !QSqlDatabase::contains(m_connection))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Never create the database file: only an existing one is opened.
    if (!db.isOpen() && (!QFile::exists(db.databaseName()) || !db.open()))
        return false;
    return table.exists() && table.open();
}

QString tmultilanguage::TRADUCI(const QString& testo)
{
    return TRADUCITESTO(testo);
}

QString tmultilanguage::TRADUCITESTO(const QString& testo)
{
    if (m_linguaPrec.isEmpty())
        m_linguaPrec = QStringLiteral("ITA");
    const QString t = lingue::codice(m_lingua, true);
    if (t.isEmpty() || !apri(m_messageText))
        return {};
    return lingue::traduciTesto(m_messageText, QStringLiteral("ITA"), t, testo, true);
}

bool tmultilanguage::CHANGE_LANGUAGE(QWidget* sender)
{
    if (!apri(m_language))
        return false;
    lingue::traduciForm(sender, m_language, [this](const QString& s) { return TRADUCITESTO(s); }, true, false);
    return true;
}

// ---- the main form's translation services ----
