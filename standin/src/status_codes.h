// Status codes of the real platform that the stand-in answers but the library never tests for, as
// constants of the stand-in's own code (kDI_NOEFFECT, ...), from the control header's list.
#pragma once

#include "standin/windows.h"

namespace standin {

#define STANDIN_MORE_STATUS_CONSTANT(name, value) constexpr HRESULT k##name = static_cast<HRESULT>(value##u);
STANDIN_MORE_STATUS_CODES(STANDIN_MORE_STATUS_CONSTANT)
#undef STANDIN_MORE_STATUS_CONSTANT

} // namespace standin
