#include "app/contestoform.h"

#include "platform/dialogs.h"
#include "store/dm.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

QVariant TCONTESTOFORM::configurazione(const char* colonna) const
{
    if (!dm)
        return {};
    TDBTable& conf = dm->CONFIGURAZIONE;
    if (!conf.active() && !conf.open())
        return {};
    return conf.fieldByName(colonna).value();
}

void funzioneNonDisponibile(const TCONTESTOFORM& c, QWidget* parent)
{
    platform::messageBox(c.tr("Funzione non disponibile in questa versione."), {}, QMessageBox::Ok,
                         QMessageBox::Information, parent);
}

AVVIAPROVA avviaProvaPredefinita(const TCONTESTOFORM& c)
{
    // The context is copied: the runner outlives the caller's frame.
    return [c](FORMPROVA, const PARAMETRIPIASTRE&, QWidget* parent) {
        funzioneNonDisponibile(c, parent);
        return false;
    };
}

namespace {

class SenzaControlli final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& testo, int&) const override
    {
        return haCaratteriControllo(testo) ? Invalid : Acceptable;
    }
};

} // namespace

bool haCaratteriControllo(const QString& testo)
{
    return std::any_of(testo.begin(), testo.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

void senzaCaratteriControllo(QWidget* form)
{
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!e->validator())
            e->setValidator(new SenzaControlli(e));
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TComboBox::setText(const QString& testo)
{
    const QSignalBlocker blocco(this);
    setCurrentIndex(findText(testo, Qt::MatchExactly));
    setEditText(testo);
}

void TComboBox::setItems(const QStringList& voci)
{
    const QSignalBlocker blocco(this);
    clear();
    addItems(voci);
    setCurrentIndex(-1);
    setEditText({});
}

void TComboBox::setItemIndex(int indice)
{
    const QSignalBlocker blocco(this);
    if (indice < 0 || indice >= count()) {
        setCurrentIndex(-1);
        setEditText({});
        return;
    }
    setCurrentIndex(indice);
}
