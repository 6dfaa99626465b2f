#include "programs.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace demo {

namespace {

[[noreturn]] void bad(int line, const std::string &why)
{
    fprintf(stderr, "programs.txt:%d: %s\n", line, why.c_str());
    exit(2);
}

std::vector<Program> readTable()
{
    std::vector<Program> table;
    std::string path = sourceDir() + "/programs.txt";
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        exit(2);
    }
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                bad(n, "a program begins with [name]");
            table.push_back(Program{});
            table.back().name = line.substr(1, line.size() - 2);
            continue;
        }
        if (table.empty())
            bad(n, "a field before the first [name]");
        Program &p = table.back();
        size_t space = line.find(' ');
        std::string field = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        static const std::pair<const char *, std::string Program::*> text[] = {
            {"folder", &Program::folder}, {"title", &Program::title},   {"shows", &Program::shows},
            {"keys", &Program::keys},     {"prints", &Program::prints}, {"shape", &Program::shape},
            {"thumbnail", &Program::thumbnail}};
        bool known = false;
        for (const auto &[name, member] : text)
            if (field == name) {
                p.*member = value;
                known = true;
            }
        if (known)
            continue;
        if (field == "stateless") {
            p.stateless = true;
        } else if (field == "reads" && value == "back") {
            p.readsBack = true;
        } else if (field == "picture") {
            size_t bar = value.find(" | ");
            if (bar == std::string::npos)
                bad(n, "a picture is: picture STATE ACTIONS | CAPTION");
            std::string head = value.substr(0, bar);
            size_t sp = head.find(' ');
            p.pictures.push_back({head.substr(0, sp), sp == std::string::npos ? "" : head.substr(sp + 1),
                                  value.substr(bar + 3)});
        } else {
            bad(n, "unknown field '" + field + "'");
        }
    }
    for (Program &p : table) {
        if (p.folder.empty() || p.shows.empty() || p.keys.empty())
            bad(0, p.name + " needs a folder, a shows line and a keys line");
        if (p.thumbnail.empty() && !p.pictures.empty())
            p.thumbnail = p.pictures.front().state;
    }
    return table;
}

} // namespace

std::string sourceDir()
{
    const char *dir = getenv("DEMO_SOURCE_DIR");
#ifdef DEMO_DEFAULT_SOURCE_DIR
    if (!dir || !*dir)
        dir = DEMO_DEFAULT_SOURCE_DIR;
#endif
    return dir && *dir ? dir : ".";
}

const std::vector<Program> &programs()
{
    static const std::vector<Program> table = readTable();
    return table;
}

const Program &program(const std::string &name)
{
    for (const Program &p : programs())
        if (p.name == name)
            return p;
    fprintf(stderr, "programs.txt has no program '%s'\n", name.c_str());
    exit(2);
}

std::vector<std::string> programNames()
{
    std::vector<std::string> names;
    for (const Program &p : programs())
        names.push_back(p.name);
    return names;
}

} // namespace demo
