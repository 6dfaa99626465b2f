// Text as the suites and tools handle it: a file read whole, text folded onto one line as the
// lessons are read, and a word quoted for sh -c.
#ifndef DEMO_TEXT_H
#define DEMO_TEXT_H

#include <string>

namespace demo {

// The whole text of a file; empty when it cannot be read.
std::string readFile(const std::string &path);

// Text on one line: each run of white space (line ends too) a single space, none at the ends;
// as the lessons are read, and as a report of several lines is given in one.
std::string folded(const std::string &text);

// A word for sh -c that stands for `word` whatever it holds (spaces, quotes, any letters).
std::string shellWord(const std::string &word);

} // namespace demo

#endif
