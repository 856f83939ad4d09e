// The stand-in's DirectInput (interface version 0x0300) for the native build: the keyboard device the
// library uses, with the real one's acquisition and foreground rules.
#pragma once

#include "standin/windows.h"

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize; // bytes of device state: 256 for the keyboard format
    DWORD dwNumObjs;
    const void *rgodf;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT *;

constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;
constexpr DWORD DIRECTINPUT_VERSION = 0x0300;

struct IDirectInputDeviceA {
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID state) = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IDirectInputDeviceA() = default;
};
using LPDIRECTINPUTDEVICEA = IDirectInputDeviceA *;

struct IDirectInputA {
    virtual HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA *created, IUnknown *outer) = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IDirectInputA() = default;
};
using LPDIRECTINPUTA = IDirectInputA *;

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA *dinput, IUnknown *outer);

extern const GUID GUID_SysKeyboard;
extern const DIDATAFORMAT c_dfDIKeyboard;
