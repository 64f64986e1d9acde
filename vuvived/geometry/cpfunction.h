#pragma once
// A formula in one variable x typed as text, for example 2*sen(rad(x))+1, evaluated in
// single precision.
//
// The formula is turned into a token text, one character per element: numbers, P/p (pi),
// E/e (e) and the summation index j become letters 'A' onwards naming the values in
// `constants`; functions become '0' sen, '1' cos, '2' log, '3' abs, '4' senh, '5' cosh,
// '6' tan, '7' tanh, '8' asen, '9' acos, ':' atan, ';' grad, '!' rad; som(from, to, step)
// disappears and makes the rest of the formula the term of a sum over j; every other
// character stays. Evaluation reduces the innermost parentheses first, each group to a
// letter 'a' onwards naming `partials`, and inside a group works strictly from left to
// right without precedence: 2+3*4 is 20.
//
// Unbalanced parentheses are evaluated, not refused: a '(' without its ')' is closed at the
// end of the text, and a ')' with no '(' before it is skipped like any other sign, so
// 2+3) is 5 and 1)+(2 is 3.
//
// Formulas outside the model evaluate to NaN: more than 32 constant letters or 23 groups,
// a token text over 79 characters, a number over 79 characters, an incomplete som(), or a
// summation whose step does not move its index (the index is truncated to a whole number
// after every step, so a step below 1 never moves it, nor does any step once the single-
// precision index is too large for it to change).

#include "framework/cstring.h"

#include <string>

class CPFunction {
public:
    static constexpr int MaxConstants = 32;
    static constexpr int MaxGroups = 23;
    static constexpr int MaxPartials = 198;
    static constexpr int MaxText = 79;

    CPFunction();
    virtual ~CPFunction();

    // Stores the formula and builds its token text; a copy of the stored formula.
    CString SetFormula(CString text);
    // The value at x; NaN for a formula outside the model.
    float Evaluate(float x);

    int Tokenize();
    int TokenizeSum();
    // Reduces the groups of a token text, then evaluates what is left.
    float EvalParens(const std::string& text, float x);
    // Evaluates a token text without groups, left to right.
    float EvalFlat(const std::string& text, float x);

    const CString& GetFormula() const { return formula; }
    const std::string& GetTokens() const { return tokens; }

private:
    // Builds the token text of the formula; the summation text skips som() and gives j
    // its letter. False when the formula lies outside the model.
    bool Walk(bool summation, std::string& out);
    float Operand(unsigned char c, float x) const;

    CString formula;
    std::string tokens;
    std::string sumTokens;
    float constants[MaxConstants] = {};
    float partials[MaxPartials] = {};
    int partialCount = 0;
    bool hasSum = false;
    int sumIndexSlot = -1;
    float sumFrom = 0;
    float sumTo = 0;
    float sumStep = 0;
    bool valid = true;
};

// 1 when the characters at `at` equal `name` without regard to case, on as many
// characters as the name has; else 0.
int MatchName(const char* at, const char* name);
