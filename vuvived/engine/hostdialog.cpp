/*
 * Keeps one process-wide hook for the serial settings dialog; the setter swaps it atomically and
 * runSerialDialog loads it once per call, so a change counts from the next dialog.
 */
#include "engine/hostdialog.h"

#include "engine/pstrfrenikvr.h"

#include <atomic>
#include <cstring>

namespace {
// The library's own dialog unless the host gives one of its own.
std::atomic<PstrSerialDialogHook> serialHook{&_EditSerialSettings_PstrFreniKvr};
} // namespace

PSTR_API PstrSerialDialogHook _SetSerialDialogHook_PstrFreniKvr(PstrSerialDialogHook hook)
{
    // A null hook is replaced here, so the stored pointer is never null and runSerialDialog calls
    // it unchecked.
    return serialHook.exchange(hook ? hook : &_EditSerialSettings_PstrFreniKvr);
}

PSTR_API void _SetPortMap_PstrFreniKvr(const char* map)
{
    vuvived::setPortMap(map);
}

namespace vuvived {

bool dialogoDellaLibreria()
{
    return serialHook.load() == &_EditSerialSettings_PstrFreniKvr;
}

EsitoDialogo runSerialDialog(const std::string& caption, SettingsBlock& block)
{
    const PstrSerialDialogHook hook = serialHook.load();
    // The hook works on a copy: with any result but 1 or 2, whatever it wrote is dropped.
    unsigned char buffer[kSettingsBlockSize];
    std::memcpy(buffer, block.data(), block.size());
    const int esito = hook(caption.c_str(), buffer);
    if (esito != PSTR_DIALOGO_OK && esito != PSTR_DIALOGO_ANNULLATO_SALVATO)
        return EsitoDialogo::Annullato;
    std::memcpy(block.data(), buffer, block.size());
    return esito == PSTR_DIALOGO_OK ? EsitoDialogo::Confermato : EsitoDialogo::AnnullatoDopoSalva;
}

} // namespace vuvived
