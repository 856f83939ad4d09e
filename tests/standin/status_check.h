// Status checks that compare by name, so that a failure reads "DDERR_SURFACELOST" rather than a number.
#pragma once

#include "standin/display_control.h"

#include <gtest/gtest.h>

#define EXPECT_STATUS(expected, call) EXPECT_EQ(standin::status_name(call), standin::status_name(expected))
#define ASSERT_STATUS(expected, call) ASSERT_EQ(standin::status_name(call), standin::status_name(expected))
