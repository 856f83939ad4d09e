// The platform's status values the suite speaks of, as numbers written out once: the names a failing
// case prints, and the values both builds' headers must give the constants.
#pragma once

#include <cstdint>

// Pairs each status name with its number, from a single list that serves two purposes.
// PLATFORM_STATUSES applies whatever macro it is given to every (name, value) pair: here that
// builds the lookup array answer_name searches, and in the status test it produces one check per
// constant. A status added to the list therefore gets both its printed name and its check. The
// list's order matters, because the lookup stops at the first entry with a matching value.
struct KnownStatus {
    const char *name;
    // Unsigned, as failure codes have the top bit set, while HRESULT is signed. 0x887601C2 is
    // therefore a negative HRESULT, and the two must be cast to one type before they are compared,
    // as answer_name and the status test do.
    uint32_t value;
};

// Codes that share a value (DDERR_INVALIDPARAMS, DIERR_INVALIDPARAM) print as the first.
#define PLATFORM_STATUSES(X)                                                                                 \
    X(DD_OK, 0x00000000)                                                                                     \
    X(DI_NOEFFECT, 0x00000001)                                                                               \
    X(DDERR_GENERIC, 0x80004005)                                                                             \
    X(DDERR_UNSUPPORTED, 0x80004001)                                                                         \
    X(DDERR_INVALIDPARAMS, 0x80070057)                                                                       \
    X(DDERR_OUTOFMEMORY, 0x8007000E)                                                                         \
    X(DDERR_INVALIDMODE, 0x88760078)                                                                         \
    X(DDERR_INVALIDOBJECT, 0x88760082)                                                                       \
    X(DDERR_INVALIDRECT, 0x88760096)                                                                         \
    X(DDERR_NOCOOPERATIVELEVELSET, 0x887600D4)                                                               \
    X(DDERR_NOEXCLUSIVEMODE, 0x887600E1)                                                                     \
    X(DDERR_NOTFOUND, 0x887600FF)                                                                            \
    X(DDERR_SURFACEBUSY, 0x887601AE)                                                                         \
    X(DDERR_SURFACELOST, 0x887601C2)                                                                         \
    X(DDERR_WASSTILLDRAWING, 0x8876021C)                                                                     \
    X(DDERR_PRIMARYSURFACEALREADYEXISTS, 0x88760234)                                                         \
    X(DDERR_NOPALETTEATTACHED, 0x8876023C)                                                                   \
    X(DDERR_NOTFLIPPABLE, 0x88760246)                                                                        \
    X(DDERR_NOTLOCKED, 0x88760248)                                                                           \
    X(DDERR_WRONGMODE, 0x8876024B)                                                                           \
    X(DIERR_OTHERAPPHASPRIO, 0x80070005)                                                                     \
    X(E_HANDLE, 0x80070006)                                                                                  \
    X(DIERR_NOTACQUIRED, 0x8007000C)                                                                         \
    X(DIERR_NOTINITIALIZED, 0x80070015)                                                                      \
    X(DIERR_INPUTLOST, 0x8007001E)                                                                           \
    X(DIERR_ACQUIRED, 0x800700AA)                                                                            \
    X(DIERR_DEVICENOTREG, 0x80040154)                                                                        \
    X(DIERR_INVALIDPARAM, 0x80070057)                                                                        \
    X(DIERR_UNSUPPORTED, 0x80004001)

// The # operator takes the name as written, before the platform's own macro of that name can
// expand, so X(DI_NOEFFECT, 0x00000001) becomes {"DI_NOEFFECT", 0x00000001u}, with the trailing
// comma separating it from the next entry. Because ## pastes the u onto the value, values in the
// list have to be plain literals, not expressions.
#define PLATFORM_STATUS_ENTRY(name, value) {#name, value##u},
// Being inline, the array is one object shared by every source file that includes the header.
// DDERR_UNSUPPORTED and DIERR_UNSUPPORTED are both 0x80004001, so the second prints under the
// first name; comparisons by name still hold, since both sides are translated the same way.
inline constexpr KnownStatus kKnownStatuses[] = {PLATFORM_STATUSES(PLATFORM_STATUS_ENTRY)};
#undef PLATFORM_STATUS_ENTRY
