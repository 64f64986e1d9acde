// The main form's board-parameter import and calibration-matrix copy: the form lends its
// program state and its parameter store to the plain routines.
#include "app/forminiziale.h"
#include "instruments/connectscheda.h"
#include "platform/dialogs.h"
#include "stato/importaparametri.h"
#include "store/dm.h"
#include "store/parameterstore.h"

bool TFORMINIZIALE::importaParametri(const QString& tipoImpianto, QString* errore)
{
    const EsitoParametri esito = ::importaParametri(*this, store(), tipoImpianto);
    if (esito)
        return true;
    if (errore) {
        *errore = esito.errore;
    } else {
        // A caller that does not take the failure (the plate test, calibration, controls
        // and diagnostics forms) gets it shown in the error display, as a failure escaping
        // its handler would be: otherwise a stored value that does not convert would leave
        // the cell data half imported and the test or calibration would run on them with
        // no word to the operator.
        platform::messageBox(esito.errore, {}, QMessageBox::Ok, QMessageBox::Critical, this);
    }
    return false;
}

bool TFORMINIZIALE::sincronizzaTaratura_Matrice_Tabella()
{
    if (!cypress || !DM)
        return false;
    double matrice[41][21] = {};
    for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 20; ++j)
            matrice[i][j] = cypress->taratura[i][j];
    ::sincronizzaTaratura_Matrice_Tabella(DM->TARATURA, matrice);
    for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 20; ++j)
            cypress->taratura[i][j] = matrice[i][j];
    return false;
}
