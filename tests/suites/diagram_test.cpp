// The lessons' diagrams (docs/lessons/diagrams) are what the programs draw now: each drawn afresh
// from its program's trace and gallery picture is the committed file, and each is shown in a
// lesson with alt text.
#include "checks.h"
#include "diagrams.h"

namespace {

TEST(Diagrams, AreDrawnFromTheProgramsAsTheyAreAndShownInALesson)
{
    SKIP_WHERE_THE_GL_CANNOT_SHOW("overlap_pick");
    for (const demo::Diagram &d : demo::drawDiagrams()) {
        SCOPED_TRACE(d.file);
        ASSERT_EQ(d.problem, "");
        std::string path = demo::sourceDir() + "/" + demo::kDiagramDir + "/" + d.file;
        EXPECT_EQ(demo::readFile(path), d.svg)
            << path << " is not the diagram the program gives now; ./demos gallery draws it again";
        std::string lesson = d.file.substr(0, d.file.find('-'));
        std::string page = demo::readFile(demo::sourceDir() + "/docs/lessons/" + lesson + ".md");
        size_t at = page.find("src=\"diagrams/" + d.file + "\"");
        EXPECT_NE(at, std::string::npos) << "docs/lessons/" << lesson << ".md does not show diagrams/" << d.file;
        if (at != std::string::npos) {
            std::string tag = page.substr(page.rfind('<', at), page.find('>', at) - page.rfind('<', at));
            EXPECT_NE(tag.find("alt=\""), std::string::npos) << tag << " has no alt text";
        }
    }
}

} // namespace
