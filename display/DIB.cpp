/*
 * Wraps a reference-counted TDIBSharedImage in a TGraphic so that bitmaps can share one image
 * until one of them writes to it. Every change builds a fresh image through Replace and swaps it
 * in with AttachImage, which also refreshes the ColorTable and PixelFormat members from the new
 * image. Pixels live either in memory or in a DIB section with its own device context. Reads keep
 * the image as it is. Drawing through Canvas or writing through Bits and SetPixel first calls
 * MakeWritable so that no other bitmap sees the change. The class is registered for .dib files and
 * for CF_DIB on the clipboard.
 */
#include "display/DIB.h"

#include <cstring>
#include <memory>

#include "display/DIBPalette.h"
#include "display/DXClass.h"
#include "display/GlobalMemoryStream.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/toolkit/Filer.h"
#include "platform/toolkit/Picture.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Gdi.h"
#include "platform/win/Kernel.h"

namespace {

// The bitmap unit's start and stop: TDIB is the picture class for files
// with the extension "dib" and for CF_DIB on the clipboard.
struct TDIBRegistration {
  TDIBRegistration() {
    TPicture::RegisterFileFormat("dib", "Device Independent Bitmap", GraphicClassOf<TDIB>());
    TPicture::RegisterClipboardFormat(static_cast<WORD>(CF_DIB), GraphicClassOf<TDIB>());
  }
  ~TDIBRegistration() { TPicture::UnregisterGraphicClass(TObject::ClassNameOf(typeid(TDIB))); }
} DIBRegistration;

// Keeps a reference of its own on the shared empty image so that bitmaps which attach and release
// it never drop its count to zero; the image is freed when the program exits.
struct TEmptyImageHolder {
  TDIBSharedImage* Image;
  TEmptyImageHolder() : Image(new TDIBSharedImage) { Image->Reference(); }
  ~TEmptyImageHolder() { Image->Release(); }
};

}  // namespace

// Returns the one empty image, created on first use, that every new or emptied TDIB attaches
// instead of a null pointer.
TDIBSharedImage* EmptyImage() {
  static TEmptyImageHolder holder;
  return holder.Image;
}

// The canvas of a TDIB: before every drawing operation it makes the image
// private, and when it has no device context (the bitmap took a memory
// image since) it asks the bitmap for a section again.
class TDIBCanvas : public TCanvas {
 public:
  // MakeWritable(false) always ends with a private, uncompressed image held in a DIB section, so
  // GDI drawing on the canvas never reaches a shared image or one with no device context.
  explicit TDIBCanvas(TDIB* Owner) : FOwner(Owner) {
    OnChanging = [this](TObject*) { FOwner->MakeWritable(false); };
  }

 protected:
  // A memory image has no DC, so it is first turned into a section, and then the canvas takes that
  // section's DC.
  void CreateHandle() override {
    FOwner->EnsureSection();
    SetHandle(FOwner->FImage->DC());
  }

 private:
  TDIB* FOwner;
};

TDIB::TDIB() { AttachImage(EmptyImage()); }

// Swapping in the empty image detaches the canvas before the own image can be freed; the final
// Release then gives back the reference that AttachImage took on the empty image.
TDIB::~TDIB() {
  AttachImage(EmptyImage());
  FCanvas.reset();
  FImage->Release();
  FImage = nullptr;
}

// Image may be shared, and the bitmap takes one reference of its own on it.
void TDIB::AttachImage(TDIBSharedImage* Image) {
  if (Image == FImage) return;
  // The canvas drops the old DC first, because Release may delete the old image together with its
  // DC.
  if (FCanvas) FCanvas->SetHandle(nullptr);
  Image->Reference();
  if (FImage) FImage->Release();
  FImage = Image;
  if (FCanvas) FCanvas->SetHandle(FImage->DC());
  // Both members mirror the attached image; code that changes them before an attach must save them
  // first (see ApplyColorTable).
  ColorTable = FImage->ColorTable();
  PixelFormat = FImage->ChannelLayout();
}

// If Fill throws, the unique_ptr frees the half-built image and the bitmap keeps the one it had.
template <typename F>
void TDIB::Replace(F Fill) {
  // Held here until filled; the bitmap's reference count takes over after.
  auto image = std::make_unique<TDIBSharedImage>();
  Fill(*image);
  AttachImage(image.release());
}

void TDIB::MakeEmpty() { AttachImage(EmptyImage()); }

// With MemoryImage true it stops early when this bitmap is the only owner and the image is
// uncompressed, and otherwise copies the image and keeps its kind. With false it also insists on a
// section: a private memory image is copied into one. Compressed images are always expanded.
void TDIB::MakeWritable(bool MemoryImage) {
  if (FImage->RefCount() == 1 && !FImage->Compressed() && (MemoryImage || !FImage->MemoryImage())) return;
  const bool memory = FImage->MemoryImage() && MemoryImage;
  Replace([&](TDIBSharedImage& image) { image.ExpandImage(*FImage, memory); });
}

void TDIB::EnsureSection() {
  if (!FImage->MemoryImage()) return;
  Replace([&](TDIBSharedImage& image) { image.ExpandImage(*FImage, false); });
}

// Calling it with the current size still rebuilds the image when the PixelFormat member no longer
// matches the image's layout; this is how a changed PixelFormat is applied.
void TDIB::SetSize(int AWidth, int AHeight, int ABitCount) {
  if (AWidth == Width() && AHeight == Height() && ABitCount == BitCount() &&
      SameMasks(PixelFormat, FImage->ChannelLayout()))
    return;
  // A zero or negative side gives the shared empty image, not a zero-sized private one.
  if (AWidth <= 0 || AHeight <= 0) {
    MakeEmpty();
    return;
  }
  // The new image keeps the memory-or-section kind, the layout and the colour table, but none of
  // the pixels.
  const bool memory = FImage->MemoryImage();
  const TDIBChannelLayout format = PixelFormat;
  const TDIBColorTable table = ColorTable;
  Replace([&](TDIBSharedImage& image) { image.InitImage(AWidth, AHeight, ABitCount, format, table, memory, false); });
  PaletteModified = true;
}

// An empty bitmap grows to at least one row at 8 bits, so SetWidth(5) on an empty DIB gives 5 × 1
// × 8.
void TDIB::SetWidth(int Value) {
  if (Value <= 0)
    MakeEmpty();
  else if (Empty())
    SetSize(Value, IntMax(Height(), 1), 8);
  else
    SetSize(Value, Height(), BitCount());
}

void TDIB::SetHeight(int Value) {
  if (Value <= 0)
    MakeEmpty();
  else if (Empty())
    SetSize(IntMax(Width(), 1), Value, 8);
  else
    SetSize(Width(), Value, BitCount());
}

// The pointer is only good until the next call that may replace the image, such as SetSize, Assign
// or a read.
BYTE* TDIB::Bits() {
  MakeWritable(true);
  // Drawing that GDI has queued on the section must land before the caller touches the bytes.
  if (!FImage->MemoryImage()) GdiFlush();
  return FImage->PixelData();
}

void TDIB::SetPixel(int X, int Y, DWORD Value) {
  MakeWritable(true);
  // Coordinates outside the picture, and an image with no pixels, are ignored without error.
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height() || !FImage->TopBits()) return;
  // NextLine is negative and TopBits points at the last stored row, so Y = 0 is the top line. For
  // example, with 3 rows of 8 bytes, Y = 1 gives PixelData + 16 − 8.
  BYTE* row = FImage->TopBits() + static_cast<std::int64_t>(Y) * FImage->NextLine();
  switch (BitCount()) {
    // Bit 7 holds the leftmost pixel; X = 10 gives byte 1 and mask 0x80 >> 2 = 0x20.
    case 1: {
      BYTE& b = row[X / 8];
      const BYTE bit = static_cast<BYTE>(0x80 >> (X & 7));
      b = (Value & 1) ? static_cast<BYTE>(b | bit) : static_cast<BYTE>(b & ~bit);
      break;
    }
    // Even X is the high nibble and odd X the low one.
    case 4: {
      BYTE& b = row[X / 2];
      if (X & 1)
        b = static_cast<BYTE>((b & 0xF0) | (Value & 0x0F));
      else
        b = static_cast<BYTE>((b & 0x0F) | ((Value & 0x0F) << 4));
      break;
    }
    case 8: row[X] = static_cast<BYTE>(Value); break;
    // Stored low byte first.
    case 16:
      row[2 * X] = static_cast<BYTE>(Value);
      row[2 * X + 1] = static_cast<BYTE>(Value >> 8);
      break;
    // Written high byte first: 0x112233 becomes the bytes 11 22 33.
    case 24:
      row[3 * X] = static_cast<BYTE>(Value >> 16);
      row[3 * X + 1] = static_cast<BYTE>(Value >> 8);
      row[3 * X + 2] = static_cast<BYTE>(Value);
      break;
    // Stored low byte first, so 0x11223344 becomes the bytes 44 33 22 11.
    case 32:
      for (int i = 0; i < 4; ++i) row[4 * X + i] = static_cast<BYTE>(Value >> (8 * i));
      break;
    default: break;
  }
}

// The canvas handle is rebuilt here when it is missing, for example after SetHandle(nullptr) left
// it with none.
TCanvas* TDIB::Canvas() {
  if (!FCanvas || !FCanvas->HandleAllocated()) {
    EnsureSection();
    if (!FCanvas) FCanvas = std::make_unique<TDIBCanvas>(this);
    FCanvas->SetHandle(FImage->DC());
  }
  return FCanvas.get();
}

// Compares all 256 entries, so a change in entries past ColorCount still counts as a change.
void TDIB::ApplyColorTable() {
  if (SameColorEntries(ColorTable.data(), FImage->ColorTable().data(), 256)) return;
  // MakeWritable may attach a new image, and AttachImage overwrites ColorTable with that image's
  // table, so the wanted table is saved first and put back afterwards.
  const TDIBColorTable table = ColorTable;
  MakeWritable(true);
  ColorTable = table;
  FImage->StoreColorTable(ColorTable);
  PaletteModified = true;
}

// Value is deleted once its entries are read, unless the palette manager holds it. Entries that
// the read leaves out stay zero.
void TDIB::SetPalette(HPALETTE Value) {
  TDIBPaletteEntries entries{};
  GetPaletteEntries(Value, 0, 256, entries.data());
  // A palette from the cache belongs to the bitmaps that share it.
  if (Value && !PaletteManager().Holds(Value)) DeleteObject(Value);
  ColorTable = PaletteToQuads(entries);
  ApplyColorTable();
}

// For an indexed image its palette is selected and realized first, so the colours map on palette
// devices.
void TDIB::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty() || !ACanvas) return;
  HDC dc = ACanvas->Handle();
  HPALETTE oldPalette = nullptr;
  bool paletteSelected = false;
  if (FImage->ColorCount() > 0) {
    HPALETTE palette = FImage->GetPalette();
    if (palette) {
      oldPalette = SelectPalette(dc, palette, FALSE);
      paletteSelected = true;
      RealizePalette(dc);
    }
  }
  // COLORONCOLOR drops the rows and columns that are squeezed out instead of blending them.
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  // The previous stretch mode and palette come back whatever happens.
  const TScopeExit restore([dc, oldMode, paletteSelected, oldPalette] {
    SetStretchBltMode(dc, oldMode);
    if (paletteSelected && oldPalette) SelectPalette(dc, oldPalette, FALSE);
  });
  GdiFlush();
  const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  // A memory image has no DC and is drawn from its bits; a section is blitted from its own DC.
  if (FImage->MemoryImage())
    StretchDIBits(dc, Rect.left, Rect.top, w, h, 0, 0, Width(), Height(), FImage->PixelData(), FImage->BitmapInfoPtr(),
                  DIB_RGB_COLORS, ACanvas->CopyMode());
  else
    StretchBlt(dc, Rect.left, Rect.top, w, h, FImage->DC(), 0, 0, Width(), Height(), ACanvas->CopyMode());
}

void TDIB::Assign(const TPersistent* Source) {
  if (!Source) {
    MakeEmpty();
    return;
  }
  // TDIB is tested before TBitmap and TGraphic so that another DIB is shared by reference instead
  // of redrawn.
  if (auto* dib = dynamic_cast<const TDIB*>(Source)) {
    if (dib != this) AttachImage(dib->FImage);
    return;
  }
  // A picture passes on its graphic, or empties this bitmap when it has none.
  if (auto* picture = dynamic_cast<const TPicture*>(Source)) {
    if (picture->Graphic())
      Assign(picture->Graphic());
    else
      MakeEmpty();
    return;
  }
  if (auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
    AssignBitmap(const_cast<TBitmap*>(bitmap));
    return;
  }
  if (auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    auto* g = const_cast<TGraphic*>(graphic);
    // 24 bits take the 8-8-8 layout, whatever this DIB held before.
    PixelFormat = Layout888();
    SetSize(g->Width(), g->Height(), 24);
    if (Empty()) return;
    // The image is cleared first so that transparent parts of the graphic end up black.
    std::memset(Bits(), 0, static_cast<std::size_t>(Size()));
    Canvas()->Draw(0, 0, g);
    return;
  }
  TGraphic::Assign(Source);
}

// The palette entries stay zero when the bitmap has no palette. GetObject tells a DIB section from
// a device-dependent bitmap by how many bytes it fills.
void TDIB::AssignBitmap(TBitmap* Bitmap) {
  TDIBPaletteEntries entries{};
  if (HPALETTE palette = Bitmap->Palette()) GetPaletteEntries(palette, 0, 256, entries.data());
  ColorTable = PaletteToQuads(entries);
  ApplyColorTable();
  DIBSECTION ds{};
  const int got = Bitmap->Handle() ? GetObject(Bitmap->Handle(), sizeof ds, &ds) : 0;
  int bits = 0;
  if (got == static_cast<int>(sizeof(DIBSECTION))) {
    bits = ds.dsBm.bmBitsPixel;
    if (bits >= 24 || bits <= 8)
      PixelFormat = Layout888();
    else if (ds.dsBitfields[0] | ds.dsBitfields[1] | ds.dsBitfields[2])
      PixelFormat = MakeChannelLayoutFromMasks(ds.dsBitfields[0], ds.dsBitfields[1], ds.dsBitfields[2]);
    else
      PixelFormat = Layout555();  // a 16-bit section without masks is 5-5-5
  } else if (got == static_cast<int>(sizeof(BITMAP))) {
    // A device-dependent bitmap's depth is bits per pixel times planes, so 8 × 1 gives 8 and 1 × 4
    // gives 4.
    bits = ds.dsBm.bmBitsPixel * (ds.dsBm.bmPlanes ? ds.dsBm.bmPlanes : 1);
    PixelFormat = bits == 16 ? Layout555() : Layout888();
  } else {
    // An unreadable handle leaves the size and pixels as they were, though the colour table is
    // already applied.
    return;
  }
  // Cleared, then drawn, as for any other graphic.
  SetSize(Bitmap->Width(), Bitmap->Height(), bits);
  if (Empty()) return;
  std::memset(Bits(), 0, static_cast<std::size_t>(Size()));
  Canvas()->Draw(0, 0, Bitmap);
}

// The "DIB" property is read as a whole .dib file, file header included, through LoadFromStream.
void TDIB::DefineProperties(TFiler* Filer) {
  TGraphic::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "DIB", [this](TStream* Stream) { LoadFromStream(Stream); }, nullptr, false);
}

// Packed form: info header, masks, colour table, then pixels, with no file header. An empty stream
// leaves the empty image.
void TDIB::ReadData(TStream* Stream) {
  const bool memory = FImage->MemoryImage();
  Replace([&](TDIBSharedImage& image) { image.LoadImageData(*Stream, memory); });
}

// Writes nothing for an empty image, which ReadData reads back as empty.
void TDIB::WriteData(TStream* Stream) {
  if (!FImage->MemoryImage()) GdiFlush();
  FImage->SaveImageData(*Stream);
}

void TDIB::LoadFromStream(TStream* Stream) {
  // An empty stream leaves the bitmap as it is.
  auto image = std::make_unique<TDIBSharedImage>();
  if (!image->LoadImageFile(*Stream, FImage->MemoryImage())) return;
  AttachImage(image.release());
}

void TDIB::SaveToStream(TStream* Stream) {
  if (Empty()) return;
  if (!FImage->MemoryImage()) GdiFlush();
  FImage->SaveImageFile(*Stream);
}

// The clipboard block holds a packed DIB, so it is read like stored data.
void TDIB::LoadFromClipboardFormat(WORD, HANDLE AData, HPALETTE) {
  TGlobalMemoryStream stream(AData);
  ReadData(&stream);
}

void TDIB::SaveToClipboardFormat(WORD& AFormat, HANDLE& AData, HPALETTE& APalette) {
  AFormat = static_cast<WORD>(CF_DIB);
  APalette = nullptr;
  TMemoryStream stream;
  WriteData(&stream);
  const std::size_t size = stream.Bytes().size();
  // GHND gives a moveable, zero-filled block. An empty bitmap still yields a block, which is left
  // unwritten.
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) throw EOutOfMemory();
  if (size) {
    void* p = GlobalLock(block);
    std::memcpy(p, stream.Memory(), size);
    GlobalUnlock(block);
  }
  AData = block;
}
