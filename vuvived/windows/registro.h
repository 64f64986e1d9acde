#pragma once
// The library's registry: the values its windows keep between runs (a tool bar's
// arrangement), in the INI file "Registro.ini" of the program folder (kvr::programFolder,
// where Piastre.set is kept). One section per
// key, named by its root and path ("[HKEY_USERS\Software\Tarvisk\Barra]"), one line per
// value, binary data as pairs of hexadecimal digits; lines end in CR LF. Key paths and
// value names match without regard to case, and the spelling first written is kept; the
// other sections and lines of the file are kept as they are. The file is written whole
// (a temporary file, then a rename) or not at all.

#include "windows/winapi.h"

#include <string>

namespace kvr {

// False for a root other than HKEY_USERS, a key path or value name that is empty or holds
// a control character (or "]" in the path, "=" in the name), or a file that cannot be
// written.
bool registryWriteBinary(HKEY root, const char* keyPath, const char* valueName, const std::string& data);
// False when the value is missing or is not hexadecimal data.
bool registryReadBinary(HKEY root, const char* keyPath, const char* valueName, std::string& data);
// The file's path.
std::string registryFile();

} // namespace kvr
