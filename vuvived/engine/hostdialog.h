#pragma once
// The questions and dialogs the library puts to the user go through hooks the host sets
// (the program shows its own dialogs; tests answer in advance). Without a hook the
// library never blocks: a dialog counts as cancelled.

#include "engine/serialcom.h"

#include <string>

namespace vuvived {

// The serial settings dialog: shows the block, true and the edited block when the user
// confirmed.
bool runSerialDialog(const std::string& caption, SettingsBlock& block);

} // namespace vuvived
