// The committed gallery is current: each program, driven again through its states, gives the
// same pictures as docs/gallery holds.
#include "checks.h"
#include "gallery.h"

namespace {

class Gallery : public ::testing::TestWithParam<std::string> {};

// Each channel within 3/255, and at most one pixel in a thousand beyond that, where llvmpipe's
// rasterisation may vary.
TEST_P(Gallery, CommittedPicturesAreCurrent)
{
    std::string problem;
    std::vector<demo::Shot> shots = demo::shoot(GetParam(), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_FALSE(shots.empty());
    for (const demo::Shot &s : shots) {
        demo::Image committed;
        std::string path = std::string(DEMO_SOURCE_DIR) + "/docs/gallery/" + s.file;
        if (!committed.load(path)) {
            ADD_FAILURE() << path << " is missing; run ./demos gallery to regenerate the gallery";
            continue;
        }
        int differing = s.image.diff(committed, 3);
        EXPECT_LE(differing, s.image.width * s.image.height / 1000)
            << s.file << ": " << differing << " pixels differ (new picture saved to "
            << s.image.saveArtifact(s.file) << "); run ./demos gallery to regenerate the gallery";
    }
}

std::vector<std::string> names()
{
    std::vector<std::string> n;
    for (const demo::ProgramInfo &p : demo::programList())
        n.push_back(p.name);
    return n;
}

INSTANTIATE_TEST_SUITE_P(Programs, Gallery, ::testing::ValuesIn(names()),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
