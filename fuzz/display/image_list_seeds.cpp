// Writes first inputs for the image-list fuzzer into a corpus folder:
//   image_list_seeds <corpus folder>
// Each is an image list's stored data as the fuzzer reads it (the property
// list without an object header): lists the programs store, cut to a few
// items; pictures of every kind and depth the pictures store (device-
// independent bitmaps of 1 to 32 bits, run-length data, toolkit bitmaps, no
// picture at all); items with every setting away from its default and names
// of every kind; a colour table that is not zero; and one list written by
// hand in the encodings the library's own writer does not choose (an item's
// order before it, wide integers, long and wide strings, Booleans as
// identifiers). Each is checked on the way: it must read back into a list.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/stored/StoredData.h"
#include "display/DIB.h"
#include "display/DXImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/toolkit/Filer.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Items kept of each stored list: enough for its pictures' form and settings
// without the sizes of all its pictures.
constexpr int StoredItemsKept = 2;

struct TSeed {
  std::string Name;
  TBytes Bytes;
  int Items;  // the items it must read back as
};

TSeed Stored(const std::string& Name, TDXImageList& List) {
  TMemoryStream stream;
  WritePersistentProperties(&stream, &List);
  return {Name, stream.Bytes(), List.Items()->Count()};
}

TPictureCollectionItem* AddItem(TDXImageList& List, const std::string& Name) {
  TPictureCollectionItem* item = List.Items()->Add();
  item->SetName(Name);
  item->SetTransparentColor(static_cast<TColor>(0xFF00FF));
  return item;
}

// Every pixel byte a different value, so that no two rows read alike.
void FillPixels(TDIB& Dib) {
  BYTE* bits = Dib.Bits();
  for (std::int64_t i = 0; i < Dib.Size(); ++i) bits[i] = static_cast<BYTE>(i * 37 + 11);
}

void SetDib(TPictureCollectionItem* Item, int Width, int Height, int BitCount,
            const TDIBChannelLayout& Layout = Layout888()) {
  TDIB dib;
  dib.PixelFormat = Layout;
  for (int i = 0; i < 256; ++i)
    dib.ColorTable[static_cast<size_t>(i)] =
        RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
  dib.SetSize(Width, Height, BitCount);
  FillPixels(dib);
  Item->SetPicture(&dib);
}

void PutLe(TBytes& Out, std::uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
}

// A bitmap file of Width x Height with run-length pixel data Data
// (Compression BI_RLE8 at 8 bits or BI_RLE4 at 4) and a colour table of
// 16 entries.
TBytes RunLengthFile(int Width, int Height, int BitCount, DWORD Compression, const TBytes& Data) {
  TBytes out;
  const std::uint32_t offset = 14 + 40 + 16 * 4;
  out.push_back('B'), out.push_back('M');
  PutLe(out, offset + static_cast<std::uint32_t>(Data.size()), 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(Width), 4);
  PutLe(out, static_cast<std::uint32_t>(Height), 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(BitCount), 2);
  PutLe(out, Compression, 4);
  PutLe(out, static_cast<std::uint32_t>(Data.size()), 4);
  PutLe(out, 0, 4), PutLe(out, 0, 4);
  PutLe(out, 16, 4), PutLe(out, 0, 4);
  for (std::uint32_t i = 0; i < 16; ++i) PutLe(out, i * 0x0F0F0F, 4);
  out.insert(out.end(), Data.begin(), Data.end());
  return out;
}

void SetRunLengthDib(TPictureCollectionItem* Item, const TBytes& File) {
  TDIB dib;
  TBytesStream stream(File.data(), static_cast<std::int64_t>(File.size()));
  dib.LoadFromStream(&stream);
  Item->SetPicture(&dib);
}

void SetBitmap(TPictureCollectionItem* Item, TPixelFormat Format, int Width, int Height) {
  TBitmap* bitmap = Item->Picture()->Bitmap();
  bitmap->SetPixelFormat(Format);
  bitmap->SetSize(Width, Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      bitmap->Canvas()->SetPixel(x, y, static_cast<TColor>(((x * 0x50) << 16) | ((y * 0x40) << 8) | 0x20));
}

// The lists the programs store, each cut to its first items.
void StoredLists(std::vector<TSeed>& Seeds) {
  for (const std::string& key : StoredComponentKeys()) {
    if (key.find(".DXImageList") == std::string::npos) continue;
    TDXImageList whole(nullptr);
    ReadStoredComponent(&whole, key);
    TDXImageList kept(nullptr);
    for (int i = 0; i < whole.Items()->Count() && i < StoredItemsKept; ++i) {
      TPictureCollectionItem* item = kept.Items()->Add();
      item->Assign(whole.Items()->Items(i));
      item->SetName(whole.Items()->Items(i)->Name());
    }
    Seeds.push_back(Stored("stored_" + key, kept));
  }
}

TSeed Depths() {
  TDXImageList list(nullptr);
  // Widths that leave the rows padded at every depth.
  SetDib(AddItem(list, "bits1"), 13, 3, 1);
  SetDib(AddItem(list, "bits4"), 5, 3, 4);
  SetDib(AddItem(list, "bits8"), 5, 3, 8);
  SetDib(AddItem(list, "bits16"), 3, 2, 16, Layout555());
  SetDib(AddItem(list, "bits16masks"), 3, 2, 16, Layout565());
  SetDib(AddItem(list, "bits24"), 3, 2, 24);
  SetDib(AddItem(list, "bits32"), 2, 2, 32);
  // Runs, an end of line, a delta, an absolute run and the end of the picture.
  SetRunLengthDib(AddItem(list, "rle8"),
                  RunLengthFile(4, 2, 8, BI_RLE8, {0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x01, 0x03, 0x00, 0x00,
                                                   0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x01, 0x02, 0x00, 0x01}));
  SetRunLengthDib(AddItem(list, "rle4"),
                  RunLengthFile(4, 2, 4, BI_RLE4, {0x04, 0x12, 0x00, 0x00, 0x00, 0x04, 0x34, 0x56, 0x00, 0x01}));
  return Stored("depths", list);
}

TSeed Bitmaps() {
  TDXImageList list(nullptr);
  const std::pair<const char*, TPixelFormat> formats[] = {{"pf1", pf1bit},   {"pf4", pf4bit},   {"pf8", pf8bit},
                                                          {"pf15", pf15bit}, {"pf16", pf16bit}, {"pf24", pf24bit},
                                                          {"pf32", pf32bit}};
  for (const auto& [name, format] : formats) SetBitmap(AddItem(list, name), format, 5, 3);
  AddItem(list, "no picture");
  AddItem(list, "empty bitmap")->Picture()->Bitmap();
  return Stored("bitmaps", list);
}

TSeed Settings() {
  TDXImageList list(nullptr);
  for (int i = 0; i < 256; ++i)
    list.Items()->ColorTable()[static_cast<size_t>(i)] =
        RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i ^ 0x55), static_cast<BYTE>(255 - i), 0};
  // A grid of patterns with gaps; sizes that take 8, 16 and 32 bits stored.
  TPictureCollectionItem* grid = AddItem(list, "grid");
  SetDib(grid, 12, 8, 8);
  grid->SetPatternWidth(3), grid->SetPatternHeight(2), grid->SetSkipWidth(1), grid->SetSkipHeight(2);
  TPictureCollectionItem* wide = AddItem(list, "wide");
  SetDib(wide, 2, 2, 24);
  wide->SetPatternWidth(300), wide->SetPatternHeight(-2), wide->SetSkipWidth(70000), wide->SetSkipHeight(-40000);
  wide->SetSystemMemory(true);
  wide->SetTransparent(false);
  wide->SetTransparentColor(static_cast<TColor>(0x7FFFFFFF));
  TPictureCollectionItem* system = AddItem(list, "system colour");
  SetDib(system, 1, 1, 1);
  system->SetTransparentColor(static_cast<TColor>(0xFF00000F));  // a system colour
  // Names: none, one differing only in case, windows-1250 letters, one past
  // a length byte's reach.
  SetDib(AddItem(list, ""), 1, 1, 4);
  SetDib(AddItem(list, "GRID"), 1, 1, 4);
  SetDib(AddItem(list, "\xA3ucznik \xB3\xF3\xBF"), 1, 1, 4);
  SetDib(AddItem(list, std::string(300, 'n')), 1, 1, 4);
  return Stored("settings", list);
}

// Data of a picture holding a device-independent bitmap: the class name,
// then the bitmap data.
TBytes DibPictureData(int Width, int Height, int BitCount) {
  TDIB dib;
  dib.SetSize(Width, Height, BitCount);
  FillPixels(dib);
  TMemoryStream data;
  dib.Image()->SaveImageData(data);
  TBytes out = {4, 'T', 'D', 'I', 'B'};
  const TBytes& bits = data.Bytes();
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

TSeed HandWritten() {
  TMemoryStream stream;
  TWriter w(&stream);
  auto int32 = [&](std::int32_t v) {
    w.WriteValue(vaInt32);
    stream.WriteBuffer(&v, 4);
  };
  auto int64 = [&](std::int64_t v) {
    w.WriteValue(vaInt64);
    stream.WriteBuffer(&v, 8);
  };
  auto lstring = [&](const std::string& s) {
    w.WriteValue(vaLString);
    const auto n = static_cast<std::int32_t>(s.size());
    stream.WriteBuffer(&n, 4);
    stream.WriteBuffer(s.data(), n);
  };
  auto wstring = [&](const std::u16string& s) {
    w.WriteValue(vaWString);
    const auto n = static_cast<std::int32_t>(s.size());
    stream.WriteBuffer(&n, 4);
    stream.WriteBuffer(s.data(), n * 2);
  };
  auto binary = [&](const TBytes& b) { w.WriteBinary([&](TStream* s) { s->WriteBuffer(b.data(), b.size()); }); };

  w.WritePropName("Items");
  w.WriteValue(vaCollection);
  // First item: its order before it, every integer wider than needed.
  w.WriteInteger(0);
  w.WriteListBegin();
  w.WritePropName("Name"), lstring("first");
  w.WritePropName("PatternHeight"), int32(2);
  w.WritePropName("PatternWidth"), int64(2);
  w.WritePropName("Picture.Data"), binary(DibPictureData(4, 4, 8));
  w.WritePropName("SkipHeight"), int32(0);
  w.WritePropName("SkipWidth"), int64(0);
  w.WritePropName("SystemMemory"), w.WriteIdent("TRUE");
  w.WritePropName("Transparent"), w.WriteIdent("false");
  w.WritePropName("TransparentColor"), int64(0xFF00FF);
  w.WriteListEnd();
  // Second item: its order as 16 bits, a wide-string name.
  w.WriteValue(vaInt16);
  const std::int16_t order = 1;
  stream.WriteBuffer(&order, 2);
  w.WriteListBegin();
  w.WritePropName("Name"), wstring(u"drugi \u0141\u00F3d\u017A");
  w.WritePropName("Picture.Data"), binary(DibPictureData(3, 1, 24));
  w.WriteListEnd();
  w.WriteListEnd();
  w.WritePropName("Items.ColorTable"), binary(TBytes(1024, 0x5A));
  w.WriteListEnd();
  return {"hand_written", stream.Bytes(), 2};
}

// The number of items Bytes read back as; -1 with the reader's error in Why.
int ItemsRead(const TBytes& Bytes, std::string& Why) {
  TBytesStream stream(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  TDXImageList list(nullptr);
  try {
    ReadPersistentProperties(&stream, &list);
  } catch (const Exception& e) {
    Why = e.what();
    return -1;
  }
  return list.Items()->Count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<TSeed> seeds;
  try {
    TDXImageList empty(nullptr);
    seeds.push_back(Stored("empty", empty));
    StoredLists(seeds);
    seeds.push_back(Depths());
    seeds.push_back(Bitmaps());
    seeds.push_back(Settings());
    seeds.push_back(HandWritten());
  } catch (const Exception& e) {
    std::fprintf(stderr, "making the lists failed: %s\n", e.what());
    return 1;
  }
  for (const auto& [name, bytes, items] : seeds) {
    std::string why;
    const int read = ItemsRead(bytes, why);
    if (read != items) {
      std::fprintf(stderr, "%s: does not read back as its list of %d items: %s\n", name.c_str(), items,
                   read < 0 ? why.c_str() : (std::to_string(read) + " items").c_str());
      return 1;
    }
    const std::string seed = folder + "/list_" + name;
    std::ofstream out(seed, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", seed.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", seed.c_str(), bytes.size());
  }
  return 0;
}
