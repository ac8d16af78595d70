/*
 * Builds the display's DirectDraw objects and moves each frame to the screen, in a windowed blit
 * variant and a full-screen page-flipping variant. The base constructor reads the host's requested
 * options, may run driver selection for hardware full-screen 3D, and makes the TDirectDraw on the
 * chosen driver or the primary one. Each variant's Initialize makes the primary surface, a drawing
 * surface, a clipper and a palette. It then writes what it actually got, such as system memory,
 * back into the host's effective options, and runs Init3D last on the drawing surface. Finalize,
 * called by the destructor, tears this down with the 3D objects first.
 */
#include "display/DXDrawDriver.h"

#include "display/DXDrawError.h"
#include "display/DriverSelect.h"
#include "platform/rtl/Format.h"
#include "platform/win/Gdi.h"

namespace {

// Only the size, flags and caps are set here; callers that add DDSD_WIDTH, DDSD_HEIGHT or
// DDSD_BACKBUFFERCOUNT fill those fields themselves.
DDSURFACEDESC SurfaceDescription(DWORD Flags, DWORD Caps) {
  DDSURFACEDESC desc;
  desc.dwSize = DDSurfaceDescRecordSize;
  desc.dwFlags = Flags;
  desc.ddsCaps.dwCaps = Caps;
  return desc;
}

}  // namespace

// ColorTable is read at indexes 0 to 255, so it must hold at least 256 colors.
std::array<PALETTEENTRY, 256> PaletteEntriesFromColorTable(const TRGBQuads& ColorTable, bool KeepAll) {
  std::array<PALETTEENTRY, 256> entries{};
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].peRed = ColorTable[i].rgbRed;
    entries[i].peGreen = ColorTable[i].rgbGreen;
    entries[i].peBlue = ColorTable[i].rgbBlue;
  }
  // Without KeepAll, entries 0–9 and 246–255 are overwritten with the current system palette, so
  // only 236 colors come from the table.
  if (!KeepAll) {
    HDC dc = GetDC(nullptr);
    GetSystemPaletteEntries(dc, 0, 10, entries.data());
    GetSystemPaletteEntries(dc, 246, 10, entries.data() + 246);
    ReleaseDC(nullptr, dc);
  }
  for (PALETTEENTRY& e : entries) e.peFlags = 0x40;
  return entries;
}

// ---- TDXDrawDriver -----------------------------------------------------------

TDXDrawDriver::TDXDrawDriver(TDXDrawDriverHost& AHost) : FHost(AHost) {
  const TDXDrawOptions o = FHost.RequestedOptions();
  TDXDrawDisplayOwner& owner = FHost.DisplayOwner();
  // Only this case uses the owner's selected driver; any other option set, such as windowed or
  // system memory, gets the primary driver.
  const bool hardwareFullScreen = o.Contains(doFullScreen) && o.Contains(doHardware) && !o.Contains(doSystemMemory);
  if (hardwareFullScreen && o.Contains(do3D)) {
    TDriverSelectFlags flags = 0;
    if (o.Contains(doSelectDriver)) flags |= dsSelectDriver;
    // A display whose bit count is not fixed lets the selection change it.
    if (!owner.Display()->FixedBitCount()) flags |= dsBitCountChange;
    if (o.Contains(doHardware)) flags |= dsHardware;
    if (o.Contains(doRetainedMode)) flags |= dsRetainedMode;
    if (o.Contains(doZBuffer)) flags |= dsZBuffer;
    // Selection runs before DriverGUID is read below.
    SelectDriver(flags, &owner);
  }
  const TDriverGUID driver = hardwareFullScreen ? owner.DriverGUID() : TDriverGUID::Primary();
  FDDraw = std::make_unique<TDirectDraw>(driver, o.Contains(doDirectX7Mode));
}

TDXDrawDriver::~TDXDrawDriver() {
  // Finalize must run while FDDraw still exists, since the surfaces, palette and clipper were all
  // made on it.
  Finalize();
  FDDraw.reset();
}

void TDXDrawDriver::Finalize() {
  TDXDraw3DSlots& d3d = FHost.D3DSlotsToFill();
  // 3D devices and interfaces go first, and the Z buffer is detached from FSurface while FSurface
  // still exists; the surfaces themselves are freed only afterwards.
  d3d.Legacy.ReleaseDevices();
  ReleaseIntf(d3d.D3DDevice7);
  ReleaseIntf(d3d.D3D7);
  if (d3d.ZBuffer) ReleaseZBuffer(FSurface.get(), d3d.ZBuffer);
  FClipper.reset();
  FPalette.reset();
  FSurface.reset();
  FPrimary.reset();
  d3d.Legacy.ReleaseAll();
}

bool TDXDrawDriver::Restore() {
  // The primary is restored before the drawing surface; a missing or failed one returns false with
  // nothing filled.
  if (!FPrimary || !FPrimary->Restore()) return false;
  if (!FSurface || !FSurface->Restore()) return false;
  FPrimary->Fill(0);
  FSurface->Fill(0);
  return true;
}

void TDXDrawDriver::Init3D() {
  TDXDrawOptions& effective = FHost.EffectiveOptionsToUpdate();
  // Without 3D in the effective options nothing, not even the effective flags, changes.
  if (!effective.Contains(do3D)) return;
  const TDXDrawOptions requested = FHost.RequestedOptions();
  TDXDraw3DSlots& d3d = FHost.D3DSlotsToFill();
  // Flags come from the requested options, except retained mode, which is taken from the effective
  // ones.
  TDriverSelectFlags flags = 0;
  if (requested.Contains(doHardware)) flags |= dsHardware;
  if (effective.Contains(doRetainedMode)) flags |= dsRetainedMode;
  if (requested.Contains(doSelectDriver)) flags |= dsSelectDriver;
  if (requested.Contains(doZBuffer)) flags |= dsZBuffer;
  if (requested.Contains(doDirectX7Mode))
    Init3D7(FSurface.get(), d3d.ZBuffer, d3d.D3D7, flags, d3d.D3DDevice7);
  else
    Init3DLegacy(FSurface.get(), d3d.ZBuffer, d3d.Legacy, flags);
  // The four options are cleared and put back only for the flags still set after the Init3D call.
  // For example, a Z buffer was requested but dsZBuffer is clear after the call, so doZBuffer
  // leaves the effective options.
  effective -= TDXDrawOptions{doRetainedMode, doHardware, doSelectDriver, doZBuffer};
  if (flags & dsHardware) effective.Include(doHardware);
  if (flags & dsRetainedMode) effective.Include(doRetainedMode);
  if (flags & dsSelectDriver) effective.Include(doSelectDriver);
  if (flags & dsZBuffer) effective.Include(doZBuffer);
}

// ---- TDXDrawDriverBlt --------------------------------------------------------

void TDXDrawDriverBlt::Initialize() {
  FPrimary = std::make_unique<TDirectDrawSurface>(FDDraw.get());
  // The primary gets caps only, with no size; failing to make it throws.
  if (!FPrimary->CreateSurface(SurfaceDescription(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE)))
    throw EDXDrawError(Format("%s cannot be made", "Primary Surface"));
  FSurface = std::make_unique<TDirectDrawSurface>(FDDraw.get());
  FClipper = std::make_unique<TDirectDrawClipper>(FDDraw.get());
  // The clipper is bound to the host's window and attached to the primary, so blits to the screen
  // stay inside that window.
  FClipper->SetHandle(FHost.ClipWindow());
  FPrimary->SetClipper(FClipper.get());
  FPalette = std::make_unique<TDirectDrawPalette>(FDDraw.get());
  // Here both the 256-color caps and the kept entries follow the effective options.
  const bool all = FHost.EffectiveOptionsToUpdate().Contains(doAllowPalette256);
  auto entries = PaletteEntriesFromColorTable(FHost.InitialColorTable(), all);
  FPalette->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE | (all ? DDPCAPS_ALLOW256 : 0), entries.data());
  FPrimary->SetPalette(FPalette.get());
  // Last, because the back surface takes FPalette.
  CreateBackSurface();
}

void TDXDrawDriverBlt::CreateBackSurface() {
  TDXDrawOptions& effective = FHost.EffectiveOptionsToUpdate();
  // The old interface is dropped first, so this can be called again to rebuild the surface.
  FSurface->SetSurfaceIntf(nullptr);
  effective.Exclude(doSystemMemory);
  DDSURFACEDESC desc = SurfaceDescription(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN);
  // A stored size of 0 or less becomes 1, so the surface is at least 1x1.
  desc.dwWidth = static_cast<DWORD>(IntMax(FHost.StoredSurfaceWidth(), 1));
  desc.dwHeight = static_cast<DWORD>(IntMax(FHost.StoredSurfaceHeight(), 1));
  if (FHost.RequestedOptions().Contains(doSystemMemory)) desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  if (effective.Contains(do3D)) desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
  // A failed attempt is retried in system memory; only a second failure throws.
  if (!FSurface->CreateSurface(desc)) {
    desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    if (!FSurface->CreateSurface(desc)) throw EDXDrawError(Format("%s cannot be made", "Surface"));
  }
  // doSystemMemory ends up set whenever the surface made is not in video memory, whatever was
  // requested.
  if (!(FSurface->SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY)) effective.Include(doSystemMemory);
  FSurface->SetPalette(FPalette.get());
  FSurface->Fill(0);
  if (effective.Contains(do3D)) Init3D();
}

void TDXDrawDriverBlt::Flip() {
  const TDXDrawOptions effective = FHost.EffectiveOptionsToUpdate();
  const RECT client = FHost.ScreenClientRect();
  POINT origin{client.left, client.top};
  const int width = client.right - client.left, height = client.bottom - client.top;
  const int sw = FSurface->Width(), sh = FSurface->Height();
  RECT dest;
  // Stretch fills the whole client area; otherwise the surface keeps its size. For example, with a
  // client rect from 100,50 to 740,530 and a 320x240 surface, centering gives dest 260,170 to
  // 580,410.
  if (effective.Contains(doStretch)) {
    dest = client;
  } else {
    if (effective.Contains(doCenter)) {
      // Truncated toward zero: an odd extra pixel lies right of and below
      // the surface, a smaller control shows the surface's middle.
      origin.x += (width - sw) / 2;
      origin.y += (height - sh) / 2;
    }
    dest = RECT{origin.x, origin.y, origin.x + sw, origin.y + sh};
  }
  if (effective.Contains(doWaitVBlank)) {
    // The wait is skipped when there is no IDirectDraw interface.
    if (IDirectDraw* dd = ::DrawIntf(FDDraw.get()))
      FDDraw->Check(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr));
  }
  DDBLTFX fx;
  fx.dwSize = DDBltFxRecordSize;
  // The whole drawing surface goes to dest, waiting while the blitter is busy.
  FPrimary->Blt(&dest, nullptr, DDBLT_WAIT, fx, FSurface.get());
}

// ---- TDXDrawDriverFlip -------------------------------------------------------

void TDXDrawDriverFlip::Initialize() {
  TDXDrawOptions& effective = FHost.EffectiveOptionsToUpdate();
  // A complex flipping primary with one back buffer; 3D caps are added when 3D is in effect.
  DWORD caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  if (effective.Contains(do3D)) caps |= DDSCAPS_3DDEVICE;
  DDSURFACEDESC desc = SurfaceDescription(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, caps);
  desc.dwBackBufferCount = 1;
  FPrimary = std::make_unique<TDirectDrawSurface>(FDDraw.get());
  if (!FPrimary->CreateSurface(desc)) throw EDXDrawError(Format("%s cannot be made", "Primary Surface"));
  FSurface = std::make_unique<TDirectDrawSurface>(FDDraw.get());
  DDSCAPS backCaps;
  backCaps.dwCaps = DDSCAPS_BACKBUFFER;
  {
    TIntfPtr<IDirectDrawSurface> back;
    // When the back buffer cannot be got, FSurface keeps no interface and nothing is thrown here.
    if (SurfaceIntf(FPrimary.get())->GetAttachedSurface(&backCaps, back.Put()) == 0 && back)
      FSurface->SetSurfaceIntf(back);
  }
  effective.Exclude(doSystemMemory);
  // System memory is judged from the back buffer's caps.
  if (FSurface->SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) effective.Include(doSystemMemory);
  // This clipper is made but not bound to a window or attached here.
  FClipper = std::make_unique<TDirectDrawClipper>(FDDraw.get());
  FPalette = std::make_unique<TDirectDrawPalette>(FDDraw.get());
  // The 256-color caps follow the requested options, while the entries kept follow the effective
  // ones.
  const bool all = FHost.RequestedOptions().Contains(doAllowPalette256);
  auto entries = PaletteEntriesFromColorTable(FHost.InitialColorTable(), effective.Contains(doAllowPalette256));
  FPalette->CreatePalette(DDPCAPS_8BIT | (all ? DDPCAPS_ALLOW256 : 0), entries.data());
  FPrimary->SetPalette(FPalette.get());
  FSurface->SetPalette(FPalette.get());
  if (effective.Contains(do3D)) Init3D();
}

void TDXDrawDriverFlip::Flip() {
  // The page flips only while the host's form is active; otherwise no flip is made and Check is
  // given 0 in place of a result.
  if (FHost.FormActive()) {
    if (IDirectDrawSurface* primary = SurfaceIntf(FPrimary.get())) FPrimary->Check(primary->Flip(nullptr, DDFLIP_WAIT));
  } else {
    FPrimary->Check(0);
  }
}
