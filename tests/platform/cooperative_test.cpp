// Cooperative levels and display modes: what needs a level, which levels and windows are accepted, the
// order of level, mode and flipping chain, and which display modes there are.
#include "platform_fixture.h"

namespace {

using CooperativeLevel = PlatformTest;

TEST_F(CooperativeLevel, SurfacesNeedALevel) {
    DDSURFACEDESC desc = offscreen_desc(8, 8);
    IDirectDrawSurface *surface = nullptr;
    EXPECT_ANSWER(DDERR_NOCOOPERATIVELEVELSET, ddraw->CreateSurface(&desc, &surface, nullptr));
    DDSURFACEDESC chain = primary_desc();
    EXPECT_ANSWER(DDERR_NOCOOPERATIVELEVELSET, ddraw->CreateSurface(&chain, &surface, nullptr));
    // The normal level is enough for an off-screen surface.
    ASSERT_ANSWER(DD_OK, ddraw->SetCooperativeLevel(window(), DDSCL_NORMAL));
    IDirectDrawSurface *made = offscreen(8, 8);
    ASSERT_NE(made, nullptr);
    made->Release();
}

TEST_F(CooperativeLevel, LevelsAndWindows) {
    const LevelCase cases[] = {
        {"exclusive alone", true, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
        {"exclusive full-screen, no window", false, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"normal, no window", false, DDSCL_NORMAL, DD_OK},
        {"normal", true, DDSCL_NORMAL, DD_OK},
        {"exclusive full-screen", true, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DD_OK},
        {"back to normal", true, DDSCL_NORMAL, DD_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(c.expected, ddraw->SetCooperativeLevel(c.with_window ? window() : nullptr, c.flags));
    }
}

TEST_F(CooperativeLevel, FlippingChainNeedsTheExclusiveLevelAndAMode) {
    ASSERT_ANSWER(DD_OK, ddraw->SetCooperativeLevel(window(), DDSCL_NORMAL));
    DDSURFACEDESC desc = primary_desc();
    IDirectDrawSurface *surface = nullptr;
    EXPECT_ANSWER(DDERR_NOEXCLUSIVEMODE, ddraw->CreateSurface(&desc, &surface, nullptr));
    EXPECT_EQ(surface, nullptr);
    set_mode();
    make_chain();
}

TEST_F(CooperativeLevel, DisplayModes) {
    ASSERT_ANSWER(DD_OK, ddraw->SetCooperativeLevel(window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    // The usual modes of a game; the virtual desktop under Wine is 640 x 480, and bigger modes work there
    // too.
    const struct {
        DWORD width, height;
    } usual[] = {{320, 200}, {320, 240}, {640, 400}, {640, 480}, {800, 600}};
    for (const auto &m : usual) {
        SCOPED_TRACE(testing::Message() << m.width << "x" << m.height);
        EXPECT_ANSWER(DD_OK, ddraw->SetDisplayMode(m.width, m.height, 8));
    }
    const struct { DWORD width, height; } unusual[] = {{123, 45}, {320, 201}, {360, 240}, {4000, 3000}};
    for (const auto &m : unusual) {
        SCOPED_TRACE(testing::Message() << m.width << "x" << m.height);
        EXPECT_ANSWER_WINE(DDERR_INVALIDMODE, DDERR_UNSUPPORTED, "a mode the display lacks is unsupported",
                           ddraw->SetDisplayMode(m.width, m.height, 8));
    }
    EXPECT_ANSWER_WINE(DDERR_INVALIDMODE, DD_OK, "a mode of 0 x 0 is set", ddraw->SetDisplayMode(0, 0, 8));
}

} // namespace
