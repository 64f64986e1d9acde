// Feeds arbitrary bytes, as a file, to the plate library's loaders: strings and byte
// buffers in their length-prefixed form, typed values and the block cache. A loader must
// refuse a short or damaged file without reading or allocating beyond it.
//
//   load_fuzz -runs=200000 [corpus folder]
#include "framework/bufferkvr.h"
#include "framework/cstring.h"
#include "framework/hfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string filePath;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/load_fuzz_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    close(fd);
    filePath = pattern;
    std::atexit([] { unlink(filePath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    {
        FILE* f = std::fopen(filePath.c_str(), "wb");
        if (!f)
            std::abort();
        if (size > 1)
            std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    const int fileSize = static_cast<int>(size - 1);
    ChFile file;
    check(file.OpenRead(nullptr, filePath.c_str()) == 1);
    int consumed = 0;
    switch (mode % 4) {
    case 0:
        for (;;) {  // strings one after another until the first refusal
            CString s;
            if (!s.Load(&file)) {
                check(s.GetLength() == 0);
                break;
            }
            consumed += 4 + s.GetLength();
            check(consumed <= fileSize && s.GetCapacity() <= s.GetLength() + 11);
            (void)s.c_str();
        }
        break;
    case 1:
        for (;;) {
            CBufferkvr b;
            if (!b.Load(&file)) {
                check(b.GetLength() == 0);
                break;
            }
            consumed += 4 + b.GetLength();
            check(consumed <= fileSize && b.GetCapacity() <= b.GetLength() + 10001);
            int v;
            b.GetInt(b.GetLength() - 4, &v);
        }
        break;
    case 2: {  // typed values in the order of their groups
        char c;
        short s;
        long l;
        double d;
        long double ld;
        bool flag;
        unsigned short words[7];
        while (file.ReadValue(&c) && file.ReadValue(&s) && file.ReadValue(&l) && file.ReadValue(&ld) &&
               file.ReadValue(&flag) && file.ReadArray(words, 7) && file.ReadValue(&d)) {
        }
        check(file.GetCount() <= fileSize);
        break;
    }
    default: {
        FileBufferkvr cache;
        const int block = 1 + mode / 4 * 7;
        check(cache.Attach(&file, block));
        for (int i = 1; i < fileSize; i += 2) {
            const int offset = data[i] * 3 - 100;
            const char* p = cache.At(offset);
            check((p != nullptr) == (offset >= 0 && offset < fileSize));
            if (p)
                check(*p == static_cast<char>(data[1 + offset]));
        }
        break;
    }
    }
    return 0;
}
