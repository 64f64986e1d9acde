// Translation of texts through the message table and of whole forms through LANGUAGE, by
// the main form and by the translator component.
#include "store/database.h"
#include "store/dm.h"
#include "app/forminiziale.h"
#include "store/multilanguage.h"
#include "testutil.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class Traduzione : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = testutil::freshDir(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        dataDir = home + "/DATABASX";
        dm = std::make_unique<TDM>();
        dm->setDatabaseFolder(dataDir);
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(*dm));
        ASSERT_TRUE(dm->MESSAGETEXT.open());
        ASSERT_TRUE(dm->LANGUAGE.open());
        // ITA, ENG, ESP, SRP
        messaggio("Conferma", "Confirm", "Confirmar", "Potvrdi");
        messaggio("Annulla", "", "", "");
        messaggio("Peso", "Weight", "Peso", "Tezina");
        messaggio("Prova freni", "Brake test", "", "");
        form = std::make_unique<TFORMINIZIALE>();
        setLingua(2057);
    }

    void TearDown() override
    {
        form.reset();
        dm.reset();
    }

    void exec(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q(dm->database());
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }

    void messaggio(const QString& ita, const QString& eng, const QString& esp, const QString& srp)
    {
        exec("INSERT INTO MESSAGETEXT (ITA, ENG, ESP, SRP) VALUES (?, ?, ?, ?)", {ita, eng, esp, srp});
    }

    void proprieta(const QString& formName, const QString& object, const QString& property)
    {
        exec("INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES (?, ?, ?)", {formName, object, property});
    }

    int righe(const QString& ita = {})
    {
        QSqlQuery q(dm->database());
        if (ita.isNull()) {
            q.exec("SELECT COUNT(*) FROM MESSAGETEXT");
        } else {
            q.prepare("SELECT COUNT(*) FROM MESSAGETEXT WHERE ITA = ?");
            q.addBindValue(ita);
            q.exec();
        }
        return q.next() ? q.value(0).toInt() : -1;
    }

    void setLingua(int lingua)
    {
        TDBTable& conf = dm->CONFIGURAZIONE;
        conf.first();
        conf.edit();
        conf.fieldByName("LINGUA").setAsInteger(lingua);
        ASSERT_TRUE(conf.post());
    }

    QString home, dataDir;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFORMINIZIALE> form;
};

// A small dialog whose texts LANGUAGE lists.
struct FormProva {
    QDialog dialog;
    QLabel* label;
    QLabel* numero;
    QPushButton* ok;
    QComboBox* lista;
    QLineEdit* edit;
    QTabWidget* schede;
    QWidget* pagina;
    QFrame* pannello;     // a panel with its title above it
    QLabel* titolo;
    QComboBox* scelta;    // a choice with its caption beside it
    QLabel* didascalia;

    FormProva()
    {
        dialog.setObjectName("FormProva");
        dialog.setWindowTitle("Prova freni");
        auto* l = new QVBoxLayout(&dialog);
        label = new QLabel("Peso", &dialog);
        label->setObjectName("Label1");
        numero = new QLabel("123", &dialog);
        numero->setObjectName("LBLNUMERO");
        ok = new QPushButton("Conferma", &dialog);
        ok->setObjectName("BTNOK");
        lista = new QComboBox(&dialog);
        lista->setObjectName("CBLISTA");
        lista->addItems({"Conferma", "Annulla", "Peso"});
        edit = new QLineEdit(&dialog);
        edit->setObjectName("EDPESO");
        edit->setToolTip("Peso");
        edit->setText("Peso");
        schede = new QTabWidget(&dialog);
        pagina = new QWidget;
        pagina->setObjectName("TabSheet1");
        schede->addTab(pagina, "Conferma");
        pannello = new QFrame(&dialog);
        pannello->setObjectName("Panel3");
        titolo = new QLabel("Peso", &dialog);
        titolo->setBuddy(pannello);
        scelta = new QComboBox(&dialog);
        scelta->setObjectName("SELZINE");
        scelta->addItems({"Annulla"});
        didascalia = new QLabel("Conferma", &dialog);
        didascalia->setBuddy(scelta);
        for (QWidget* w : std::initializer_list<QWidget*>{label, numero, ok, lista, edit, schede, titolo, pannello,
                                                          didascalia, scelta})
            l->addWidget(w);
    }
};

} // namespace

TEST_F(Traduzione, TextsThroughTheMessageTable)
{
    struct Caso {
        int lingua;
        QString testo;
        QString atteso;
    };
    const Caso casi[] = {
        {2057, "Conferma", "Confirm"},
        {2057, "  Conferma\t ", "Confirm"},      // blanks and control characters trimmed
        {2057, "Annulla", "Annulla"},            // empty target column: the source text
        {2057, "Confirm", "Confirm"},            // already in the target language
        {2057, "123", ""},                       // no letter: empty, nothing added
        {2057, "-", ""},
        {2057, "", ""},
        {1031, "Conferma", "Confirm"},           // a language without a code: English
        {2074, "Conferma", "Potvrdi"},
        {1034, "Conferma", "Confirmar"},
        {1040, "Conferma", "Conferma"},
    };
    const int prima = righe();
    for (const Caso& c : casi) {
        setLingua(c.lingua);
        EXPECT_EQ(form->TRADUCI(c.testo), c.atteso) << c.lingua << " " << c.testo.toStdString();
    }
    EXPECT_EQ(righe(), prima);
    EXPECT_EQ(form->LINGUAPREC, "ITA");
}

TEST_F(Traduzione, UnknownTextsAreAddedOnceWithoutBlanksAndNeverWithDigits)
{
    const int prima = righe();
    EXPECT_EQ(form->TRADUCI("  Testo nuovo  "), "Testo nuovo");
    EXPECT_EQ(righe(), prima + 1);
    EXPECT_EQ(righe("Testo nuovo"), 1);
    EXPECT_EQ(form->TRADUCI("Testo nuovo"), "Testo nuovo");
    EXPECT_EQ(righe(), prima + 1);
    {
        QSqlQuery q(dm->database());
        q.exec("SELECT ENG, ESP, SRP, FRA, POR, MAG FROM MESSAGETEXT WHERE ITA = 'Testo nuovo'");
        ASSERT_TRUE(q.next());
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(q.value(i).toString().isEmpty()) << i;
    }

    // A text with a number is returned as it is but never stored: one row per axle would
    // follow.
    EXPECT_EQ(form->TRADUCI("Asse 1"), "Asse 1");
    EXPECT_EQ(form->TRADUCI("Asse 2"), "Asse 2");
    // Letters outside ASCII do not count as letters.
    EXPECT_EQ(form->TRADUCI(QString::fromUtf8("è")), "");
    EXPECT_EQ(righe(), prima + 1);

    // The component adds unknown texts in the same way.
    tmultilanguage tr;
    tr.setData_dir(dataDir);
    tr.setLingua(2057);
    EXPECT_EQ(tr.TRADUCI("Altro testo"), "Altro testo");
    EXPECT_EQ(tr.TRADUCI("Altro testo"), "Altro testo");
    EXPECT_EQ(tr.TRADUCI("Asse 3"), "Asse 3");
    dm->MESSAGETEXT.close();
    EXPECT_EQ(righe(), prima + 2);
    EXPECT_EQ(righe("Altro testo"), 1);
}

TEST_F(Traduzione, BetweenLanguageCodes)
{
    // The vehicle entry turns a list item shown in English back into Italian.
    EXPECT_EQ(form->TRADUCI_LINGUA("ENG", "ITA", "Confirm"), "Conferma");
    EXPECT_EQ(form->TRADUCI_LINGUA("SRP", "ITA", "Potvrdi"), "Conferma");
    EXPECT_EQ(form->LINGUAPREC, "ITA");

    const std::pair<int, const char*> codici[] = {{1034, "ESP"}, {1036, "FRA"}, {1040, "ITA"},
                                                  {2057, "ENG"}, {2070, "POR"}, {2074, "SRP"},
                                                  {14, ""},      {1031, ""}};
    for (const auto& [lcid, code] : codici) {
        EXPECT_EQ(TFORMINIZIALE::CODICE_LINGUA(lcid), code) << lcid;
        if (*code) {
            EXPECT_EQ(TFORMINIZIALE::LINGUA_TO_CODICE(code), lcid) << code;
        }
    }
    EXPECT_EQ(TFORMINIZIALE::LINGUA_TO_CODICE("eng"), 0);
    EXPECT_EQ(TFORMINIZIALE::LINGUA_TO_CODICE("MAG"), 0);
}

TEST_F(Traduzione, TheComponentTranslatesFromItalianIntoItsOwnLanguage)
{
    tmultilanguage tr;
    EXPECT_EQ(tr.TRADUCI("Conferma"), "");   // no tables yet
    tr.setData_dir(dataDir);
    EXPECT_TRUE(tr.messageText().active());
    EXPECT_TRUE(tr.language().active());

    tr.setLingua(1040);
    EXPECT_EQ(tr.LinguaPrec(), "ENG");   // the previous language had no code
    tr.setLingua(2057);
    EXPECT_EQ(tr.LinguaPrec(), "ITA");
    EXPECT_EQ(tr.TRADUCI("Conferma"), "Confirm");
    EXPECT_EQ(tr.TRADUCITESTO(" Annulla "), "Annulla");
    EXPECT_EQ(tr.TRADUCI("Weight"), "Weight");
    EXPECT_EQ(tr.TRADUCI("123"), "");

    tr.setLingua(1031);
    EXPECT_EQ(tr.LinguaPrec(), "ENG");
    EXPECT_EQ(tr.TRADUCI("Conferma"), "");
    tr.setLingua(14);
    EXPECT_EQ(tr.TRADUCI("Conferma"), "Conferma");   // no Hungarian text: the Italian one

    // A data folder without a database opens nothing and creates nothing.
    tmultilanguage vuoto;
    const QString altro = testutil::freshDir("altro");
    vuoto.setData_dir(altro);
    vuoto.setLingua(2057);
    EXPECT_FALSE(vuoto.messageText().active());
    EXPECT_EQ(vuoto.TRADUCI("Conferma"), "");
    EXPECT_FALSE(QFile::exists(altro + "/" + kDatabaseFileName));
}

TEST_F(Traduzione, TheComponentOpensTablesTheStartUpCreatesAfterItWasPointedAtTheFolder)
{
    // The start-up points the translator at the data folder before the database is created
    // there: the tables made afterwards are opened at their first use.
    const QString cartella = testutil::freshDir("primoAvvio");
    tmultilanguage tr;
    tr.setData_dir(cartella);
    tr.setLingua(2057);
    EXPECT_EQ(tr.TRADUCI("Conferma"), "");
    tr.CHANGE_LANGUAGE(nullptr);
    EXPECT_FALSE(tr.language().active());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "primoAvvio");
        db.setDatabaseName(cartella + "/" + kDatabaseFileName);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE MESSAGETEXT (ID INTEGER PRIMARY KEY AUTOINCREMENT, ITA TEXT, ENG TEXT, "
                           "ESP TEXT, SRP TEXT, FRA TEXT, POR TEXT, MAG TEXT)"));
        ASSERT_TRUE(q.exec("CREATE TABLE Language (ID INTEGER PRIMARY KEY AUTOINCREMENT, FORMNAME TEXT, "
                           "OBJECTNAME TEXT, PROPERTYNAME TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO MESSAGETEXT (ITA, ENG) VALUES ('Conferma', 'Confirm')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("primoAvvio");
    EXPECT_EQ(tr.TRADUCI("Conferma"), "Confirm");
    tr.CHANGE_LANGUAGE(nullptr);
    EXPECT_TRUE(tr.language().active());
}

TEST_F(Traduzione, WholeFormThroughItsLanguageRows)
{
    for (const auto& [object, property] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Label1", "Caption"},
             {"LBLNUMERO", "Caption"},     // "123" translates to nothing: kept
             {"btnok", "Caption"},         // object names compare without case
             {"CBLISTA", "Items"},
             {"EDPESO", "Hint"},
             {"TabSheet1", "Caption"},
             {"Panel3", "Caption"},        // the panel's title label
             {"SELZINE", "Caption"},       // the choice's caption label, not its window title
             {"NONESISTE", "Caption"},     // skipped
             {"Label1", "Pippo"},          // no such property: skipped
             {"Label1", "Font.Name"},      // path that cannot be followed: skipped
         })
        proprieta("FORMPROVA", object, property);
    proprieta("ALTRAFORM", "EDPESO", "Text");

    FormProva f;
    form->Imposta_lingua_programma(&f.dialog);
    EXPECT_EQ(f.dialog.windowTitle(), "Brake test");
    EXPECT_EQ(f.label->text(), "Weight");
    EXPECT_EQ(f.numero->text(), "123");
    EXPECT_EQ(f.ok->text(), "Confirm");
    EXPECT_EQ(f.lista->itemText(0), "Confirm");
    EXPECT_EQ(f.lista->itemText(1), "Annulla");
    EXPECT_EQ(f.lista->itemText(2), "Weight");
    EXPECT_EQ(f.edit->toolTip(), "Weight");
    EXPECT_EQ(f.edit->text(), "Peso");          // listed only for another form
    EXPECT_EQ(f.schede->tabText(0), "Confirm");
    EXPECT_EQ(f.titolo->text(), "Weight");
    EXPECT_EQ(f.didascalia->text(), "Confirm");
    EXPECT_EQ(f.scelta->itemText(0), "Annulla");
    for (QWidget* w : std::initializer_list<QWidget*>{f.pannello, f.scelta})
        EXPECT_EQ(w->windowTitle(), "") << w->objectName().toStdString();

    // Spanish: Imposta_lingua_programma passes "ENG" for it, but the target is the
    // configured language.
    setLingua(1034);
    FormProva h;
    form->Imposta_lingua_programma(&h.dialog);
    EXPECT_EQ(h.ok->text(), "Confirmar");
    EXPECT_EQ(h.schede->tabText(0), "Confirmar");

    // The component translates from Italian.
    FormProva g;
    tmultilanguage tr;
    tr.setData_dir(dataDir);
    tr.setLingua(2074);
    tr.CHANGE_LANGUAGE(&g.dialog);
    EXPECT_EQ(g.ok->text(), "Potvrdi");
    EXPECT_EQ(g.label->text(), "Tezina");
    EXPECT_EQ(g.numero->text(), "123");
    EXPECT_EQ(g.dialog.windowTitle(), "Prova freni");   // no Serbian text: the Italian one
}
