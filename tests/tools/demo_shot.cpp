// demo_shot NAME OUT.png: runs a program of programs.txt on a private virtual display, saves
// its settled picture to OUT.png, then ends it with Esc and passes on what it printed.
#include "driver.h"
#include "programs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: demo_shot NAME OUT.png\n");
        return 2;
    }
    demo::Options opts;
    opts.title = demo::program(argv[1]).title;
    demo::App app(argv[1], opts);
    if (!app.ready()) {
        fprintf(stderr, "demo_shot: %s showed no picture\n%s", argv[1], app.errors().c_str());
        return 1;
    }
    demo::Image img = app.settled();
    if (!img.save(argv[2])) {
        fprintf(stderr, "demo_shot: cannot write %s\n", argv[2]);
        return 1;
    }
    app.escape();
    demo::Exit e = app.waitExit();
    fputs(app.output().c_str(), stdout);
    fputs(app.errors().c_str(), stderr);
    char full[PATH_MAX];
    printf("picture saved to %s\n", realpath(argv[2], full) ? full : argv[2]);
    if (!(e == demo::exitedWith(0))) {
        fprintf(stderr, "demo_shot: %s %s on Esc\n", argv[1], e.describe().c_str());
        return 1;
    }
    return 0;
}
