// Translation of texts and forms into the configured language.
#include "app/forminiziale.h"

QString TFORMINIZIALE::TRADUCI(const QString& text)
{
    return text;
}

void TFORMINIZIALE::Imposta_lingua_programma(QWidget*) {}

void TFORMINIZIALE::impostaLingua(int) {}
