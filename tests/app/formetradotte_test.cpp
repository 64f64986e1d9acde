// The forms in another language, opened as the program opens them, with a language table
// that marks every text it translates ("«text»"): each row of LANGUAGE that names a
// control of a form by the name the form gives it reaches that control's text (a caption
// shown beside its control through the control's name too, never a window title that
// nothing shows), and the firmware update shows no text that did not pass through the
// translation.
#include "app/formarchivioveicoli.h"
#include "app/formbootloader.h"
#include "app/formconfigurazione.h"
#include "app/formdirveicoli.h"
#include "app/forminserimento.h"
#include "app/formlimiti.h"
#include "app/formresponsabiletecnico.h"
#include "app/formattesa.h"
#include "app/formdatiaziendali.h"
#include "app/provarulliapp.h"
#include "app/servizimaschera.h"
#include "benchsim/bootloaderdevice.h"
#include "benchsim/serialdevice.h"
#include "formdb.h"
#include "instruments/connectscheda.h"
#include "platetest/formprovapiastre.h"
#include "provacomune/formnota.h"
#include "modali.h"
#include "platform/clock.h"
#include "provacomune/serviziprova.h"
#include "rollertest/forminserimentopeso.h"
#include "stato/programma.h"
#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/esito.h"
#include "service/formcalibrazionepiastre.h"
#include "service/formcontrolli.h"
#include "service/formdiagnosirulli.h"
#include "testitagliati.h"
#include "../rollertest/provafixtures.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSet>
#include <QTableWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString segnato(const QString& italiano)
{
    return QStringLiteral("\u00AB") + italiano.trimmed() + QStringLiteral("\u00BB");
}

// A text with a letter outside the marks: shown without passing through the translation.
bool nonSegnato(const QString& testo)
{
    QString resto = testo;
    resto.remove(QRegularExpression(QStringLiteral("\u00AB[^\u00BB]*\u00BB")));
    return resto.contains(QRegularExpression(QStringLiteral("\\p{L}")));
}

// One row of LANGUAGE: the form, the control and its property; the Italian text the form
// shows there, and the control that shows it when that is another one (a caption label).
struct VoceLingua {
    const char* form;
    const char* oggetto;
    const char* proprieta;
    const char* italiano;
    const char* mostra = nullptr;
};

// The main form over a fresh database, in English, with the language table of `voci` and a
// message table that marks their texts.
struct FormInInglese : FormConDb {
    explicit FormInInglese(const std::vector<VoceLingua>& voci = {})
    {
        datiCompleti();
        config({{"LINGUA", 2057}});
        for (const VoceLingua& v : voci) {
            esegui("INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES (?, ?, ?)",
                   {QString::fromLatin1(v.form), QString::fromLatin1(v.oggetto), QString::fromLatin1(v.proprieta)});
            segna(QString::fromUtf8(v.italiano));
        }
    }
    // The message table's one row for `italiano`, with its marked text as the English one.
    void segna(const QString& italiano)
    {
        esegui("DELETE FROM MESSAGETEXT WHERE ITA = ?", {italiano.trimmed()});
        esegui("INSERT INTO MESSAGETEXT (ITA, ENG) VALUES (?, ?)", {italiano.trimmed(), segnato(italiano)});
    }
    void esegui(const QString& sql, const QVariantList& valori = {})
    {
        QSqlQuery q(dm.database());
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& v : valori)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
};

QString testoMostrato(QObject* o, const char* proprieta)
{
    if (auto* c = qobject_cast<QComboBox*>(o))   // a drop-down has items and no caption
        return QByteArray(proprieta) == "Items" && c->count() > 0 ? c->itemText(0) : QString();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(o))
        return g->title();
    return {};
}

// What the rows of `voci` for the form `w` did not reach.
QStringList nonRaggiunte(QWidget* w, const std::vector<VoceLingua>& voci)
{
    QStringList difetti;
    const QString nomeForm = w->objectName().toUpper();
    for (const VoceLingua& v : voci) {
        if (nomeForm != QLatin1String(v.form))
            continue;
        const QString dove = nomeForm + "." + v.oggetto + "." + v.proprieta + ": ";
        auto* o = w->findChild<QWidget*>(QString::fromLatin1(v.oggetto));
        QWidget* vista = v.mostra ? w->findChild<QWidget*>(QString::fromLatin1(v.mostra)) : o;
        // The caption of a control that shows none of its own: its caption label.
        if (!v.mostra && o && testoMostrato(o, "Caption").isEmpty() && QByteArray(v.proprieta) == "Caption")
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->buddy() == o)
                    vista = l;
        if (!o || !vista) {
            difetti << dove + "no such control";
            continue;
        }
        const QString testo = testoMostrato(vista, v.proprieta);
        if (testo != segnato(QString::fromUtf8(v.italiano)))
            difetti << dove + "shows \"" + testo + "\"";
        if (!o->isWindow() && !o->windowTitle().isEmpty())
            difetti << dove + "landed on the window title \"" + o->windowTitle() + "\"";
    }
    return difetti;
}

// The labels, buttons and group boxes of `w` that show a text and have no name: no row of
// LANGUAGE can reach them.
QStringList senzaNome(QWidget* w)
{
    QStringList senza;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const QString testo = testoMostrato(c, "Caption");
        if (!testo.isEmpty() && c->objectName().isEmpty())
            senza << QString::fromLatin1(c->metaObject()->className()) + " \"" + testo + "\"";
    }
    return senza;
}

// Runs `azione` on the next modal form of type W once the rows of `voci` reached its controls
// (a form may translate itself in its activation, letting events run between the rows), or
// after five seconds, when the check then tells what they did not reach.
template <typename W>
void quandoTradotta(const std::vector<VoceLingua>& voci, std::function<void(W*)> azione)
{
    auto inizio = std::make_shared<QElapsedTimer>();
    quandoModale<W>(std::move(azione), [&voci, inizio](W* w) {
        if (!inizio->isValid())
            inizio->start();
        return nonRaggiunte(w, voci).isEmpty() || inizio->elapsed() > 5000;
    });
}

// A roller test form opened with the main form's services as a roller test opens it, for
// the configured edition `paese`.
struct FormRulli {
    std::unique_ptr<TSERVIZIPROVA> servizi;
    std::unique_ptr<TFORMPROVARULLIBASE> form;
};

// The roller test form of `f` as `r`, named `nome`, alone (showing it starts no run) and on
// show: the rows of `voci` reach it.
void mostraFormRulli(FormInInglese& f, int paese, const char* nome, const std::vector<VoceLingua>& voci, FormRulli& r)
{
    r.servizi = serviziProvaRulli(f.form, false);
    r.form = creaFormProvaRulli(f.form, *r.servizi, paese, false);
    ASSERT_EQ(r.form->objectName(), nome);
    r.form->prova().PROVATERMINATA = true;   // the window alone: showing it starts no run
    r.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.form.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(nonRaggiunte(r.form.get(), voci).join('\n').toStdString(), "");
}

} // namespace

// TEST FRENI: the entry form, the technicians list behind its icon and the limits dialog
// behind its button.
TEST(FormeTradotte, TheVehicleFormsReachEveryNamedControl)
{
    const std::vector<VoceLingua> voci = {
        {"FORMINSERIMENTO", "Panel3", "Caption", "Impostazioni Provafreni", "LBIMPOSTAZIONIPROVAFRENI"},
        {"FORMINSERIMENTO", "CBRESPONSABILETECNICO", "Caption", "Operatore", "LBOPERATORE"},
        {"FORMINSERIMENTO", "chkOvalizzazione", "Caption", "Calcolo Ovalizzazione"},
        {"FORMINSERIMENTO", "CKMODALITAQUAD", "Caption", "Modalità QUAD"},
        {"FORMINSERIMENTO", "AVANZAMENTOMANUALE", "Caption", "Avanzamento Manuale"},
        {"FORMINSERIMENTO", "MODALITALATOPERLATO", "Caption", "Modalità lato per lato"},
        {"FORMINSERIMENTO", "SELRUOTAXRUOTA", "Caption", "Modalità ruota per ruota"},
        {"FORMINSERIMENTO", "UTILIZZOMONOASSE", "Caption", "Utilizzo Mono Asse"},
        // The front/rear plate choice: its title, not the drop-down's window title.
        {"FORMINSERIMENTO", "SELZINEPIASTRE", "Caption", "Utilizzo Piastre", "LBSELZINEPIASTRE"},
        {"FORMINSERIMENTO", "UTILIZZOGRUPPOASSI", "Caption", "Utilizzo Gruppo Assi"},
        {"FORMINSERIMENTO", "LBGRUPPOASSE1", "Caption", "1°"},
        {"FORMINSERIMENTO", "LBGRUPPOASSE2", "Caption", "2°"},
        {"FORMINSERIMENTO", "ckLATODESTRO", "Caption", "Lato destro"},
        {"FORMINSERIMENTO", "CBPROVASOS", "Caption", "PROVA SOS"},
        {"FORMINSERIMENTO", "CBPROVADER", "Caption", "PROVA DER"},
        {"FORMINSERIMENTO", "LBDATIPROPRIETARIO", "Caption", "Dati Proprietario"},
        {"FORMINSERIMENTO", "EDDENOMINAZIONE", "Caption", "Cognome\\Denominazione", "LBDENOMINAZIONE"},
        {"FORMINSERIMENTO", "EDTARGA", "Caption", "Targa", "LBTARGA"},
        {"FORMINSERIMENTO", "EDMASSCOMP", "Caption", "Massa Complessiva [Kg]", "LBMASSCOMP"},
        {"FORMINSERIMENTO", "TRAINOSI", "Caption", "SI"},
        {"FORMINSERIMENTO", "ABSNO", "Caption", "NO"},
        {"FORMINSERIMENTO", "CBTIPOVEICOLO", "Caption", "Tipo Veicolo", "LBTIPOVEICOLO"},
        {"FORMINSERIMENTO", "CBAZFRENOSERVIZIO", "Caption", "Azionamento Freno Servizio", "LBAZFRENOSERVIZIO"},
        {"FORMINSERIMENTO", "CBTIPOSOCCORSO", "Caption", "Schema Freno Soccorso", "LBTIPOSOCCORSO"},
        {"FORMINSERIMENTO", "CBSCHEMAFRENOSEERVIZIO", "Caption", "Schema Freno Servizio", "LBSCHEMAFRENOSERVIZIO"},
        {"FORMINSERIMENTO", "LbStaticText42", "Caption", "Posizione Ruota Singola"},
        {"FORMINSERIMENTO", "LBPRESSIONE", "Caption", "Pressione Distibutore[kPa]"},
        {"FORMINSERIMENTO", "LBCONVERTITORE", "Caption", "Fatt. Convers. Aria/Olio (ANT./POST.)"},
        {"FORMINSERIMENTO", "REGOLATOREVUOTOCARICOANT", "Caption", "ANT."},
        // The environmental panel, never shown, keeps its captions.
        {"FORMINSERIMENTO", "Panel4", "Caption", "Dati Ambientali", "LBDATIAMBIENTALI"},
        {"FORMINSERIMENTO", "EDTEMPERATURA", "Caption", "Temperatura Ambiente [°C]", "LBTEMPERATURA"},
        {"FORMINSERIMENTO", "EDUMIDITA", "Caption", "Umidità Relativa [%]", "LBUMIDITA"},
        {"FORMINSERIMENTO", "EDPRESSIONE", "Caption", "Pressione Atmosferica [kPa]", "LBPRESSIONEATM"},
        {"FORMINSERIMENTO", "STAMPANTE", "Caption", "Configurazione Stampante", "LBSTAMPANTE"},
        {"FORMINSERIMENTO", "OKBTN", "Caption", "Conferma (F3)"},
        {"FORMINSERIMENTO", "ANNULLABTN", "Caption", "Annulla (F4)"},
        {"FORMINSERIMENTO", "limitiBtn", "Caption", "Limiti di riferimento"},
        {"FORMRESPONSABILETECNICO", "W7SpeedButton2", "Caption", "Aggiungi"},
        {"FORMRESPONSABILETECNICO", "W7SpeedButton1", "Caption", "Elimina"},
        {"FORMRESPONSABILETECNICO", "BTNDATIVEICOLO", "Caption", "Chiudi"},
        {"FORMRESPONSABILETECNICO", "edresponsabiletecnico", "Caption", "Nome e Cognome del responsabile tecnico",
         "LBRESPONSABILETECNICO"},
        {"FORMRESPONSABILETECNICO", "DBGrid1", "Caption", "Lista responsabili tecnici", "LBLISTARESPONSABILI"},
        {"LIMITI", "GBEFFICIENZE", "Caption", "Limiti efficienze"},
        {"LIMITI", "EDEFFSERVIZIO", "Caption", "Efficienza freno di SERVIZIO", "LBEFFSERVIZIO"},
        {"LIMITI", "EDDISSIMETRIASTAZIONAMENTO", "Caption", "Dissimetria freno di STAZIONAMENTO",
         "LBDISSIMETRIASTAZIONAMENTO"},
        {"LIMITI", "EDSOGLIALEVASTAZIONAMENTO", "Caption", "Sforzo LEVA freno di stazionamento",
         "LBSOGLIALEVASTAZIONAMENTO"},
    };
    FormInInglese f(voci);
    f.segna("Nome Tecnico");
    QStringList difetti, viste;
    const auto esamina = [&](QWidget* w) {
        viste << w->objectName();
        difetti << nonRaggiunte(w, voci);
        for (const QString& s : senzaNome(w))
            difetti << w->objectName() + ": unnamed " + s;
    };
    quandoTradotta<TFORMINSERIMENTO>(voci, [&](TFORMINSERIMENTO* e) {
        esamina(e);
        quandoTradotta<TFORMRESPONSABILETECNICO>(voci, [&](TFORMRESPONSABILETECNICO* t) {
            esamina(t);
            EXPECT_EQ(t->DBGrid1->horizontalHeaderItem(0)->text(), segnato("Nome Tecnico"));
            t->BTNDATIVEICOLO->click();
        });
        e->Image2Click();
        quandoTradotta<TLimiti>(voci, [&](TLimiti* l) {
            esamina(l);
            l->reject();
        });
        e->EDDATAPRIMAIMM->setText("01/01/2015");
        e->limitiBtn->click();
        e->ANNULLABTN->click();
    });
    f.form.TESTFRENI->click();
    EXPECT_EQ(viste, QStringList({"FORMINSERIMENTO", "FORMRESPONSABILETECNICO", "Limiti"}));
    EXPECT_EQ(difetti.join('\n').toStdString(), "");
}

// The service forms of a truck roller bench and the live plate view of a plate bench.
TEST(FormeTradotte, TheServiceFormsReachEveryNamedControl)
{
    const std::vector<VoceLingua> voci = {
        {"FORMCONTROLLI", "Panel3", "Caption", "Test mantenimento Motore/riduttore", "Panel3Titolo"},
        {"FORMCONTROLLI", "ChkBoxSX", "Caption", "SX"},
        {"FORMCONTROLLI", "tipoVerificaRadioGroup", "Caption", "TIPO VERIFICA ", "LBtipoVerificaRadioGroup"},
        {"FORMCONTROLLI", "tipoVerificaRadioGroup", "Items", "INIZIALE"},
        {"FORMCONTROLLI", "Panel4", "Caption", "CONTROLLO COEFFICIENTE R2", "Panel4Titolo"},
        {"FORMCONTROLLI", "latoMotore", "Caption", "LATO ", "LBlatoMotore"},
        {"FORMCONTROLLI", "latoMotore", "Items", "Sinistro"},
        {"FORMDIAGNOSIRULLI", "PanelMotori", "Caption", "COMANDO MOTORI", "LBPanelMotori"},
        {"FORMDIAGNOSIRULLI", "diagnosiPesoBtn", "Caption", "PESO (F8)"},
        {"FORMCALIBRAZIONEPIASTRE", "LABPANTSX", "Caption", "Ant. SX"},
        {"FORMCALIBRAZIONEPIASTRE", "LABPPOSDX", "Caption", "Pos. DX"},
        {"FORMCALIBRAZIONEPIASTRE", "LABFANTDX", "Caption", "Ant. DX"},
        {"FORMCALIBRAZIONEPIASTRE", "LABPPOSCN6", "Caption", "Pos. CN"},
        {"FORMCALIBRAZIONEPIASTRE", "PEDALOMETRI6", "Caption", "Sforzo al Comando"},
        {"FORMCALIBRAZIONEPIASTRE", "LbStaticText1", "Caption", "Calibrazione sensori provafreni"},
        {"FORMCALIBRAZIONEPIASTRE", "ZEROSENSORI", "Caption", "Zero Sensori (F1)"},
    };
    QStringList difetti, viste;
    const auto apri = [&](QPushButton* comando) {
        quandoTradotta<QDialog>(voci, [&](QDialog* w) {
            viste << w->objectName();
            difetti << nonRaggiunte(w, voci);
            w->reject();
        });
        comando->click();
    };
    for (const int tipoPfr : {1, 0}) {
        FormInInglese f(voci);
        f.form.TIPOIMPIANTO = "AUTOCARRO";
        f.form.TIPOPFR = tipoPfr;
        TconnectScheda scheda;
        if (!f.form.cypress)
            f.form.cypress = &scheda;
        if (tipoPfr == 1) {
            apri(f.form.LbButton4);   // MOTORE/RIDUTTORE
            apri(f.form.LbButton5);   // COEFFICIENTE R2
        }
        apri(f.form.CALIBRAZIONE);    // DIAGNOSI
        if (f.form.cypress == &scheda)
            f.form.cypress = nullptr;
    }
    EXPECT_EQ(viste, QStringList({"FORMCONTROLLI", "FORMCONTROLLI", "FORMDIAGNOSIRULLI", "FORMCALIBRAZIONEPIASTRE"}));
    EXPECT_EQ(difetti.join('\n').toStdString(), "");
}

// SETUP, then "Upgrade FW": the configuration form's captions, and every text the firmware
// update shows on a roller bench whose board refuses to program a row. The texts are those
// a first run added to the message table, marked for the second one.
TEST(FormeTradotte, TheFirmwareUpdateShowsOnlyTranslatedTexts)
{
    const std::vector<VoceLingua> voci = {
        {"FORMCONFIGURAZIONE", "CBPORTA1", "Caption", "Porta Seriale"},
        {"FORMCONFIGURAZIONE", "slittamento", "Caption", "Slittamento"},
        {"FORMCONFIGURAZIONE", "NUMSERIE2R", "Caption", "N° Serie 2R"},
        {"FORMCONFIGURAZIONE", "parametriButton", "Caption", "Upgrade FW"},
        {"FORMBOOTLOADER", "intestazioneLbl", "Caption", "Aggiornamento firmware"},
        {"FORMBOOTLOADER", "annullaBtn", "Caption", "ANNULLA"},
    };
    platform::ManualClock clk;
    platform::ScopedClock orologio{clk};
    FormInInglese f(voci);
    f.config({{"PORTA", "COM9"}, {"BAUDRATE", 115200}, {"TIPOPFR", "K2340 RM"}, {"PAESE", 0}});
    f.db.modello("K2340 RM", 0, 1, 1, "Rulli");
    f.form.TIPOPFR = 1;
    f.form.INDIRIZZOMOTORI = "4";
    // The images are looked for under the current folder, the program folder at start.
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(f.home));
    struct Ripristina {
        QString cartella;
        ~Ripristina() { QDir::setCurrent(cartella); }
    } ripristina{prima};

    // The texts the data show as they are: the instrument's identity.
    const QStringList dati = {"marcaLbl", "modelloLbl", "numSerieLbl", "firmwareLbl",
                              "marca3Lbl", "modello3Lbl", "firmware3Lbl", "numSerie3Lbl"};
    const auto mostrati = [&](QWidget* w) {
        QStringList testi{w->windowTitle()};
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && !dati.contains(c->objectName()))
                testi << testoMostrato(c, "Caption");
        return testi;
    };
    const auto aggiorna = [&](QStringList& testi, QStringList& nonRaggiunti) {
        benchsim::BootloaderDevice dev;
        benchsim::InProcessLine linea(QStringLiteral("COM9"), dev);
        benchsim::BootFault rifiuto;
        rifiuto.status = 10;
        dev.setFault(0x39, rifiuto);
        // One row: array 0, row 20, 288 bytes, and the byte that makes the line sum to 0.
        QByteArray riga = QByteArray::fromHex("0000140120") + QByteArray(288, char(1));
        quint8 somma = 0;
        for (const char c : riga)
            somma = quint8(somma + quint8(c));
        riga += char(quint8(0 - somma));
        testutil::writeFile(f.home + "/update/upd3.cyacd",
                            QByteArray::number(dev.siliconId, 16).rightJustified(8, '0') + "0000\r\n:" + riga.toHex()
                                + "\r\n");
        f.dialogs.clear();
        quandoTradotta<TFORMCONFIGURAZIONE>(voci, [&](TFORMCONFIGURAZIONE* c) {
            nonRaggiunti = nonRaggiunte(c, voci);
            quandoModale<TformBootloader>([&](TformBootloader* b) {
                nonRaggiunti << nonRaggiunte(b, voci);
                testi << mostrati(b);   // the instrument page
                b->avantiBtn->click();
                b->avantiBtn->click();  // the update, refused at its first row
                testi << mostrati(b);
                b->reject();
            });
            c->parametriButton->click();
            c->ANNULLABTN->click();
        });
        f.form.SETUPClick();
        testi << f.dialogs.texts();
    };
    QStringList testi, nonRaggiunti;
    aggiorna(testi, nonRaggiunti);
    f.esegui("UPDATE MESSAGETEXT SET ENG = '\u00AB' || ITA || '\u00BB'");
    testi.clear();
    aggiorna(testi, nonRaggiunti);
    EXPECT_EQ(nonRaggiunti.join('\n').toStdString(), "");
    EXPECT_TRUE(testi.contains(segnato("Errore durante la procedura di aggiornamento"))) << testi.join('\n').toStdString();
    EXPECT_TRUE(testi.contains(segnato("Errore durante l'avvio del bootloader."))) << testi.join('\n').toStdString();
    for (const QString& t : std::as_const(testi))
        EXPECT_FALSE(nonSegnato(t)) << t.toStdString();
}

// TEST UFFICIALE's pending bookings and the service menu's ARCHIVIO: the titles "Veicoli in
// attesa" and "Prove Archiviate" and the archive's search captions are controls the rows of
// LANGUAGE reach (a caption through the name of the control it stands beside too), and
// they show whole, marked, at the size the lists open at.
TEST(FormeTradotte, TheListsTitlesAndSearchCaptionsReachTheTranslation)
{
    const std::vector<VoceLingua> voci = {
        {"FORMDIRVEICOLI", "TITOLO", "Caption", "Veicoli in attesa"},
        {"FORMDIRVEICOLI", "AGGIORNABTN", "Caption", "Aggiorna (F1)"},
        {"FORMARCHIVIOVEICOLI", "TITOLO", "Caption", "Prove Archiviate"},
        {"FORMARCHIVIOVEICOLI", "ricercaText", "Caption", "Targa o telaio: ", "LBRICERCA"},
        {"FORMARCHIVIOVEICOLI", "LBDA", "Caption", "Da"},
        {"FORMARCHIVIOVEICOLI", "CalendarPicker2", "Caption", "A", "LBA"},
        {"FORMARCHIVIOVEICOLI", "cercaBtn", "Caption", "Cerca"},
    };
    FormInInglese f(voci);
    f.datiCompleti();
    QStringList difetti, viste;
    const auto esamina = [&](QDialog* w) {
        viste << w->objectName();
        difetti << nonRaggiunte(w, voci);
        for (const QString& s : senzaNome(w))
            difetti << w->objectName() + ": unnamed " + s;
        for (const QString& t : testutil::testiTagliati(w))
            difetti << w->objectName() + ": " + t;
        w->reject();
    };
    quandoTradotta<TFORMDIRVEICOLI>(voci, [&](TFORMDIRVEICOLI* d) { esamina(d); });
    f.form.TESTUFFICIALE->click();
    quandoTradotta<TFORMARCHIVIOVEICOLI>(voci, [&](TFORMARCHIVIOVEICOLI* a) { esamina(a); });
    f.form.BTNARCHIVIO->click();
    EXPECT_EQ(viste, QStringList({"FORMDIRVEICOLI", "FORMARCHIVIOVEICOLI"}));
    EXPECT_EQ(difetti.join('\n').toStdString(), "");
}

// The Serbian roller test form, opened with the main form's services as a roller test opens
// it, shows the suspension panel of a right wheel as its run fills it: the captions
// "Valore EUSAMA" and "Sbilanciam. SX/DX" and the value label valoreEUSAMA are reached by
// their rows of LANGUAGE, and every text of the panel shows whole, marked captions too.
TEST(FormeTradotte, TheSerbianSuspensionPanelsCaptionsReachTheTranslationAndShowWhole)
{
    const std::vector<VoceLingua> voci = {
        {"FORMPROVARULLI", "labelEusama", "Caption", "Valore EUSAMA"},
        {"FORMPROVARULLI", "labelSbilanciamento", "Caption", "Sbilanciam. SX/DX"},
        {"FORMPROVARULLI", "valoreEUSAMA", "Caption", "-"},
    };
    FormInInglese f(voci);
    f.config({{"PAESE", 2}});
    FormRulli rulli;
    ASSERT_NO_FATAL_FAILURE(mostraFormRulli(f, 2, "FORMPROVARULLI", voci, rulli));
    const std::unique_ptr<TFORMPROVARULLIBASE>& form = rulli.form;
    TPROVARULLIBASE& p = form->prova();

    // The front axle's wheels, 400 kg and 350 kg, their loads down to 100 kg and 120 kg: the
    // right wheel's value and the axle's imbalance, as the run shows them.
    p.sospensioni.dimensiona(2);
    p.RISULTATIVEICOLO[1].PESOSX = 3924;
    p.RISULTATIVEICOLO[1].PESODX = 3434;
    std::vector<int32_t> sx(1199, 3924), dx(1199, 3434);
    sx[300] = 981;
    dx[300] = 1177;
    ASSERT_TRUE(p.sospensioni.registraTraccia(1, sx));
    ASSERT_TRUE(p.sospensioni.registraTraccia(2, dx));
    p.calcoloEUSAMA(1);
    p.calcoloEUSAMA(2);
    form->mostraPannello(TVISTAPROVARULLI::Pannello::GRAFICOSOS, true);
    p.VISUALIZZA_GRAFICO_SOS(2);
    QCoreApplication::processEvents();
    auto* serbia = dynamic_cast<TFORMPROVARULLISERBIA*>(form.get());
    ASSERT_TRUE(serbia);
    EXPECT_EQ(serbia->labelEusama->text(), segnato("Valore EUSAMA"));
    EXPECT_EQ(serbia->labelSbilanciamento->text(), segnato("Sbilanciam. SX/DX"));
    EXPECT_EQ(serbia->valoreEUSAMA->text(), QString::number(p.sospensioni.eusama(2)));
    for (QLabel* l : {serbia->labelEusama, serbia->valoreEUSAMA, serbia->labelSbilanciamento,
                      serbia->valoreSbilanciamento})
        EXPECT_TRUE(l->isVisible()) << l->objectName().toStdString();
    testutil::salvaSchermata(form.get(), "sospensioni_serbia_tradotte");
    EXPECT_EQ((testutil::testiTagliati(form.get()) + testutil::testiSovrapposti(form.get())).join('\n').toStdString(),
              "");
    form->close();
    QCoreApplication::processEvents();
}

// The step summary's captions of the base and the Serbian roller test forms, each opened
// with the main form's services as a roller test opens it: the rows of LANGUAGE reach each
// form's own captions (the service efficiency, the combined parking efficiency, the command
// forces), and a service step's summary as the run paints it keeps them translated.
TEST(FormeTradotte, TheStepSummaryCaptionsOfEachRollerFormReachTheTranslation)
{
    struct Edizione {
        int paese;
        const char* form;
        std::vector<std::pair<const char*, const char*>> didascalie;   // label, Italian caption
    };
    const Edizione edizioni[] = {
        {0, "FORMPROVARULLIBASE",
         {{"RIEPILOGO_EFFICIENZA", "EFFICIENZA SERVIZIO:"},
          {"RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB", "EFFICIENZA STAZ. COMBINAZIONE:"},
          {"SFORZO1LABEL", "PEDALE"},
          {"SFORZO2LABEL", "LEVA"}}},
        {2, "FORMPROVARULLI",
         {{"RIEPILOGO_EFFICIENZA", "EFFICIENZA FRENO SERVIZIO:"},
          {"RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB", "EFF.STAZ. COMB.:"},
          {"SFORZO1LABEL", "SFORZO 1"},
          {"SFORZO2LABEL", "SFORZO 2"}}},
    };
    for (const Edizione& e : edizioni) {
        SCOPED_TRACE(e.form);
        std::vector<VoceLingua> voci;
        for (const auto& [etichetta, italiano] : e.didascalie)
            voci.push_back({e.form, etichetta, "Caption", italiano});
        FormInInglese f(voci);
        f.config({{"PAESE", e.paese}, {"TIPOPEDOMETRO", 1}});
        FormRulli rulli;
        ASSERT_NO_FATAL_FAILURE(mostraFormRulli(f, e.paese, e.form, voci, rulli));
        const std::unique_ptr<TFORMPROVARULLIBASE>& form = rulli.form;
        TPROVARULLIBASE& p = form->prova();

        // A service step of a one-axle car whose service brake the summary names no
        // command for: its captions stay the form's.
        VEICOLO& v = f.form.VEICOLOINESAME;
        v.NUMASSI = 1;
        v.NRUOTE = 4;
        v.CATEGORIA = QStringLiteral("AUTO");
        v.FRENOSERVIZIO = QString();
        v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
        p.SettaggioTESTI();
        p.PROVAINCORSO = p.PROVAPERASSE = 1;
        p.latoDX = true;
        TRISULTATIASSE& r = p.RISULTATIVEICOLO[std::size_t(p.elementoCorrente())];
        r.FRENOSX = r.FRENODX = 2000;
        r.PESOSX = r.PESODX = r.PESODINSX = r.PESODINDX = 4000;
        TAVANZAMENTO a;
        a.TIPOPEDOMETRO = 1;
        form->mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, true);
        form->mostraRiepilogoPasso(p.esitoPassoCorrente(a));
        QCoreApplication::processEvents();
        for (const auto& [etichetta, italiano] : e.didascalie) {
            if (QByteArray(etichetta) == "RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB")
                continue;   // a parking line
            auto* l = form->findChild<QLabel*>(QString::fromLatin1(etichetta));
            ASSERT_TRUE(l) << etichetta;
            EXPECT_TRUE(l->isVisibleTo(form.get())) << etichetta;
            EXPECT_EQ(l->text(), segnato(QString::fromUtf8(italiano))) << etichetta;
        }
        EXPECT_EQ((testutil::testiTagliati(form.get()) + testutil::testiSovrapposti(form.get())).join('\n').toStdString(),
                  "");
        form->close();
        QCoreApplication::processEvents();
    }
}

// The small windows of a test and of the main form, each opened as its opener opens it: the
// manual axle mass of a truck bench (and its refusal of a mass that is no number), the
// note of a test without the parking brake from the roller and the plate forms (and its
// refusal of a note too short), the company
// data that TEST UFFICIALE opens over a wrong VAT number, and the wait form of the update
// check. Every control that shows a text carries its name and the rows of LANGUAGE reach
// it; no text of theirs reaches the screen without the translation. (The note's reason is
// the caller's text, as the caller gives it.)
TEST(FormeTradotte, TheSmallWindowsShowOnlyTranslatedTexts)
{
    const std::vector<VoceLingua> voci = {
        {"FORMINSERIMENTOPESO", "Label1", "Caption", "Inserire peso totale in Kg"},
        {"FORMINSERIMENTOPESO", "OKBUTTON", "Caption", "OK"},
        {"FORMINSERIMENTOPESO", "ANNULLABUTTON", "Caption", "Annulla"},
        {"FORMNOTA", "BTNOK", "Caption", "OK"},
        {"FORMDATIAZIENDALI", "Label1", "Caption", "Ragione Sociale"},
        {"FORMDATIAZIENDALI", "Label10", "Caption", "Responsabile Tecnico"},
        {"FORMDATIAZIENDALI", "BTNCONFERMA", "Caption", "Conferma"},
        {"FORMDATIAZIENDALI", "BTNANNULLA", "Caption", "Annulla"},
        {"FORMATTESA", "Label1", "Caption", "Verifica aggiornamento in corso..."},
    };
    FormInInglese f(voci);
    for (const char* t : {"Nota", "Intestazione del centro di revisione", "Inserire un valore valido",
                          "Inserire una nota di almeno 10 caratteri"})
        f.segna(QString::fromUtf8(t));
    for (const auto& d : kDatiAziendali)
        f.segna(QString::fromUtf8(d.didascalia));
    for (const auto& d : kDatiAziendali) {
        const QString etichetta = QString("Label%1").arg(&d - kDatiAziendali.data() + 1);
        f.esegui("INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES ('FORMDATIAZIENDALI', ?, 'Caption')",
                 {etichetta});
    }
    ServiziMaschera<TSERVIZIPROVA> servizi(f.form);
    TPROGRAMMA programma;
    programma.EXE_DIR = f.home;

    // The texts a window shows: its title and the captions of its visible controls (the
    // note's reason and what is typed in boxes aside).
    QStringList difetti;
    const auto esamina = [&](QWidget* w) {
        difetti << nonRaggiunte(w, voci);
        for (const QString& s : senzaNome(w))
            difetti << w->objectName() + ": unnamed " + s;
        if (nonSegnato(w->windowTitle()))
            difetti << w->objectName() + ": title \"" + w->windowTitle() + "\"";
        for (QWidget* c : w->findChildren<QWidget*>()) {
            const QString testo = testoMostrato(c, "Caption");
            if (c->isVisibleTo(w) && c->objectName() != QLatin1String("MOTIVONOTA") && nonSegnato(testo))
                difetti << w->objectName() + "." + c->objectName() + ": \"" + testo + "\"";
        }
    };
    QStringList viste;
    // `ok` of window `w` clicked over a value it refuses: its message, `atteso` in the
    // program's language.
    const auto rifiuto = [&](QWidget* w, QPushButton* ok, const char* atteso) {
        f.dialogs.clear();
        ok->click();
        for (const QString& t : f.dialogs.texts())
            if (nonSegnato(t))
                difetti << w->objectName() + " message: \"" + t + "\"";
        EXPECT_EQ(f.dialogs.texts(), QStringList{segnato(atteso)});
    };
    // The note of a test without the parking brake, asked by the form `dove`: a note too
    // short is refused and the dialog stays; then the operator's note.
    const auto nota = [&](const char* dove) {
        return [&, dove](QDialog* w) {
            auto* d = dynamic_cast<TFormnota*>(w);
            ASSERT_TRUE(d);
            viste << QString::fromLatin1(dove) + " " + d->objectName();
            esamina(d);
            d->TESTONOTA->setPlainText("corta");
            rifiuto(d, d->BTNOK, "Inserire una nota di almeno 10 caratteri");
            EXPECT_TRUE(d->isVisible());
            d->TESTONOTA->setPlainText("leva del freno guasta");
            d->BTNOK->click();
        };
    };

    {
        TFORMPROVARULLIBASE rulli(programma, servizi);
        quandoModale<TFORMINSERIMENTOPESO>([&](TFORMINSERIMENTOPESO* d) {
            viste << d->objectName();
            esamina(d);
            d->EDITPESO->setText("abc");
            rifiuto(d, d->OKBUTTON, "Inserire un valore valido");
            d->ANNULLABUTTON->click();
        });
        int kg = 0;
        EXPECT_FALSE(rulli.inserimentoPeso(12000, kg));

        quandoModale<QDialog>(nota("roller"));
        EXPECT_EQ(rulli.chiediNota("Inserire la motivazione per non aver eseguito la prova di stazionamento", {}),
                  QStringLiteral("leva del freno guasta"));
    }
    {
        TFORMPROVAPIASTRE piastre(programma, servizi);
        quandoModale<QDialog>(nota("plate"));
        piastre.chiediNota(servizi.TRADUCI("Inserire la motivazione per non aver eseguito la prova di stazionamento"),
                           {});
    }

    // TEST UFFICIALE over a VAT number of a wrong length: its message, then the company data.
    f.config({{"PARTITAIVA", "123"}});
    quandoModale<TFORMDATIAZIENDALI>([&](TFORMDATIAZIENDALI* d) {
        viste << d->objectName();
        esamina(d);
        d->BTNANNULLA->click();
    });
    f.form.TESTUFFICIALEClick();

    // The wait form, as the update check shows it.
    {
        TFORMATTESA attesa;
        attesa.show();
        QApplication::processEvents();
        viste << attesa.objectName();
        esamina(&attesa);
    }

    EXPECT_EQ(viste, QStringList({"FORMINSERIMENTOPESO", "roller Formnota", "plate Formnota", "FORMDATIAZIENDALI",
                                  "FORMATTESA"}));
    EXPECT_EQ(difetti.join('\n').toStdString(), "");
}

// The final summary of a truck roller bench (three axles, a secondary brake on the first):
// a first look finds its texts and named captions; with the rows of LANGUAGE a language
// would give for them and every text marked, a second look sees each of them marked. The
// numbers and units it shows are values.
TEST(FormeTradotte, TheTruckSummaryShowsOnlyTranslatedTexts)
{
    FormInInglese f;
    ServiziMaschera<TSERVIZIPROVA> servizi(f.form);
    benchsim::ControllerBoardLine linea;
    benchsim::InProcessLine collegata{QStringLiteral("COM5"), linea};
    celleProva(linea.addBoard(1));
    celleProva(linea.addBoard(2));
    TconnectScheda scheda;
    TPROGRAMMA programma;
    bancoAuto(programma, servizi, scheda, f.home);
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    VEICOLO& v = programma.VEICOLOINESAME;
    v.CATEGORIA = QStringLiteral("AUTOCARRO");
    v.NUMASSI = 3;
    v.NRUOTE = 6;
    v.FRENOSOCCORSO = QStringLiteral("TT");
    v.POSFRENOSOCCORSO = QStringLiteral("1");

    static const QRegularExpression unita(
        QStringLiteral("(?<![\\p{L}])(kg|Kg|daN|N|km/h|mm|kPa|bar|s|%)(?![\\p{L}])"));
    struct Visto {
        QString controllo, testo;
    };
    const auto guarda = [&] {
        QList<Visto> visti;
        TFORMPROVARULLIBASE form(programma, servizi);
        form.prova().PROVATERMINATA = true;
        form.show();
        QApplication::processEvents();
        form.prova().VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
        QApplication::processEvents();
        for (QWidget* c : form.findChildren<QWidget*>()) {
            QString testo = testoMostrato(c, "Caption");
            if (auto* l = qobject_cast<QLabel*>(c); l && Qt::mightBeRichText(testo)) {
                QTextDocument d;
                d.setHtml(testo);
                testo = d.toPlainText();
            }
            if (c->isVisibleTo(&form) && !testo.trimmed().isEmpty())
                visti.push_back({c->objectName(), testo.trimmed()});
        }
        return visti;
    };

    const QList<Visto> primi = guarda();
    QSet<QString> voci, testi;
    for (const Visto& x : primi) {
        testi.insert(x.testo);
        if (!x.controllo.isEmpty())
            voci.insert(x.controllo);
    }
    for (const QString& c : voci)
        f.esegui("INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES ('FORMPROVARULLIBASE', ?, 'Caption')",
                 {c});
    for (const QString& t : testi)
        f.segna(t);
    f.esegui("UPDATE MESSAGETEXT SET ENG = '\u00AB' || ITA || '\u00BB'");

    QStringList nonTradotti, titoli;
    for (const Visto& x : guarda()) {
        QString resto = x.testo;
        resto.remove(QRegularExpression(QStringLiteral("\u00AB[^\u00BB]*\u00BB")));
        resto.remove(unita);
        if (resto.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
            nonTradotti << x.controllo + ": " + x.testo;
        titoli << x.testo;
    }
    // The summary was there: its table's headings and its verdict among its texts.
    EXPECT_TRUE(titoli.contains(segnato("MASSA TOT"))) << titoli.join('\n').toStdString();
    EXPECT_TRUE(titoli.contains(segnato("ASSE"))) << titoli.join('\n').toStdString();
    EXPECT_EQ(nonTradotti.join('\n').toStdString(), "");
}
