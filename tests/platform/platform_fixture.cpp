// The conformance suite's frame: status names, records, and the per-case DirectDraw object.
#include "platform_fixture.h"

#include "status_table.h"

#include <cstdio>

// The first table entry with this value gives the name. A status the table lacks becomes its
// number, so two unlisted statuses still compare as different texts.
std::string answer_name(HRESULT status) {
    for (const KnownStatus &known : kKnownStatuses)
        if (static_cast<HRESULT>(known.value) == status) return known.name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

std::string answer_name(const std::vector<uint8_t> &pixels) {
    std::string text;
    char byte[4];
    // Each pixel adds two digits and a space: 0x0A and 0xFF give "0A FF ". An empty vector gives
    // an empty text.
    for (uint8_t pixel : pixels) {
        std::snprintf(byte, sizeof byte, "%02X ", pixel);
        text += byte;
    }
    return text;
}

HWND window() {
    return static_cast<HWND>(test_window());
}

DDSURFACEDESC offscreen_desc(DWORD width, DWORD height) {
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return desc;
}

// No width or height is given, because the chain takes the size of the display mode; set_mode
// therefore comes before make_chain.
DDSURFACEDESC primary_desc() {
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    return desc;
}

DDBLTFX fill_fx(DWORD colour) {
    DDBLTFX fx = sized<DDBLTFX>();
    fx.dwFillColor = colour;
    return fx;
}

void PlatformTest::SetUp() {
    ASSERT_ANSWER(DD_OK, DirectDrawCreate(nullptr, &ddraw, nullptr));
}

// GoogleTest calls this even after a fatal failure in SetUp, hence the null checks. back is not
// released here, since make_chain has already given up its reference.
void PlatformTest::TearDown() {
    if (primary != nullptr) primary->Release(); // takes the back buffer along
    if (ddraw != nullptr) ddraw->Release();
    pump_messages();
}

void PlatformTest::set_mode(DWORD width, DWORD height) {
    ASSERT_ANSWER(DD_OK, ddraw->SetCooperativeLevel(window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    ASSERT_ANSWER(DD_OK, ddraw->SetDisplayMode(width, height, 8));
}

// back is only borrowed afterwards: it lasts as long as primary, and a case must not release it.
void PlatformTest::make_chain() {
    DDSURFACEDESC desc = primary_desc();
    ASSERT_ANSWER(DD_OK, ddraw->CreateSurface(&desc, &primary, nullptr));
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    ASSERT_ANSWER(DD_OK, primary->GetAttachedSurface(&caps, &back));
    // The chain's own reference keeps the back buffer; the one GetAttachedSurface added goes.
    back->Release();
}

// ASSERT_ANSWER cannot be used in a method that returns a value, so a failure is recorded and null
// comes back. Callers check for null and release the surface themselves.
IDirectDrawSurface *PlatformTest::offscreen(DWORD width, DWORD height) {
    DDSURFACEDESC desc = offscreen_desc(width, height);
    IDirectDrawSurface *surface = nullptr;
    EXPECT_ANSWER(DD_OK, ddraw->CreateSurface(&desc, &surface, nullptr));
    return surface;
}

std::vector<uint8_t> PlatformTest::pixels_of(IDirectDrawSurface *surface) {
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    std::vector<uint8_t> out;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return out;
    const auto *base = static_cast<const uint8_t *>(desc.lpSurface);
    // Rows are stepped by the pitch but copied by the width, so with 13 pixels and a pitch of 16
    // the 3 padding bytes stay out.
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        out.insert(out.end(), base + y * desc.lPitch, base + y * desc.lPitch + desc.dwWidth);
    surface->Unlock(desc.lpSurface);
    return out;
}

HRESULT PlatformTest::write_pixels(IDirectDrawSurface *surface, const std::vector<uint8_t> &pixels) {
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    HRESULT status = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (status != DD_OK) return status;
    auto *base = static_cast<uint8_t *>(desc.lpSurface);
    // Stops at the first row the picture cannot fill. With width 11 and 30 pixels, rows 0 and 1
    // are written (22 bytes) and row 2, which would need 33, keeps its old content.
    for (DWORD y = 0; y < desc.dwHeight && (y + 1) * desc.dwWidth <= pixels.size(); ++y)
        std::memcpy(base + y * desc.lPitch, pixels.data() + y * desc.dwWidth, desc.dwWidth);
    return surface->Unlock(desc.lpSurface);
}

// For arguments that are not negative the values run from 1 to 250. Pixel (3, 2) with seed 1 is 1
// + (21 + 62 + 13) % 250 = 97.
std::vector<uint8_t> PlatformTest::pattern(int width, int height, int seed) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(static_cast<uint8_t>(1 + (x * 7 + y * 31 + seed * 13) % 250));
    return out;
}
