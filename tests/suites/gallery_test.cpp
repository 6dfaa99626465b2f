// The committed gallery and README are current: each program, driven again through its
// pictures, draws what docs/gallery holds, and the README's program table is the one that
// programs.txt gives.
#include "checks.h"
#include "gallery.h"

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string galleryPath(const std::string &file) { return demo::sourceDir() + "/docs/gallery/" + file; }

class Gallery : public ::testing::TestWithParam<std::string> {};

// A picture may differ from the committed one only as another rasteriser or accumulation
// rounding would draw it (resemblesGalleryPicture).
TEST_P(Gallery, CommittedPicturesAreCurrent)
{
    SKIP_WHERE_THE_GL_CANNOT_SHOW(GetParam());
    std::string problem;
    std::vector<demo::Shot> shots = demo::shoot(demo::program(GetParam()), demo::Options(), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_FALSE(shots.empty());
    for (const demo::Shot &s : shots) {
        SCOPED_TRACE(s.file);
        demo::Image committed;
        if (!committed.load(galleryPath(s.file))) {
            ADD_FAILURE() << galleryPath(s.file) << " is missing; ./demos gallery makes it";
            continue;
        }
        EXPECT_TRUE(demo::resemblesGalleryPicture(s.image, committed))
            << "; ./demos gallery regenerates the gallery";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Gallery, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The comparison itself, on a committed picture: what it must reject and what it must accept.
TEST(GalleryComparison, CatchesAMovedObjectAndAWrongColourButNotEdgeRounding)
{
    demo::Image ref;
    ASSERT_TRUE(ref.load(galleryPath("jitter_ortho-start.png")));
    demo::Image moved = ref, recoloured = ref, rounded = ref;
    for (int y = 0; y < ref.height; y++)
        for (int x = 0; x < ref.width; x++) {
            moved.pixels[(size_t)y * ref.width + x] = ref.at(x >= 2 ? x - 2 : 0, y);
            demo::Rgb p = ref.at(x, y);
            if (p.b > p.g + 40 && p.r > p.g + 40)   // the magenta sphere turned a little bluer
                recoloured.pixels[(size_t)y * ref.width + x] = demo::Rgb{p.r - 30, p.g, p.b};
            bool edge = x > 0 && ref.at(x - 1, y) != p;
            if (edge)   // an edge pixel rounded towards its left neighbour
                rounded.pixels[(size_t)y * ref.width + x] = ref.at(x - 1, y);
        }
    EXPECT_FALSE(demo::resembles(moved, ref));
    EXPECT_FALSE(demo::resembles(recoloured, ref));
    EXPECT_TRUE(demo::resembles(rounded, ref));
    demo::Image smaller = ref.crop(0, 0, ref.width - 1, ref.height);
    EXPECT_FALSE(demo::resembles(smaller, ref));
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(Readme, ProgramTableIsTheOneProgramsTxtGives)
{
    std::string readme = readFile(demo::sourceDir() + "/README.md");
    size_t a = readme.find(demo::kTableBegin), b = readme.find(demo::kTableEnd);
    ASSERT_NE(a, std::string::npos) << "README.md lacks the line " << demo::kTableBegin;
    ASSERT_NE(b, std::string::npos) << "README.md lacks the line " << demo::kTableEnd;
    std::string table = readme.substr(a, b + std::string(demo::kTableEnd).size() + 1 - a);
    EXPECT_EQ(table, demo::readmeProgramTable()) << "./demos gallery rewrites the table";
}

std::set<std::string> filesIn(const std::string &dir, const std::string &suffix)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.insert(n);
        }
        closedir(d);
    }
    return names;
}

// Every program source is in the table and every table entry has its source and its pictures;
// the gallery holds no picture that the table does not name.
TEST(ProgramTable, AgreesWithTheSourcesAndTheGallery)
{
    const std::set<std::string> shared = {"scene.cpp", "accum_buffer.cpp", "demo_frame.cpp"};
    std::set<std::string> listed, pictures;
    for (const demo::Program &p : demo::programs()) {
        listed.insert(p.folder + "/" + p.name + ".cpp");
        EXPECT_TRUE(std::ifstream(demo::sourceDir() + "/" + p.folder + "/" + p.name + ".cpp").good())
            << "programs.txt lists " << p.name << " in " << p.folder << "/, which has no " << p.name << ".cpp";
        for (const demo::Picture &pic : p.pictures)
            pictures.insert(p.name + "-" + pic.state + ".png");
        if (p.pictures.empty())
            ADD_FAILURE() << "programs.txt gives " << p.name << " no picture lines";
        else
            EXPECT_TRUE(pictures.count(p.name + "-" + p.thumbnail + ".png"))
                << "programs.txt: " << p.name << "'s thumbnail " << p.thumbnail << " is none of its pictures";
    }
    for (const char *folder : {"selection", "accum", "blending", "shading"})
        for (const std::string &f : filesIn(demo::sourceDir() + "/" + folder, ".cpp"))
            EXPECT_TRUE(shared.count(f) || listed.count(std::string(folder) + "/" + f))
                << folder << "/" << f << " is not in programs.txt";
    for (const std::string &f : filesIn(demo::sourceDir() + "/docs/gallery", ".png"))
        EXPECT_TRUE(pictures.count(f)) << "docs/gallery/" << f << " is no picture of programs.txt";
}

} // namespace
