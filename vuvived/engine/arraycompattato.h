#pragma once
// The unpacker of the plate electronics' sample stream: three 16-bit words carry four
// 12-bit samples, most significant bits first, each in offset binary (value - 2048).
//
// | word | bits 15-12  | bits 11-8   | bits 7-4    | bits 3-0    |
// |------|-------------|-------------|-------------|-------------|
// | w0   | s0 11-8     | s0 7-4      | s0 3-0      | s1 11-8     |
// | w1   | s1 7-4      | s1 3-0      | s2 11-8     | s2 7-4      |
// | w2   | s2 3-0      | s3 11-8     | s3 7-4      | s3 3-0      |

#include "framework/carray.h"

struct ArrayCompattato {
    ArrayCompattato();

    // Appends the low 16 bits; the new number of words, 0 when the array could not grow.
    int Aggiungi(int word);
    // Unpacks every word held, appending to the samples already there; the final phase
    // (the number of words modulo 3).
    int Decompatta();
    // Empties words and samples, keeping the storage.
    void Reset();

    CArray<unsigned short> compattati;
    CArray<short> decompattati;
};
