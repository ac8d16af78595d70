/*
 * Locks a DirectDraw surface and turns the lock's description into a TRenderSurface record: an
 * indexed record with the surface's palette, or an RGB record with its masks. A lock whose memory
 * the renderer could not address as described is released at once and reported as failure.
 * TRenderSurfaceLock ties one lock to one record, releases any earlier lock before taking a new
 * one, and unlocks through the record's Bits.
 */
#include "render/RenderLock.h"

#include <algorithm>
#include <cstdint>

namespace {

// Any of these flags marks the format as palette indexed, whatever its bit count.
constexpr DWORD IndexedFlags =
    DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8;

// Whether the renderer can address the locked memory as described: every
// texel and destination address it forms stays inside Height rows of Pitch
// bytes.
bool DescribableLock(const DDSURFACEDESC& d) {
  const DWORD bc = d.ddpfPixelFormat.dwRGBBitCount;
  const bool indexed = (d.ddpfPixelFormat.dwFlags & IndexedFlags) != 0;
  if (!d.lpSurface) return false;
  // Indexed formats may use 1, 2, 4 or 8 bits and RGB formats 8, 16, 24 or 32; any other count is
  // refused.
  if (indexed ? !(bc == 1 || bc == 2 || bc == 4 || bc == 8) : !(bc == 8 || bc == 16 || bc == 24 || bc == 32))
    return false;
  // Keeps width and height within LONG, since the record takes them as LONG.
  if (d.dwWidth > 0x7FFFFFFFu || d.dwHeight > 0x7FFFFFFFu) return false;
  // The bytes one row needs, rounded up: 3 pixels at 4 bits are 12 bits, and (12 + 7) / 8 gives 2
  // bytes.
  const std::int64_t rowBytes = (std::int64_t{d.dwWidth} * bc + 7) / 8;
  // A negative pitch is judged by its size.
  const std::int64_t pitch = d.lPitch < 0 ? -std::int64_t{d.lPitch} : std::int64_t{d.lPitch};
  // A surface one row high needs no pitch, so a pitch of 0 passes then.
  return d.dwHeight <= 1 || pitch >= rowBytes;
}

// The entries of the surface's palette, at most 256 and at most as many as
// the bit count can index; 0 without a palette.
int ReadSurfacePalette(IDirectDrawSurface* Surface, DWORD BitCount, PALETTEENTRY (&Entries)[256]) {
  TIntfPtr<IDirectDrawPalette> palette;
  if (Surface->GetPalette(palette.Put()) != DD_OK || !palette) return 0;
  DWORD caps = 0;
  int size = 0;
  if (palette->GetCaps(&caps) == DD_OK) {
    // The size follows the widest capability flag that is set.
    if (caps & DDPCAPS_8BIT)
      size = 256;
    else if (caps & DDPCAPS_4BIT)
      size = 16;
    else if (caps & DDPCAPS_2BIT)
      size = 4;
    else if (caps & DDPCAPS_1BIT)
      size = 2;
  }
  // Capped by what the bits can index, and a bit count above 8 counts as 8: a 256-entry palette on
  // a 4-bit surface gives 16 entries.
  const int count = std::min(size, 1 << std::min<DWORD>(BitCount, 8));
  const bool read = count > 0 && palette->GetEntries(0, 0, static_cast<DWORD>(count), Entries) == DD_OK;
  // If GetEntries fails, the count returned is 0.
  return read ? count : 0;
}

}  // namespace

bool LockDescribeRenderSurface(IDirectDrawSurface* Surface, DDSURFACEDESC& Description, TRenderSurface& Record) {
  if (!Surface) return false;
  Description.dwSize = RenderSurfaceDescSize;
  // DDLOCK_WAIT waits while the surface is busy instead of failing at once.
  if (Surface->Lock(nullptr, &Description, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  if (!DescribableLock(Description)) {
    Surface->Unlock(Description.lpSurface);
    return false;
  }
  const DDSURFACEDESC& d = Description;
  const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
  const LONG width = static_cast<LONG>(d.dwWidth), height = static_cast<LONG>(d.dwHeight);
  if (pf.dwFlags & IndexedFlags) {
    PALETTEENTRY entries[256] = {};
    const int count = ReadSurfacePalette(Surface, pf.dwRGBBitCount, entries);
    // Computed in 64 bits so the shift by the bit count cannot overflow: 8 bits give 0xFF, 1 bit
    // gives 0x1.
    const DWORD indexMask = static_cast<DWORD>((std::uint64_t{1} << pf.dwRGBBitCount) - 1);
    InitIndexedSurface(Record, width, height, pf.dwRGBBitCount, d.lpSurface, d.lPitch, indexMask, 0, entries, count);
  } else {
    InitRGBSurface(Record, width, height, pf.dwRGBBitCount, d.lpSurface, d.lPitch, pf.dwRBitMask, pf.dwGBitMask,
                   pf.dwBBitMask, 0);
  }
  return true;
}

bool LockRenderSurface(IDirectDrawSurface* Surface, TRenderSurface& Record) {
  DDSURFACEDESC description;
  return LockDescribeRenderSurface(Surface, description, Record);
}

void UnlockRenderSurface(IDirectDrawSurface* Surface, const TRenderSurface& Record) {
  if (Surface) Surface->Unlock(Record.Bits);
}

bool TRenderSurfaceLock::Lock(IDirectDrawSurface* Surface, DDSURFACEDESC& Description, TRenderSurface& Record) {
  // Any earlier lock is released first, even when the new lock fails.
  Unlock();
  if (!LockDescribeRenderSurface(Surface, Description, Record)) return false;
  FSurface = Surface;
  FRecord = &Record;
  return true;
}

bool TRenderSurfaceLock::Lock(IDirectDrawSurface* Surface, TRenderSurface& Record) {
  DDSURFACEDESC description;
  return Lock(Surface, description, Record);
}

void TRenderSurfaceLock::Unlock() {
  if (!FSurface) return;
  IDirectDrawSurface* surface = FSurface;
  // Cleared before unlocking, so a second Unlock call does nothing.
  FSurface = nullptr;
  UnlockRenderSurface(surface, *FRecord);
  FRecord = nullptr;
}
