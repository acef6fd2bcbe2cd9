#include "platform/d3d9/D3D9Control.h"

#include "platform/d3d9/TDevice9.h"

#include <atomic>

namespace {

std::atomic<int> failures{0};
std::atomic<int> fontFailures{0};
std::atomic<bool> exHidden{false};
std::atomic<uint64_t> textureMemory{0};
std::atomic<bool> queriesPending{false};
std::atomic<bool> gammaOffered{false};

TDevice9* DeviceOf(IDirect3DDevice9* device)
{
    return static_cast<TDevice9*>(device);
}

} // namespace

void D3D9Control::FailNextCreations(int count) { failures = count; }

void D3D9Control::LoseDevice(IDirect3DDevice9* device) { DeviceOf(device)->Lose(); }

void D3D9Control::HideExEntry(bool hide) { exHidden = hide; }

void D3D9Control::SetTextureMemory(uint64_t bytes) { textureMemory = bytes; }

uint64_t D3D9Control::UploadedBytes(IDirect3DDevice9* device) { return DeviceOf(device)->UploadedBytes(); }

bool D3D9Control::ReadWindow(IDirect3DDevice9* device, std::vector<uint32_t>& pixels, int& width, int& height)
{
    return DeviceOf(device)->ReadWindow(pixels, width, height);
}

void D3D9Control::FailNextFontCreations(int count) { fontFailures = count; }

namespace {

bool TakeOne(std::atomic<int>& counter)
{
    int left = counter.load();
    while (left > 0)
        if (counter.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

} // namespace

bool D3D9Control::TakeCreationFailure() { return TakeOne(failures); }

bool D3D9Control::TakeFontCreationFailure() { return TakeOne(fontFailures); }

bool D3D9Control::ExEntryHidden() { return exHidden; }

uint64_t D3D9Control::TextureMemory() { return textureMemory; }

void D3D9Control::KeepQueriesPending(bool keep) { queriesPending = keep; }

void D3D9Control::OfferFullScreenGamma(bool offer) { gammaOffered = offer; }

bool D3D9Control::QueriesKeptPending() { return queriesPending; }

bool D3D9Control::FullScreenGammaOffered() { return gammaOffered; }
