/*
 * Supplies what the vehicle forms share: configuration lookups, message and log texts, a
 * placeholder test runner, a filter on typed text and a list-only combo box. The combo's setters
 * block its signals, so filling a form from code does not trigger the handlers connected to it.
 */
#include "app/contestoform.h"

#include "platform/dialogs.h"
#include "store/dm.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

QVariant TCONTESTOFORM::configurazione(const char* colonna) const
{
    if (!dm)
        return {};
    TDBTable& conf = dm->CONFIGURAZIONE;
    // Opens the table on first use; a failed open gives an empty value, as a missing data module
    // does.
    if (!conf.active() && !conf.open())
        return {};
    return conf.fieldByName(colonna).value();
}

QString RIGA_ECCEZIONE(const std::exception& e)
{
    const char* grezzo = typeid(e).name();
    int stato = 0;
    // The demangled name is allocated with malloc, hence the free deleter. When demangling fails
    // the raw name is logged.
    const std::unique_ptr<char, decltype(&std::free)> leggibile(abi::__cxa_demangle(grezzo, nullptr, nullptr, &stato),
                                                               &std::free);
    const QString classe = QString::fromLatin1(stato == 0 && leggibile ? leggibile.get() : grezzo);
    return "[" + classe + "] - " + QString::fromLocal8Bit(e.what());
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
        // Invalid, unlike Intermediate, makes the line edit refuse the change at once.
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
    // Covers only the boxes that exist now, so call it once the form is built. Each validator is
    // owned by its box.
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!e->validator())
            e->setValidator(new SenzaControlli(e));
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    // Must come first: a combo box that is not editable has no line edit.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TComboBox::setText(const QString& testo)
{
    const QSignalBlocker blocco(this);
    setCurrentIndex(findText(testo, Qt::MatchExactly));
    // Set after the index, whose change rewrites the shown text; a text missing from the list thus
    // stays visible with index -1.
    setEditText(testo);
}

void TComboBox::setItems(const QStringList& voci)
{
    const QSignalBlocker blocco(this);
    clear();
    addItems(voci);
    // Adding items to an empty box selects the first one, so the selection is cleared again.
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
