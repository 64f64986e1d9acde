/*
 * Clears the default-button flags across a form's widget tree.
 */
#include "service/tastiform.h"

#include <QPushButton>

void senzaInvio(QWidget& form)
{
    // Recursive search; buttons created after this call are missed.
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}
