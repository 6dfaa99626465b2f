// The committed gallery and README are current: each program, driven again through its
// pictures, animations and edge crops, and its core-profile twin to its first picture, draws
// what docs/gallery holds, and the README's program
// table is the one that programs.txt gives.
#include "checks.h"
#include "gallery.h"
#include "webp.h"

#include <fstream>
#include <set>

namespace {

std::string galleryPath(const std::string &file) { return demo::sourceDir() + "/docs/gallery/" + file; }

class Gallery : public ::testing::TestWithParam<std::string> {};

// A picture may differ from the committed one only as another rasteriser or accumulation
// rounding would draw it (resemblesGalleryPicture).
TEST_P(Gallery, CommittedPicturesAreCurrent)
{
    SKIP_WHERE_THE_GL_CANNOT_SHOW(GetParam());
    SKIP_WHERE_THE_GL_LOSES_INPUT_WHILE_DRAWING();   // the recipes send clicks and keys in a row
    std::string problem;
    const demo::Program &p = demo::program(GetParam());
    std::vector<demo::Shot> shots = demo::shoot(p, demo::Options(), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_FALSE(shots.empty());
    if (!p.twin.empty()) {   // the twin's first picture, as the lesson shows it beside the original's
        shots.push_back(demo::shootTwin(p, &problem));
        EXPECT_EQ(problem, "") << "the twin " << p.twin;
    }
    for (const demo::Shot &s : shots) {
        SCOPED_TRACE(s.file);
        demo::Image committed;
        if (!committed.load(galleryPath(s.file))) {
            ADD_FAILURE() << galleryPath(s.file) << " is missing; ./demos gallery makes it";
            continue;
        }
        if (demo::likeItsOtherPicture(s, s.image))   // where this GL has no accumulation buffer
            continue;
        EXPECT_TRUE(demo::resemblesGalleryPicture(s.image, committed))
            << "; ./demos gallery regenerates the gallery";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Gallery, ::testing::ValuesIn(demo::programNames()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// A program's pictures, its experiments' and its twin's, each as the gallery's file names it.
std::vector<std::string> stillFiles(const demo::Program &p)
{
    std::vector<std::string> files;
    for (const demo::Picture &pic : p.pictures)
        files.push_back(p.name + "-" + pic.state + ".png");
    for (const demo::Experiment &e : p.experiments)
        files.push_back(p.name + "-try-" + e.name + ".png");
    if (!p.twin.empty())
        files.push_back(demo::twinFile(p));
    return files;
}

// A small window's pictures are also in the gallery magnified, each pixel an N x N block of the
// committed picture, and the lessons show those: no lesson shows such a picture at its own size.
TEST(GalleryMagnified, EachSmallPictureIsThereMagnifiedAndTheLessonsShowThat)
{
    std::vector<std::string> lessons = demo::filesIn(demo::sourceDir() + "/docs/lessons", ".md");
    for (const demo::Program &p : demo::programs()) {
        if (p.magnify < 2)
            continue;
        for (const std::string &f : stillFiles(p)) {
            SCOPED_TRACE(f);
            demo::Image small, big;
            ASSERT_TRUE(small.load(galleryPath(f))) << galleryPath(f) << " is missing";
            ASSERT_TRUE(big.load(galleryPath(demo::magnifiedFile(f, p.magnify))))
                << demo::magnifiedFile(f, p.magnify) << " is missing; ./demos gallery makes it";
            EXPECT_EQ(big.diff(small.scaled(small.width * p.magnify, small.height * p.magnify), 0), 0)
                << demo::magnifiedFile(f, p.magnify) << " is not " << f << " magnified " << p.magnify << " times";
            for (const std::string &lesson : lessons)
                EXPECT_EQ(demo::readFile(demo::sourceDir() + "/docs/lessons/" + lesson).find("src=\"../gallery/" + f + "\""),
                          std::string::npos)
                    << "docs/lessons/" << lesson << " shows " << f << " at its own size; show "
                    << demo::magnifiedFile(f, p.magnify) << " instead";
        }
    }
}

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

// Each animation decodes as a lossless looping WebP whose frames are the program's: at each
// step of the time programs.txt gives a frame, the frame of a fresh run, within the gallery
// comparison, with as many steps as the run gives frames; the animation moves (its first and
// last frames differ) and ends on the matching still.
struct AnimationCase {
    std::string program;
    size_t index;
};

void PrintTo(const AnimationCase &c, std::ostream *os)
{
    *os << c.program << "-" << demo::program(c.program).animations[c.index].name << ".webp";
}

std::vector<AnimationCase> animationCases()
{
    std::vector<AnimationCase> cases;
    for (const demo::Program &p : demo::programs())
        for (size_t i = 0; i < p.animations.size(); i++)
            cases.push_back({p.name, i});
    return cases;
}

class GalleryAnimation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(GalleryAnimation, CommittedAnimationIsTheProgramsFrames)
{
    const demo::Program &p = demo::program(GetParam().program);
    const demo::Animation &a = p.animations[GetParam().index];
    std::string file = p.name + "-" + a.name + ".webp";
    demo::Animated committed = demo::loadWebp(galleryPath(file));
    ASSERT_FALSE(committed.frames.empty()) << galleryPath(file) << " is missing or no animated WebP; ./demos gallery makes it";
    EXPECT_EQ(committed.loops, 0) << file << " should loop for ever";
    std::vector<demo::Image> steps = demo::framesBySteps(committed, a.ms);
    ASSERT_FALSE(steps.empty()) << file << " shows a frame for no whole number of " << a.ms << " ms steps";
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);   // the file is read above; the program's frames below
    std::string problem;
    std::vector<demo::Image> fresh = demo::animationFrames(p, a, &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(steps.size(), fresh.size()) << file << " has another number of frames than the program gives";
    for (size_t i = 0; i < fresh.size(); i++) {
        SCOPED_TRACE(file + " frame " + std::to_string(i + 1));
        EXPECT_TRUE(demo::resemblesGalleryPicture(fresh[i], steps[i])) << "; ./demos gallery regenerates it";
    }
    EXPECT_TRUE(demo::pictureHolds(steps.back(), steps.back().diff(steps.front()) > 0,
                                   file + "'s last frame is its first: it does not move"));
    demo::Image still;
    ASSERT_TRUE(still.load(galleryPath(p.name + "-" + a.ends + ".png"))) << "no still " << a.ends << " of " << p.name;
    SCOPED_TRACE(file + "'s last frame against " + p.name + "-" + a.ends + ".png");
    EXPECT_TRUE(demo::resemblesGalleryPicture(steps.back(), still));
}

INSTANTIATE_TEST_SUITE_P(Animations, GalleryAnimation, ::testing::ValuesIn(animationCases()),
                         [](const ::testing::TestParamInfo<AnimationCase> &i) {
                             return i.param.program + "_" + demo::program(i.param.program).animations[i.param.index].name;
                         });

// Each edge crop is the one that the program's pictures give now.
std::vector<std::string> programsWithEdges()
{
    std::vector<std::string> names;
    for (const demo::Program &p : demo::programs())
        if (!p.edges.empty())
            names.push_back(p.name);
    return names;
}

class GalleryEdge : public ::testing::TestWithParam<std::string> {};

// The committed crop is the two crops magnified by nearest neighbour; each crop, taken back to
// its pixels, is the one that a fresh run with the in-memory sums gives (the comparison is made
// on the pixels themselves: magnified, one pixel of edge rounding would cover 64).
TEST_P(GalleryEdge, CommittedCropIsCurrent)
{
    const demo::Program &p = demo::program(GetParam());
    SKIP_WHERE_THE_GL_CANNOT_SHOW(p.name);
    std::string problem;
    demo::Options memory;
    memory.env = {"DEMO_ACCUM=memory"};
    std::vector<demo::Shot> shots = demo::shoot(p, memory, &problem);
    demo::Image fresh = demo::edgePicture(p, shots, &problem);
    EXPECT_EQ(problem, "");
    demo::Image committed;
    ASSERT_TRUE(committed.load(galleryPath(demo::edgeFile(p)))) << demo::edgeFile(p) << " is missing; ./demos gallery makes it";
    int side = demo::kEdgeSize * demo::kEdgeScale;
    ASSERT_EQ(fresh.width, 2 * side + demo::kEdgeGap);
    ASSERT_EQ(fresh.height, side);
    ASSERT_EQ(committed.width, fresh.width);
    ASSERT_EQ(committed.height, fresh.height);
    for (int x : {0, side + demo::kEdgeGap}) {
        SCOPED_TRACE(x == 0 ? "the antialiased crop" : "the plain crop");
        demo::Image pixels = committed.crop(x, 0, side, side).scaled(demo::kEdgeSize, demo::kEdgeSize);
        EXPECT_TRUE(demo::samePicture(pixels.scaled(side, side), committed.crop(x, 0, side, side), demo::kExact))
            << "the crop is no nearest-neighbour magnification";
        demo::Image now = fresh.crop(x, 0, side, side).scaled(demo::kEdgeSize, demo::kEdgeSize);
        EXPECT_TRUE(demo::resemblesGalleryPicture(now, pixels)) << "; ./demos gallery regenerates it";
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, GalleryEdge, ::testing::ValuesIn(programsWithEdges()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

TEST(Readme, ProgramTableIsTheOneProgramsTxtGives)
{
    std::string readme = demo::readFile(demo::sourceDir() + "/README.md");
    size_t a = readme.find(demo::kTableBegin), b = readme.find(demo::kTableEnd);
    ASSERT_NE(a, std::string::npos) << "README.md lacks the line " << demo::kTableBegin;
    ASSERT_NE(b, std::string::npos) << "README.md lacks the line " << demo::kTableEnd;
    std::string table = readme.substr(a, b + std::string(demo::kTableEnd).size() + 1 - a);
    EXPECT_EQ(table, demo::readmeProgramTable()) << "./demos gallery rewrites the table";
}

// Every program source is in the table and every table entry has its source and its pictures;
// the gallery holds no picture or animation that the table does not name.
TEST(ProgramTable, AgreesWithTheSourcesAndTheGallery)
{
    const std::set<std::string> shared = {"scene.cpp", "accum_buffer.cpp", "demo_frame.cpp"};
    std::set<std::string> listed, pictures;
    for (const demo::Program &p : demo::programs()) {
        listed.insert(p.folder + "/" + p.name + ".cpp");
        EXPECT_TRUE(std::ifstream(demo::sourceDir() + "/" + p.folder + "/" + p.name + ".cpp").good())
            << "programs.txt lists " << p.name << " in " << p.folder << "/, which has no " << p.name << ".cpp";
        for (const std::string &f : stillFiles(p)) {
            pictures.insert(f);
            if (p.magnify > 1)   // each still also magnified
                pictures.insert(demo::magnifiedFile(f, p.magnify));
        }
        for (const demo::Animation &a : p.animations)
            pictures.insert(p.name + "-" + a.name + ".webp");
        if (!p.edges.empty())
            pictures.insert(demo::edgeFile(p));
        if (p.pictures.empty())
            ADD_FAILURE() << "programs.txt gives " << p.name << " no picture lines";
        else
            EXPECT_TRUE(pictures.count(p.name + "-" + p.thumbnail + ".png"))
                << "programs.txt: " << p.name << "'s thumbnail " << p.thumbnail << " is none of its pictures";
    }
    for (const char *folder : {"selection", "accum", "blending", "shading"})
        for (const std::string &f : demo::filesIn(demo::sourceDir() + "/" + folder, ".cpp"))
            EXPECT_TRUE(shared.count(f) || listed.count(std::string(folder) + "/" + f))
                << folder << "/" << f << " is not in programs.txt";
    for (const char *kind : {".png", ".webp"})
        for (const std::string &f : demo::filesIn(demo::sourceDir() + "/docs/gallery", kind))
            EXPECT_TRUE(pictures.count(f)) << "docs/gallery/" << f << " is no picture of programs.txt";
}

} // namespace
