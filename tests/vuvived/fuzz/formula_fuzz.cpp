// Feeds arbitrary bytes to the formula evaluator as the text a user types: any formula,
// balanced or not, with or without som(), must tokenize and evaluate without reading or
// writing outside its tables (AddressSanitizer watches) and must end quickly (the
// fuzzer's time-out watches: a summation is capped, its index always moves).
//
//   formula_fuzz -runs=200000 -timeout=5 tests/vuvived/fuzz/corpus/formula
#include "geometry/cpfunction.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The evaluator holds a text without NULs, as a typed formula is.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    CPFunction f;
    f.SetFormula(CString(text.c_str()));
    for (const float x : {0.0f, 1.5f, -3.0f})
        f.Evaluate(x);
    // A second formula on the same object replaces the first and its constants.
    f.SetFormula(CString("som(1,3,1)j*x"));
    f.Evaluate(2);
    return 0;
}
