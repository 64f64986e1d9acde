// Feeds arbitrary bytes to the library's registry file (windows/registro.h): values are
// read from it, one is written into it and must read back as written, and a value of
// another key must read the same before and after the write.
//
//   registro_fuzz -runs=200000 tests/vuvived/fuzz/corpus/registro
//
// The seed corpus holds a file with two keys (one a tool bar's arrangement), one with CR
// LF and LF line ends mixed, one with a key repeated, and a few damaged ones.
#include "framework/hfile.h"
#include "windows/registro.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string& folder()
{
    static std::string f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/registro_fuzz_XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder() = pattern;
    // The library's files live in the folder of the kernel's start.
    kvr::setKernelModule(reinterpret_cast<kvr::Module>(&folder), CString(folder().c_str()));
    std::atexit([] {
        unlink(kvr::registryFile().c_str());
        rmdir(folder().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    FILE* f = std::fopen(kvr::registryFile().c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::string other;
    const bool hadOther = kvr::registryReadBinary(HKEY_USERS, "Software\\Altro", "Valore", other);
    std::string value;
    kvr::registryReadBinary(HKEY_USERS, "Software\\Tarvisk\\Barra", "Disposizione", value);
    const std::string written(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    if (!kvr::registryWriteBinary(HKEY_USERS, "Software\\Tarvisk\\Barra", "Disposizione", written))
        return 0;
    std::string back;
    if (!kvr::registryReadBinary(HKEY_USERS, "software\\tarvisk\\BARRA", "DISPOSIZIONE", back) || back != written)
        std::abort();
    std::string otherAfter;
    if (kvr::registryReadBinary(HKEY_USERS, "Software\\Altro", "Valore", otherAfter) != hadOther ||
        (hadOther && otherAfter != other))
        std::abort();
    return 0;
}
