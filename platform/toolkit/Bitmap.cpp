/*
 * Holds a picture in a GDI bitmap, either a DIB section whose pixel bytes are reachable through
 * FBits or a device bitmap without them, and converts it to and from the plain TBmpImage form used
 * by the BMP codec, streams and the clipboard. Rebuild and LoadFromImage create the new handle
 * before calling Clear, so a failure to allocate leaves the old picture in place. The bitmap owns
 * its handle and palette until ReleaseHandle or ReleasePalette gives them away. Because a bitmap
 * can be selected into only one DC at a time, the canvas's DC is freed before the handle is
 * selected elsewhere, replaced or deleted.
 */
#include "platform/toolkit/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/win/Clipboard.h"

namespace {

// Both 15- and 16-bit formats store 16 bits per pixel; pfDevice and pfCustom fall to the default
// of 32.
int BitsOf(TPixelFormat pf) {
  switch (pf) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

// RGBQUAD stores blue, green, red, reserved, so the helper takes red first and reorders. Depths
// other than 1, 4 and 8 give an empty table, which PaletteOf turns into no palette.
std::vector<RGBQUAD> DefaultColors(int bits) {
  std::vector<RGBQUAD> c;
  auto add = [&](BYTE r, BYTE g, BYTE b) { c.push_back(RGBQUAD{b, g, r, 0}); };
  if (bits == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (bits == 4) {
    const BYTE v[16][3] = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
                           {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
                           {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto& e : v) add(e[0], e[1], e[2]);
  } else if (bits == 8) {
    PALETTEENTRY sys[256];
    // The 8-bit default is whatever the screen's 256-entry system palette currently holds.
    GetSystemPaletteEntries(nullptr, 0, 256, sys);
    for (auto& e : sys) add(e.peRed, e.peGreen, e.peBlue);
  }
  return c;
}

HPALETTE PaletteOf(const std::vector<RGBQUAD>& colors) {
  if (colors.empty()) return nullptr;
  // LOGPALETTE already declares one inline entry, so the block is one entry larger than needed.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(colors.size());
  PALETTEENTRY* e = lp->palPalEntry;
  for (size_t i = 0; i < colors.size(); ++i)
    e[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
  return CreatePalette(lp);
}

HPALETTE CopyPalette(HPALETTE pal) {
  if (!pal) return nullptr;
  // A null buffer asks only for the entry count, which then sizes the real read.
  UINT n = GetPaletteEntries(pal, 0, 0, nullptr);
  std::vector<PALETTEENTRY> e(n);
  GetPaletteEntries(pal, 0, n, e.data());
  std::vector<RGBQUAD> q;
  // Round-trips through RGBQUAD so PaletteOf builds the copy; the entry flags come back as 0.
  for (auto& x : e) q.push_back(RGBQUAD{x.peBlue, x.peGreen, x.peRed, 0});
  return PaletteOf(q);
}

TPixelFormat FormatOfImage(const TBmpImage& im) {
  switch (im.BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16:
      // Masks 0x7C00/0x3E0/0x1F are 5-5-5 and give pf15bit; 5-6-5 gives pf16bit; any other 16-bit
      // masks give pfCustom.
      if (im.RMask == 0x7C00 && im.GMask == 0x3E0 && im.BMask == 0x1F) return pf15bit;
      if (im.RMask == 0xF800 && im.GMask == 0x7E0 && im.BMask == 0x1F) return pf16bit;
      return pfCustom;
    case 24: return pf24bit;
    default:
      if (im.RMask == 0xFF0000 && im.GMask == 0xFF00 && im.BMask == 0xFF) return pf32bit;
      return pfCustom;
  }
}

// A memory DC holding a bitmap for one copy.
struct TempDC {
  HDC dc;
  HGDIOBJ old;
  // Selecting the bitmap into a fresh memory DC fails while it is still selected in another DC, so
  // callers free the canvas context first. The class is non-copyable, so the destructor restores
  // and deletes the DC exactly once.
  explicit TempDC(HBITMAP bmp) : dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, bmp)) {}
  ~TempDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  TempDC(const TempDC&) = delete;
  TempDC& operator=(const TempDC&) = delete;
};

}  // namespace

// ---- TBitmapCanvas ----------------------------------------------------------------

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

void TBitmapCanvas::CreateHandle() {
  // The DC is made on first use and kept until FreeContext; the palette is selected as background.
  if (!FDC) {
    FDC = CreateCompatibleDC(nullptr);
    if (FBitmap->FHandle) FOldBitmap = SelectObject(FDC, FBitmap->FHandle);
    if (FBitmap->FPalette) {
      FOldPalette = SelectPalette(FDC, FBitmap->FPalette, TRUE);
      RealizePalette(FDC);
    }
  }
  SetHandle(FDC);
}

void TBitmapCanvas::FreeContext() {
  if (!FDC) return;
  // Detaching the canvas first stops drawing through the DC before its objects are restored and it
  // is deleted.
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(FDC, FOldBitmap);
  if (FOldPalette) SelectPalette(FDC, FOldPalette, TRUE);
  DeleteDC(FDC);
  FDC = nullptr;
  FOldBitmap = nullptr;
  FOldPalette = nullptr;
}

// ---- TBitmap --------------------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first so its DC releases the bitmap before the handle is deleted.
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

void TBitmap::CanvasChanged() { Changed(this); }

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas reports a change of the bitmap itself.
    FCanvas->OnChange = [this](TObject*) { CanvasChanged(); };
  }
  return FCanvas.get();
}

void TBitmap::Clear() {
  // Width, height and format are left alone; each caller sets them afterwards.
  if (FCanvas) FCanvas->FreeContext();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
  FHandle = nullptr;
  FPalette = nullptr;
  FBits = nullptr;
  FWidthBytes = 0;
}

void TBitmap::Rebuild(int AWidth, int AHeight, TPixelFormat Format, const TBmpImage* Custom) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  TBmpImage desc;
  desc.Width = AWidth;
  desc.Height = AHeight;
  if (Format == pfCustom && Custom) {
    desc.BitCount = Custom->BitCount;
    desc.RMask = Custom->RMask;
    desc.GMask = Custom->GMask;
    desc.BMask = Custom->BMask;
    desc.Colors = Custom->Colors;
  } else {
    // Asking for pfCustom without a description keeps the current custom layout if there is one,
    // else becomes pf32bit.
    if (Format == pfCustom) Format = FPixelFormat == pfCustom ? pfCustom : pf32bit;
    desc.BitCount = Format == pfCustom ? FBitCount : BitsOf(Format);
    if (Format == pfCustom) {
      desc.RMask = FMasks[0];
      desc.GMask = FMasks[1];
      desc.BMask = FMasks[2];
    } else if (Format == pf16bit) {
      desc.RMask = 0xF800;
      desc.GMask = 0x7E0;
      desc.BMask = 0x1F;
    } else if (desc.BitCount == 16) {
      desc.RMask = 0x7C00;
      desc.GMask = 0x3E0;
      desc.BMask = 0x1F;
    } else if (desc.BitCount == 32) {
      desc.RMask = 0xFF0000;
      desc.GMask = 0xFF00;
      desc.BMask = 0xFF;
    }
    if (desc.BitCount <= 8) {
      // An indexed bitmap of the same depth keeps its colour table; otherwise, for example on
      // going from 8 to 4 bits, the 16 default colours are used.
      TBmpImage current = FHandle && FBitCount == desc.BitCount ? Image() : TBmpImage{};
      desc.Colors = current.Colors.empty() ? DefaultColors(desc.BitCount) : current.Colors;
    }
  }

  HBITMAP handle = nullptr;
  BYTE* bits = nullptr;
  if (AWidth > 0 && AHeight > 0) {
    if (Format == pfDevice) {
      HDC screen = GetDC(nullptr);
      handle = CreateCompatibleBitmap(screen, AWidth, AHeight);
      ReleaseDC(nullptr, screen);
    } else {
      std::vector<BYTE> info = BmpInfoBlock(desc);
      void* pv = nullptr;
      handle =
          CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &pv, nullptr, 0);
      bits = static_cast<BYTE*>(pv);
    }
    // Throwing here, before Clear, leaves the old picture untouched.
    if (!handle) throw EOutOfResources("Out of system resources");
    // New area is white; the old picture is kept at the top left.
    TempDC dst(handle);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, AWidth, AHeight};
    ::FillRect(dst.dc, &all, white);
    DeleteObject(white);
    if (FHandle) {
      // The old handle must leave the canvas DC before TempDC can select it. The copy is clipped:
      // growing 10x10 to 20x5 copies a 10x5 block.
      if (FCanvas) FCanvas->FreeContext();
      TempDC src(FHandle);
      BitBlt(dst.dc, 0, 0, std::min(AWidth, FWidth), std::min(AHeight, FHeight), src.dc, 0, 0, SRCCOPY);
    }
  }
  // Clear runs only after the copy, so the old handle is still alive while it is read.
  Clear();
  FHandle = handle;
  FBits = bits;
  FWidth = AWidth;
  FHeight = AHeight;
  FPixelFormat = Format;
  FBitCount = desc.BitCount;
  FMasks[0] = desc.RMask;
  FMasks[1] = desc.GMask;
  FMasks[2] = desc.BMask;
  FWidthBytes = DibWidthBytes(AWidth, desc.BitCount);
  if (handle && desc.BitCount <= 8) FPalette = PaletteOf(desc.Colors);
  PaletteModified = desc.BitCount <= 8;
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  Rebuild(AWidth, AHeight, FPixelFormat, nullptr);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // pfCustom is ignored because it cannot be named without masks.
  if (Value == FPixelFormat || Value == pfCustom) return;
  Rebuild(FWidth, FHeight, Value, nullptr);
  Changed(this);
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == HandleType()) return;
  // bmDIB always means pf32bit here.
  SetPixelFormat(Value == bmDDB ? pfDevice : pf32bit);
}

void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  BITMAP bm;
  DIBSECTION ds;
  int got = Value ? GetObject(Value, sizeof(ds), &ds) : 0;
  // Validation happens before Clear, so an invalid handle leaves the current picture as it was.
  if (Value && got <= 0) throw EInvalidGraphic("Bitmap image is not valid");
  Clear();
  if (!Value) {
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  std::memcpy(&bm, &ds.dsBm, sizeof(bm));
  FHandle = Value;
  FWidth = bm.bmWidth;
  FHeight = bm.bmHeight;
  FBitCount = bm.bmBitsPixel;
  FWidthBytes = DibWidthBytes(FWidth, FBitCount);
  // GetObject fills the whole DIBSECTION only for a DIB section; a device bitmap fills just the
  // BITMAP part.
  if (got == static_cast<int>(sizeof(DIBSECTION))) {
    FBits = static_cast<BYTE*>(bm.bmBits);
    TBmpImage probe;
    probe.BitCount = FBitCount;
    probe.RMask = ds.dsBitfields[0];
    probe.GMask = ds.dsBitfields[1];
    probe.BMask = ds.dsBitfields[2];
    FPixelFormat = FormatOfImage(probe);
    FMasks[0] = probe.RMask;
    FMasks[1] = probe.GMask;
    FMasks[2] = probe.BMask;
    // Image() works here because FHandle, FBits and FBitCount are already set.
    if (FBitCount <= 8) FPalette = PaletteOf(Image().Colors);
  } else {
    FPixelFormat = pfDevice;
  }
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  // The handle leaves the canvas DC so the caller gets it unselected; the caller now owns it,
  // while the palette is deleted.
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP h = FHandle;
  FHandle = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
  if (FPalette) DeleteObject(FPalette);
  FPalette = nullptr;
  return h;
}

void TBitmap::SetPalette(HPALETTE Value) {
  if (Value == FPalette) return;
  if (FCanvas) FCanvas->FreeContext();
  if (FPalette) DeleteObject(FPalette);
  FPalette = Value;
  if (Value && FHandle && FBitCount <= 8) {
    // At most 2^depth entries go into the colour table, e.g. 16 for a 4-bit bitmap, even if the
    // palette holds 256.
    UINT n = std::min<UINT>(GetPaletteEntries(Value, 0, 0, nullptr), 1u << FBitCount);
    std::vector<PALETTEENTRY> e(n);
    GetPaletteEntries(Value, 0, n, e.data());
    std::vector<RGBQUAD> q;
    for (auto& x : e) q.push_back(RGBQUAD{x.peBlue, x.peGreen, x.peRed, 0});
    TempDC dc(FHandle);
    SetDIBColorTable(dc.dc, 0, static_cast<UINT>(q.size()), q.data());
  }
  PaletteModified = true;
  Changed(this);
}

HPALETTE TBitmap::ReleasePalette() {
  if (FCanvas) FCanvas->FreeContext();
  // The caller now owns the palette and must delete it.
  HPALETTE p = FPalette;
  FPalette = nullptr;
  return p;
}

TColor TBitmap::TransparentColor() {
  // A fixed colour wins; otherwise the bottom-left pixel, row FHeight-1 in the canvas's top-down
  // coordinates.
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  return static_cast<TColor>(Canvas()->GetPixel(0, FHeight - 1));
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  // Setting clDefault switches back to automatic mode.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  if (Value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(TransparentColor());
}

void* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight || !FHandle) throw EInvalidGraphicOperation("Scan line index out of range");
  if (HandleType() == bmDDB) SetHandleType(bmDIB);
  // Pending GDI drawing must reach the bits before they are touched directly.
  GdiFlush();
  // DIB rows are stored bottom-up: with FHeight 10, Row 0 is at offset 9 * FWidthBytes.
  return FBits + static_cast<std::int64_t>(FHeight - 1 - Row) * FWidthBytes;
}

TBmpImage TBitmap::Image() {
  TBmpImage im;
  if (Empty()) return im;
  if (!FBits) {
    // A device bitmap: copy it into a 32-bit DIB.
    TBitmap copy;
    copy.Assign(this);
    copy.SetPixelFormat(pf32bit);
    return copy.Image();
  }
  im.Width = FWidth;
  im.Height = FHeight;
  im.BitCount = FBitCount;
  im.RMask = FMasks[0];
  im.GMask = FMasks[1];
  im.BMask = FMasks[2];
  // 24-bit DIBs carry no bit fields, so the masks are reported as zero.
  if (FBitCount == 24) im.RMask = im.GMask = im.BMask = 0;
  im.WidthBytes = FWidthBytes;
  GdiFlush();
  im.Pixels.assign(FBits, FBits + FWidthBytes * FHeight);
  if (FBitCount <= 8) {
    im.Colors.resize(size_t{1} << FBitCount);
    // If the canvas DC already holds the bitmap, it is read there, because a second DC could not
    // select it.
    if (FCanvas && FCanvas->HandleAllocated()) {
      GetDIBColorTable(FCanvas->Handle(), 0, static_cast<UINT>(im.Colors.size()), im.Colors.data());
    } else {
      TempDC dc(FHandle);
      GetDIBColorTable(dc.dc, 0, static_cast<UINT>(im.Colors.size()), im.Colors.data());
    }
  }
  return im;
}

void TBitmap::LoadFromImage(const TBmpImage& Source) {
  const TBmpImage* im = &Source;
  TBmpImage expanded;
  if (Source.Compressed) {
    expanded = Source;
    expanded.Compressed = false;
    expanded.Compression = BI_RGB;
    expanded.WidthBytes = DibWidthBytes(Source.Width, Source.BitCount);
    // The expanded buffer starts zeroed, so pixels the RLE data skips end up as index 0.
    expanded.Pixels.assign(static_cast<size_t>(expanded.WidthBytes * Source.Height), 0);
    ExpandDibRle(Source.Pixels.data(), Source.Pixels.size(), Source.Compression, Source.Width, Source.Height,
                 expanded.Pixels.data(), expanded.WidthBytes);
    im = &expanded;
  }
  TBmpImage desc = *im;
  desc.Compressed = false;
  // 16- and 32-bit images without masks get the default 5-5-5 and 8-8-8 layouts, so FormatOfImage
  // names them pf15bit and pf32bit.
  if (desc.BitCount == 16 && !(desc.RMask | desc.GMask | desc.BMask)) {
    desc.RMask = 0x7C00;
    desc.GMask = 0x3E0;
    desc.BMask = 0x1F;
  }
  if (desc.BitCount == 32 && !(desc.RMask | desc.GMask | desc.BMask)) {
    desc.RMask = 0xFF0000;
    desc.GMask = 0xFF00;
    desc.BMask = 0xFF;
  }
  std::vector<BYTE> info = BmpInfoBlock(desc);
  void* pv = nullptr;
  HBITMAP handle =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &pv, nullptr, 0);
  if (!handle) throw EOutOfResources("Out of system resources");
  std::int64_t wb = DibWidthBytes(desc.Width, desc.BitCount);
  // Copies the smaller of the computed size and the bytes supplied: rows of 40 bytes by 10 is 400,
  // but with only 300 supplied just 300 are copied.
  size_t bytes =
      static_cast<size_t>(std::min<std::int64_t>(wb * desc.Height, static_cast<std::int64_t>(desc.Pixels.size())));
  std::memcpy(pv, desc.Pixels.data(), bytes);
  // The new handle exists before Clear, so a failure above leaves the old picture.
  Clear();
  FHandle = handle;
  FBits = static_cast<BYTE*>(pv);
  FWidth = desc.Width;
  FHeight = desc.Height;
  FBitCount = desc.BitCount;
  FWidthBytes = wb;
  FPixelFormat = FormatOfImage(desc);
  FMasks[0] = desc.RMask;
  FMasks[1] = desc.GMask;
  FMasks[2] = desc.BMask;
  if (desc.BitCount <= 8) FPalette = PaletteOf(desc.Colors);
  PaletteModified = desc.BitCount <= 8;
  Changed(this);
}

void TBitmap::Assign(const TPersistent* Source) {
  if (!Source) {
    Clear();
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    if (b == this) return;
    auto* src = const_cast<TBitmap*>(b);
    FTransparentColor = src->FTransparentColor;
    FTransparentMode = src->FTransparentMode;
    SetTransparent(src->Transparent());
    // An empty source passes on its size and format without any handle.
    if (src->Empty()) {
      Clear();
      FWidth = src->FWidth;
      FHeight = src->FHeight;
      FPixelFormat = src->FPixelFormat;
      Changed(this);
      return;
    }
    // A DIB source is copied through its plain image, which also copies the colour table.
    if (src->FBits) {
      LoadFromImage(src->Image());
      return;
    }
    // A device bitmap: a new one of the same size and the pixels copied.
    Clear();
    FWidth = FHeight = 0;
    FPixelFormat = pfDevice;
    // FHandle is null after Clear, so Rebuild only creates a white device bitmap of the source's
    // size; the blit below fills it.
    Rebuild(src->FWidth, src->FHeight, pfDevice, nullptr);
    TempDC dst(FHandle);
    // The source's canvas DC must release its handle before TempDC can select it.
    if (src->FCanvas) src->FCanvas->FreeContext();
    TempDC from(src->FHandle);
    BitBlt(dst.dc, 0, 0, FWidth, FHeight, from.dc, 0, 0, SRCCOPY);
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC src = Canvas()->Handle();
  HDC dst = ACanvas->Handle();
  HPALETTE oldPalette = nullptr;
  // An indexed bitmap's palette is realized in the target DC so its colours map correctly there.
  if (FPalette) {
    oldPalette = SelectPalette(dst, FPalette, TRUE);
    RealizePalette(dst);
  }
  int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
  if (Transparent()) {
    // The whole bitmap is stretched to Rect, leaving out the transparent colour.
    TransparentBlt(dst, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, src, 0, 0, FWidth, FHeight,
                   ColorToRGB(TransparentColor()));
  } else {
    StretchBlt(dst, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, src, 0, 0, FWidth, FHeight,
               ACanvas->CopyMode());
  }
  if (oldMode) SetStretchBltMode(dst, oldMode);
  if (oldPalette) SelectPalette(dst, oldPalette, TRUE);
}

void TBitmap::LoadFromStream(TStream* Stream) {
  // No bytes are no picture: an empty file is refused like any other that is
  // not a bitmap, rather than loading as an empty picture nobody sees.
  LoadFromImage(DecodeBmp(Stream));
}

void TBitmap::SaveToStream(TStream* Stream) {
  if (Empty()) return;
  EncodeBmp(Image(), Stream);
}

void TBitmap::ReadData(TStream* Stream) {
  std::int32_t size = 0;
  Stream->ReadBuffer(&size, 4);
  // A negative count, or one larger than what remains in the stream, is refused before any bytes
  // are read.
  if (size < 0 || size > Stream->Size() - Stream->Position()) throw EInvalidGraphic("Bitmap image is not valid");
  // Unlike LoadFromStream, a stored count of zero is an empty picture.
  if (size == 0) {
    Clear();
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  Stream->ReadBuffer(bytes.data(), size);
  LoadFromImage(DecodeBmp(bytes.data(), bytes.size()));
}

void TBitmap::WriteData(TStream* Stream) {
  std::vector<BYTE> bytes;
  if (!Empty()) bytes = EncodeBmp(Image());
  auto size = static_cast<std::int32_t>(bytes.size());
  // The count is written little-endian byte by byte: 1078 becomes 36 04 00 00.
  BYTE le[4] = {static_cast<BYTE>(size), static_cast<BYTE>(size >> 8), static_cast<BYTE>(size >> 16),
                static_cast<BYTE>(size >> 24)};
  Stream->WriteBuffer(le, 4);
  // An empty bitmap writes only the zero count.
  if (size) Stream->WriteBuffer(bytes.data(), size);
}

void TBitmap::LoadFromClipboardFormat(WORD AFormat, HANDLE AData, HPALETTE APalette) {
  if (AFormat != CF_BITMAP || !AData) throw EInvalidGraphic("Unsupported clipboard format");
  DIBSECTION ds;
  int got = GetObject(AData, sizeof(ds), &ds);
  if (got <= 0) throw EInvalidGraphic("Bitmap image is not valid");
  if (got == static_cast<int>(sizeof(DIBSECTION))) {
    // A DIB section: same depth and masks.
    TBmpImage im;
    im.Width = ds.dsBm.bmWidth;
    im.Height = ds.dsBm.bmHeight;
    im.BitCount = ds.dsBm.bmBitsPixel;
    im.RMask = ds.dsBitfields[0];
    im.GMask = ds.dsBitfields[1];
    im.BMask = ds.dsBitfields[2];
    if (im.BitCount == 24) im.RMask = im.GMask = im.BMask = 0;
    im.WidthBytes = DibWidthBytes(im.Width, im.BitCount);
    const BYTE* bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
    // Rows of a DIB section lie bottom-up unless its header says otherwise.
    im.Pixels.resize(static_cast<size_t>(im.WidthBytes * im.Height));
    for (LONG y = 0; y < im.Height; ++y) {
      // For a top-down section (negative biHeight) rows are reversed: with height 3, output row 0
      // comes from source row 2.
      LONG from = ds.dsBmih.biHeight < 0 ? im.Height - 1 - y : y;
      std::memcpy(im.Pixels.data() + y * im.WidthBytes, bits + from * im.WidthBytes,
                  static_cast<size_t>(im.WidthBytes));
    }
    if (im.BitCount <= 8) {
      im.Colors.resize(size_t{1} << im.BitCount);
      TempDC dc(static_cast<HBITMAP>(AData));
      GetDIBColorTable(dc.dc, 0, static_cast<UINT>(im.Colors.size()), im.Colors.data());
    }
    LoadFromImage(im);
  } else {
    // A device bitmap from the clipboard becomes a device bitmap of the same size, and its pixels
    // are blitted in.
    Clear();
    FWidth = FHeight = 0;
    Rebuild(ds.dsBm.bmWidth, ds.dsBm.bmHeight, pfDevice, nullptr);
    TempDC dst(FHandle);
    TempDC src(static_cast<HBITMAP>(AData));
    BitBlt(dst.dc, 0, 0, FWidth, FHeight, src.dc, 0, 0, SRCCOPY);
    Changed(this);
  }
  // The caller keeps APalette, so only a copy is taken.
  if (APalette && FBitCount <= 8) SetPalette(CopyPalette(APalette));
}

void TBitmap::SaveToClipboardFormat(WORD& AFormat, HANDLE& AData, HPALETTE& APalette) {
  AFormat = CF_BITMAP;
  AData = nullptr;
  APalette = nullptr;
  if (Empty()) return;
  TBitmap copy;
  // The handle comes from a copy, so this bitmap keeps its own; the caller owns both the handle
  // and the palette copy.
  copy.Assign(this);
  APalette = CopyPalette(FPalette);
  AData = copy.ReleaseHandle();
}
