/*
 * Wraps one DirectDraw surface with a GDI canvas over it. SetSurfaceIntf is the only place
 * interfaces are adopted or dropped: before a change it gives the canvas's DC back, ends a lock
 * and resets the cached description and clipper flag, then queries the newer interfaces for the
 * new surface. SetSize and CreateSurface make surfaces; Draw and DrawMirrored clip with
 * ClipBlitRects and copy through BltFast or Blt; the pixel methods read and write through Lock and
 * Unlock. The canvas lends the surface's DC until Release, which has to come before anything that
 * locks the surface.
 */
#include "display/DirectDrawSurface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "display/DIB.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/Picture.h"
#include "platform/win/Gdi.h"

namespace {

// Returns nil when From is nil or the query fails; otherwise the caller owns the reference
// QueryInterface added.
template <class T>
T* QueryIntf(IUnknown* From, REFIID Iid) {
  void* p = nullptr;
  if (!From || From->QueryInterface(Iid, &p) != 0) return nullptr;
  return static_cast<T*>(p);
}

// Keeps a 64-bit edge from wrapping when it is narrowed, e.g. X = 2147483000 and w = 1000 give a
// right edge of 2147483647 instead of a negative value.
LONG ClampToLong(std::int64_t V) { return static_cast<LONG>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX)); }

// The copy flags of Draw, plain and through the source's colour key.
constexpr DWORD FastCopyFlags[2] = {DDBLTFAST_WAIT, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY};
// Both arrays are indexed by the Transparent flag, so false picks entry 0 and true adds the source
// colour key.
constexpr DWORD CopyFlags[2] = {DDBLT_WAIT, DDBLT_WAIT | DDBLT_KEYSRC};

// Only the size field is set here; callers add a fill colour or mirror flags before passing it to
// Blt.
DDBLTFX EmptyBltFx() {
  DDBLTFX fx;
  fx.dwSize = DDBltFxRecordSize;
  return fx;
}

// A device-independent bitmap in a memory DC, for drawing through GDI.
class TScratchDib {
 public:
  // The negative height makes the DIB top-down, so Bits() points at the top-left pixel. Colors is
  // copied into a 256-entry table, so ColorCount must not exceed 256. If any step fails, Valid()
  // is false and the destructor frees whatever was made.
  TScratchDib(int Width, int Height, int BitCount, const RGBQUAD* Colors, int ColorCount) {
    TInfo info;
    info.Header.biSize = sizeof(BITMAPINFOHEADER);
    info.Header.biWidth = Width;
    info.Header.biHeight = -Height;
    info.Header.biPlanes = 1;
    info.Header.biBitCount = static_cast<WORD>(BitCount);
    info.Header.biCompression = BI_RGB;
    info.Header.biClrUsed = static_cast<DWORD>(ColorCount);
    for (int i = 0; i < ColorCount; ++i) info.Colors[i] = Colors[i];
    FDC = CreateCompatibleDC(nullptr);
    FBitmap = CreateDIBSection(FDC, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &FBits, nullptr, 0);
    // The previous object is kept so the destructor can put it back.
    if (FDC && FBitmap) FOld = SelectObject(FDC, FBitmap);
  }
  // The bitmap is deselected before it is deleted, and the DC is deleted last.
  ~TScratchDib() {
    if (FDC && FOld) SelectObject(FDC, FOld);
    if (FBitmap) DeleteObject(FBitmap);
    if (FDC) DeleteDC(FDC);
  }
  TScratchDib(const TScratchDib&) = delete;
  TScratchDib& operator=(const TScratchDib&) = delete;

  // FBits is checked as well, so a DIB section without pixel memory counts as unusable.
  bool Valid() const { return FDC && FBitmap && FBits; }
  HDC DC() const { return FDC; }
  void* Bits() const { return FBits; }

 private:
  struct TInfo {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];
  };
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  void* FBits = nullptr;
};

}  // namespace

// ---- TDirectDrawSurfaceCanvas ------------------------------------------------

TDirectDrawSurfaceCanvas::TDirectDrawSurfaceCanvas(TDirectDrawSurface* ASurface) : FSurface(ASurface) {}

// Release gives back either kind of DC before the object goes.
TDirectDrawSurfaceCanvas::~TDirectDrawSurfaceCanvas() {
  Release();
  // Freed on its own rather than by its surface: the surface's pointer
  // lets go without freeing it again.
  if (FSurface && FSurface->FCanvas.get() == this) static_cast<void>(FSurface->FCanvas.release());
}

// SurfaceIntf() raises EDirectDrawSurfaceError when the surface has no interface. Check stores
// GetDC's result on the surface, so success is read from LastResult.
void TDirectDrawSurfaceCanvas::CreateHandle() {
  IDirectDrawSurface* surface = FSurface->SurfaceIntf();
  HDC dc = nullptr;
  FSurface->Check(surface->GetDC(&dc));
  if (FSurface->LastResult() == 0 && dc) {
    FDC = dc;
    SetHandle(dc);
    return;
  }
  // No DC (a lost or busy surface): the failure stays recorded on the
  // surface and the drawing goes into a DC without pixels until Release.
  FNullDC = ::GetDC(nullptr);
  SetHandle(FNullDC);
}

// The canvas drops the handle before the DC is given back. The free ::SurfaceIntf is used so that
// a surface that has already lost its interface does not raise here.
void TDirectDrawSurfaceCanvas::Release() {
  if (FNullDC) {
    SetHandle(nullptr);
    ::ReleaseDC(nullptr, FNullDC);
    FNullDC = nullptr;
  }
  if (FDC) {
    SetHandle(nullptr);
    if (IDirectDrawSurface* surface = ::SurfaceIntf(FSurface)) surface->ReleaseDC(FDC);
    FDC = nullptr;
  }
}

// ---- TDirectDrawSurface ------------------------------------------------------

TDirectDrawSurface::TDirectDrawSurface(TDirectDraw* ADDraw) : FDDraw(ADDraw) { FDDraw->RegisterSurface(this); }

// The canvas goes first so its DC is returned while the surface is still held.
// SetSurfaceIntf(nullptr) then ends any lock and releases every interface.
TDirectDrawSurface::~TDirectDrawSurface() {
  // reset() empties the pointer before the canvas's destructor runs.
  FCanvas.reset();
  SetSurfaceIntf(nullptr);
  if (!FDDraw) return;  // detached: the DirectDraw object has gone
  FDDraw->UnregisterSurface(this);
}

// After this the surface holds no interfaces and will not touch its DirectDraw object again,
// including in its destructor.
void TDirectDrawSurface::Detach() {
  SetSurfaceIntf(nullptr);
  FDDraw = nullptr;
}

// These accessors raise when an interface is absent; the free functions below return nil instead.
IDirectDrawSurface* TDirectDrawSurface::SurfaceIntf() const {
  if (!FSurfaceIntf) throw EDirectDrawSurfaceError(Format("%s not made", "IDirectDrawSurface"));
  return FSurfaceIntf;
}

IDirectDrawSurface4* TDirectDrawSurface::Surface4Intf() const {
  if (!FSurface4Intf) throw EDirectDrawSurfaceError(Format("%s not made", "IDirectDrawSurface4"));
  return FSurface4Intf;
}

IDirectDrawSurface7* TDirectDrawSurface::Surface7Intf() const {
  if (!FSurface7Intf) throw EDirectDrawSurfaceError(Format("%s not made", "IDirectDrawSurface7"));
  return FSurface7Intf;
}

IDirectDrawSurface* SurfaceIntf(const TDirectDrawSurface* Surface) { return Surface ? Surface->FSurfaceIntf : nullptr; }
IDirectDrawSurface4* Surface4Intf(const TDirectDrawSurface* Surface) {
  return Surface ? Surface->FSurface4Intf : nullptr;
}
IDirectDrawSurface7* Surface7Intf(const TDirectDrawSurface* Surface) {
  return Surface ? Surface->FSurface7Intf : nullptr;
}

void TDirectDrawSurface::ReleaseInterfaces() {
  ReleaseIntf(FSurfaceIntf);
  ReleaseIntf(FSurface4Intf);
  ReleaseIntf(FSurface7Intf);
  ReleaseIntf(FGammaControl);
}

void TDirectDrawSurface::SetSurfaceIntf(IDirectDrawSurface* Value) {
  TIntfPtr<IDirectDrawSurface> adopted(QueryIntf<IDirectDrawSurface>(Value, IID_IDirectDrawSurface));
  // When the query yields the pointer already held, nothing changes: lock, canvas DC and cached
  // description stay as they are, and the extra reference is dropped as adopted goes out of scope.
  if (adopted == FSurfaceIntf) return;
  // The canvas gives its DC back, and a lock is ended, while the surface
  // they belong to is still held.
  if (FCanvas) FCanvas->Release();
  if (FSurfaceIntf && FLockCount > 0) FSurfaceIntf->Unlock(FLockSurfaceDesc.lpSurface);
  ReleaseInterfaces();
  FHasClipper = false;
  // The lock was ended just above, so the count starts again at zero.
  FLockCount = 0;
  FSurfaceDesc = DDSURFACEDESC{};
  if (!adopted) return;

  // Detach moves adopted's reference into the raw field, where ReleaseInterfaces later balances
  // it.
  FSurfaceIntf = adopted.Detach();
  FSurface4Intf = QueryIntf<IDirectDrawSurface4>(FSurfaceIntf, IID_IDirectDrawSurface4);
  // The free ::Draw7Intf returns nil for a missing DirectDraw object or interface, so
  // IDirectDrawSurface7 is only queried in DirectX 7 mode.
  if (::Draw7Intf(FDDraw)) FSurface7Intf = QueryIntf<IDirectDrawSurface7>(FSurfaceIntf, IID_IDirectDrawSurface7);
  {
    TIntfPtr<IDirectDrawClipper> clipper;
    // Only whether a clipper is attached is kept; it decides between Blt and BltFast in Draw.
    FHasClipper = FSurfaceIntf->GetClipper(clipper.Put()) == 0 && clipper;
  }
  // The size field has to be set before GetSurfaceDesc fills the record; Width() and Lock's
  // whole-surface test depend on it.
  FSurfaceDesc.dwSize = DDSurfaceDescRecordSize;
  FSurfaceIntf->GetSurfaceDesc(&FSurfaceDesc);
  if (FDDraw && FDDraw->DriverCaps().dwCaps2 & DDCAPS2_PRIMARYGAMMA)
    FGammaControl = QueryIntf<IDirectDrawGammaControl>(FSurfaceIntf, IID_IDirectDrawGammaControl);
}

// The old surface is dropped first, so a failed call leaves the object without a surface.
bool TDirectDrawSurface::CreateSurface(const DDSURFACEDESC& Desc) {
  SetSurfaceIntf(nullptr);
  DDSURFACEDESC desc = Desc;
  if (!FDDraw) return false;
  {
    TIntfPtr<IDirectDrawSurface> made;
    FDDraw->Check(FDDraw->DrawIntf()->CreateSurface(&desc, made.Put(), nullptr));
    // DirectDraw's result is copied to this surface so callers can read the failure reason from
    // the surface.
    Check(FDDraw->LastResult());
    if (LastResult() != 0 || !made) return false;
    // The surface takes its own reference; this one goes at the block's end.
    SetSurfaceIntf(made);
  }
  // Each new surface gets device value 0 as its source colour key, so transparent Draw calls skip
  // pixels of value 0.
  SetTransparentColor(0);
  return true;
}

// Non-positive sizes just drop the surface. An offscreen plain surface is requested first. If that
// fails outside system memory, the request is retried in system memory, and FSystemMemory is set
// so later sizes go there directly. If every attempt fails, EDirectDrawSurfaceError is raised.
void TDirectDrawSurface::SetSize(int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0) {
    SetSurfaceIntf(nullptr);
    return;
  }
  DDSURFACEDESC desc;
  desc.dwSize = DDSurfaceDescRecordSize;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(AWidth);
  desc.dwHeight = static_cast<DWORD>(AHeight);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (FSystemMemory ? DDSCAPS_SYSTEMMEMORY : 0);
  if (CreateSurface(desc)) return;
  if (!(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY)) {
    desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~DDSCAPS_VIDEOMEMORY) | DDSCAPS_SYSTEMMEMORY;
    if (CreateSurface(desc)) {
      FSystemMemory = true;
      return;
    }
  }
  throw EDirectDrawSurfaceError(Format("%s cannot be made", "Surface"));
}

// TGraphic is tested before TPicture and TDirectDrawSurface. A surface source is duplicated
// through DirectDraw rather than copied pixel by pixel. An unknown source goes to the base class.
void TDirectDrawSurface::Assign(const TPersistent* Source) {
  if (!Source) {
    SetSurfaceIntf(nullptr);
  } else if (auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    LoadFromGraphic(const_cast<TGraphic*>(graphic));
  } else if (auto* picture = dynamic_cast<const TPicture*>(Source)) {
    LoadFromGraphic(picture->Graphic());
  } else if (auto* surface = dynamic_cast<const TDirectDrawSurface*>(Source)) {
    if (surface->FSurfaceIntf && FDDraw) {
      TIntfPtr<IDirectDrawSurface> duplicate;
      FDDraw->Check(FDDraw->DrawIntf()->DuplicateSurface(surface->FSurfaceIntf, duplicate.Put()));
      // If duplication fails, the current surface is kept and the error stays on the DirectDraw
      // object.
      if (FDDraw->LastResult() == 0 && duplicate) SetSurfaceIntf(duplicate);
    } else {
      SetSurfaceIntf(nullptr);
    }
  } else {
    TDirectX::Assign(Source);
  }
}

// A TDIB target receives a 24-bit copy of the whole surface through GDI, and its copy mode is
// restored afterwards. Any other target is handed to the base class.
void TDirectDrawSurface::AssignTo(TPersistent* Dest) const {
  auto* dib = dynamic_cast<TDIB*>(Dest);
  if (!dib) {
    TDirectX::AssignTo(Dest);
    return;
  }
  // 24 bits take the 8-8-8 layout, whatever the DIB held before.
  dib->PixelFormat = Layout888();
  dib->SetSize(Width(), Height(), 24);
  // The DIB keeps its new size even when there is no surface to copy from.
  if (!FSurfaceIntf || dib->Empty()) return;
  auto* self = const_cast<TDirectDrawSurface*>(this);
  TCanvas* target = dib->Canvas();
  const TCopyMode mode = target->CopyMode();
  target->SetCopyMode(cmSrcCopy);
  target->CopyRect(ClientRect(), self->Canvas(), ClientRect());
  target->SetCopyMode(mode);
  // The surface's DC is given back so the surface can be locked again.
  self->Canvas()->Release();
}

// A nil rectangle means the whole surface, and a nil Source means no source surface, as in a
// colour fill. The rectangles and effects are copied because DirectDraw takes non-const pointers.
// The result is recorded, and the method returns true on success.
bool TDirectDrawSurface::Blt(const RECT* DestRect, const RECT* SrcRect, DWORD Flags, const DDBLTFX& DF,
                             TDirectDrawSurface* Source) {
  if (!FSurfaceIntf) return false;
  RECT dest = DestRect ? *DestRect : RECT{};
  RECT src = SrcRect ? *SrcRect : RECT{};
  DDBLTFX fx = DF;
  Check(FSurfaceIntf->Blt(DestRect ? &dest : nullptr, ::SurfaceIntf(Source), SrcRect ? &src : nullptr, Flags, &fx));
  return LastResult() == 0;
}

// Copies SrcRect of Source unscaled so that its top-left lands at X, Y. Attached clippers are not
// honoured, which is why Draw checks FHasClipper.
bool TDirectDrawSurface::BltFast(int X, int Y, const RECT& SrcRect, DWORD Flags, TDirectDrawSurface* Source) {
  if (!FSurfaceIntf) return false;
  RECT src = SrcRect;
  Check(FSurfaceIntf->BltFast(static_cast<DWORD>(X), static_cast<DWORD>(Y), ::SurfaceIntf(Source), &src, Flags));
  return LastResult() == 0;
}

// A reversed source rectangle selects the mirrored path. Otherwise both rectangles are clipped
// together; e.g. with client rectangles of {0,0,100,100}, Draw(-10, 5, {0,0,32,32}) gives dest
// {0,5,22,37} and src {10,0,32,32}. A fully clipped copy does nothing.
void TDirectDrawSurface::Draw(int X, int Y, const RECT& SrcRect, TDirectDrawSurface* Source, bool Transparent) {
  if (!Source || X > Width() || Y > Height()) return;
  if (SrcRect.right < SrcRect.left || SrcRect.bottom < SrcRect.top) {
    DrawMirrored(X, Y, SrcRect, Source, Transparent);
    return;
  }
  const std::int64_t w = std::int64_t{SrcRect.right} - SrcRect.left;
  const std::int64_t h = std::int64_t{SrcRect.bottom} - SrcRect.top;
  RECT dest{X, Y, ClampToLong(X + w), ClampToLong(Y + h)};
  RECT src = SrcRect;
  if (!ClipBlitRects(dest, src, ClientRect(), Source->ClientRect())) return;
  // A clipper needs the general Blt, since BltFast cannot clip.
  if (FHasClipper) {
    Blt(&dest, &src, CopyFlags[Transparent], EmptyBltFx(), Source);
    return;
  }
  BltFast(dest.left, dest.top, src, FastCopyFlags[Transparent], Source);
  if (LastResult() == DDERR_BLTFASTCANTCLIP) {
    // A clipper was attached behind this object's back: from now on the
    // general copy is taken at once.
    {
      TIntfPtr<IDirectDrawClipper> clipper;
      if (FSurfaceIntf->GetClipper(clipper.Put()) == 0 && clipper) FHasClipper = true;
    }
    Blt(&dest, &src, CopyFlags[Transparent], EmptyBltFx(), Source);
  }
}

// SrcRect is taken by value, so the swaps never reach the caller. Example with a 64-wide source,
// SrcRect {40,0,10,16} and X = -5: the swap gives {10,0,40,16}, reflection gives {24,0,54,16}, and
// clipping gives {29,0,54,16}. Reflecting back gives {10,0,35,16}, so columns 35 to 39, which
// would land left of the surface, are dropped.
void TDirectDrawSurface::DrawMirrored(int X, int Y, RECT SrcRect, TDirectDrawSurface* Source, bool Transparent) {
  const std::int64_t w = std::abs(std::int64_t{SrcRect.right} - SrcRect.left);
  const std::int64_t h = std::abs(std::int64_t{SrcRect.bottom} - SrcRect.top);
  // Copies lying wholly left of or above the surface are skipped before any clipping.
  if (!(X + w > 0 && Y + h > 0)) return;
  DDBLTFX fx = EmptyBltFx();
  const bool leftRight = SrcRect.right < SrcRect.left;
  const bool upDown = SrcRect.bottom < SrcRect.top;
  if (leftRight) {
    std::swap(SrcRect.left, SrcRect.right);
    fx.dwDDFX |= DDBLTFX_MIRRORLEFTRIGHT;
  }
  if (upDown) {
    std::swap(SrcRect.top, SrcRect.bottom);
    fx.dwDDFX |= DDBLTFX_MIRRORUPDOWN;
  }
  RECT dest{X, Y, ClampToLong(X + w), ClampToLong(Y + h)};
  // A mirrored copy shows the source's right (or bottom) edge at the
  // destination's left (or top) edge. Clipping therefore runs on the source
  // rectangle reflected within its surface, where the two rectangles
  // correspond edge for edge, and the clipped rectangle is reflected back.
  const std::int64_t sw = Source->Width(), sh = Source->Height();
  auto reflect = [&](RECT& r) {
    if (leftRight) {
      const std::int64_t left = r.left;
      r.left = ClampToLong(sw - r.right);
      r.right = ClampToLong(sw - left);
    }
    if (upDown) {
      const std::int64_t top = r.top;
      r.top = ClampToLong(sh - r.bottom);
      r.bottom = ClampToLong(sh - top);
    }
  };
  RECT src = SrcRect;
  reflect(src);
  if (!ClipBlitRects(dest, src, ClientRect(), Source->ClientRect())) return;
  reflect(src);
  // DDBLT_DDFX makes Blt apply the mirror flags in fx; BltFast has no mirroring.
  Blt(&dest, &src, CopyFlags[Transparent] | DDBLT_DDFX, fx, Source);
}

// Fills the whole surface with a device-dependent value, for example one obtained from ColorMatch.
bool TDirectDrawSurface::Fill(DWORD DevColor) {
  DDBLTFX fx = EmptyBltFx();
  fx.dwFillColor = DevColor;
  return Blt(nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, fx, nullptr);
}

// Locks do not nest: while one is held, a second Lock returns false. A rectangle covering the
// whole surface is passed as nil. Desc receives the lock's description, and its lpSurface is valid
// only until Unlock.
bool TDirectDrawSurface::Lock(const RECT* Rect, DDSURFACEDESC& Desc) {
  if (!FSurfaceIntf || FLockCount > 0) return false;
  FLockSurfaceDesc = DDSURFACEDESC{};
  FLockSurfaceDesc.dwSize = DDSurfaceDescRecordSize;
  RECT part;
  const bool partial =
      Rect && (Rect->left != 0 || Rect->top != 0 || Rect->right != Width() || Rect->bottom != Height());
  if (partial) part = *Rect;
  Check(FSurfaceIntf->Lock(partial ? &part : nullptr, &FLockSurfaceDesc, DDLOCK_WAIT, nullptr));
  if (LastResult() != 0) return false;
  ++FLockCount;
  Desc = FLockSurfaceDesc;
  return true;
}

// FLockCount is only ever 0 or 1, because Lock refuses a second lock. Unlock hands back the
// pointer the lock returned.
void TDirectDrawSurface::Unlock() {
  if (!FSurfaceIntf || FLockCount <= 0) return;
  --FLockCount;
  if (FLockCount == 0) FSurfaceIntf->Unlock(FLockSurfaceDesc.lpSurface);
}

// Pixels are read little-endian at their bit depth. 1-bit pixels are packed with the leftmost
// pixel in the top bit, e.g. x = 10 reads bit 5 of byte 1. 4-bit pixels put even x in the high
// nibble. An unknown depth yields 0 but still returns true.
bool TDirectDrawSurface::ReadPixel(int X, int Y, DWORD& Value) {
  Value = 0;
  if (!FSurfaceIntf || X < 0 || X >= Width() || Y < 0 || Y >= Height()) return false;
  DDSURFACEDESC desc;
  if (!Lock(nullptr, desc)) return false;
  // lPitch is the row stride, which can be larger than the width times the pixel size.
  const BYTE* row = static_cast<const BYTE*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(Y) * desc.lPitch;
  const size_t x = static_cast<size_t>(X);
  switch (desc.ddpfPixelFormat.dwRGBBitCount) {
    case 1: Value = (row[x / 8] >> (7 - (x & 7))) & 1; break;
    case 4: Value = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4; break;
    case 8: Value = row[x]; break;
    case 16: Value = DWORD{row[2 * x]} | DWORD{row[2 * x + 1]} << 8; break;
    case 24: Value = DWORD{row[3 * x]} | DWORD{row[3 * x + 1]} << 8 | DWORD{row[3 * x + 2]} << 16; break;
    case 32:
      Value =
          DWORD{row[4 * x]} | DWORD{row[4 * x + 1]} << 8 | DWORD{row[4 * x + 2]} << 16 | DWORD{row[4 * x + 3]} << 24;
      break;
    default: break;
  }
  Unlock();
  return true;
}

// Returns 0 both for a pixel of 0 and for a failed read; ReadPixel tells the two cases apart.
DWORD TDirectDrawSurface::GetPixel(int X, int Y) {
  DWORD value = 0;
  ReadPixel(X, Y, value);
  return value;
}

// Does nothing when the point is outside the surface or the lock fails. Value is cut to the
// pixel's width, and at 1 bit any non-zero value sets the bit.
void TDirectDrawSurface::SetPixel(int X, int Y, DWORD Value) {
  if (!FSurfaceIntf || X < 0 || X >= Width() || Y < 0 || Y >= Height()) return;
  DDSURFACEDESC desc;
  if (!Lock(nullptr, desc)) return;
  BYTE* row = static_cast<BYTE*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(Y) * desc.lPitch;
  const size_t x = static_cast<size_t>(X);
  switch (desc.ddpfPixelFormat.dwRGBBitCount) {
    case 1: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x / 8] = Value ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
      break;
    }
    case 4:
      if (x & 1)
        row[x / 2] = static_cast<BYTE>((row[x / 2] & 0xF0) | (Value & 0x0F));
      else
        row[x / 2] = static_cast<BYTE>((row[x / 2] & 0x0F) | ((Value & 0x0F) << 4));
      break;
    case 8: row[x] = static_cast<BYTE>(Value); break;
    case 16:
      row[2 * x] = static_cast<BYTE>(Value);
      row[2 * x + 1] = static_cast<BYTE>(Value >> 8);
      break;
    case 24:
      row[3 * x] = static_cast<BYTE>(Value);
      row[3 * x + 1] = static_cast<BYTE>(Value >> 8);
      row[3 * x + 2] = static_cast<BYTE>(Value >> 16);
      break;
    case 32:
      row[4 * x] = static_cast<BYTE>(Value);
      row[4 * x + 1] = static_cast<BYTE>(Value >> 8);
      row[4 * x + 2] = static_cast<BYTE>(Value >> 16);
      row[4 * x + 3] = static_cast<BYTE>(Value >> 24);
      break;
    default: break;
  }
  Unlock();
}

// Finds the device value the display uses for Color. It saves pixel (0,0), draws the colour there
// through GDI, reads the pixel back and then restores it. Without a surface it returns 0.
DWORD TDirectDrawSurface::ColorMatch(TColor Color) {
  if (!FSurfaceIntf) return 0;
  // A DC still held would keep the surface from being locked.
  if (FCanvas) FCanvas->Release();
  DWORD remembered = 0;
  const bool haveRemembered = ReadPixel(0, 0, remembered);
  {
    // A 1 × 1 8-bit bitmap whose one pixel is colour 0 of its table, drawn
    // through GDI, shows what the display's conversion makes of the colour.
    const COLORREF rgb = ColorToRGB(Color);
    RGBQUAD entry;
    entry.rgbRed = GetRValue(rgb);
    entry.rgbGreen = GetGValue(rgb);
    entry.rgbBlue = GetBValue(rgb);
    TScratchDib dib(1, 1, 8, &entry, 1);
    if (dib.Valid()) {
      // Index 0 picks the only table entry, the one holding the colour.
      static_cast<BYTE*>(dib.Bits())[0] = 0;
      TDirectDrawSurfaceCanvas* canvas = Canvas();
      BitBlt(canvas->Handle(), 0, 0, 1, 1, dib.DC(), 0, 0, SRCCOPY);
      // The DC goes back before GetPixel, which needs a lock.
      canvas->Release();
    }
  }
  const DWORD answer = GetPixel(0, 0);
  // The old pixel is restored only if it could be read earlier.
  if (haveRemembered) SetPixel(0, 0, remembered);
  return answer;
}

// Loads the whole graphic at its own size; zero width and height ask LoadFromGraphicRect for the
// source size.
void TDirectDrawSurface::LoadFromGraphic(TGraphic* Graphic) {
  LoadFromGraphicRect(Graphic, 0, 0, Graphic ? RECT{0, 0, Graphic->Width(), Graphic->Height()} : RECT{});
}

// An empty graphic or an empty or oversized source rectangle drops the surface. A zero size takes
// the source size. A TDIB is stretched directly from its DC. Other graphics at the same size are
// drawn shifted so that SrcRect's top-left lands at 0,0.
void TDirectDrawSurface::LoadFromGraphicRect(TGraphic* Graphic, int AWidth, int AHeight, const RECT& SrcRect) {
  const std::int64_t srcWidth = std::int64_t{SrcRect.right} - SrcRect.left;
  const std::int64_t srcHeight = std::int64_t{SrcRect.bottom} - SrcRect.top;
  if (!Graphic || Graphic->Empty() || srcWidth <= 0 || srcHeight <= 0 || srcWidth > INT32_MAX ||
      srcHeight > INT32_MAX) {
    SetSurfaceIntf(nullptr);
    return;
  }
  const int sw = static_cast<int>(srcWidth), sh = static_cast<int>(srcHeight);
  if (AWidth == 0) AWidth = sw;
  if (AHeight == 0) AHeight = sh;
  SetSize(AWidth, AHeight);
  // SetSize drops the surface for non-positive sizes and raises when it cannot make one, so
  // reaching here without an interface means a non-positive size was asked for.
  if (!FSurfaceIntf) return;

  TDirectDrawSurfaceCanvas* canvas = Canvas();
  if (auto* dib = dynamic_cast<TDIB*>(Graphic)) {
    StretchBlt(canvas->Handle(), 0, 0, AWidth, AHeight, dib->Canvas()->Handle(), SrcRect.left, SrcRect.top, sw, sh,
               SRCCOPY);
    canvas->Release();
    return;
  }
  if (AWidth == sw && AHeight == sh) {
    canvas->Draw(-SrcRect.left, -SrcRect.top, Graphic);
    canvas->Release();
    return;
  }
  // Scaled: the source rectangle is drawn onto a 24-bit bitmap of its size
  // first, which is then stretched onto the surface.
  TScratchDib dib(sw, sh, 24, nullptr, 0);
  if (!dib.Valid()) return;
  {
    // The temporary canvas lets go of the scratch DC before the DIB that owns it is destroyed.
    TCanvas scratch;
    scratch.SetHandle(dib.DC());
    scratch.Draw(-SrcRect.left, -SrcRect.top, Graphic);
    scratch.SetHandle(nullptr);
  }
  StretchBlt(canvas->Handle(), 0, 0, AWidth, AHeight, dib.DC(), 0, 0, sw, sh, SRCCOPY);
  canvas->Release();
}

// The result is recorded, and the method returns true when the restore succeeded.
bool TDirectDrawSurface::Restore() {
  if (!FSurfaceIntf) return false;
  Check(FSurfaceIntf->Restore());
  return LastResult() == 0;
}

void TDirectDrawSurface::SetClipper(TDirectDrawClipper* Value) {
  if (!FSurfaceIntf) return;
  Check(FSurfaceIntf->SetClipper(::ClipperIntf(Value)));
  // A nil Value detaches the clipper, so Draw returns to BltFast.
  FHasClipper = Value && LastResult() == 0;
}

void TDirectDrawSurface::SetPalette(TDirectDrawPalette* Value) {
  if (!FSurfaceIntf) return;
  Check(FSurfaceIntf->SetPalette(::PaletteIntf(Value)));
}

void TDirectDrawSurface::SetColorKey(DWORD Flags, const DDCOLORKEY& Value) {
  if (!FSurfaceIntf) return;
  DDCOLORKEY key = Value;
  Check(FSurfaceIntf->SetColorKey(Flags, &key));
}

// Equal low and high values make a one-value source key, which the transparent copy flags use.
void TDirectDrawSurface::SetTransparentColor(DWORD Col) {
  DDCOLORKEY key;
  key.dwColorSpaceLowValue = Col;
  key.dwColorSpaceHighValue = Col;
  SetColorKey(DDCKEY_SRCBLT, key);
}

// Made on first use and owned through FCanvas until the surface or the canvas itself is destroyed.
TDirectDrawSurfaceCanvas* TDirectDrawSurface::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TDirectDrawSurfaceCanvas>(this);
  return FCanvas.get();
}
