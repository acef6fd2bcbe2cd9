#pragma once
// What an adapter (a display) can do, asked once of the GL driver through a
// probe context on a hidden window of that display: the identifier from the
// driver's strings, the caps, and which formats GL accepts for each use.
// Without a GL 3.3 core context everything is empty and the reason is kept.

#include "platform/d3d9/D3D9Types.h"

#include <map>
#include <string>
#include <vector>

class TAdapter9
{
public:
    struct TSupport
    {
        bool texture = false;
        bool cube = false;
        bool volume = false;
        bool renderTarget = false;
        bool depthStencil = false;
    };

    // Probed once per video driver and display.
    static const TAdapter9& Get(int display);

    bool HasGL() const { return hasGL; }
    const std::string& Reason() const { return reason; }
    const D3DADAPTER_IDENTIFIER9& Identifier() const { return identifier; }
    const D3DCAPS9& Caps() const { return caps; }
    TSupport Support(D3DFORMAT format) const;

    // Display modes of the given display format, sorted as SDL lists them.
    static std::vector<D3DDISPLAYMODE> Modes(int display, D3DFORMAT format);
    static bool DesktopMode(int display, D3DDISPLAYMODE& mode);

private:
    void _Probe(int display);
    void _FillCaps(int display);

    bool hasGL = false;
    std::string reason;
    D3DADAPTER_IDENTIFIER9 identifier = {};
    D3DCAPS9 caps = {};
    std::map<DWORD, TSupport> support;
    int maxTextureSize = 0;
    int max3DSize = 0;
    int drawBuffers = 0;
    bool anisotropic = false;
};
