// demo_shot NAME OUT.png: runs a demo on a private virtual display, saves its settled picture
// to OUT.png, then ends it with Esc and passes on what it printed.
#include "driver.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: demo_shot NAME OUT.png\n");
        return 2;
    }
    demo::App app(argv[1]);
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
    int status = app.waitExit();
    fputs(app.output().c_str(), stdout);
    fputs(app.errors().c_str(), stderr);
    printf("picture saved to %s\n", argv[2]);
    return status == 0 ? 0 : 1;
}
