// A stand-in for the maker's updater program, for tests: it writes its working folder
// and its arguments, one per line, to "updater-call.txt" in its working folder and ends.
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return 2;
    std::FILE* f = std::fopen("updater-call.txt.part", "w");
    if (!f)
        return 1;
    std::fprintf(f, "%s\n", cwd);
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    if (std::fclose(f) != 0)
        return 1;
    // Whole or nothing: the test waits for the final name.
    return std::rename("updater-call.txt.part", "updater-call.txt") == 0 ? 0 : 1;
}
