#include "engine/hostdialog.h"

#include "engine/pstrfrenikvr.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<PstrSerialDialogHook> serialHook{nullptr};
}

PSTR_API PstrSerialDialogHook _SetSerialDialogHook_PstrFreniKvr(PstrSerialDialogHook hook)
{
    return serialHook.exchange(hook);
}

PSTR_API void _SetPortMap_PstrFreniKvr(const char* map)
{
    vuvived::setPortMap(map);
}

namespace vuvived {

bool runSerialDialog(const std::string& caption, SettingsBlock& block)
{
    const PstrSerialDialogHook hook = serialHook.load();
    if (!hook)
        return false;
    unsigned char buffer[kSettingsBlockSize];
    std::memcpy(buffer, block.data(), block.size());
    if (hook(caption.c_str(), buffer) != 1)
        return false;
    std::memcpy(block.data(), buffer, block.size());
    return true;
}

} // namespace vuvived
