#include "geometry/cpfunction.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Function {
    const char* name;
    char token;  // 0: som
};

// Long names first, so that senh is not read as sen.
const Function Functions[] = {{"senh", '4'}, {"cosh", '5'}, {"tanh", '7'}, {"asen", '8'}, {"acos", '9'},
                              {"atan", ':'}, {"sen", '0'},  {"cos", '1'},  {"rad", '!'},  {"grad", ';'},
                              {"tan", '6'},  {"log", '2'},  {"som", 0},    {"abs", '3'}};

constexpr float Pi = 3.1415927f;
constexpr float E = 2.7182817f;
constexpr double HalfTurn = 3.141592654;

bool numberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The value of a number's text as the C library reads it: leading blanks, a sign, digits
// and a point; 0 when no number is there.
float parseNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc())
        value = 0;
    return static_cast<float>(negative ? -value : value);
}

float nan() { return std::numeric_limits<float>::quiet_NaN(); }

} // namespace

int MatchName(const char* at, const char* name)
{
    for (; *name; ++at, ++name) {
        const auto a = static_cast<unsigned char>(*at);
        if (!a || std::tolower(a) != std::tolower(static_cast<unsigned char>(*name)))
            return 0;
    }
    return 1;
}

CPFunction::CPFunction() { tokens.reserve(300); }

CPFunction::~CPFunction() = default;

CString CPFunction::SetFormula(CString text)
{
    formula = text;
    Tokenize();
    return formula;
}

int CPFunction::Tokenize()
{
    hasSum = false;
    valid = Walk(false, tokens);
    return 1;
}

int CPFunction::TokenizeSum()
{
    sumIndexSlot = -1;
    if (!Walk(true, sumTokens))
        valid = false;
    return 1;
}

bool CPFunction::Walk(bool summation, std::string& out)
{
    out.clear();
    const std::string f(formula.Ptr(), static_cast<size_t>(formula.GetLength()));
    const size_t length = f.size();
    int k = 0;
    const auto constant = [&](float value) {
        if (k >= MaxConstants)
            return false;
        constants[k] = value;
        out += static_cast<char>('A' + k++);
        return true;
    };
    // Reads a som() argument from `at`: its first character whatever it is, then digits and
    // points. False when it is too long.
    const auto argument = [&](size_t& at, float& value) {
        const size_t start = at;
        if (at < length)
            ++at;
        while (at < length && numberChar(f[at]))
            ++at;
        if (at - start > static_cast<size_t>(MaxText))
            return false;
        value = parseNumber(f.substr(start, at - start));
        return true;
    };
    for (size_t i = 0; i < length;) {
        const Function* matched = nullptr;
        for (const Function& fn : Functions)
            if (MatchName(f.c_str() + i, fn.name)) {
                matched = &fn;
                break;
            }
        if (matched && matched->token) {
            out += matched->token;
            const size_t open = f.find('(', i);
            i = open != std::string::npos ? open : i + std::strlen(matched->name);
            continue;
        }
        if (matched) {  // som(from, to, step)
            if (summation) {
                const size_t close = f.find(')', i);
                i = close == std::string::npos ? length : close + 1;
                continue;
            }
            size_t at = f.find('(', i);
            if (at == std::string::npos || !argument(++at, sumFrom))
                return false;
            at = f.find(',', at);
            if (at == std::string::npos || !argument(++at, sumTo))
                return false;
            at = f.find(',', at);
            if (at == std::string::npos || !argument(++at, sumStep))
                return false;
            at = f.find(')', at);
            if (at == std::string::npos)
                return false;
            hasSum = true;
            i = at + 1;
            continue;
        }
        const char c = f[i];
        if (numberChar(c)) {
            size_t end = i;
            while (end < length && numberChar(f[end]))
                ++end;
            if (end - i > static_cast<size_t>(MaxText) || !constant(parseNumber(f.substr(i, end - i))))
                return false;
            i = end;
            continue;
        }
        if (c == 'P' || c == 'p' || c == 'E' || c == 'e') {
            if (!constant(c == 'P' || c == 'p' ? Pi : E))
                return false;
        } else if (summation && c == 'j') {
            // Every j takes a slot; all of them name the first.
            if (k >= MaxConstants)
                return false;
            if (sumIndexSlot == -1)
                sumIndexSlot = k;
            out += static_cast<char>('A' + sumIndexSlot);
            ++k;
        } else {
            out += c;
        }
        ++i;
    }
    if (out.size() > static_cast<size_t>(MaxText))
        return false;
    // Unbalanced parentheses are the evaluation's business: a '(' without its ')' is closed
    // at the end of the text, a ')' in a text without '(' is skipped.
    int groups = 0;
    for (char c : out)
        groups += c == '(';
    return groups <= MaxGroups;
}

float CPFunction::Evaluate(float x)
{
    partialCount = 0;
    if (!valid)
        return nan();
    if (!hasSum)
        return EvalParens(tokens, x);
    TokenizeSum();
    if (!valid)
        return nan();
    // The index runs in single precision like every value of the formula and is truncated
    // after every step. A step that does not move it (below 1, not positive, or too small
    // for the index's precision beyond 2^24) would never end the sum: the evaluation ends
    // there, outside the model.
    float j = std::trunc(sumFrom);
    float sum = 0;
    while (j <= sumTo) {
        if (sumIndexSlot >= 0)
            constants[sumIndexSlot] = j;
        partialCount = 0;
        sum += EvalParens(sumTokens, x);
        const float next = std::trunc(j + sumStep);
        if (!(next > j))
            return nan();
        j = next;
    }
    return sum;
}

float CPFunction::EvalParens(const std::string& text, float x)
{
    std::string t = text;
    for (;;) {
        if (t.find('(') == std::string::npos)
            return EvalFlat(t, x);  // a ')' left here is skipped like any other sign
        // The innermost group ends at the first ')' after the first '('. A ')' that comes
        // before every '(' (as in 1)+(2) has no group to close: it is skipped like any other
        // sign, and the '(' after it, having no ')', is closed at the end of the text.
        // Searching for the first ')' of the whole text instead would find no '(' before
        // it and read outside the text.
        const size_t close = t.find(')', t.find('('));
        const size_t open = t.rfind('(', close);
        if (partialCount >= MaxGroups)
            return nan();
        const size_t end = close == std::string::npos ? t.size() : close;
        partials[partialCount] = EvalFlat(t.substr(open + 1, end - open - 1), x);
        const char letter = static_cast<char>('a' + partialCount++);
        t = t.substr(0, open) + letter + (end < t.size() ? t.substr(end + 1) : std::string());
    }
}

float CPFunction::Operand(unsigned char c, float x) const
{
    if (c == 'x')
        return x;
    const int entry = c - 'A';
    if (entry < MaxConstants)
        return constants[entry];
    return entry - MaxConstants < MaxPartials ? partials[entry - MaxConstants] : 0.0f;
}

float CPFunction::EvalFlat(const std::string& text, float x)
{
    float acc = 0;
    char function = 0;
    char op = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c != '^') {
            const double v = Operand(c, x);
            double d;
            switch (function) {
            case '-': d = -v; break;
            case '0': d = std::sin(v); break;
            case '1': d = std::cos(v); break;
            case '2': d = std::log(v); break;
            case '3': d = std::fabs(v); break;
            case '4': d = std::sinh(v); break;
            case '5': d = std::cosh(v); break;
            case '6': d = std::tan(v); break;
            case '7': d = std::tanh(v); break;
            case '8': d = std::asin(v); break;
            case '9': d = std::acos(v); break;
            case ':': d = std::atan(v); break;
            case ';': d = v * 180 / HalfTurn; break;
            case '!': d = v * HalfTurn / 180; break;
            default: d = v; break;
            }
            float value = static_cast<float>(d);
            switch (op) {
            case '+': acc = acc + value; break;
            case '-': acc = acc - value; break;
            case '*': acc = acc * value; break;
            case '/':
                if (value > -1e-7f && value < 1e-7f)
                    value = value >= 0 ? 1e-7f : -1e-7f;
                acc = acc / value;
                break;
            case '^': acc = static_cast<float>(std::pow(static_cast<double>(acc), static_cast<double>(value))); break;
            default: acc = value; break;
            }
            function = op = 0;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
            if (i > 0)
                op = static_cast<char>(c);
            else
                function = static_cast<char>(c);
        } else if (c == '!' || (c >= '0' && c <= ';')) {
            function = static_cast<char>(c);
        }
    }
    return acc;
}
