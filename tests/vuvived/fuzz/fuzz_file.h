#pragma once
// A scratch file for fuzz targets that feed their input to a file reader: made once at
// start, removed at exit; fuzzFile::write puts an input into it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzFile {

inline std::string& path()
{
    static std::string p;
    return p;
}

inline void create(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    close(fd);
    path() = pattern;
    std::atexit([] { unlink(path().c_str()); });
}

inline void write(const void* data, size_t size)
{
    FILE* f = std::fopen(path().c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace fuzzFile
