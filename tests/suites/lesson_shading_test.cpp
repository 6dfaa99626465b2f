// The figures that the lessons of the four shading programs state (docs/lessons), each measured
// from the real program or worked out from its numbers, and found in the lesson's text: change
// the program or the page and the check fails.
#include "actions.h"
#include "apitrace.h"
#include "checks.h"
#include "context.h"
#include "lessons.h"

#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <vector>

using demo::App;
using demo::Call;
using demo::Image;
using demo::Rgb;
using demo::fixed;

namespace {

// A number as the lessons write a coordinate: rounded to thousandths, no trailing zeros.
std::string coord(double v)
{
    // The scaling by 1000 and back does the rounding, and %g then drops the trailing zeros:
    // 0.57735 becomes "0.577" and 30.0 becomes "30". %g also keeps six significant digits, so a
    // value of 1000 or more with a fraction loses some of its thousandths.
    char buf[40];
    // Adding 0.0 turns a negative zero into a plain one. The cosine of 90 degrees comes out as a
    // tiny number of either sign; rounded it can be -0, which %g would print as "-0" and no
    // coordinate in a lesson would match.
    snprintf(buf, sizeof buf, "%g", std::round(v * 1000) / 1000 + 0.0);
    return buf;
}

// The numbers of an array argument as apitrace writes it, `name = {1, 1, 1, 0}`; empty where
// the call has none.
std::vector<double> arrayArg(const Call &c, const std::string &name)
{
    std::vector<double> v;
    // The search takes the first place where the name is directly followed by " = {", so a scalar
    // argument of the same name does not match and the result stays empty. Callers that index the
    // result check its size first where a missing argument is possible.
    size_t at = c.text.find(name + " = {");
    if (at == std::string::npos)
        return v;
    // The 4 is the length of " = {", which puts p on the first character after the brace.
    const char *p = c.text.c_str() + at + name.size() + 4;
    // The body sets end before the increment reads it. The step passes over one comma, and strtod
    // skips the blank that follows, so "{1, 1, 1, 0}" gives four numbers and the loop stops at the
    // closing brace. A list that is cut off stops at the end of the string instead.
    for (char *end; *p && *p != '}'; p = end + (*end == ',' ? 1 : 0)) {
        v.push_back(strtod(p, &end));
        // Where strtod finds no number it leaves end at p. Without this break the loop would stay
        // on the same character for ever.
        if (end == p)
            break;
    }
    return v;
}

// Numbers as the lessons list them: "a, b, c", each a coord.
std::string listed(const std::vector<double> &v, size_t count)
{
    // The shorter of count and the array's own length decides. A count of 3 on a colour or a
    // position leaves out the fourth component, so {0.6, 0.5, 0.5, 1} is listed as "0.6, 0.5,
    // 0.5".
    std::string s;
    for (size_t i = 0; i < count && i < v.size(); i++)
        s += (i ? ", " : "") + coord(v[i]);
    return s;
}

// The glOrtho a run called for a window w x h: the first after the glViewport of that size.
const Call *orthoFor(const std::vector<Call> &calls, int w, int h)
{
    // The flag follows the latest glViewport: one of the wanted size sets it, one of another size
    // clears it again. So a glOrtho counts when the viewport in force at that moment has the
    // wanted size, even if the trace went through several sizes before.
    bool sized = false;
    for (const Call &c : calls) {
        if (c.name == "glViewport")
            sized = c.arg("width") == w && c.arg("height") == h;
        // The pointer leads into the caller's vector. It stays good as long as that vector lives
        // and is not changed, and the caller must test it for null before use, since a miss is
        // recorded as a failure but does not stop the test.
        if (sized && c.name == "glOrtho")
            return &c;
    }
    ADD_FAILURE() << "no glOrtho after a glViewport of " << w << " x " << h;
    return nullptr;
}

// The picture that a gallery line of programs.txt leads to from `before`.
Image galleryState(App &app, const std::string &name, const std::string &state, const Image &before)
{
    // The state is looked up by name in the program's picture list and the actions found there are
    // played on the running app. They start from whatever the app shows now, so the order in which
    // a test asks for states matters. An unknown name records a failure and returns an empty
    // image.
    for (const demo::Picture &p : demo::program(name).pictures)
        if (p.state == state)
            return demo::act(app, p.actions, before);
    ADD_FAILURE() << name << " has no gallery picture " << state;
    return Image{};
}

// ---- material_mouse

// The lighting sum at the sphere's pole, the centre of the window, where the normal is (0, 0, 1):
// light 0 from the direction (1, 1, 1), shininess 25, white specular; the terms the program does
// not set are read from GL's starting state.
struct PoleLighting {
    // All six are plain factors of one colour channel. ndotl and ndoth are cosines at the pole,
    // highlight is ndoth to the power 25, and ambient is the product of global and material. The
    // two factors are kept as well, so that channelWith can put another material ambient in place
    // of the usual one.
    double ndotl, ndoth, highlight, ambient, global, material;
    // The specular is white and the light is white, so the highlight adds the same amount to red,
    // green and blue and only the diffuse differs between channels. For a diffuse of 0.6 this is
    // 0.04 + 0.577 * 0.6 + 0.051 = 0.438, or 111.6 of 255.
    double channel(double diffuse) const { return ambient + ndotl * diffuse + highlight; }
    // With the material ambient `materialAmbient` instead of GL's 0.2.
    double channelWith(double materialAmbient, double diffuse) const
    {
        // With a white ambient and a white diffuse this gives 0.2 * 1 + 0.577 + 0.051 = 0.829, or
        // 211.3 of 255, against 170.5 with GL's own material ambient.
        return global * materialAmbient + ndotl * diffuse + highlight;
    }
};

// Works out the terms from the light's geometry and from values read back from GL, and checks on
// the way that the terms left out of the sum are zero or one. It draws nothing. The figures are
// those of an untouched lighting state, so a test that changes the state of this context has to
// put it back.
PoleLighting poleLighting()
{
    // The glGet calls below need a current context. The size plays no part, as no pixel is read
    // here.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat global[4], matAmbient[4], emission[4], lightAmbient[4], lightDiffuse[4], lightSpecular[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, matAmbient);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    // The lesson's sum leaves these out, as GL starts them: no emission, no light ambient, a
    // white light.
    EXPECT_EQ(emission[0], 0.0f);
    // If GL started light 0 with an ambient of its own, the sum in channel() would lack a term.
    // The same holds for the emission above, and a light that is not white would scale the diffuse
    // and the highlight.
    EXPECT_EQ(lightAmbient[0], 0.0f);
    EXPECT_EQ(lightDiffuse[0], 1.0f);
    EXPECT_EQ(lightSpecular[0], 1.0f);
    // Each component of the unit vector along (1, 1, 1) is 1 / √3 = 0.577. The normal is (0, 0,
    // 1), so n.l is simply the z component of that vector.
    const double l = 1 / std::sqrt(3.0), shininess = 25;
    PoleLighting p;
    p.ndotl = l;
    // Before scaling, the half-way vector is (l, l, l + 1), which is why its squared length is 2 l
    // * l + (l + 1) * (l + 1). Its z component is n.h: 1.577 / 1.776 = 0.888.
    p.ndoth = (l + 1) / std::sqrt(2 * l * l + (l + 1) * (l + 1));   // h = l + (0, 0, 1), made unit
    // 0.888 to the power 25 is 0.051: even at the centre of the window the highlight adds no more
    // than about 13 levels of 255.
    p.highlight = std::pow(p.ndoth, shininess);
    p.ambient = global[0] * matAmbient[0];
    p.global = global[0];
    p.material = matAmbient[0];
    // GL hands back floats, and 0.2 as a float is not the double 0.2, so an exact comparison would
    // fail on the representation alone.
    EXPECT_NEAR(global[0], 0.2, 1e-6);
    EXPECT_NEAR(matAmbient[0], 0.2, 1e-6);
    EXPECT_LESSON_SAYS("material_mouse", "starting values: emission " + coord(emission[0]) + ", global ambient " + coord(global[0]) +
                                             ", material ambient " + coord(matAmbient[0]));
    EXPECT_LESSON_SAYS("material_mouse", "The " + fixed(p.ambient, 2) + " is the global ambient " + coord(global[0]) +
                                             " times the material ambient " + coord(matAmbient[0]) + ".");
    return p;
}

// Ties three things together for the same pixel: the numbers written in the page, the lighting sum
// worked out here, and the colour the running program shows. A change to one of them breaks at
// least one of the checks.
TEST(MaterialMouseLesson, TheWorkedPixelIsTheProgramsCentrePixel)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const PoleLighting p = poleLighting();
    // These strings are rounded for the page only. The sums below use the full values, since
    // adding the rounded terms could move the last digit of a result.
    const std::string nl = fixed(p.ndotl, 3), shine = fixed(p.highlight, 3), amb = fixed(p.ambient, 2);
    EXPECT_LESSON_SAYS("material_mouse", "n.l = " + nl);
    EXPECT_LESSON_SAYS("material_mouse", "n.h = " + fixed(p.ndoth, 3) + ", and " + fixed(p.ndoth, 3) + "^25 = " + shine);
    EXPECT_LESSON_SAYS("material_mouse", "Red: " + amb + " + " + nl + " * 0.6 + " + shine + " = " +
                                             fixed(p.channel(0.6), 3) + ", which is " +
                                             fixed(255 * p.channel(0.6), 1) + " of 255");
    EXPECT_LESSON_SAYS("material_mouse", "Green and blue: " + amb + " + " + nl + " * 0.5 + " + shine + " = " +
                                             fixed(p.channel(0.5), 3) + ", which is " +
                                             fixed(255 * p.channel(0.5), 1));
    // A diffuse of 1.0 is the sphere before a press: 0.04 + 0.577 + 0.051 = 0.669, which is 170.5
    // of 255.
    EXPECT_LESSON_SAYS("material_mouse", "the sum is " + fixed(p.channel(1.0), 3) + ", " +
                                             fixed(255 * p.channel(1.0), 1) + " of 255");
    // With a red diffuse of 0 the n.l term drops out and 0.04 + 0.051 = 0.091 is left, about 23 of
    // 255. That is why the page can say that the channel does not go to 0.
    EXPECT_LESSON_SAYS("material_mouse", "keeps " + amb + " + " + shine + " = " + fixed(p.channel(0.0), 3));

    // The program's centre pixel at start (white), after one left press (0.6, 0.5, 0.5) and
    // after the fifth (red 0): as the lesson states it, and as the sum gives it. Lighting is
    // worked out at the pole vertex and interpolated, and the pixel's centre is within a pixel
    // of the pole, so the sum holds within the default tolerance.
    struct Case {
        // This is the total number of presses since the start, not the number to add to the case
        // before.
        int presses;
        double diffuse[3];
        Rgb said;
        const char *phrase;   // what the lesson says around the colour
    };
    // The presses must not fall from one case to the next, because one running program serves all
    // three cases and the click loop can only move forwards: 0, then one more for 1, then four
    // more for 5.
    const Case cases[] = {
        {0, {1.0, 1.0, 1.0}, {170, 170, 170}, "the program shows "},
        {1, {0.6, 0.5, 0.5}, {112, 97, 97}, "The program shows "},
        {5, {0.0, 0.5, 0.5}, {23, 97, 97}, "the centre pixel is "},
    };
    EXPECT_LESSON_SAYS("material_mouse", "the pixel in the centre of the window, (250, 250), after one left press");
    START(app, "material_mouse");
    Image img = app.settled();
    int pressed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.presses) + " left presses");
        // The counter lives outside the loop over the cases, so the clicks made for an earlier
        // case are not made again.
        for (; pressed < c.presses; pressed++)
            img = demo::act(app, "click 1 250 250", img);
        // The sum and the stated colour are held to different standards. The sum may differ within
        // the default tolerance, since 255 * 0.669 = 170.5 lies between two levels, while the
        // figure printed in the page has to be the pixel exactly.
        Rgb sum = demo::rgb(p.channel(c.diffuse[0]), p.channel(c.diffuse[1]), p.channel(c.diffuse[2]));
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum)) << "the lighting sum";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, c.said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", c.phrase + demo::str(c.said));
    }
    // The two diffuse values in this sentence come from the cases above, so the page, the cases
    // and the pixels measured for them cannot drift apart.
    EXPECT_LESSON_SAYS("material_mouse", "the " + coord(cases[1].diffuse[0]) + " above, and nothing else: the ambient " +
                                             coord(p.material) + " and the white specular stay. You can see them when red reaches " +
                                             coord(cases[2].diffuse[0]) + ": the red channel keeps");
    EXPECT_LESSON_SAYS("material_mouse", "Red reaches 0 at the fifth left press");
    EXPECT_LESSON_SAYS("material_mouse", "not (0, 97, 97)");
}

// Repeats the program's arithmetic without running it, to explain why the fifth press goes past
// 1.0 although 0.9f + 0.1f does not. The types matter here: with step as a float, or c as a
// double, the chain of values would be another one.
TEST(MaterialMouseLesson, TheStepsInSinglePrecision)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // The program's step: a double 0.1 added to the stored float, the sum stored as a float.
    const double step = 0.1;
    // The component starts at the grey 0.5. fourth is filled in during the loop with the value
    // held just before the last addition.
    float c = 0.5f, fourth = 0;
    std::string chain = "0.5";
    for (int press = 1; press <= 5; press++) {
        // Taken before the addition, this is the sum after four presses, 0.900000095, which the
        // page writes as 0.9.
        if (press == 5)
            fourth = c;
        // The addition runs in double and the result is rounded to float on every press, so the
        // small errors pile up: 0.600000024, 0.700000048, 0.800000072, 0.900000095 and then
        // 1.00000012.
        c += step;
        char buf[40];
        // Nine significant digits are enough to tell two different floats apart. With fewer, the
        // last value would print as 1 and the chain would not show why the test for more than 1.0
        // succeeds.
        snprintf(buf, sizeof buf, " -> %.9g", c);
        chain += buf;
        // This pins the press as well as the value: the four sums before must stay at or below
        // 1.0, and the fifth must go past it.
        EXPECT_EQ(c > 1.0, press == 5) << "after press " << press << ": " << chain;
    }
    EXPECT_LESSON_SAYS("material_mouse", chain + " > 1.0: 0");
    const float past = c;   // the fifth press's sum
    // The float after 1 is 1 + 2^-23, about 1.00000012. The double sum 1.000000095 lies nearer to
    // it than to 1, so the rounding goes up.
    EXPECT_EQ(past, std::nextafter(1.0f, 2.0f)) << "one float step above 1";
    EXPECT_LESSON_SAYS("material_mouse", "The last sum is just above " + coord(std::floor(past)) + ", so the test `> 1.0` sets it to 0. It is not that " +
                                             coord(fourth) + " + " + coord(step) + " is too big");
    EXPECT_LESSON_SAYS("material_mouse", "to one float step above " + coord(std::floor(past)) + ".");
    volatile float nine = 0.9f, tenth = 0.1f;   // volatile: added at run time, in float
    // In float the exact sum lies just under 1, and 1.0f is the nearest float to it. This shows
    // that the overshoot comes from the errors gathered along the chain and not from the last step
    // alone.
    EXPECT_EQ(nine + tenth, 1.0f);
    EXPECT_LESSON_SAYS("material_mouse", "in float, 0.9f + 0.1f is exactly 1");
    // The fifth press has put the component at 0, so the remaining five presses start there and
    // not from the value just above 1.
    c = 0.0f;
    for (int press = 6; press <= 10; press++)
        c += 0.1;
    // An exact comparison is right here: the roundings on the way up from 0 end on 0.5 itself, and
    // the page says "exactly".
    EXPECT_EQ(c, 0.5f);
    EXPECT_LESSON_SAYS("material_mouse", "After ten presses the component is exactly 0.5 again");
}

// The questions, and the experiment with colour material enabled before glColorMaterial: the
// centre pixel measured, the lighting sum worked out, and both found in the page.
TEST(MaterialMouseLesson, TheQuestionsAndTheAmbientLeftWhiteByEnablingFirst)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const PoleLighting p = poleLighting();
    const std::string nl = fixed(p.ndotl, 3), shine = fixed(p.highlight, 3), amb = fixed(p.ambient, 2);
    // Turns a material ambient and three diffuse values into the colour expected at the pole. The
    // parameter is a reference to an array of exactly three doubles, so a list of another length
    // does not compile.
    auto sum = [&](double materialAmbient, const double (&d)[3]) {
        return demo::rgb(p.channelWith(materialAmbient, d[0]), p.channelWith(materialAmbient, d[1]),
                         p.channelWith(materialAmbient, d[2]));
    };

    // Question 1: left once, middle twice, right three times.
    {
        // Each question runs in a block of its own with a fresh program, so the presses of one do
        // not carry over into the next and the name app can be used again.
        START(app, "material_mouse");
        Image img = demo::act(app, "click 1 250 250; click 2 250 250 2; click 3 250 250 3", app.settled());
        // From the grey 0.5, one step on red, two on green and three on blue give these values.
        // The sums are 0.438, 0.496 and 0.553, or 111.6, 126.4 and 141.1 of 255, which round to
        // the stated colour.
        const double d[3] = {0.6, 0.7, 0.8};
        const Rgb said{112, 126, 141};
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum(0.2, d))) << "the lighting sum";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "`./demos run material_mouse click 1 250 250 click 2 250 250 2 click 3 250 250 3`");
        EXPECT_LESSON_SAYS("material_mouse", demo::str(said) + ": each channel is " + amb + " + " + nl + " * diffuse + " + shine +
                                                 ", which is " + fixed(p.channel(d[0]), 3) + ", " + fixed(p.channel(d[1]), 3) +
                                                 " and " + fixed(p.channel(d[2]), 3) + ", or " + fixed(255 * p.channel(d[0]), 1) +
                                                 ", " + fixed(255 * p.channel(d[1]), 1) + " and " + fixed(255 * p.channel(d[2]), 1) +
                                                 " of 255");
    }
    // Question 2: ten left presses give the stored grey, not the white of the start.
    {
        START(app, "material_mouse");
        Image start = app.settled();
        Image img = demo::act(app, "click 1 250 250 10", start);
        // Five presses take red past 1.0 and so to 0, and five more bring it back to 0.5. All
        // three channels then hold 0.5, and 0.04 + 0.577 * 0.5 + 0.051 = 0.380 gives level 97.
        const double d[3] = {0.5, 0.5, 0.5};
        const Rgb said{97, 97, 97}, white{170, 170, 170};
        // Checking the start as well shows that the two greys differ. The start is drawn with a
        // white diffuse, while the presses work on the stored 0.5.
        EXPECT_TRUE(demo::colourAt(start, 250, 250, white, demo::kExact));
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum(0.2, d))) << "the lighting sum";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "`./demos run material_mouse click 1 250 250 10`");
        EXPECT_LESSON_SAYS("material_mouse", "No: the centre is " + demo::str(said) + ", not " + demo::str(white));
        EXPECT_LESSON_SAYS("material_mouse", "so the sum is " + amb + " + " + nl + " * 0.5 + " + shine + " = " +
                                                 fixed(p.channel(0.5), 3) + " in every channel");
    }
    // The experiment and question 3: the enable copies white into the ambient, which stays.
    {
        demo::Options o;
        // The path selects the experiment's own executable. The checks below still look in the
        // page of material_mouse, as the experiment is described there.
        o.executable = demo::experimentPath("material_mouse", "enable-first");
        START(app, "material_mouse", o);
        Image start = app.settled();
        // enabledAmbient is the material ambient that replaces GL's 0.2. The global ambient stays
        // at 0.2, so the ambient term grows five times, from 0.04 to 0.2.
        const double white[3] = {1, 1, 1}, pressed[3] = {0.6, 0.5, 0.5}, enabledAmbient = 1.0;
        const Rgb said{211, 211, 211}, unchanged{170, 170, 170}, saidPressed{152, 138, 138};
        EXPECT_TRUE(demo::colourAt(start, 250, 250, sum(enabledAmbient, white))) << "the lighting sum, ambient white";
        EXPECT_LESSON_SAYS("material_mouse", "the material ambient stays white, " + fixed(enabledAmbient, 1) + " instead of " +
                                                 coord(p.material) + ".");
        EXPECT_TRUE(demo::colourAt(start, 250, 250, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "The global ambient term grows from " + amb + " to " + fixed(p.global, 1) +
                                                 " and the centre pixel reads " + std::to_string(said.r) + " instead of " +
                                                 std::to_string(unchanged.r) + ": " + fixed(p.global, 1) + " + " + nl + " + " +
                                                 shine + " = " + fixed(p.channelWith(1, 1), 3) + ", " +
                                                 fixed(255 * p.channelWith(1, 1), 1) + " of 255");
        // The gallery's caption of the experiment says the same.
        EXPECT_CAPTION_SAYS(demo::experimentCaption("material_mouse", "enable-first"),
                            "the centre " + std::to_string(said.r) + " instead of " + std::to_string(unchanged.r));
        Image img = demo::act(app, "click 1 250 250", start);
        // The press changes the diffuse and leaves the ambient at 1.0. Red is 0.2 + 0.577 * 0.6 +
        // 0.051 = 0.598, level 152, and green and blue are 0.540, level 138.
        EXPECT_TRUE(demo::colourAt(img, 250, 250, sum(1.0, pressed))) << "the lighting sum, ambient still white";
        EXPECT_TRUE(demo::colourAt(img, 250, 250, saidPressed, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("material_mouse", "`./demos try material_mouse enable-first click 1 250 250`");
        EXPECT_LESSON_SAYS("material_mouse", demo::str(saidPressed) + ": the diffuse is (0.6, 0.5, 0.5) as in the unchanged program, but the white ambient adds " +
                                                 fixed(p.global, 1) + " instead of " + amb + ", so red is " + fixed(p.global, 1) +
                                                 " + " + nl + " * 0.6 + " + shine + " = " + fixed(p.channelWith(1, 0.6), 3) +
                                                 " and green and blue " + fixed(p.global, 1) + " + " + nl + " * 0.5 + " + shine +
                                                 " = " + fixed(p.channelWith(1, 0.5), 3));
    }
}

// The material, the light and the colours each press hands GL, read from traces of two runs:
// left once, middle twice and right three times; and left ten times.
TEST(MaterialMouseLesson, TheTracedCallsGiveTheMaterialTheLightAndThePressedColours)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int cx = 250, cy = 250;
    // The outer number is both the button and how often it is pressed: button 1 once, button 2
    // twice, button 3 three times, six presses in all.
    std::vector<Call> calls = demo::traceRun("material_mouse", [&](App &app) {
        for (int button = 1; button <= 3; button++)
            for (int k = 0; k < button; k++) {
                app.click(button, cx, cy);
                // The run goes idle after each click, and the checks further down count on finding
                // exactly one colour for each of the six presses.
                app.idle();
            }
    });
    std::vector<double> diffuse, specular, position;
    // A shininess of -1 stands for "no such call seen". It would then appear in the sentence
    // below, which the page does not contain.
    double shininess = -1;
    std::string light;
    // Each match overwrites the one before, so what is left at the end is the last value the
    // program handed over for that parameter.
    for (const Call &c : calls) {
        if (c.name == "glMaterialfv" && c.text.find("GL_DIFFUSE") != std::string::npos)
            diffuse = arrayArg(c, "params");
        if (c.name == "glMaterialfv" && c.text.find("GL_SPECULAR") != std::string::npos)
            specular = arrayArg(c, "params");
        // The page says that the ambient is left as GL starts it, which holds only if no call sets
        // it. The search also catches GL_AMBIENT_AND_DIFFUSE, because that name begins with the
        // same letters.
        EXPECT_FALSE(c.name == "glMaterialfv" && c.text.find("GL_AMBIENT") != std::string::npos) << c.text;
        if (c.name == "glMaterialf" && c.text.find("GL_SHININESS") != std::string::npos)
            shininess = c.arg("param");
        if (c.name == "glLightfv" && c.text.find("GL_POSITION") != std::string::npos) {
            position = arrayArg(c, "params");
            // The 8 is the length of "GL_LIGHT", so the next character is the number of the light:
            // "GL_LIGHT0" gives "0". The function's own name, glLightfv, is written in another
            // case and does not match.
            size_t at = c.text.find("GL_LIGHT");
            light = c.text.substr(at + 8, 1);
        }
    }
    // These three are assertions, not expectations: the lines below index the arrays, which would
    // read past the end if a call had been missing from the trace.
    ASSERT_EQ(diffuse.size(), 4u);
    ASSERT_EQ(specular.size(), 4u);
    ASSERT_EQ(position.size(), 4u);
    EXPECT_TRUE(diffuse[0] == diffuse[1] && diffuse[1] == diffuse[2]) << "a grey diffuse";
    EXPECT_TRUE(specular[0] == 1 && specular[1] == 1 && specular[2] == 1) << "a white specular";
    // The trace came from another program's run. For GL's own starting ambient this process needs
    // a context of its own.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    EXPECT_LESSON_SAYS("material_mouse", "The starting material: a " + coord(diffuse[0]) + " grey diffuse, a white specular with a shininess of " +
                                             coord(shininess) + ". The ambient is left at GL's " + coord(ambient[0]) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "The sphere keeps the " + coord(diffuse[0]) + " grey that");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("material_mouse", "no-colour-material"),
                        "the " + coord(diffuse[0]) + " grey that glMaterialfv gave");
    const std::string version = (const char *)glGetString(GL_VERSION);
    // Nine characters take in "Mesa " and a release such as "22.3", without the rest of the
    // version string.
    const std::string mesa = version.substr(version.find("Mesa "), 9);
    if (mesa == "Mesa 22.3") {   // the release that waits for the next glColor; Mesa 25 applies it at once
        EXPECT_LESSON_SAYS("material_mouse", "Without the last four lines of `init`, " + mesa + " starts the sphere in the " +
                                                 coord(diffuse[0]) + " grey of `glMaterialfv`");
    }
    // The light's number comes from the traced call, so the sentence fails if the program moves on
    // to another light.
    EXPECT_LESSON_SAYS("material_mouse", "material ambient " + coord(ambient[0]) + ", light " + light + " with no ambient");
    EXPECT_LESSON_SAYS("material_mouse", "w = " + coord(position[3]) + " makes it a direction, not a place.");

    // The pole: n = (0, 0, 1) under the identity; the light from its position, the viewer along
    // z, as GL takes it without a local viewer.
    GLint local;
    // The constant viewer vector below holds only while this setting is off. With a local viewer
    // GL would work out the direction to the eye for each vertex.
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
    EXPECT_EQ(local, 0);
    const double n[3] = {0, 0, 1}, viewer[3] = {0, 0, 1};
    // The position is used as the program gives it, not yet of unit length. For (1, 1, 1) the
    // squared length is 3, which is the number under the root sign in the page, and n.l = 1 / √3 =
    // 0.577.
    const double len2 = position[0] * position[0] + position[1] * position[1] + position[2] * position[2];
    const double ndotl = (n[0] * position[0] + n[1] * position[1] + n[2] * position[2]) / std::sqrt(len2);
    // poleLighting has the direction (1, 1, 1) written into it. This comparison ties that
    // assumption to the position the program really hands to GL.
    EXPECT_NEAR(ndotl, poleLighting().ndotl, 1e-12) << "the worked pixel's n.l";
    // Reads three doubles from the pointer, so it must be given an array of at least that length.
    auto triple = [](const double *v) { return "(" + coord(v[0]) + ", " + coord(v[1]) + ", " + coord(v[2]) + ")"; };
    EXPECT_LESSON_SAYS("material_mouse", "you: n = " + triple(n) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "The light comes from (" + listed(position, 3) + "), so l = (" + listed(position, 3) +
                                             ") / √" + coord(len2) + " and n.l = " + fixed(ndotl, 3) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "so the half-way vector h is l + " + triple(viewer) + ", made unit length");

    // The colours the presses hand GL, one after each press.
    std::vector<std::vector<double>> pressed;
    // Colours set before the first glClear belong to the program's setup and are passed over. From
    // the first drawing on, the test expects a colour for each press and no others.
    bool started = false;
    for (const Call &c : calls) {
        started = started || c.name == "glClear";
        if (started && c.name == "glColor4fv")
            pressed.push_back(arrayArg(c, "v"));
    }
    // The phrases below index up to the sixth entry, so the test stops here if the count is wrong.
    ASSERT_EQ(pressed.size(), 6u) << "a colour a press";
    struct Step {
        size_t after;
        const char *phrase;
    };
    // The first number counts all presses so far, hence 1, 3 and 6 for one, two more and three
    // more. The index is one less, because the first press is entry 0.
    for (const Step &st : {Step{1, "After a left press: ("}, Step{3, "Then two middle presses: ("},
                           Step{6, "Then three right presses: ("}})
        EXPECT_LESSON_SAYS("material_mouse", st.phrase + listed(pressed[st.after - 1], 3) + ").");
    // The gallery's pictures after the same presses, and their captions.
    EXPECT_CAPTION_SAYS(demo::pictureCaption("material_mouse", "left"), "after a left press: (" + listed(pressed[0], 3) + ")");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("material_mouse", "middle"), "then two middle presses: (" + listed(pressed[2], 3) + ")");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("material_mouse", "right"), "then three right presses: (" + listed(pressed[5], 3) + ")");
    EXPECT_LESSON_SAYS("material_mouse", "after one left press: the diffuse colour is (" + listed(pressed[0], 3) + ").");
    // After all six presses the last entry must be the same colour that the first question asks
    // the reader to work with: 0.6, 0.7, 0.8.
    const std::vector<double> &last = pressed.back();
    EXPECT_LESSON_SAYS("material_mouse", "so the diffuse colour is red " + coord(last[0]) + ", green " + coord(last[1]) + ", blue " +
                                             coord(last[2]) + ". Predict pixel (" + std::to_string(cx) + ", " + std::to_string(cy) +
                                             ") with the sum above");

    // Ten left presses: red steps on, drops to 0 at the fifth and comes back to where it began.
    std::vector<Call> ten = demo::traceRun("material_mouse", [&](App &app) {
        // Ten presses of one button cover a full round of the component: four steps up, the drop
        // to 0 and five steps back to 0.5.
        for (int k = 0; k < 10; k++) {
            app.click(1, cx, cy);
            app.idle();
        }
    });
    std::vector<std::vector<double>> reds;
    started = false;
    for (const Call &c : ten) {
        started = started || c.name == "glClear";
        if (started && c.name == "glColor4fv")
            reds.push_back(arrayArg(c, "v"));
    }
    ASSERT_EQ(reds.size(), 10u);
    // The fifth press is entry 4. An exact comparison is right, because the value is set to 0 and
    // not reached by subtraction.
    EXPECT_EQ(reds[4][0], 0.0) << "red 0 at the fifth press";
    for (const std::vector<double> &r : reds)
        EXPECT_LT(r[0], 1.0) << "red never holds 1.0";
    // Ties the size of the step to the trace as well: the first press has to add 0.1 to the grey
    // given to glMaterialfv. The tolerance allows for both numbers being floats.
    EXPECT_NEAR(reds[0][0] - diffuse[0], 0.1, 1e-6);
    EXPECT_LESSON_SAYS("material_mouse", "Ten left presses bring the stored red back to " + coord(reds[9][0]) + ".");
    EXPECT_LESSON_SAYS("material_mouse", "hands GL the stored colour, (" + listed(reds[9], 3) + ") after ten,");
    EXPECT_LESSON_SAYS("material_mouse", "Red reaches " + coord(reds[4][0]) + " at the fifth left press, and it never holds 1.0. `step` adds " +
                                             coord(reds[0][0] - diffuse[0]) + " (a double)");
}

// The lighting sum of "The maths", checked against GL itself: a square lit by one directional
// light in three ways, the one normal (0, 0, 1) facing the eye or turned away. Where n.l < 0 and
// n.h > 0 the colour is the ambient alone: the diffuse stops at the floor and f shuts the
// highlight out. Lit with n.l and n.h > 0 the highlight counts in full; with n.l > 0 and
// n.h < 0 it stops at the floor too.
TEST(MaterialMouseLesson, GLsLightingSumStopsAtZeroAndGatesTheHighlight)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // The three values are named so that the sum below and the formula quoted from the page use
    // the same ones. Writing the numbers twice would let the two part without a failing check.
    const double floor = 0, lit = 1, unlit = 0;   // max(n.x, floor); f on the lit side and off it
    struct Case {
        const char *what;
        double normal[3], light[3], diffuse, specular;
    };
    // The three cases cover the three branches. First n.l = -0.243 and n.h = 0.615: the sum is the
    // ambient 0.04. Second, both are 1 and the diffuse is off: 0.04 + 0.5 = 0.54. Third, n.l =
    // 0.0995 and n.h = -0.633: 0.04 + 0.0995 = 0.1395.
    const Case cases[] = {
        {"light from behind, the highlight's half-way vector in front", {0, 0, 1}, {0, -1, -0.25}, 1.0, 1.0},
        {"light and eye in front", {0, 0, 1}, {0, 0, 1}, 0.0, 0.5},
        {"lit, but the half-way vector behind", {0, 0.1, -1}, {0, 1, 0}, 1.0, 1.0},
    };
    // Unlike the tests around it, this one draws into the context itself, without starting a
    // program.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat global[4], ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    // The loop between this and glPopAttrib uses expectations and no assertions. An assertion that
    // failed would leave the test early and skip the pop, and the changed material would reach the
    // next test.
    glPushAttrib(GL_LIGHTING_BIT | GL_VIEWPORT_BIT);   // the context's starting material, for the tests after
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Divides by the vector's length, so the vector must not be zero. The input and the output
        // are separate arrays.
        auto unit = [](const double *v, double *u) {
            double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int k = 0; k < 3; k++)
                u[k] = v[k] / len;
        };
        double n[3], l[3], h[3];
        unit(c.normal, n);
        unit(c.light, l);
        // The half-way vector is l + (0, 0, 1), made unit length next. It would be zero only for a
        // light exactly along -z, which none of the cases uses.
        const double half[3] = {l[0], l[1], l[2] + 1};   // the viewer along z
        unit(half, h);
        const double ndotl = n[0] * l[0] + n[1] * l[1] + n[2] * l[2], ndoth = n[0] * h[0] + n[1] * h[1] + n[2] * h[2];
        // The comparison is strict: a light that just grazes the surface, n.l = 0, counts as unlit
        // and gives no highlight.
        const double f = ndotl > floor ? lit : unlit;
        // The shininess is set to 1 below, so n.h enters without a power. That keeps the highlight
        // large enough for a wrong f to show clearly: in the first case it would add 0.615, more
        // than 150 levels.
        const double sum = global[0] * ambient[0] + std::max(ndotl, floor) * c.diffuse + f * std::max(ndoth, floor) * c.specular;

        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The modelview must be the identity before glLightfv, because GL transforms a light's
        // position by the matrix in force at that call. Only then are the light and the normal in
        // the same coordinates as the sum above.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The last component is 0, which makes the light a direction. It therefore needs no
        // distance, and each point of the square is lit in the same way.
        const GLfloat position[] = {(GLfloat)c.light[0], (GLfloat)c.light[1], (GLfloat)c.light[2], 0};
        const GLfloat diffuse[] = {(GLfloat)c.diffuse, (GLfloat)c.diffuse, (GLfloat)c.diffuse, 1};
        const GLfloat specular[] = {(GLfloat)c.specular, (GLfloat)c.specular, (GLfloat)c.specular, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        // Shininess 1 matches the sum, which has no power in it.
        glMaterialf(GL_FRONT, GL_SHININESS, 1);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The normal is sent as written, not made unit length. For (0, 0.1, -1) the length is
        // 1.005, so unless GL normalises it n.l is 0.1 and not 0.0995, a difference of far less
        // than one level.
        glNormal3d(c.normal[0], c.normal[1], c.normal[2]);
        // Under identity matrices the square from -1 to 1 fills the whole viewport. It faces the
        // eye whatever the normal says, so the front material set above is the one used.
        glRectf(-1, -1, 1, 1);
        GLubyte px[3];
        // One pixel is three bytes. With an alignment of 1 the row is not rounded up to the
        // default four, which suits the three-byte array.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The pixel in the middle of the 64 x 64 view. The context has a single buffer, so what
        // was just drawn can be read without a swap.
        glReadPixels(32, 32, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
        const Rgb got{px[0], px[1], px[2]};
        EXPECT_TRUE(demo::near(got, demo::rgb(sum, sum, sum))) << "GL gives " << demo::str(got) << ", the sum " << sum
                                                               << " (n.l " << ndotl << ", n.h " << ndoth << ")";
    }
    glPopAttrib();
    // The numbers in the quoted formula are the ones the loop used, so the page's formula is the
    // one that GL has just been compared with.
    EXPECT_LESSON_SAYS("material_mouse", "``` colour = emission + global ambient * ambient + for each light: attenuation * ( ambient + max(n.l, " +
                                             coord(floor) + ") * diffuse + f * max(n.h, " + coord(floor) +
                                             ")^shininess * specular ) f = " + coord(lit) + " where n.l > " + coord(floor) + ", and " +
                                             coord(unlit) + " elsewhere ```");
}

// ---- orbit_light

// Where GL puts the light (0, 0, 1.5, w) given under gluLookAt from (0, 0, 5) and then, when
// `rotated`, a turn of `spin` degrees about x: GL's own eye coordinates, read back.
std::string eyePosition(double spin, float w, bool rotated)
{
    // GL multiplies a light's position by the modelview matrix at the glLightfv call and keeps the
    // result. glGetLightfv hands back that stored result, so this function lets GL do the
    // arithmetic that the page explains. It leaves light 0 of the shared context changed.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // The turn is multiplied in after the view, so it acts on the position first. For 90 degrees
    // (0, 0, 1.5) becomes (0, -1.5, 0), and the view then moves it by -5 along z.
    if (rotated)
        glRotated(spin, 1.0, 0.0, 0.0);
    // With w = 1 the view's move is added to z. With w = 0 it is multiplied by zero and drops out,
    // which gives (0, -1.5, 0, 0) for the same turn.
    const GLfloat position[] = {0.0, 0.0, 1.5, w};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    // Leaves a plain matrix for whoever uses the context next. The position already stored is not
    // affected.
    glLoadIdentity();
    GLfloat eye[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, eye);
    return "(" + coord(eye[0]) + ", " + coord(eye[1]) + ", " + coord(eye[2]) + ", " + coord(eye[3]) + ")";
}

TEST(OrbitLightLesson, TheLightAtNinetyDegreesIsBelowTheTorusOnScreenToo)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // A literal string, so that GL's result is compared with something written by hand and not
    // just passed on to the page.
    EXPECT_EQ(eyePosition(90, 1, true), "(0, -1.5, -5, 1)");
    EXPECT_LESSON_SAYS("orbit_light", "move -5 along z: -> " + eyePosition(90, 1, true));
    EXPECT_LESSON_SAYS("orbit_light", "the same matrix gives " + eyePosition(90, 0, true) + ": the -5 drops out");
    std::string fixedLight = eyePosition(0, 1, false);   // given under the view alone
    // The result is "(0, 0, -3.5, 1)", since 1.5 - 5 = -3.5. The page names three coordinates
    // here, so the text is cut at the last comma and closed again.
    EXPECT_LESSON_SAYS("orbit_light", "lands at " + fixedLight.substr(0, fixedLight.rfind(',')) +
                                          ") in eye coordinates");

    // On screen: 40 degrees of vertical field, the light 5 in front of the eye and 1.5 below.
    const double halfHeight = 5 * std::tan(20 * M_PI / 180), below = 250 * 1.5 / halfHeight;
    // 5 tan 20 is 1.82 units for half of the window's height, or 250 pixels. A light 1.5 units
    // below the line of sight then lies 250 * 1.5 / 1.82 = 206 pixels below the centre.
    EXPECT_LESSON_SAYS("orbit_light", "spans 5 tan 20 = " + fixed(halfHeight, 2) + " units");
    EXPECT_LESSON_SAYS("orbit_light", "is " + fixed(below, 0) + " pixels below the window's centre");
    EXPECT_LESSON_SAYS("orbit_light", "Take spin = 90, after three presses");
    START(app, "orbit_light");
    Image img = app.settled();
    // Three presses of 30 degrees make the 90 degrees of the worked example.
    for (int press = 0; press < 3; press++)
        img = demo::act(app, "click 1 250 250", img);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            Rgb p = img.at(x, y);
            // The limits leave room for small differences in colour and still cannot take in the
            // torus: it is drawn in greys, and a grey cannot have red below 40 together with green
            // and blue above 180.
            if (p.r < 40 && p.g > 180 && p.b > 180)   // the cyan marker
                sx += x, sy += y, n++;
        }
    // Without a marker pixel the two means below would divide by zero.
    ASSERT_TRUE(demo::pictureHolds(img, n > 0, "no cyan marker after three presses"));
    // The window's centre lies between pixels 249 and 250; the marker is 0.1 across, and its
    // pixels are centred within a pixel of the light's place.
    EXPECT_NEAR(sx / n, 249.5, 1.0);
    // Rows are counted from the top, so a light below the centre has the larger row: 249.5 + 206 =
    // 455.5, allowed to be one pixel off.
    EXPECT_NEAR(sy / n, 249.5 + below, 1.0);
}

// The cyan marker's pixels: their count and mean place.
struct Marker {
    // While markerOf scans the image, x and y hold sums; it turns them into means at the end. n =
    // 0 means that no marker was found, and then the place says nothing.
    int n = 0;
    double x = 0, y = 0;
};
bool cyan(Rgb p) { return p.r < 40 && p.g > 180 && p.b > 180; }
Marker markerOf(const Image &img)
{
    Marker m;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            if (cyan(img.at(x, y)))
                m.x += x, m.y += y, m.n++;
    // An image without a marker keeps n = 0 and the place (0, 0). Callers have to look at n before
    // they use the place.
    if (m.n)
        m.x /= m.n, m.y /= m.n;
    return m;
}

// Question 1: after nine presses the light is straight above the torus, the marker 206 pixels
// above the centre.
TEST(OrbitLightLesson, AfterNinePressesTheLightIsAboveTheTorus)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int presses = 9;
    // Nine presses of 30 degrees are 270. The turn takes (0, 0, 1.5) to y = -1.5 sin 270 = 1.5 and
    // z = 0, and the view then moves z to -5.
    const std::string eye = eyePosition(30 * presses, 1, true);
    EXPECT_EQ(eye, "(0, 1.5, -5, 1)");
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);   // the rotation alone, as GL does it
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // No gluLookAt here, in contrast to eyePosition: the page gives the light after the rotation
    // and after the view as two steps, and this is the first of them.
    glRotated(30 * presses, 1.0, 0.0, 0.0);
    const GLfloat position[] = {0.0, 0.0, 1.5, 1.0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLoadIdentity();
    GLfloat turned[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, turned);
    EXPECT_LESSON_SAYS("orbit_light", "After " + std::to_string(presses) + " presses, spin = " + std::to_string(30 * presses) +
                                          ": the rotation takes (0, 0, 1.5, 1) to (" + coord(turned[0]) + ", " + coord(turned[1]) +
                                          ", " + coord(turned[2]) + ", " + coord(turned[3]) + "), and the view to " + eye + ", " +
                                          coord(turned[1]) + " above the line of sight.");
    // The same 206 pixels as for the light below, now subtracted from the centre: 249.5 - 206 is
    // row 43.
    const double above = 250 * 1.5 / (5 * std::tan(20 * M_PI / 180));
    EXPECT_LESSON_SAYS("orbit_light", "The marker is centred " + fixed(above, 0) + " pixels above the window's centre, at about row " +
                                          fixed(249.5 - above, 0));
    EXPECT_LESSON_SAYS("orbit_light", "`./demos run orbit_light click 1 250 250 9`");
    START(app, "orbit_light");
    Image img = demo::act(app, "click 1 250 250 9", app.settled());
    Marker m = markerOf(img);
    ASSERT_TRUE(demo::pictureHolds(img, m.n > 0, "no cyan marker after nine presses"));
    EXPECT_NEAR(m.x, 249.5, 1.0);
    EXPECT_NEAR(m.y, 249.5 - above, 1.0);
}

// The directional experiment: w = 0 turns the light at six presses into a direction from
// straight behind; the torus then shows its ambient alone, where the positional light lights
// the inside of the hole.
TEST(OrbitLightLesson, ADirectionalLightFromBehindLeavesOnlyTheAmbient)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    EXPECT_LESSON_SAYS("orbit_light", "The same matrix now gives " + eyePosition(180, 0, true) + " in eye coordinates");
    // At 180 degrees the turn puts z at -1.5. With w = 1 the move of -5 gives -6.5, and with w = 0
    // it stays at -1.5 and is only a direction.
    EXPECT_LESSON_SAYS("orbit_light", "The unchanged light, at " + eyePosition(180, 1, true) + ", sits 1.5 behind the torus");
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat global[4], matAmbient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, matAmbient);
    // 0.2 * 0.2 = 0.04, and 255 * 0.04 = 10.2, so the grey is level 10.
    const double ambient = global[0] * matAmbient[0];
    const Rgb level = demo::rgb(ambient, ambient, ambient);
    EXPECT_LESSON_SAYS("orbit_light", "the whole torus shows only the ambient, " + coord(global[0]) + " of the light model times " +
                                          coord(matAmbient[0]) + " of the material, " + fixed(ambient, 2) + ", which is level " +
                                          std::to_string(level.r));

    // Everything not black or the marker is the ambient grey, exactly; the unchanged program's
    // brightest torus pixel, on the inside of the hole, is the lesson's level.
    auto brightest = [](const Image &img) {
        // The marker is left out, as it is drawn in its own bright colour. Looking at red alone is
        // enough for the grey torus.
        int top = 0;
        for (const Rgb &p : img.pixels)
            if (!cyan(p))
                top = std::max(top, (int)p.r);
        return top;
    };
    demo::Options o;
    o.executable = demo::experimentPath("orbit_light", "directional");
    START(variant, "orbit_light", o);
    Image v = demo::act(variant, "click 1 250 250 6", variant.settled());
    // Counts what fits none of the three expected kinds of pixel: background, ambient grey,
    // marker. The comparison with the grey is exact, because the page says that the level is the
    // same everywhere.
    const int other = v.count([&](Rgb p) { return p != Rgb{0, 0, 0} && p != level && !cyan(p); });
    EXPECT_TRUE(demo::pictureHolds(v, other == 0, std::to_string(other) + " pixels are neither black, the ambient nor the marker"));
    // A black window would also pass the check above, having no unexpected pixels. This one makes
    // sure that the torus is really there.
    EXPECT_GT(v.count([&](Rgb p) { return p == level; }), 40000) << "the torus in its ambient grey";
    EXPECT_EQ(brightest(v), level.r);
    EXPECT_LESSON_SAYS("orbit_light", "`./demos try orbit_light directional click 1 250 250 6`");
    EXPECT_LESSON_SAYS("orbit_light", demo::str(level) + ", the same as every other pixel of it");
    EXPECT_LESSON_SAYS("orbit_light", "only the ambient " + fixed(ambient, 2) + " is left, everywhere");
    demo::expectCleanEscape(variant);   // its window has the same title as the next one's

    START(app, "orbit_light");
    Image u = demo::act(app, "click 1 250 250 6", app.settled());
    const int lit = brightest(u);
    // A literal taken from the measurement. GLsStartingMaterialGivesTheBrightestLevels works the
    // same 83 out from the vertices.
    EXPECT_EQ(lit, 83);
    EXPECT_LESSON_SAYS("orbit_light", "onto the inside of the ring, up to level " + std::to_string(lit) + " (see \"The maths\")");
    // The caption in programs.txt says the same.
    EXPECT_CAPTION_SAYS(demo::experimentCaption("orbit_light", "directional"), "only its ambient, level " + std::to_string(level.r));
}

// The torus's brightest level at start and after six presses, worked out from GL's starting
// material and the torus's vertices: the light on the axis 1.5 in front of or behind the
// centre, the vertex normals of glutSolidTorus(0.275, 0.85, 8, 15) every 45 degrees round the
// tube, in a cut through it (across: away from the axis; along: towards the eye).
struct TubeVertex {
    // Side 0 points away from the axis, side 2 towards the eye and side 4 at the axis. Adding 8
    // comes back to the same place.
    int side;             // the normal's angle round the tube, in 45 degrees, 0 pointing out
    // across is the vertex's distance from the torus's axis and along its place towards the eye,
    // both in scene units. ndotl is never negative for a vertex that was found.
    double across, along, ndotl;
};
constexpr double kTube = 0.275, kRing = 0.85, kLightAlong = 1.5;   // as orbit_light draws and lights it
constexpr int kSides = 8;
// Goes round the tube in one cut and keeps the best lit vertex that the eye can see. One cut is
// enough, since the light and the eye both lie on the torus's axis, so the other cuts repeat it.
// lightAlong is positive in front of the torus's centre and negative behind it.
TubeVertex brightestSeenVertex(double lightAlong)
{
    const double tube = kTube, ring = kRing, eyeAlong = 5, pi = std::acos(-1.0);
    // The starting value of -1 lies below every possible n.l here, so the first visible vertex is
    // taken even if it gets no light.
    TubeVertex best{-1, 0, 0, -1};
    for (int k = 0; k < kSides; k++) {
        // cos and sin of the angle are the normal's parts away from the axis and towards the eye.
        // The tube's centre lies kRing from the axis, so the vertex is that centre plus kTube
        // times the normal.
        const double nx = std::cos(k * 2 * pi / kSides), nz = std::sin(k * 2 * pi / kSides);
        const double x = ring + tube * nx, z = tube * nz;
        // The bracket is the normal times the vector from the vertex to the eye, which is on the
        // axis at 5. This leaves out sides turned away from the eye, however well lit they are.
        // With the light behind the torus those would otherwise win.
        if (nx * -x + nz * (eyeAlong - z) <= 0)   // turned away from the eye: hidden
            continue;
        // The light is on the axis, so its distance across is the vertex's own, with the sign
        // turned. For side 3 and a light in front the vector is (-0.656, 1.306) and its length
        // 1.461.
        const double lx = -x, lz = lightAlong - z, d = std::hypot(lx, lz);
        const double ndotl = std::max(0.0, (nx * lx + nz * lz) / d);
        // The comparison is strict, so of two equally bright vertices the one with the lower side
        // number is kept.
        if (ndotl > best.ndotl)
            best = TubeVertex{k, x, z, ndotl};
    }
    return best;
}

int brightestTorusLevel(const Image &img)
{
    // An image with no torus pixel gives 0, which the checks against the worked levels would then
    // report.
    int top = 0;
    for (const Rgb &p : img.pixels)
        if (!cyan(p))
            top = std::max(top, (int)p.r);
    return top;
}

// Works the two brightest levels out from the vertices and compares them with the pictures. It
// also checks the sentences in which the page follows the same calculation step by step.
TEST(OrbitLightLesson, GLsStartingMaterialGivesTheBrightestLevels)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // GL's starting material and light 0's attenuation, read back: the program sets none of them.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    GLfloat diffuse[4], ambient[4], specular[4], emission[4], global[4], constant, linear, quadratic;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &constant);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &linear);
    glGetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &quadratic);
    // Three channels are compared, as the lighting sum uses no more. The fourth value is the
    // alpha.
    for (int c = 0; c < 3; c++) {
        EXPECT_FLOAT_EQ(diffuse[c], 0.8f) << "channel " << c;
        EXPECT_FLOAT_EQ(ambient[c], 0.2f) << "channel " << c;
        EXPECT_EQ(specular[c], 0.0f) << "channel " << c;
        EXPECT_EQ(emission[c], 0.0f) << "channel " << c;
    }
    // With a constant factor of 1 and the other two at 0 the attenuation is 1 at every distance.
    // That is why the distance to the light turns up in the sums below only to make the light
    // vector unit length.
    EXPECT_EQ(constant, 1.0f);
    EXPECT_EQ(linear, 0.0f);
    EXPECT_EQ(quadratic, 0.0f);
    EXPECT_LESSON_SAYS("orbit_light", "GL's grey starting material, [diffuse](glossary.md#ambient-diffuse-and-specular) " +
                                          coord(diffuse[0]) + ", ambient " + coord(ambient[0]) + " and specular " +
                                          coord(specular[0]) + " in each channel");
    const double amb = global[0] * ambient[0];
    EXPECT_LESSON_SAYS("orbit_light", coord(global[0]) + " * " + coord(ambient[0]) + " = " + fixed(amb, 2) +
                                          " of ambient everywhere, plus " + coord(diffuse[0]) + " * n.l of diffuse");
    EXPECT_LESSON_SAYS("orbit_light", "no highlight anywhere, since the specular is " + coord(specular[0]));
    EXPECT_LESSON_SAYS("orbit_light", "its attenuation starts at " + coord(constant));
    EXPECT_LESSON_SAYS("orbit_light", "`glutSolidTorus(0.275, 0.85, 8, 15)`");

    // At start the light is 1.5 in front: the brightest seen vertex is the one turned 45 degrees
    // towards the hole. After six presses, 1.5 behind: the innermost one.
    const TubeVertex front = brightestSeenVertex(kLightAlong), behind = brightestSeenVertex(-kLightAlong);
    // 360 / 8 gives 45 degrees between normals. The angle of the front vertex is needed in radians
    // for the two cosines in the sentence further down: side 3 is 135 degrees, so 0.707 towards
    // the axis and 0.707 towards the eye.
    const double turn = 360.0 / kSides, frontAngle = front.side * 2 * std::acos(-1.0) / kSides;
    EXPECT_LESSON_SAYS("orbit_light", "draws a tube of radius " + coord(kTube) + " round a ring of radius " + coord(kRing) + ", with " +
                                          std::to_string(kSides) + " sides round the tube, so there is a vertex [normal](glossary.md#normal) every " +
                                          coord(turn) + " degrees round it");
    EXPECT_LESSON_SAYS("orbit_light", "At start the light is " + coord(kLightAlong) +
                                          " in front of the torus's centre. The brightest vertices are those whose normals are turned " +
                                          coord(std::fabs(90 - front.side * turn)) + " degrees from the eye towards the hole, " +
                                          fixed(-std::cos(frontAngle), 3) + " towards the axis and " + fixed(std::sin(frontAngle), 3) +
                                          " towards the eye.");
    EXPECT_LESSON_SAYS("orbit_light", "After six presses the light is " + coord(kLightAlong) + " behind the centre.");
    EXPECT_LESSON_SAYS("orbit_light", "The torus has only " + std::to_string(kSides) + " sides");
    EXPECT_LESSON_SAYS("orbit_light", "GL's starting specular of " + coord(specular[0]) + " gives no highlight");
    // The sentences describe side 3 as turned 45 degrees towards the hole and side 4 as the
    // innermost. If other vertices won, the numbers might still be consistent but the words would
    // be wrong.
    EXPECT_EQ(front.side, 3);
    EXPECT_EQ(behind.side, 4);
    // In front: 0.04 + 0.8 * 0.949 = 0.799, or 203.8 of 255. Behind: 0.04 + 0.8 * 0.358 = 0.326,
    // or 83.2.
    const double c45 = std::cos(std::acos(-1.0) / 4), sumFront = amb + diffuse[0] * front.ndotl,
                 sumBehind = amb + diffuse[0] * behind.ndotl;
    START(app, "orbit_light");
    Image start = app.settled();
    Image six = demo::act(app, "click 1 250 250 6", start);
    const int atStart = brightestTorusLevel(start), afterSix = brightestTorusLevel(six);
    // One level of tolerance covers the rounding from the worked value to a whole level. The exact
    // levels are pinned right below, because the page prints them.
    EXPECT_NEAR(atStart, 255 * sumFront, 1.0) << "the worked level, the start's brightest pixel";
    EXPECT_NEAR(afterSix, 255 * sumBehind, 1.0) << "the worked level, the brightest after six presses";
    EXPECT_EQ(atStart, 204);
    EXPECT_EQ(afterSix, 83);
    // The sentence follows the calculation: 0.85 - 0.194 = 0.656 across, 1.5 - 0.194 = 1.306
    // ahead, a distance of 1.461, and 0.707 * (0.656 + 1.306) / 1.461 = 0.949. The numbers are
    // formatted from unrounded values.
    EXPECT_LESSON_SAYS("orbit_light", "0.85 - 0.275 * " + fixed(c45, 3) + " = " + fixed(front.across, 3) + " from the axis and 0.275 * " +
                                          fixed(c45, 3) + " = " + fixed(front.along, 3) + " in front, so the light is " +
                                          fixed(front.across, 3) + " across and 1.5 - " + fixed(front.along, 3) + " = " +
                                          fixed(1.5 - front.along, 3) + " ahead of them, " +
                                          fixed(std::hypot(front.across, 1.5 - front.along), 3) + " away, and n.l = " + fixed(c45, 3) +
                                          " * (" + fixed(front.across, 3) + " + " + fixed(1.5 - front.along, 3) + ") / " +
                                          fixed(std::hypot(front.across, 1.5 - front.along), 3) + " = " + fixed(front.ndotl, 3));
    EXPECT_LESSON_SAYS("orbit_light", "Then " + fixed(amb, 2) + " + " + coord(diffuse[0]) + " * " + fixed(front.ndotl, 3) + " = " +
                                          fixed(sumFront, 3) + ", which is [level](glossary.md#level) " + std::to_string(atStart) +
                                          ", the start picture's brightest pixel");
    // The vertex lies at the torus's own depth, so the light is the full 1.5 behind it: the
    // distance is √(0.575² + 1.5²) = 1.606, and n.l = 0.575 / 1.606 = 0.358.
    const double dBehind = std::hypot(behind.across, 1.5);
    // The sine of 180 degrees worked out from a rounded pi is not quite zero, hence the small
    // tolerance.
    EXPECT_NEAR(behind.along, 0.0, 1e-12) << "the innermost vertex, at the torus's depth";
    EXPECT_LESSON_SAYS("orbit_light", "0.85 - 0.275 = " + fixed(behind.across, 3) + " from the axis");
    EXPECT_LESSON_SAYS("orbit_light", "the light is " + fixed(behind.across, 3) + " across and 1.5 behind them, " + fixed(dBehind, 3) +
                                          " away, so n.l = " + fixed(behind.across, 3) + " / " + fixed(dBehind, 3) + " = " +
                                          fixed(behind.ndotl, 3) + ", and " + fixed(amb, 2) + " + " + coord(diffuse[0]) + " * " +
                                          fixed(behind.ndotl, 3) + " = " + fixed(sumBehind, 3) + ", level " + std::to_string(afterSix));
}

// The light's numbers as the program hands them to GL, read from a trace of three presses: its
// projection, the view's move, the turn each press adds and the position; the light's path
// worked out from them as "The maths" does.
TEST(OrbitLightLesson, TheTracedCallsGiveTheViewTheTurnAndThePosition)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int presses = 3;
    // The steps of this test are the page's own: read the projection, the move, the turn and the
    // position from the trace, then work the light's place out by hand and compare it with GL's.
    std::vector<Call> calls = demo::traceRun("orbit_light", [&](App &app) {
        for (int k = 0; k < presses; k++) {
            app.click(1, 250, 250);
            app.idle();
        }
    });
    const std::vector<Call> turns = demo::callsNamed(calls, "glRotated"), moves = demo::callsNamed(calls, "glTranslated");
    std::vector<double> angles;   // each drawing's turn, a window drawn twice counted once
    for (const Call &c : turns) {
        EXPECT_EQ(c.arg("x"), 1.0) << c.text;
        // Repeats that follow directly on each other are dropped. This works because each press
        // changes the angle, so two equal neighbours are the same state drawn again.
        if (angles.empty() || angles.back() != c.arg("angle"))
            angles.push_back(c.arg("angle"));
    }
    // One angle for the start and one for each press. The lines below use entries 0, 1 and 3.
    ASSERT_EQ(angles.size(), (size_t)presses + 1);
    ASSERT_FALSE(moves.empty());
    const double step = angles[1] - angles[0], spin = angles[presses];
    // Shows that the presses add equal steps, so that the size of the first one can be given as
    // "each press".
    EXPECT_EQ(spin, presses * step);
    EXPECT_LESSON_SAYS("orbit_light", "Each left press turns the light " + coord(step) + " degrees about the x axis.");
    for (const demo::Animation &a : demo::program("orbit_light").animations) {
        EXPECT_CAPTION_SAYS(a.caption, coord(step) + " degrees a press");
    }

    // gluPerspective as GL got it: fovy from m5 = cot(fovy / 2), near and far from m10 and m14.
    std::vector<double> m;
    // The first glMultMatrixd of the run is taken as the projection's matrix; the empty check
    // keeps later ones from replacing it.
    for (const Call &c : calls)
        if (c.name == "glMultMatrixd" && m.empty())
            m = arrayArg(c, "m");
    ASSERT_EQ(m.size(), 16u);
    // m5 is the cotangent of half the field, so the angle comes back through the arc tangent: for
    // 40 degrees m5 is 2.747 and 1 / m5 is tan 20.
    const double pi = std::acos(-1.0), fovy = 2 * std::atan(1 / m[5]) * 180 / pi;
    // With near n and far f, m10 = -(f + n) / (f - n) and m14 = -2fn / (f - n). Then m10 - 1 = -2f
    // / (f - n), so the first quotient is n, and m10 + 1 = -2n / (f - n), so the second is f.
    const double zNear = m[14] / (m[10] - 1), zFar = m[14] / (m[10] + 1);
    // The page compares this field of view with that of another lesson's program, so that number
    // is measured from a run of smooth_cube too.
    std::vector<Call> cube = demo::traceRun("smooth_cube", [](App &) {});
    double cubeFovy = 0;
    for (const Call &c : cube)
        if (c.name == "glMultMatrixd" && !cubeFovy)
            cubeFovy = 2 * std::atan(1 / arrayArg(c, "m")[5]) * 180 / pi;
    EXPECT_LESSON_SAYS("orbit_light", "(which asks for " + fixed(cubeFovy, 0) + " degrees); here `gluPerspective(" + fixed(fovy, 0) +
                                          ", w / h, " + fixed(zNear, 0) + ", " + fixed(zFar, 0) + ")` sees " + fixed(fovy, 0) +
                                          " degrees from the bottom of the window to its top, is as wide as the window's shape "
                                          "asks, and keeps what lies " + fixed(zNear, 0) + " to " + fixed(zFar, 0) +
                                          " units in front of the eye.");

    // The view's move, the position, and the light's path through the rotation and the move.
    const double tz = moves[0].arg("z");
    // The first position in the trace is kept and later ones are ignored. The size check below
    // comes before the entries are used.
    std::vector<double> pos;
    for (const Call &c : calls)
        if (c.name == "glLightfv" && pos.empty())
            pos = arrayArg(c, "params");
    ASSERT_EQ(pos.size(), 4u);
    // Connects the constant that brightestSeenVertex is called with to the position the program
    // really sends.
    EXPECT_EQ(pos[2], kLightAlong) << "the light the worked levels put on the torus's axis";
    // The torus of the first drawing: a strip round the ring for each side of the tube, the
    // sides the worked levels take.
    size_t first = 0;
    while (first < calls.size() && calls[first].name != "glClear")
        first++;
    // One drawing reaches from the first glClear to the next one, or to the end of the trace.
    // Counting further would add up the strips of several drawings.
    int strips = 0;
    for (size_t i = first + 1; i < calls.size() && calls[i].name != "glClear"; i++)
        if (calls[i].name == "glDrawElements" && calls[i].text.find("GL_TRIANGLE_STRIP") != std::string::npos)
            strips++;
    EXPECT_EQ(strips, kSides);
    // A turn about x leaves x alone and mixes y and z. With y = 0, z = 1.5 and 90 degrees this
    // gives y' = -1.5 and a z' that is zero but for rounding, which coord removes.
    const double a = spin * pi / 180, y2 = pos[1] * std::cos(a) - pos[2] * std::sin(a), z2 = pos[1] * std::sin(a) + pos[2] * std::cos(a);
    const std::string position = "(" + listed(pos, 4) + ")";
    const std::string turned = "(" + coord(pos[0]) + ", " + coord(y2) + ", " + coord(z2) + ", " + coord(pos[3]) + ")";
    // The move is multiplied by w, as a 4 x 4 matrix does it. For w = 1 it counts in full.
    const std::string eye = "(" + coord(pos[0]) + ", " + coord(y2) + ", " + coord(z2 + tz * pos[3]) + ", " + coord(pos[3]) + ")";
    // The hand calculation from the traced numbers and GL's own matrices have to print the same
    // four coordinates.
    EXPECT_EQ(eye, eyePosition(spin, (float)pos[3], true)) << "as GL puts it";
    EXPECT_LESSON_SAYS("orbit_light", "`gluLookAt` from (0, 0, " + coord(-tz) + ") towards the origin, with y up, is a move of " +
                                          coord(tz) + " along z. Take spin = " + coord(spin) + ", after three presses, and the position " +
                                          position + ":");
    const std::string s90 = coord(spin);
    EXPECT_LESSON_SAYS("orbit_light", "rotate " + s90 + " about x: y' = y cos " + s90 + " - z sin " + s90 + " = " + coord(y2) +
                                          " z' = y sin " + s90 + " + z cos " + s90 + " = " + coord(z2) + " " + position + " -> " +
                                          turned + " move " + coord(tz) + " along z: -> " + eye);
    // The signs are turned because the page speaks of distances: y' = -1.5 is "1.5 below", and an
    // eye z of -5 is "5 in front".
    EXPECT_LESSON_SAYS("orbit_light", "So in eye coordinates the light is " + coord(-y2) + " below the line of sight and " +
                                          coord(-(z2 + tz)) + " in front of the eye:");
    EXPECT_LESSON_SAYS("orbit_light", "w = " + coord(pos[3]) + ": a light at a place, " + coord(pos[2]) +
                                          " along z from the origin of whatever frame it is given in.");
    // The same half-height as in the test of the marker, 1.82 units, but here from the traced
    // field of view and move instead of from constants.
    const double half = -tz * std::tan(fovy / 2 * pi / 180);
    EXPECT_LESSON_SAYS("orbit_light", "vertical field of " + fixed(fovy, 0) + " degrees, at a depth of " + coord(-tz) +
                                          " the window's half-height spans " + coord(-tz) + " tan " + fixed(fovy / 2, 0) + " = " +
                                          fixed(half, 2) + " units, so " + coord(-y2) + " below the centre is " +
                                          fixed(250 * -y2 / half, 0) + " pixels below");

    // The directional experiment's position.
    demo::Options o;
    o.executable = demo::experimentPath("orbit_light", "directional");
    // The experiment is traced without a press, because its position is the same call with another
    // w.
    std::vector<Call> directional = demo::traceRun("orbit_light", [](App &) {}, o);
    std::vector<double> dir;
    for (const Call &c : directional)
        if (c.name == "glLightfv" && dir.empty())
            dir = arrayArg(c, "params");
    ASSERT_EQ(dir.size(), 4u);
    EXPECT_LESSON_SAYS("orbit_light", "tell a positional light (w = " + coord(pos[3]) + ") from a directional one (w = " +
                                          coord(dir[3]) + ") by the picture.");
    EXPECT_LESSON_SAYS("orbit_light", "Give the position with w = " + coord(dir[3]) + " instead of " + coord(pos[3]) + ",");
    EXPECT_CAPTION_SAYS(demo::experimentCaption("orbit_light", "directional"),
                        "w = " + coord(dir[3]) + " where " + coord(pos[3]) + " was meant");
    EXPECT_LESSON_SAYS("orbit_light", "With w = " + coord(dir[3]) + " the same matrix gives");
    EXPECT_LESSON_SAYS("orbit_light", "in eye coordinates: the view's move of " + coord(tz) + " drops out,");
}

// ---- list_row: 25 pixels a unit in its 50-pixel-high window.

bool red(Rgb p) { return p.r > 200 && p.g < 20 && p.b < 20; }

// The window row that shows scene height y.
int rowOf(const Image &img, double y) { return img.height - 1 - (int)((y + 0.5) * 25); }

// The first red pixel of window row `row` from pixel `from` on; -1 where there is none.
int firstRed(const Image &img, int row, int from)
{
    // The start column must not be negative; callers that search a little to the left of an edge
    // limit it to 0 themselves.
    for (int x = from; x < img.width; x++)
        if (red(img.at(x, row)))
            return x;
    return -1;
}

// The runs of red along window row `row`.
int redRuns(const Image &img, int row)
{
    // A run is counted at its first pixel: red, with no red to its left. The test for column 0
    // comes first, so a run that touches the left edge counts and no pixel outside the image is
    // read.
    int runs = 0;
    for (int x = 0; x < img.width; x++)
        if (red(img.at(x, row)) && (x == 0 || !red(img.at(x - 1, row))))
            runs++;
    return runs;
}

// The window row that the one-pixel line lies on (y = 0.5 falls between two); -1 for none.
int lineRow(const Image &img)
{
    // Only the last column is looked at, so this finds a line that reaches the right edge. For a
    // line that ends earlier the answer is -1, which the test with the wide window relies on.
    for (int row : {rowOf(img, 0.5), rowOf(img, 0.5) + 1})
        if (red(img.at(img.width - 1, row)))
            return row;
    return -1;
}

TEST(ListRowLesson, TheRowAndTheLineWhereTheLessonPutsThem)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // A step of 1.5 units at 25 pixels a unit moves each triangle 37.5 pixels on.
    const double perUnit = 25, step = 1.5;
    EXPECT_LESSON_SAYS("list_row", "shows x from 0 to " + coord(650 / perUnit) + ", " + coord(perUnit) + " pixels a unit");
    EXPECT_LESSON_SAYS("list_row", "each next one " + fixed(step * perUnit, 1) + " pixels further on");
    EXPECT_LESSON_SAYS("list_row", "the tenth from x = " + fixed(9 * step, 1));
    EXPECT_LESSON_SAYS("list_row", "after 10 calls: M * T(" + coord(10 * step) + ")");
    START(app, "list_row");
    Image first = galleryState(app, "list_row", "first", app.settled());
    // A height just above the triangles' base, where they are almost at full width and clearly
    // apart from one another.
    const int bottom = rowOf(first, 0.02);
    for (int k = 0; k < 10; k++) {   // each triangle's left edge, 37.5 pixels apart
        double edge = k * step * perUnit;   // where it falls on a pixel centre, either side may win
        // The search starts three pixels before the expected edge. That is inside the gap of 12.5
        // pixels between two triangles, so the edge found belongs to this triangle and not to the
        // one before.
        EXPECT_NEAR(firstRed(first, bottom, std::max(0, (int)edge - 3)), edge, 1.0) << "triangle " << k;
    }
    EXPECT_EQ(redRuns(first, bottom), 10);
    int line = lineRow(first);
    ASSERT_TRUE(demo::pictureHolds(first, line >= 0, "no line reaching the right edge"));
    // The search starts at pixel 352, beyond the tenth triangle's part of this row, so the first
    // red found is the line's.
    const int lineStart = firstRed(first, line, (int)((9 * step + 0.6) * perUnit));
    // Ten calls move the origin 15 units, and 15 * 25 is pixel 375.
    EXPECT_EQ(lineStart, (int)(10 * step * perUnit));
    EXPECT_TRUE(demo::colourAt(first, lineStart - 1, line, Rgb{0, 0, 0})) << "the gap before the line";
    for (int x = lineStart; x < first.width; x++)
        ASSERT_TRUE(demo::colourAt(first, x, line, Rgb{255, 0, 0})) << "the line to the right edge";
    // The tenth triangle, x = 13.5 to 14.5, ends before the line: its bottom row's last pixel is
    // the last whose centre lies left of x = 14.5.
    int lowest = first.height - 1;   // the triangles' lowest row, where y = 0 meets the pixel centres
    // Climbs from the bottom of the window to the first row with red in it. If none had any, it
    // would stop at row 0.
    while (lowest > 0 && redRuns(first, lowest) == 0)
        lowest--;
    // Walks left from the gap before the line to the last red pixel of the tenth triangle.
    int tenthEnd = lineStart - 1;
    while (tenthEnd > 0 && !red(first.at(tenthEnd, lowest)))
        tenthEnd--;
    // The page gives llvmpipe's pixel. zink, drawing through Vulkan, puts the pixel whose centre
    // lies nearest the slanted edge on the other side, one pixel short.
    const int ruleEnd = (int)std::ceil((9 * step + 1) * perUnit - 0.5) - 1;
    // rfind with a start of 0 matches at the beginning of the string only, so this asks whether
    // the renderer's name starts with "zink". In all other cases the pixel has to match exactly.
    const int edgeAllowance = demo::glCapabilities().renderer.rfind("zink", 0) == 0 ? 1 : 0;
    EXPECT_NEAR(tenthEnd, ruleEnd, edgeAllowance);
    // The tenth triangle ends at x = 14.5, which is 362.5 in pixels. The last centre left of that
    // is 361.5, so it ends at pixel 361, and 375 - 361 - 1 = 13 pixels stay black.
    EXPECT_LESSON_SAYS("list_row", "it starts at pixel " + std::to_string(lineStart) + ", " + std::to_string(lineStart - ruleEnd - 1) +
                                       " black pixels after the tenth triangle, whose bottom row ends at pixel " +
                                       std::to_string(ruleEnd));
    EXPECT_LESSON_SAYS("list_row", "That triangle covers x = " + coord(9 * step) + " to " + coord(9 * step + 1) +
                                       ", and the list's move of " + coord(step) + " leaves half a unit");

    Image second = galleryState(app, "list_row", "exposed", first);
    // The expose draws again without resetting the matrix, so the row now starts where the first
    // drawing left the origin.
    EXPECT_EQ(firstRed(second, bottom, 0), lineStart);
    EXPECT_LESSON_SAYS("list_row", "the row starts at x = 15: pixel " + std::to_string(lineStart) + " again");
    const int shown = redRuns(second, bottom);
    EXPECT_EQ(shown, 8);   // from x = 15, 16.5, ..., 25.5
    EXPECT_TRUE(demo::colourAt(second, second.width - 1, bottom, Rgb{255, 0, 0})) << "the last one cut at the edge";
    EXPECT_LESSON_SAYS("list_row", "Eight triangles show, the last cut at the right edge");
    // A line through these rows would fill the gaps and join the runs. The same count as at the
    // base shows that it is missing.
    for (int row : {rowOf(second, 0.5), rowOf(second, 0.5) + 1})   // no line between the triangles
        EXPECT_EQ(redRuns(second, row), shown) << "row " << row;

    Image third = galleryState(app, "list_row", "exposed-twice", second);
    // The third drawing starts 30 units on, and the window ends at 26. Even the first triangle
    // lies outside.
    EXPECT_TRUE(demo::pictureHolds(third, third.allBlack(), "the third picture is not black"));
    EXPECT_LESSON_SAYS("list_row", "A second expose starts at x = 30 and the window is black");
}

// The questions: a window 1000 pixels wide shows the whole line; a reshape and one expose draw
// the row from pixel 375 with no line.
// The first picture is taken after a reshape one pixel narrower than the window opens, as the
// gallery's actions give it, and the page says so with the command that saves it.
TEST(ListRowLesson, TheFirstPictureIsTakenAfterAReshapeOnePixelNarrower)
{
    // Runs no program: it compares the list of pictures, the saved picture and the page with each
    // other.
    const demo::Program &p = demo::program("list_row");
    ASSERT_FALSE(p.pictures.empty());
    int w = 0, h = 0;
    // The picture's actions must begin with the reshape. A result other than 2 means that they
    // start with something else, and w and h would not be filled.
    ASSERT_EQ(sscanf(p.pictures[0].actions.c_str(), "reshape %d %d", &w, &h), 2) << p.pictures[0].actions;
    EXPECT_EQ(w, p.width - 1);
    EXPECT_EQ(h, p.height);
    Image first;
    // The size is read from the saved file too, so a picture saved before the actions changed is
    // found.
    ASSERT_TRUE(first.load(demo::sourceDir() + "/docs/gallery/list_row-" + p.pictures[0].state + ".png"));
    EXPECT_EQ(first.width, w);
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    EXPECT_LESSON_SAYS("list_row", "After a reshape to " + size + ", one pixel narrower than the window opens");
    EXPECT_LESSON_SAYS("list_row", "`./demos run list_row reshape " + std::to_string(w) + " " + std::to_string(h) + "`");
}

TEST(ListRowLesson, TheQuestionsWhereTheLineEndsAndWhatAnExposeShows)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const double perUnit = 25;
    START(app, "list_row");
    Image wide = demo::act(app, "reshape 1000 50; until 6 31 255 0 0", app.settled());
    ASSERT_EQ(wide.width, 1000);
    // 1000 pixels are 40 units and the line ends at 30, so it stops short of the right edge.
    // lineRow therefore has to answer -1, and the row is looked for in another way below.
    const int line = lineRow(wide);
    ASSERT_TRUE(demo::pictureHolds(wide, line < 0, "the line reaches the right edge of the wide window"));
    int start = -1, end = -1;
    for (int row : {rowOf(wide, 0.5), rowOf(wide, 0.5) + 1}) {   // the line's row: red past the row's end
        // Starts at x = 14.5, where the tenth triangle ends, so that red found from here on is the
        // line's. The row without the line gives -1 and is passed over.
        int from = firstRed(wide, row, (int)((9 * 1.5 + 1) * perUnit));
        if (from < 0)
            continue;
        start = from;
        // The loop's work is in its condition: it goes on as long as the next pixel is still red,
        // and stops at the window's edge.
        for (end = from; end + 1 < wide.width && red(wide.at(end + 1, row));)
            end++;
    }
    EXPECT_EQ(start, (int)(15 * perUnit));
    // The line ends at x = 30, pixel 750. The last pixel whose centre lies before that is 749.
    EXPECT_EQ(end, (int)(30 * perUnit) - 1);
    EXPECT_LESSON_SAYS("list_row", "Make the window " + std::to_string(wide.width) +
                                       " pixels wide, keeping its height: `./demos run list_row reshape 1000 50`");
    EXPECT_LESSON_SAYS("list_row", "It runs from pixel " + std::to_string(start) + " to pixel " + std::to_string(end) +
                                       ". The height still spans 2 units, so a unit is still 25 pixels and the window now shows x from 0 to " +
                                       coord(1000 / perUnit) + ": the whole line, x = " + coord(start / perUnit) + " to " +
                                       coord((end + 1) / perUnit) + ", fits");
    EXPECT_LESSON_SAYS("list_row", "its last pixel is " + std::to_string(end) + ", the one just before x = " +
                                       coord(30) + " (which falls at pixel " + std::to_string(end + 1) + ").");

    // The reshape gives the row a fresh start at x = 0, although the wide window has already drawn
    // it. The single expose then moves it 15 units and not more, as the check of pixel 375 shows.
    Image first = demo::act(app, "reshape 649 50; until 6 31 255 0 0", wide);
    Image exposed = demo::act(app, "expose", first);
    const int bottom = rowOf(exposed, 0.02);
    EXPECT_EQ(firstRed(exposed, bottom, 0), (int)(15 * perUnit));
    EXPECT_EQ(redRuns(exposed, bottom), 8);
    for (int row : {rowOf(exposed, 0.5), rowOf(exposed, 0.5) + 1})   // no line between the triangles
        EXPECT_EQ(redRuns(exposed, row), 8) << "row " << row;
    EXPECT_LESSON_SAYS("list_row", "`./demos run list_row reshape 649 50 expose`");
    EXPECT_LESSON_SAYS("list_row", "The first triangle starts at pixel 375 and 8 triangles show, the last cut at the right edge; there is no line");
    // Worked from the picture: pixel 375 is x = 15. The line of this drawing follows ten more
    // moves later at x = 30, pixel 750, and the window has 649.
    const double rowAt = firstRed(exposed, bottom, 0) / perUnit;   // where the first drawing left the origin
    EXPECT_LESSON_SAYS("list_row", "M * T(" + coord(rowAt) + "); the expose draws from there, so the row starts at x = " +
                                       coord(rowAt) + " and the line at x = " + coord(2 * rowAt) + ", pixel " +
                                       std::to_string((int)(2 * rowAt * perUnit)) + ", beyond the window's " +
                                       std::to_string(exposed.width) + " pixels");
}

// The colour taken out of the list: green, and the row still moves on at an expose.
TEST(ListRowLesson, WithTheColourOutsideTheGreenRowStillMovesOn)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.executable = demo::experimentPath("list_row", "colour-outside");
    START(app, "list_row", o);
    // The same actions as for the unchanged program, but waiting on green where the others name
    // red.
    Image first = demo::act(app, "reshape 649 50; until 6 31 0 255 0", app.settled());
    Image exposed = demo::act(app, "expose", first);
    auto green = [](Rgb p) { return p.g > 200 && p.r < 20 && p.b < 20; };
    const int bottom = rowOf(exposed, 0.02);
    int x = 0;
    // The bound keeps the search inside the image. If no green is found x ends up as the width,
    // and the check below fails with that number.
    while (x < exposed.width && !green(exposed.at(x, bottom)))
        x++;
    EXPECT_EQ(x, 375);
    // Looks at the whole picture and not just the row, with the usual tolerance as the limit for a
    // trace of red.
    EXPECT_EQ(exposed.count([](Rgb p) { return p.r > demo::kTolerance; }), 0) << "no red";
    EXPECT_LESSON_SAYS("list_row", "The row still moves on with each expose, since the `glTranslatef` is still in the list: "
                                   "after one expose the green row starts at pixel " + std::to_string(x) + " too");
}

// What the program hands GL, read from a trace of a run: the window and its fitted view, the
// list's commands, the calls of one drawing and the line.
TEST(ListRowLesson, TheTracedCallsGiveTheViewTheListAndTheLine)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // No action is needed: the setup, the list and one drawing are already in a run that just
    // starts.
    std::vector<Call> calls = demo::traceRun("list_row", [](App &) {});
    const std::vector<Call> viewports = demo::callsNamed(calls, "glViewport"), orthos = demo::callsNamed(calls, "glOrtho");
    ASSERT_FALSE(viewports.empty());
    ASSERT_FALSE(orthos.empty());
    // The first viewport and the first projection belong to the window as it opens. Later ones, if
    // there are some, do not matter here.
    const int w = (int)viewports.front().arg("width"), h = (int)viewports.front().arg("height");
    const Call &o = orthos.front();
    // 50 pixels for the 2 units of height give 25 pixels a unit. The width has to give the same
    // number, which the next check demands.
    const double l = o.arg("left"), r = o.arg("right"), b = o.arg("bottom"), t = o.arg("top"), perUnit = h / (t - b);
    EXPECT_DOUBLE_EQ(w / (r - l), perUnit) << "square units";
    EXPECT_LESSON_SAYS("list_row", "The window is " + std::to_string(w) + " x " + std::to_string(h) + " and shows x from " +
                                       coord(l) + " to " + coord(r) + ", " + coord(perUnit) + " pixels a unit.");
    // The traced right bound is the widened one. Multiplying by height over width takes the
    // widening back: 26 * 50 / 650 = 2, the bound that was given before the fit.
    EXPECT_LESSON_SAYS("list_row", "Here it is given " + coord(b) + " to " + coord(t) + " in height and " + coord(l) + " to " +
                                       coord(r * h / w) + " in width; the window's shorter side, its " + std::to_string(h) +
                                       "-pixel height, spans the " + coord(t - b) + " units of height, so a unit is " +
                                       coord(perUnit) + " pixels, and the width gets the room: " + std::to_string(w) +
                                       " pixels are " + coord(r - l) + " units.");

    // The list: from glNewList to glEndList.
    size_t from = 0, to = 0;
    // Only the first glNewList and the first glEndList are kept.
    for (size_t i = 0; i < calls.size(); i++) {
        if (calls[i].name == "glNewList" && !from)
            from = i;
        if (calls[i].name == "glEndList" && !to)
            to = i;
    }
    ASSERT_LT(from, to);
    // The two ends are left out, so this holds just the commands stored in the list.
    std::vector<Call> list(calls.begin() + from + 1, calls.begin() + to);
    const std::vector<Call> colours = demo::callsNamed(list, "glColor3f"), corners = demo::callsNamed(list, "glVertex2f"),
                            moves = demo::callsNamed(list, "glTranslatef");
    // The page says that the list holds one colour, one triangle and one move. The three counts
    // check that, and they make the indexing below possible.
    ASSERT_EQ(colours.size(), 1u);
    ASSERT_EQ(corners.size(), 3u);
    ASSERT_EQ(moves.size(), 1u);
    // The page calls the move "along x", so the other two directions have to be zero.
    EXPECT_EQ(moves[0].arg("y"), 0.0);
    EXPECT_EQ(moves[0].arg("z"), 0.0);
    const double step = moves[0].arg("x");
    auto corner = [&](int k) { return "(" + coord(corners[k].arg("x")) + ", " + coord(corners[k].arg("y")) + ")"; };
    EXPECT_LESSON_SAYS("list_row", "The list holds three things: the colour (" + coord(colours[0].arg("red")) + ", " +
                                       coord(colours[0].arg("green")) + ", " + coord(colours[0].arg("blue")) +
                                       "), one triangle with corners " + corner(0) + ", " + corner(1) + " and " + corner(2) +
                                       ", and the command \"multiply the modelview matrix by a move of " + coord(step) +
                                       " along x\".");
    // The triangle is as wide as the distance between its first two corners, 1 unit. A move of 1.5
    // then leaves the half unit of gap.
    const double width = corners[1].arg("x") - corners[0].arg("x");
    EXPECT_LESSON_SAYS("list_row", "and the list's move of " + coord(step) + " leaves half a unit after each triangle " +
                                       coord(width) + " wide");

    // One drawing: the calls of the list after the first glClear, then the line.
    size_t clear = 0;
    while (clear < calls.size() && calls[clear].name != "glClear")
        clear++;
    std::vector<Call> drawing(calls.begin() + std::min(clear, calls.size()), calls.end());
    size_t played = 0;
    // Stops at the glBegin of the line. The triangles do not get in the way, because the drawing
    // replays them through glCallList and their own glBegin was recorded earlier, while the list
    // was made.
    while (played < drawing.size() && (drawing[played].name != "glBegin" || played == 0))
        played++;
    // Counts the replays in front of the line; their number times the step is how far the origin
    // has moved when the line is drawn.
    const int n = (int)demo::callsNamed(std::vector<Call>(drawing.begin(), drawing.begin() + played), "glCallList").size();
    EXPECT_EQ(n, 10);
    const std::vector<Call> line(drawing.begin() + played, drawing.end());
    const std::vector<Call> ends = demo::callsNamed(line, "glVertex2f");
    // Also protects the next line, which looks at the first call of what may be an empty vector if
    // no glBegin was found.
    ASSERT_GE(ends.size(), 2u);
    EXPECT_NE(line.front().text.find("GL_LINES"), std::string::npos) << line.front().text;
    // 10 * 1.5 = 15. The line's own x values are added to this, so its place in the window follows
    // from the calls before it and not from its vertices alone.
    const double moved = n * step;
    auto end = [&](int k) { return "(" + coord(ends[k].arg("x")) + ", " + coord(ends[k].arg("y")) + ")"; };
    EXPECT_LESSON_SAYS("list_row", "call k (k = 0 for the first, " + std::to_string(n - 1) + " for the tenth) draws at M * T(" +
                                       coord(step) + " k) after " + std::to_string(n) + " calls: M * T(" + coord(moved) + ")");
    EXPECT_LESSON_SAYS("list_row", "call k draws its triangle from x = " + coord(step) + " k: the first at pixel " +
                                       coord(l * perUnit) + ",");
    EXPECT_LESSON_SAYS("list_row", "The line is given from " + end(0) + " to " + end(1) + ", but under M * T(" + coord(moved) +
                                       "), so it runs from x = " + coord(moved + ends[0].arg("x")) + " to " +
                                       coord(moved + ends[1].arg("x")) + ": it");
    EXPECT_LESSON_SAYS("list_row", "the next drawing starts from M * T(" + coord(moved) + ") and ends at M * T(" +
                                       coord(2 * moved) + "). After one expose");
    EXPECT_LESSON_SAYS("list_row", "line, from x = " + coord(2 * moved) + ", is out of view.");
    EXPECT_LESSON_SAYS("list_row", "the row " + coord(moved) + " units on");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("list_row", "exposed"), "the row " + coord(moved) + " units on");
}

// ---- shaded_triangle: 500 x 500 shows 0 to 30 both ways.

// The triangle's corners, (5, 5) red, (25, 5) green and (5, 25) blue, and the mixture at a scene
// point as the weights give it.
Rgb mixtureAt(double x, double y)
{
    // b is 0 at the red corner and 1 at the green one, c is 0 at the red and 1 at the blue one,
    // and the rest is red's share. The 20 is the length of both legs. At the point (15, 5) this
    // gives half red and half green.
    double b = (x - 5) / 20, c = (y - 5) / 20;
    return demo::rgb(1 - b - c, b, c);
}

// The scene point at the centre of pixel (column, row from the top) of a window `height` tall,
// `perUnit` pixels a unit.
void sceneAt(int column, int row, int height, double perUnit, double *x, double *y)
{
    *x = (column + 0.5) / perUnit;
    *y = (height - 1 - row + 0.5) / perUnit;
}

TEST(ShadedTriangleLesson, TheCentroidIsAThirdOfEachCorner)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    // 500 pixels for 30 units are 16.7 a unit. The centroid is the mean of the corners, and as the
    // x values 5, 25, 5 and the y values 5, 5, 25 have the same sum, one number serves for both:
    // 11.67.
    const double perUnit = 500 / 30.0, centroid = (5 + 25 + 5) / 3.0;
    EXPECT_LESSON_SAYS("shaded_triangle", "a unit is " + fixed(perUnit, 1) + " pixels");
    EXPECT_LESSON_SAYS("shaded_triangle", "is (" + fixed(centroid, 2) + ", " + fixed(centroid, 2) + "): x_w = y_w = " +
                                              fixed(centroid * perUnit, 1));
    // (11.67 - 5) / 20 is a third. The sentence prints the inverse, so the page's "1/3" is worked
    // out and not just copied.
    const double weight = (centroid - 5) / 20;   // b and c, the mixture's weights there
    EXPECT_LESSON_SAYS("shaded_triangle", "At the centroid b = c = 1/" + coord(1 / weight) + ", so a = 1/" +
                                              coord(1 / (1 - 2 * weight)) + " too");
    EXPECT_LESSON_SAYS("shaded_triangle", "255 / 20 = " + fixed(255 / 20.0, 2) + " [levels](glossary.md#level) a unit");
    // 11.67 * 16.67 = 194.4 falls in column 194. Rows are counted from the top, so the row is 499
    // - 194 = 305.
    const int px = (int)(centroid * perUnit), py = 500 - 1 - (int)(centroid * perUnit);
    EXPECT_LESSON_SAYS("shaded_triangle", "so column " + std::to_string(px) + " and row 499 - " + std::to_string(px) +
                                              " = " + std::to_string(py));
    EXPECT_LESSON_SAYS("shaded_triangle", "Pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") is the centroid's pixel");

    START(app, "shaded_triangle");
    Image img = app.settled();
    double x, y;
    // The mixture is taken at the centre of the pixel, not at the centroid itself, because that is
    // where GL samples the colour. The two are less than a tenth of a pixel apart here.
    sceneAt(px, py, 500, perUnit, &x, &y);
    EXPECT_TRUE(demo::colourAt(img, px, py, mixtureAt(x, y)));
    const Rgb said{85, 85, 85};
    EXPECT_TRUE(demo::colourAt(img, px, py, said, demo::kExact)) << "the lesson's figure";
    EXPECT_LESSON_SAYS("shaded_triangle", "each channel is 255 / 3 = " + std::to_string(said.r));
    EXPECT_LESSON_SAYS("shaded_triangle", "the program shows " + demo::str(said) + " there");
    EXPECT_LESSON_SAYS("shaded_triangle", "the centroid is " + demo::str(said) + " on Mesa 22.3 and on Mesa 25 alike");
    EXPECT_LESSON_SAYS("shaded_triangle", "grey " + demo::str(said) + " at the centroid");
    EXPECT_CAPTION_SAYS(demo::pictureCaption("shaded_triangle", "start"), "grey " + demo::str(said) + " at the centroid");
}

// The frame: the window main asks for, its title, the mapping from the scene to pixels and the
// pixels it covers, the fit to a window that is not square, and Esc.
TEST(ShadedTriangleLesson, TheFrameMapsTheSceneToThePixelsTheLessonNames)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int size = 500;
    const double perUnit = size / 30.0;
    demo::Options o;
    // A name that the program cannot have by itself. Finding the window at all then shows that the
    // title comes from argv[0].
    o.argv0 = "a_triangle_by_another_name";   // the window is found by this title, or not at all
    START(app, "shaded_triangle", o);
    EXPECT_LESSON_SAYS("shaded_triangle", "titled with `argv[0]`, the name the program was started by");
    Image start = app.settled();
    ASSERT_EQ(start.width, size);
    ASSERT_EQ(start.height, size);
    EXPECT_LESSON_SAYS("shaded_triangle", "asks for 500 x 500 pixels");
    const demo::Point origin = app.windowOrigin();   // where the window's top-left corner landed
    // The page gives one distance for both edges, so the two have to be equal before either can be
    // put into the sentence.
    EXPECT_EQ(origin.x, origin.y) << "the same distance from the screen's left and top edges";
    EXPECT_LESSON_SAYS("shaded_triangle", "x 500 pixels and `glutInitWindowPosition` for the top-left corner " +
                                              std::to_string(origin.x) + " pixels from the screen's left and top edges");

    // The corners, step by step: window units, then the pixel.
    struct Corner {
        const char *name;
        double x, y;
    };
    const Corner corners[] = {{"red", 5, 5}, {"green", 25, 5}, {"blue", 5, 25}};
    for (const Corner &c : corners) {
        // Scene units times 16.67 are window units, counted from the bottom left. The blue corner
        // (5, 25) is at (83.3, 416.7), and the turn to rows from the top gives pixel (83, 83).
        double xw = c.x * perUnit, yw = c.y * perUnit;
        EXPECT_LESSON_SAYS("shaded_triangle", std::string(c.name) + " (" + coord(c.x) + ", " + coord(c.y) + ") -> (" +
                                                  fixed(xw, 1) + ", " + fixed(yw, 1) + ") -> pixel (" +
                                                  std::to_string((int)xw) + ", " + std::to_string(size - 1 - (int)yw) + ")");
    }

    // A pixel is drawn where its centre lies strictly inside: x_w > 83.3, y_w > 83.3 and
    // x_w + y_w < 500 (the slanted edge); a centre on that edge is left out.
    const double low = 5.0 * size / 30, diagonal = 30.0 * size / 30, centre = 0.5;
    // The limits start beyond the opposite ends, so the first lit pixel sets all four. wrong
    // counts the pixels where the rule and the picture disagree, in both directions.
    int wrong = 0, minX = size, maxX = -1, minY = size, maxY = -1;
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            // The 0.5 moves from the pixel's corner to its centre, and the row is turned round to
            // count from the bottom as GL does.
            double xw = i + centre, yw = size - 1 - j + centre;
            // All three comparisons are strict. The diagonal needs this, as many pixel centres lie
            // exactly on it.
            bool inside = xw > low && yw > low && xw + yw < diagonal;
            bool lit = start.at(i, j) != Rgb{0, 0, 0};
            wrong += inside != lit;
            if (lit)
                minX = std::min(minX, i), maxX = std::max(maxX, i), minY = std::min(minY, j), maxY = std::max(maxY, j);
        }
    EXPECT_TRUE(demo::pictureHolds(start, wrong == 0, std::to_string(wrong) + " pixels break the pixel-centre rule"));
    EXPECT_LESSON_SAYS("shaded_triangle", "GL draws a pixel when its centre, (i + " + coord(centre) + ", " + std::to_string(size - 1) +
                                              " - j + " + coord(centre) + ") in window units, lies inside the triangle.");
    // The green corner falls in pixel (416, 416). Its centre is at 416.5 + 83.5 = 500, exactly on
    // the slanted edge, so the pixel that holds the corner stays black.
    const int greenCorner = (int)(25 * perUnit), bottomRow = size - 1 - (int)(5 * perUnit);
    EXPECT_DOUBLE_EQ(greenCorner + 0.5 + (size - 1 - bottomRow + 0.5), diagonal) << "the centre lies on the edge";
    EXPECT_TRUE(demo::colourAt(start, greenCorner, bottomRow, Rgb{0, 0, 0}, demo::kExact)) << "left out";
    const int blueColumn = (int)(5 * perUnit), blueRow = size - 1 - (int)(25 * perUnit);   // likewise on the edge
    EXPECT_DOUBLE_EQ(blueColumn + 0.5 + (size - 1 - blueRow + 0.5), diagonal);
    EXPECT_TRUE(demo::colourAt(start, blueColumn, blueRow, Rgb{0, 0, 0}, demo::kExact)) << "left out";
    EXPECT_LESSON_SAYS("shaded_triangle", "x_w + y_w = " + coord(diagonal) + " (" + fixed(greenCorner + 0.5, 1) + " + " +
                                              fixed(size - 1 - bottomRow + 0.5, 1) + ")");
    // With the pixel-centre rule these are columns 83 to 415 and rows 84 to 416. The triangle is
    // one pixel short of its corners at the right and at the top.
    EXPECT_LESSON_SAYS("shaded_triangle", "the triangle covers columns " + std::to_string(minX) + " to " +
                                              std::to_string(maxX) + " and rows " + std::to_string(minY) + " to " +
                                              std::to_string(maxY));
    struct Pixel {
        int x, y;
        Rgb said;
        const char *phrase;
    };
    // The places are the measured limits, so this also checks that the corners of the lit area are
    // where the page says. The last pixel of the bottom row has a red share of 0.003, which is why
    // it shows 1 and not 0 in red.
    const Pixel pixels[] = {{minX, maxY, {255, 0, 0}, "The red corner's pixel "},
                            {maxX, maxY, {1, 254, 0}, "its last pixel on the bottom row, "},
                            {minX, minY, {1, 0, 254}, "its top pixel, "}};
    for (const Pixel &p : pixels) {
        SCOPED_TRACE(p.phrase);
        double x, y;
        sceneAt(p.x, p.y, size, perUnit, &x, &y);
        EXPECT_TRUE(demo::colourAt(start, p.x, p.y, mixtureAt(x, y)));
        EXPECT_TRUE(demo::colourAt(start, p.x, p.y, p.said, demo::kExact)) << "the lesson's figure";
        std::string at = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        // The page words the red corner's sentence differently from the other two, so the joining
        // words depend on which pixel it is.
        EXPECT_LESSON_SAYS("shaded_triangle", p.phrase + at + (p.x == minX && p.y == maxY ? " has its centre just inside and shows "
                                                                                            : ", shows ") +
                                                  demo::str(p.said));
    }

    // Question 1: pixel (300, 400).
    {
        const int qx = 300, qy = 400;
        double x, y;
        sceneAt(qx, qy, size, perUnit, &x, &y);
        // The pixel's centre is at (300.5, 99.5) in window units, or (18.03, 5.97) in the scene.
        // That gives b = 0.652, c = 0.048 and a = 0.300, and so about 76.5, 166.1 and 12.4 of 255.
        double b = (x - 5) / 20, c = (y - 5) / 20, a = 1 - b - c;
        const Rgb said{77, 166, 12};
        EXPECT_TRUE(demo::colourAt(start, qx, qy, mixtureAt(x, y)));
        EXPECT_TRUE(demo::colourAt(start, qx, qy, said, demo::kExact)) << "the lesson's figure";
        EXPECT_LESSON_SAYS("shaded_triangle", "Predict the colour of pixel (" + std::to_string(qx) + ", " + std::to_string(qy) +
                                                  "), column " + std::to_string(qx) + " and row " + std::to_string(qy) + " from the top");
        EXPECT_LESSON_SAYS("shaded_triangle", "x_w = " + fixed(qx + 0.5, 1) + " and y_w = 499 - 400 + 0.5 = " +
                                                  fixed(size - 1 - qy + 0.5, 1) + ", the scene point (" + fixed(x, 2) +
                                                  ", " + fixed(y, 2) + "): b = " + fixed(b, 3) + ", c = " + fixed(c, 3) +
                                                  " and a = " + fixed(a, 3) + ", so 255 times (" + fixed(a, 3) + ", " +
                                                  fixed(b, 3) + ", " + fixed(c, 3) + ") is (" + fixed(255 * a, 1) + ", " +
                                                  fixed(255 * b, 1) + ", " + fixed(255 * c, 1) + "), and the program shows " +
                                                  demo::str(said));
        EXPECT_LESSON_SAYS("shaded_triangle", demo::str(said) + ". The centre is");
    }

    // A window twice as wide, and one twice as tall: the shorter side spans 0 to 30, the longer
    // gets the room; the start picture stays at the lower left, the rest black.
    struct Shape {
        int w, h;
        const char *phrase;
    };
    // The program keeps running through both shapes, so each resize starts from the picture of the
    // one before.
    Image before = start;
    for (const Shape &s : {Shape{2 * size, size, "In a 1000 x 500 window the view shows x from 0 to "},
                           Shape{size, 2 * size, "In a 500 x 1000 window y runs from 0 to "}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        Image img = demo::act(app, "resize " + std::to_string(s.w) + " " + std::to_string(s.h), before);
        ASSERT_EQ(img.width, s.w);
        ASSERT_EQ(img.height, s.h);
        // The long side over the short one times 30: both shapes give 60.
        const double longer = 30.0 * std::max(s.w, s.h) / std::min(s.w, s.h);
        EXPECT_LESSON_SAYS("shaded_triangle", s.phrase + coord(longer));
        // The lower left is at row h - 500 from the top: 0 in the wide window and 500 in the tall
        // one. The whole start picture is compared, its black parts included.
        EXPECT_TRUE(demo::containsAt(img, start, 0, s.h - size)) << "the triangle's pixels, at the lower left";
        // What the start picture does not cover has to be black: the right half of the wide
        // window, the top half of the tall one.
        if (s.w > size)
            EXPECT_TRUE(demo::blockIs(img, size, 0, s.w - size, s.h, Rgb{0, 0, 0}, demo::kExact)) << "the right half";
        else
            EXPECT_TRUE(demo::blockIs(img, 0, 0, s.w, s.h - size, Rgb{0, 0, 0}, demo::kExact)) << "the top half";
        // 35 / 3 is the centroid again. The column stays 194, while the row, counted from the top,
        // depends on the height: 305 in the wide window and 805 in the tall one.
        const int cx = (int)(35 / 3.0 * perUnit), cy = s.h - 1 - (int)(35 / 3.0 * perUnit);
        EXPECT_TRUE(demo::colourAt(img, cx, cy, Rgb{85, 85, 85}, demo::kExact)) << "the centroid";
        if (s.w > size) {   // question 2
            const int qx = 750, qy = 250;
            EXPECT_TRUE(demo::colourAt(img, qx, qy, Rgb{0, 0, 0}, demo::kExact));
            EXPECT_LESSON_SAYS("shaded_triangle", "what colour is pixel (" + std::to_string(qx) + ", " + std::to_string(qy) + ")?");
            EXPECT_LESSON_SAYS("shaded_triangle", "`./demos run shaded_triangle resize 1000 500`");
            // The triangle's last column is 415, and (415 + 1) / 16.67 = 24.96 is written without
            // decimals as 25, the x of the green corner.
            EXPECT_LESSON_SAYS("shaded_triangle", "The centroid is still pixel (" + std::to_string(cx) + ", " +
                                                      std::to_string(cy) + "), grey (85, 85, 85), and (750, 250) is black (0, 0, 0): the shorter "
                                                      "side, the height, still spans 0 to " + coord(size / perUnit) +
                                                      ", so nothing moves; the view now reaches x = " + coord(longer) +
                                                      ", and the triangle ends at x = " + fixed((maxX + 1) / perUnit, 0) + ".");
            EXPECT_LESSON_SAYS("shaded_triangle", "now reaches x = " + coord(longer));
        } else {
            EXPECT_LESSON_SAYS("shaded_triangle", "the centroid is then pixel (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
        }
        before = img;
    }
    EXPECT_LESSON_SAYS("shaded_triangle", "the right half of the window stays black");
    // Plays the gallery's own actions on the same program, so the picture shown in the page is
    // held to the same rule as the two shapes above.
    Image wide = galleryState(app, "shaded_triangle", "wide", before);   // the gallery's wide picture
    EXPECT_TRUE(demo::containsAt(wide, start, 0, wide.height - size)) << "the triangle's pixels, at the lower left";
    EXPECT_LESSON_SAYS("shaded_triangle", "In a " + std::to_string(wide.width) + " x " + std::to_string(wide.height) +
                                              " window: the same triangle, the same size, at the lower left");

    // Esc: the program ends with status 0.
    demo::expectCleanEscape(app);
    // This comes last because the program has ended by now and can take no further action.
    EXPECT_LESSON_SAYS("shaded_triangle", "27 is Esc. The program ends at once, with status 0");
}

// Question 3: flat shading, the last vertex's blue, at the centroid too.
TEST(ShadedTriangleLesson, FlatShadingMakesTheCentroidBlue)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    demo::Options o;
    o.executable = demo::experimentPath("shaded_triangle", "flat");
    START(app, "shaded_triangle", o);
    Image img = app.settled();
    const Rgb blue{0, 0, 255};
    // The same pixel that TheCentroidIsAThirdOfEachCorner works out. There the colours are mixed
    // to grey, here there is no mixture.
    EXPECT_TRUE(demo::colourAt(img, 194, 305, blue, demo::kExact));
    EXPECT_LESSON_SAYS("shaded_triangle", "With flat shading, what colour is the centroid's pixel (194, 305)?");
    EXPECT_LESSON_SAYS("shaded_triangle", demo::str(blue) + ": the last vertex's colour, blue");
}

// The numbers of "The maths" as the program hands them to GL: its projection at three window
// shapes, its viewport, and its corners and their colours, read from a trace of a run; the
// mapping to normalised device coordinates as GL's own matrix for that projection gives it.
TEST(ShadedTriangleLesson, TheTracedCallsGiveTheMappingAndTheWeights)
{
    SKIP_WHERE_THE_LESSON_FIGURES_DO_NOT_HOLD();
    const int size = 500;
    // The run goes through the three shapes one after the other: the size it opens with, then
    // twice as wide, then twice as tall. orthoFor finds the projection of each by its viewport.
    std::vector<Call> calls = demo::traceRun("shaded_triangle", [&](App &app) {
        app.resize(2 * size, size);
        app.resize(size, 2 * size);
    });
    const std::vector<Call> viewports = demo::callsNamed(calls, "glViewport");
    ASSERT_FALSE(viewports.empty());
    const Call &vp = viewports.front();
    const int w = (int)vp.arg("width"), h = (int)vp.arg("height");
    const Call *square = orthoFor(calls, size, size), *wide = orthoFor(calls, 2 * size, size),
               *tall = orthoFor(calls, size, 2 * size);
    // orthoFor returns null for a shape that is not in the trace. All three are used through their
    // pointers from here on.
    ASSERT_TRUE(square && wide && tall);
    const double l = square->arg("left"), r = square->arg("right"), b = square->arg("bottom"), t = square->arg("top");
    // The page gives one range for both directions, so the bounds have to be the same in x and y.
    EXPECT_EQ(l, b);
    EXPECT_EQ(r, t);
    const double perUnit = w / (r - l);
    EXPECT_LESSON_SAYS("shaded_triangle", "The " + std::to_string(w) + " x " + std::to_string(h) + " window shows " + coord(l) +
                                              " to " + coord(r) + " in both directions, so a unit is " + fixed(perUnit, 1) + " pixels.");
    EXPECT_LESSON_SAYS("shaded_triangle", "The triangle is given in the scene's own numbers, " + coord(l) + " to " + coord(r) +
                                              " both ways.");

    // GL's matrix for that projection: x_ndc = m0 x + m12.
    demo::ensureContext(GLUT_SINGLE | GLUT_RGB, 64, 64);
    // glOrtho multiplies the current matrix, so the projection has to be the identity first.
    // Otherwise the numbers read back would not be this projection's alone.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(l, r, b, t, square->arg("zNear"), square->arg("zFar"));
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // The matrix is in m now. The projection is put back to the identity and the modelview made
    // current again, so that the next user of the context finds neither changed.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // m0 = 2 / 30 and m12 = -1, so the bounds 0 and 30 go to -1 and 1.
    const double lo = m[0] * l + m[12], hi = m[0] * r + m[12];
    // m0 times the range is 2 whatever the bounds are, so the formula reads x_ndc = 2 x / 30 - 1
    // with numbers taken from GL's matrix.
    EXPECT_LESSON_SAYS("shaded_triangle", "`gluOrtho2D(" + coord(l) + ", " + coord(r) + ", " + coord(b) + ", " + coord(t) +
                                              ")` sets maps " + coord(l) + " to " + coord(r) + " onto " + coord(lo) + " to " +
                                              coord(hi) + ", GL's [normalised device coordinates](glossary.md#normalised-device-coordinates): x_ndc = " + coord(m[0] * (r - l)) +
                                              " x / " + coord(r - l) + " - " + coord(-m[12]) + ", and y alike.");
    // The viewport's step and the one before it combine: (x_ndc + 1) * 500 / 2 with x_ndc = 2 x /
    // 30 - 1 is x * 500 / 30.
    EXPECT_LESSON_SAYS("shaded_triangle", "The viewport, `glViewport(" + coord(vp.arg("x")) + ", " + coord(vp.arg("y")) + ", " +
                                              std::to_string(w) + ", " + std::to_string(h) + ")`, stretches " + coord(lo) + " to " +
                                              coord(hi) + " over the window's " + std::to_string(w) + " pixels: x_w = (x_ndc + " +
                                              coord(-lo) + ") * " + std::to_string(w) + " / " + coord(hi - lo) + " = x * " +
                                              std::to_string(w) + " / " + coord(r - l) +
                                              ", counted from the window's left edge, and y_w = y * " + std::to_string(h) + " / " +
                                              coord(t - b) + ", counted from its bottom edge. So a unit is " + std::to_string(w) +
                                              " / " + coord(r - l) + " = " + fixed(perUnit, 1) + " pixels both ways.");
    EXPECT_LESSON_SAYS("shaded_triangle", "row j = " + std::to_string(h - 1) + " - floor(y_w).");
    EXPECT_LESSON_SAYS("shaded_triangle", "row j from the top is GL's row " + std::to_string(h - 1) + " - j here.");

    // The fit: the shorter side spans the given bounds, the longer one gets the room.
    const double wideRight = wide->arg("right"), tallTop = tall->arg("top");
    // The lower bounds are 0, and 0 stays 0 when multiplied. That is why the scene stays in the
    // lower left corner while the room is added at the right or at the top.
    EXPECT_EQ(wide->arg("left"), l);
    EXPECT_EQ(wide->arg("bottom"), b);
    EXPECT_EQ(wide->arg("top"), t);
    EXPECT_EQ(tall->arg("bottom"), b);
    // The window is twice as long one way, so the bound is exactly doubled, from 30 to 60.
    EXPECT_EQ(wideRight, r * 2);
    EXPECT_EQ(tallTop, t * 2);
    // The unit in the wide window is worked out again, 1000 / 60 = 16.7 pixels, and not taken from
    // the square one, so the claim that it stays the same is really checked.
    EXPECT_LESSON_SAYS("shaded_triangle", "In a square window it shows exactly " + coord(l) + " to " + coord(r) +
                                              " both ways. In a window that is not square, the shorter side still spans " +
                                              coord(b) + " to " + coord(t) +
                                              " and the longer one is given the extra room: each bound of the longer direction is "
                                              "multiplied by the long side over the short one, so a bound of " + coord(l) + " stays " +
                                              coord(wide->arg("left")) + ". In a " + std::to_string(2 * size) + " x " +
                                              std::to_string(size) + " window the view shows x from " + coord(wide->arg("left")) +
                                              " to " + coord(wideRight) + " and y from " + coord(wide->arg("bottom")) + " to " +
                                              coord(wide->arg("top")) + ", so a unit is still " + fixed(2 * size / (wideRight - l), 1) +
                                              " pixels both ways: the triangle keeps its shape and its pixels at the lower left, and "
                                              "the right half of the window stays black. Without the fit, `gluOrtho2D(" + coord(l) +
                                              ", " + coord(r) + ", " + coord(b) + ", " + coord(t) +
                                              ")` would stretch the triangle to twice its width. In a " + std::to_string(size) + " x " +
                                              std::to_string(2 * size) + " window y runs from " + coord(tall->arg("bottom")) + " to " +
                                              coord(tallTop) + " and the triangle sits at the bottom");

    // The corners and their colours: red, green, blue, a right angle at the red one.
    const std::vector<Call> vertices = demo::callsNamed(calls, "glVertex2f"), colours = demo::callsNamed(calls, "glColor3f");
    // The trace may hold several drawings. The first three vertices and colours belong to the
    // first one, and the lines below use no others.
    ASSERT_GE(vertices.size(), 3u);
    ASSERT_GE(colours.size(), 3u);
    const char *names[] = {"red", "green", "blue"};
    // Corner k has channel k at 1 and the other two at 0. This fixes the order red, green, blue,
    // on which the names A, B and C below depend.
    for (int k = 0; k < 3; k++)
        for (int ch = 0; ch < 3; ch++)
            EXPECT_EQ(colours[k].arg(std::string(ch == 0 ? "red" : ch == 1 ? "green" : "blue")), ch == k ? 1.0 : 0.0)
                << names[k] << " corner";
    auto x = [&](int k) { return vertices[k].arg("x"); };
    auto y = [&](int k) { return vertices[k].arg("y"); };
    // The green corner is level with the red one and the blue one straight above it, which makes
    // the right angle. Only with such legs does each weight depend on one coordinate alone.
    EXPECT_EQ(y(1), y(0));
    EXPECT_EQ(x(2), x(0));
    EXPECT_EQ(x(1) - x(0), y(2) - y(0)) << "legs of one length";
    auto at = [&](int k) { return "(" + coord(x(k)) + ", " + coord(y(k)) + ")"; };
    // The offsets and lengths in the formulas come from the traced corners: (x - 5) / 20 and (y -
    // 5) / 20, the same weights that mixtureAt uses.
    EXPECT_LESSON_SAYS("shaded_triangle", "Here A = " + at(0) + " is red, B = " + at(1) + " green and C = " + at(2) +
                                              " blue, a right angle at A with legs of " + coord(x(1) - x(0)) +
                                              ", so the weights are simple: ``` b = (x - " + coord(x(0)) + ") / " +
                                              coord(x(1) - x(0)) + " c = (y - " + coord(y(0)) + ") / " + coord(y(2) - y(0)) +
                                              " a = 1 - b - c ```");
}

} // namespace
