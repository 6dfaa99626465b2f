/*
 * Reads files whole and rewrites strings, folding white space or quoting for the shell.
 */
#include "text.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace demo {

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string folded(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // isspace is undefined for negative values, hence the cast.
        if (!isspace((unsigned char)c))
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string shellWord(const std::string &word)
{
    std::string q = "'";
    // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : word)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace demo
