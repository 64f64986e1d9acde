/*
 * Asks for a code in a loop that ends only with an accepted code or a closed prompt; empty and
 * wrong codes get a message and another round.
 */
#include "app/formpwd.h"

#include "app/configurazione.h"
#include "platform/dialogs.h"

bool TpwdForm::esegui(QWidget* parent)
{
    auto tr = [this](const QString& s) { return traduci ? traduci(s) : s; };
    for (;;) {
        // The edit is empty at every showing.
        QString testo;
        if (!platform::passwordQuery(tr("Verifica utente"), tr("PASSWORD:"), testo, parent))
            return false;
        // Stored before the check, so it also holds a rejected code; closing the prompt leaves the
        // previous value.
        lblPassword = testo;
        switch (configurazione::verificaPassword(testo, passwordTARATURA, passwordCALIBRAZIONE)) {
        case configurazione::EsitoPassword::Accettata:
            return true;
        case configurazione::EsitoPassword::Vuota:
            platform::showMessage(tr("Inserire la password"), parent);
            break;
        case configurazione::EsitoPassword::Errata:
            platform::showMessage(tr("Password errata"), parent);
            break;
        }
    }
}
