// Status codes of the real platform that the stand-in answers but the contract's list leaves out.
#pragma once

#include "standin/windows.h"

namespace standin {

constexpr HRESULT kDDERR_NOTFOUND = static_cast<HRESULT>(0x887600FFu);
constexpr HRESULT kDDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<HRESULT>(0x88760234u);
// Acquire of an acquired device, Unacquire of an unacquired one: success, nothing done (S_FALSE).
constexpr HRESULT kDI_NOEFFECT = 1;
// SetDataFormat or SetCooperativeLevel on an acquired device.
constexpr HRESULT kDIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);

} // namespace standin
