/*
 * Compiles a tree of render nodes into a draw routine and runs it with a count. Nodes come from a
 * fixed pool that Reset empties. Compile checks the tree and narrows each node to the channels its
 * parent needs. It then folds away blends that pass one side through and marks the colour and
 * texture slots in use. Finally it generates machine code, copied into memory made executable, or
 * steps for the interpreter. Run calls the code when there is an entry point and interprets
 * otherwise. One shared machine is made by RenderMachine and freed by RenderUnitStop.
 */
#include "render/RenderMachine.h"

#include <sys/mman.h>

#include <cstring>
#include <memory>

#include "render/RenderGenerator.h"

namespace {

class TSystemCodeMemory final : public TCodeMemory {
 public:
  void* Allocate(std::size_t Size) override {
    // Pages start read-write; Protect switches them to read-execute or back, never both writable
    // and executable.
    void* p = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  bool Protect(void* Memory, std::size_t Size, bool Executable) override {
    return mprotect(Memory, Size, Executable ? PROT_READ | PROT_EXEC : PROT_READ | PROT_WRITE) == 0;
  }
  void Release(void* Memory, std::size_t Size) override { munmap(Memory, Size); }
};

// The process-wide setting read by each Compile; a machine's own Execution must also be Generated
// to get native code.
TRenderExecution RendererExecution = TRenderExecution::Generated;

}  // namespace

TCodeMemory& SystemCodeMemory() {
  // Never destroyed: machines that live in statics release their code
  // memory at exit, after statics made later than them are gone.
  static TSystemCodeMemory* memory = new TSystemCodeMemory;
  return *memory;
}

TRenderExecution RenderExecution() { return RendererExecution; }

void SetRenderExecution(TRenderExecution Execution) { RendererExecution = Execution; }

TDXRMachine::TDXRMachine(TCodeMemory& Memory) : CodeMemory(Memory) {
  // Without executable memory the machine still works through its steps.
  Code = CodeMemory.Allocate(RenderCodeSize);
  // Scratch is where code is written before it is copied into Code, so it is only made when Code
  // exists.
  if (Code) Scratch = std::make_unique<std::uint8_t[]>(RenderCodeSize);
  AddClamp = AddClampTable;
  // Points 255 entries into the table, so it can be indexed from -255 upward.
  SubClampCentre = SubClampTable + 255;
  Dithers = DitherTable;
}

TDXRMachine::~TDXRMachine() {
  if (Code) CodeMemory.Release(Code, RenderCodeSize);
}

bool TDXRMachine::SetCodeWritable(bool Writable) {
  if (!Code) return false;
  // The memory is already in the requested state, so no system call is needed.
  if (CodeWritable == Writable) return true;
  // Protect takes "executable", the opposite of "writable".
  if (!CodeMemory.Protect(Code, RenderCodeSize, !Writable)) return false;
  CodeWritable = Writable;
  return true;
}

bool TDXRMachine::InstallCode(std::size_t Length) {
  // Same length, already executable and the same bytes: the installed code is kept and
  // CodeInstalls does not grow.
  if (Length == CodeLength && !CodeWritable && std::memcmp(Code, Scratch.get(), Length) == 0) return true;
  // Cleared before any change, so a failure part way through leaves no code counted as installed.
  CodeLength = 0;
  HasSpanInPlace = false;
  if (!SetCodeWritable(true)) return false;
  std::memcpy(Code, Scratch.get(), Length);
  if (!SetCodeWritable(false)) return false;
  CodeLength = Length;
  ++CodeInstalls;
  return true;
}

void TDXRMachine::Reset() {
  Entry = nullptr;
  EntryStep = -1;
  Steps.clear();
  UsedColorCount = 0;
  UsedTextureCount = 0;
  NodeCount = 0;
  Dest = nullptr;
  Compiled = false;
  MMXUsed = false;
  for (auto& s : ColorSlots) s = TRenderColorSlot{};
  for (auto& s : TextureSlots) s = TRenderTextureSlot{};
  // Temporaries start from zero on every draw, so no result depends on an earlier one.
  for (auto& t : Temps) t = TRenderColor{};
  BilinearScratch = TRenderBilinearScratch{};
  Dither = false;
  X = 0;
  Y = 0;
  DitherActive = false;
}

TRenderNode* TDXRMachine::NewNode() {
  // The pool is fixed: once RenderNodeLimit nodes are taken, every New*Node returns null until
  // Reset.
  if (NodeCount >= RenderNodeLimit) return nullptr;
  TRenderNode* n = &Nodes[NodeCount++];
  *n = TRenderNode{};
  return n;
}

TRenderNode* TDXRMachine::NewLeafNode(BYTE Kind) {
  TRenderNode* n = NewNode();
  if (n) n->Kind = Kind;
  return n;
}

TRenderNode* TDXRMachine::NewTextureNode(int Slot) {
  // An out-of-range slot gives null without taking a node.
  if (Slot < 0 || Slot >= RenderSlotLimit) return nullptr;
  TRenderNode* n = NewLeafNode(rnTexture);
  if (n) n->Index = static_cast<DWORD>(Slot);
  return n;
}

TRenderNode* TDXRMachine::NewBlendNode(TRenderBlendOp Operation, TRenderNode* Left, TRenderNode* Right) {
  // An unknown operation is refused before a node is taken.
  if (Operation > rbHighestOp) return nullptr;
  TRenderNode* n = NewLeafNode(rnBlend);
  if (!n) return nullptr;
  n->Index = Operation;
  n->Left = Left;
  n->Right = Right;
  return n;
}

// For each operation, the channels each operand must produce: the left operand gets (parent &
// LeftAnd) | LeftOr, and the right one likewise. For operation 7 with parent 15, the left gets 7 |
// 8 = 15 and the right gets 0. Unknown operations give false.
bool BlendChannelNeeds(TRenderBlendOp Operation, TBlendChannelNeeds& Needs) {
  switch (Operation) {
    case 0: Needs = {0, 0, 0, 0}; return true;
    case 1: Needs = {15, 0, 0, 0}; return true;
    case 2: Needs = {0, 0, 15, 0}; return true;
    case 3:
    case 4:
    case 5:
    case 6:
    case 14: Needs = {15, 0, 15, 0}; return true;
    case 7: Needs = {7, 8, 0, 0}; return true;
    case 8:
    case 9:
    case 10:
    case 11: Needs = {7, 8, 15, 0}; return true;
    case 12: Needs = {7, 0, 0, 8}; return true;
    case 13: Needs = {7, 8, 7, 8}; return true;
    default: return false;
  }
}

// Works top-down: the children's channels are set before recursing, so each subtree knows what its
// parent asks of it.
void OptimizeRenderTree(TDXRMachine& Machine, TRenderNode*& N) {
  if (!N || N->Kind != rnBlend) return;
  const TRenderBlendOp o = static_cast<TRenderBlendOp>(N->Index & 0xFF);
  TBlendChannelNeeds needs;
  if (!BlendChannelNeeds(o, needs)) return;
  const TRenderChannelSet c = N->Channels;
  if (N->Left) N->Left->Channels = (c & needs.LeftAnd) | needs.LeftOr;
  if (N->Right) N->Right->Channels = (c & needs.RightAnd) | needs.RightOr;
  OptimizeRenderTree(Machine, N->Left);
  OptimizeRenderTree(Machine, N->Right);
  auto isZero = [](const TRenderNode* n) { return n && n->Kind == rnZero; };
  auto replace = [&](TRenderNode* by) {
    N = by;
    // The node that takes the place keeps the channels the replaced node was asked for.
    N->Channels = c;
  };
  switch (o) {
    // Operation 0 reads neither side, so the node becomes a zero leaf.
    case 0:
      N->Kind = rnZero;
      N->Left = N->Right = nullptr;
      break;
    case 1: replace(N->Left); break;
    case 2: replace(N->Right); break;
    case 3:
      // Operation 3 with one zero side becomes the other side; operation 4 does so only when its
      // right side is zero.
      if (isZero(N->Right))
        replace(N->Left);
      else if (isZero(N->Left))
        replace(N->Right);
      break;
    case 4:
      if (isZero(N->Right)) replace(N->Left);
      break;
    default:
      // Operands the operation never reads are dropped, so MarkTreeUsage does not count their
      // slots.
      if (!needs.LeftAnd && !needs.LeftOr) N->Left = nullptr;
      if (!needs.RightAnd && !needs.RightOr) N->Right = nullptr;
      break;
  }
}

void MarkTreeUsage(TDXRMachine& Machine, TRenderNode* N) {
  if (!N) return;
  switch (N->Kind) {
    case rnColor: {
      TRenderColorSlot& s = Machine.ColorSlots[N->Index];
      // Channels accumulate over every node that uses the slot, and Used follows whether any
      // remain.
      s.Channels |= N->Channels;
      s.Used = s.Channels != 0;
      break;
    }
    case rnTexture: {
      TRenderTextureSlot& s = Machine.TextureSlots[N->Index];
      // A texture slot only gains channels its surface has; a slot without a surface gains none.
      const TRenderChannelSet has = s.Surface ? SurfaceChannelMask(*s.Surface) : 0;
      s.Channels = (has & N->Channels) | s.Channels;
      s.Used = s.Channels != 0;
      break;
    }
    case rnBlend:
      MarkTreeUsage(Machine, N->Left);
      MarkTreeUsage(Machine, N->Right);
      break;
    default: break;
  }
}

namespace {
// A tree the generator can work on: pool nodes only, known kinds, slot
// indexes and operations in range, texture slots with a surface, every operand
// the operation reads present, no cycle.
bool ValidTree(const TDXRMachine& m, const TRenderNode* n, int Depth) {
  // A depth past the pool size can only come from a cycle, since a path of distinct pool nodes is
  // no longer than the pool.
  if (!n || Depth > RenderNodeLimit) return false;
  // A node outside the pool array is refused.
  if (n < m.Nodes || n >= m.Nodes + RenderNodeLimit) return false;
  switch (n->Kind) {
    case rnZero:
    case rnConstant:
    case rnDest: return true;
    case rnColor: return n->Index < RenderSlotLimit;
    case rnTexture: return n->Index < RenderSlotLimit && m.TextureSlots[n->Index].Surface;
    case rnBlend: {
      TBlendChannelNeeds needs;
      if (!BlendChannelNeeds(static_cast<TRenderBlendOp>(n->Index & 0xFF), needs)) return false;
      // An operand the operation reads must be present and valid; one it ignores may be absent,
      // but is still checked when present.
      if (needs.LeftAnd | needs.LeftOr) {
        if (!ValidTree(m, n->Left, Depth + 1)) return false;
      } else if (n->Left && !ValidTree(m, n->Left, Depth + 1)) {
        return false;
      }
      if (needs.RightAnd | needs.RightOr) {
        if (!ValidTree(m, n->Right, Depth + 1)) return false;
      } else if (n->Right && !ValidTree(m, n->Right, Depth + 1)) {
        return false;
      }
      return true;
    }
    default: return false;
  }
}
}  // namespace

void TDXRMachine::Compile(TRenderNode* Root) {
  Entry = nullptr;
  EntryStep = -1;
  Compiled = false;
  Steps.clear();
  MMXUsed = false;
  // Any of these failures leaves Compiled false and no entry point.
  if (!Root || !Dest || !ValidTree(*this, Root, 0)) return;
  // The root must produce the channels the destination surface holds.
  Root->Channels = SurfaceChannelMask(*Dest);
  OptimizeRenderTree(*this, Root);
  MarkTreeUsage(*this, Root);
  // The used-slot lists are rebuilt on every compile.
  UsedColorCount = 0;
  UsedTextureCount = 0;
  for (int i = 0; i < RenderSlotLimit; ++i)
    if (ColorSlots[i].Used) UsedColors[UsedColorCount++] = i;
  for (int i = 0; i < RenderSlotLimit; ++i)
    if (TextureSlots[i].Used) UsedTextures[UsedTextureCount++] = i;
  DitherActive = Dither;

  // The surfaces' pointers are copied into the machine's state for the routine to read.
  DestBits = Dest->Bits;
  DestPalette = Dest->Palette;
  for (int i = 0; i < RenderSlotLimit; ++i) {
    const TRenderSurface* s = TextureSlots[i].Surface;
    TextureBits[i] = s ? s->Bits : nullptr;
    TexturePalette[i] = s ? s->Palette : nullptr;
  }
  ZeroColor = TRenderColor{};

  // Native code needs this machine and the global setting both to be Generated, and code memory to
  // have been allocated.
  const bool native =
      Execution == TRenderExecution::Generated && RenderExecution() == TRenderExecution::Generated && Code;
#if !defined(__x86_64__)
  const bool canRun = false;
#else
  const bool canRun = true;
#endif
  // When the code is not native, the writer gets no room at all.
  TCodeWriter writer(Scratch.get(), native ? RenderCodeSize : 0);
  // With no writer, generation makes only interpreter steps; off x86-64 that is always the case.
  TRenderGenContext ctx(*this, native && canRun ? &writer : nullptr);
  GenerateRoutine(ctx, Root);
  // A failed generation leaves nothing runnable and Compiled false.
  if (ctx.Failed) {
    Steps.clear();
    EntryStep = -1;
    Entry = nullptr;
    return;
  }
  // A routine that does not fit the buffer, or a buffer that cannot be made
  // executable, runs through the interpreter.
  if (ctx.CodeInPlace) {
    // The same packed span as the routine in place: nothing to write.
  } else if (!ctx.W || writer.Overflow() || !Entry || !InstallCode(writer.Pos())) {
    Entry = nullptr;
    HasSpanInPlace = false;
  } else {
    // Entry was produced inside Scratch; the same offset into Code gives the address of the
    // installed routine.
    Entry = static_cast<std::uint8_t*>(Code) + (static_cast<std::uint8_t*>(Entry) - Scratch.get());
    HasSpanInPlace = ctx.MadeSpan;
    SpanInPlace = ctx.Span;
  }
  Compiled = true;
}

void TDXRMachine::Run(int Count) {
  // A zero or negative count does nothing.
  if (Count <= 0 || !HasRoutine()) return;
#if defined(__x86_64__)
  if (Entry) {
    using TRoutine = void (*)(long, TDXRMachineState*);
    reinterpret_cast<TRoutine>(Entry)(Count, this);
    // Clears the MMX state after routines that used MMX, so later x87 floating-point code works.
    if (MMXUsed) __asm__ volatile("emms" ::: "memory");
    return;
  }
#endif
  InterpretRoutine(*this, Count);
}

namespace {
std::unique_ptr<TDXRMachine>& MachineHolder() {
  static std::unique_ptr<TDXRMachine> machine;
  return machine;
}
}  // namespace

TDXRMachine& RenderMachine() {
  auto& m = MachineHolder();
  // Made on first use; after RenderUnitStop, the next call makes a fresh machine.
  if (!m) m = std::make_unique<TDXRMachine>();
  return *m;
}

// Destroys the shared machine and its code memory; references taken earlier from RenderMachine
// must not be used afterwards.
void RenderUnitStop() { MachineHolder().reset(); }
