#include "platform/xaudio2/ComBase.h"

#include "platform/xaudio2/StandInObjects.h"
#include "platform/xaudio2/XAudio2.h"
#include "platform/xaudio2/XAudio2StandIn.h"
#include "platform/xaudio2/XAudio2fx.h"

#include <atomic>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_XAudio2 = {0x5A508685, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
const IID IID_IXAudio2 = {0x8BCF1F58, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};
const CLSID CLSID_AudioReverb = {0x6A93130E, 0x1D53, 0x41D1, {0xA9, 0xCF, 0xE7, 0x58, 0x80, 0x0B, 0xB1, 0x79}};

namespace {

std::atomic<int32_t> s_Initialized{0};

} // namespace

HRESULT CoInitialize(LPVOID reserved)
{
    (void)reserved;
    // The old value decides: the first call sees 0 and gives S_OK, a second sees 1 and gives
    // S_FALSE.
    return s_Initialized++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (s_Initialized > 0)
        --s_Initialized;
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId, LPVOID* object)
{
    (void)outer;
    (void)context;
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (classId == CLSID_XAudio2)
    {
        // Any nonzero result from Enter ends the call here, ahead of the interface check, with the
        // out pointer already null.
        if (HRESULT failure = XAudio2StandIn::Enter(XAudio2StandIn::TCall::CreateEngine))
            return failure;
        if (!(interfaceId == IID_IXAudio2) && !(interfaceId == IID_IUnknown))
            return E_NOINTERFACE;
        IXAudio2* engine = nullptr;
        // IXAudio2 derives singly from IUnknown, so one pointer serves both accepted interface
        // ids.
        const HRESULT result = XAudio2StandIn::CreateEngine(&engine);
        *object = engine;
        return result;
    }
    if (classId == CLSID_AudioReverb)
    {
        if (HRESULT failure = XAudio2StandIn::Enter(XAudio2StandIn::TCall::CreateReverb))
            return failure;
        if (!(interfaceId == IID_IUnknown))
            return E_NOINTERFACE;
        IUnknown* effect = nullptr;
        const HRESULT result = XAudio2StandIn::CreateReverb(&effect);
        *object = effect;
        return result;
    }
    return REGDB_E_CLASSNOTREG;
}
