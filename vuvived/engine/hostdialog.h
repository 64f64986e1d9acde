#pragma once
// The serial settings dialog goes through a hook: the library's own dialog by default
// (shown on the application's GUI thread; elsewhere it answers "cancelled" at once, so a
// headless caller is never blocked), or the host's own dialog (tests answer in advance).

#include "engine/serialcom.h"

#include <string>

namespace vuvived {

enum class EsitoDialogo { Annullato, Confermato, AnnullatoDopoSalva };

// The serial settings dialog over the block: Confermato with the confirmed block;
// AnnullatoDopoSalva with the values "Salva..." read, which the object keeps; Annullato
// with the block as it was.
EsitoDialogo runSerialDialog(const std::string& caption, SettingsBlock& block);

// True while the dialog is the library's own (the host set none of its own).
bool dialogoDellaLibreria();

} // namespace vuvived
