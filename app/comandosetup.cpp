// The SETUP command of the service menu: the configuration form, then the confirmed
// configuration applied to the program state, the board clients and the main form.
#include "app/attivazione.h"
#include "platform/applicazione.h"
#include "app/configurazione.h"
#include "app/formbootloader.h"
#include "app/formconfigurazione.h"
#include "app/forminiziale.h"
#include "common/helpers.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "store/dm.h"
#include "store/parameterstore.h"

#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QPushButton>

#include <exception>
#include <stdexcept>

void TFORMINIZIALE::SETUPClick()
{
    // Without the database there is no configuration to edit.
    if (!DM)
        return;
    try {
        TDBTable& conf = DM->CONFIGURAZIONE;
        ServiziConfigurazione servizi;
        servizi.traduci = [this](const QString& s) { return TRADUCI(s); };
        servizi.traduciForm = [this](QWidget* w) { Imposta_lingua_programma(w); };
        servizi.lista = [this](const QString& s) { return Get_Lista(s); };
        servizi.applicaConfigurazione = [this] { APPLICA_CONFIGURAZIONE(); };
        // The firmware update reads the port, baud rate, model and serial number being edited.
        servizi.aggiornamentoFirmware = [this](LinkConfigurazione& link, QWidget* parent) {
            ImpostazioniBootloader imp;
            imp.porta = link.porta();
            if (const quint32 baud = testconnessione::baudDaTesto(link.baudrate()); baud > 0)
                imp.baud = baud;
            imp.modello = link.modello();
            imp.numeroSerie = link.numeroSerie();
            imp.piastre = TIPOPFR != 1;
            imp.indirizzoScheda = imp.piastre ? INDIRIZZOVUVIVED : INDIRIZZOMOTORI;
            imp.cartella = QDir::currentPath();
            imp.linkPrincipale = cypress;
            imp.traduci = [this](const QString& s) { return TRADUCI(s); };
            imp.traduciForm = [this](QWidget* w) { Imposta_lingua_programma(w); };
            TformBootloader f(imp, parent);
            platform::eseguiModale(f);
        };
        TFORMCONFIGURAZIONE form(*this, *DM, store(), cypress, servizi);
        form.CARICA_CONFIGURAZIONE();
        if (platform::eseguiModale(form) != QDialog::Accepted || !form.SALVA_CONFIGURAZIONE()) {
            FormActivate();
            return;
        }

        // Trace flags of the board clients.
        FLAGDEBUG = form.DEBUG->isChecked();
        impostaFlagLog(FLAGDEBUG);

        // The model among the models of the configured country.
        const QString modello = conf.fieldByName("TIPOPFR").asString();
        TIPOSCHEDA = 0;
        TIPOPFR = 0;
        cercaModello(modello, conf.fieldByName("PAESE").asInteger(), false);
        if (!modello.isEmpty())
            TIPOIMPIANTO = tipoImpiantoDaModello(modello, TIPOIMPIANTO);

        // The model's board flags (the narrower rule of this command), the board
        // parameters of the plant and the truck brake channels.
        const FlagModello f = flagModello(modello, conf.fieldByName("PESE_INTEGRATE").asBoolean(), false);
        PESE_SEPARATE = f.peseSeparate;
        if (f.cambiaPeseEsterne)
            FLAG_PESE_ESTERNE = f.peseEsterne;
        if (cypress) {
            applicaFlagScheda(*cypress, f);
            // A failed import ends the command here: its handler below logs it and nothing
            // more of the new configuration is applied.
            if (const QString tipo = parametriScheda(TIPOPFR, TIPOIMPIANTO); !tipo.isEmpty()) {
                QString errore;
                if (!importaParametri(tipo, &errore))
                    throw std::runtime_error(errore.toLocal8Bit().toStdString());
            }
            applicaInversioneAutocarro(*cypress, modello, flagInvertiFreni);
        }
        BTNCONTROLLI->setVisible(TIPOIMPIANTO == "AUTOCARRO" && TIPOPFR == 1);

        // The controller board's channel map. A board address it uses that is not a number
        // ends the command here with its conversion error (logged by the handler below);
        // the map is built whole first, so its entries and the plate count keep the last
        // good map rather than half of one and half of another (a plainly wrong result).
        if (cypress) {
            IndirizziPiastre indirizzi(INDIRIZZOVUVIVED, INDIRIZZOPIASTRESX, INDIRIZZOPIASTRECX, INDIRIZZOPIASTREDX);
            const auto m = configurazione::mappaCanaliSetup(TIPOIMPIANTO, modello, indirizzi);
            if (!indirizzi.errore().isEmpty())
                throw std::runtime_error(indirizzi.errore().toLocal8Bit().toStdString());
            if (m) {
                NUMPIASTRETOT = m->numPiastre;
                for (std::size_t i = 1; i <= 12; ++i) {
                    cypress->canaliHARDWARE[i] = m->hardware[i];
                    cypress->canaliINDIRIZZO[i] = m->indirizzo[i];
                }
            }
        }

        APPLICA_CONFIGURAZIONE();
        QPixmap sfondo;
        if (sfondo.load(DATA_DIR + "/SFONDO.BMP"))
            mostraSfondo(sfondo);
        cartelleConfigurazione();
        TITOLO->setText(modello);
        FLAG_RULLI_NO_BLOCK = conf.fieldByName("RULLI_NO_BLOCK").asBoolean();

        TDBTable& tabella = DM->TABELLA;
        tabella.setFilter("PAESE = ?", {conf.fieldByName("PAESE").asInteger()});
        tabella.setFiltered(true);
        if (tabella.open() && tabella.locate("MODELLO", modello))
            mostraDescrizioneModello(TRADUCI(tabella.fieldByName("DESCRIZIONE").asString()));
    } catch (...) {
        ScriviLog(QDir::currentPath(), "TARVISK.LOG", platform::Applicazione::testoEccezione(std::current_exception()));
    }
    FormActivate();
}
