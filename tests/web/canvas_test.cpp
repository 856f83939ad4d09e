// The canvas display where there is no page at all (the suite runs under Node): the display and the
// keyboard of a canvas window cannot be had and fail as any other display does, and the program goes
// on, on the headless display.
#include "display.h"

#include "winbriv.h"
#include "winbriv_standin.h"

#include <gtest/gtest.h>

namespace {

TEST(CanvasWindow, OneHandlePerSelector) {
    void *canvas = standin_canvas_window("#canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(static_cast<void *>(standin_canvas_window("#canvas")), canvas);
    EXPECT_NE(static_cast<void *>(standin_canvas_window("#other")), canvas);
}

TEST(CanvasWindow, WithoutAPageTheDisplayAndKeyboardFailAndHeadlessStillWorks) {
    ASSERT_EQ(brivola_init(test_instance(), standin_canvas_window("#canvas")), 0);
    EXPECT_EQ(_do_set_gfx_mode(1, 320, 200), -1);
    EXPECT_EQ(_do_install_keyboard(), -1);
    brivola_exit();

    ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
    EXPECT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    EXPECT_EQ(_do_install_keyboard(), 0);
    ASSERT_NE(export_screen(), nullptr);
    EXPECT_EQ(export_screen()->width, 320);
    brivola_exit();
}

} // namespace
