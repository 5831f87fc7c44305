// The program image from the compiler's line places: load address of the line that holds the
// first byte, entry from ENT.
#include "programimage.h"

namespace spectrum {

namespace {

std::string LineText(int index) { return "line " + std::to_string(index + 1); }

// Leaves other at -1; ReadEntry fills it in afterwards for a second ENT line.
PlacementFault Fault(PlacementFault::Kind kind, int line = -1, int64_t value = 0, int64_t size = 0) {
    PlacementFault fault;
    fault.kind = kind;
    fault.line = line;
    fault.value = value;
    fault.size = size;
    return fault;
}

// Gives the failure its kind where the caller asked for it.
bool Fail(PlacementFault* fault, const PlacementFault& what) {
    // fault may be null. The false lets a caller return this call directly once it has set error;
    // a successful check never comes here, so fault then keeps what it held before.
    if (fault) *fault = what;
    return false;
}

// Whether the source is still the one compiled, line for line as far as the mnemonics go;
// on the way, the ENT lines and the entry of the first, or the reason why it gives none.
bool ReadEntry(const ZXCompiler& compiler, const SourceText& source, ProgramImage& image) {
    std::string label, mnemonic, operands;
    bool second = false;
    for (int i = 0; i < source.LineCount(); ++i) {
        ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
        const Mnemonic m = LookupMnemonic(mnemonic);
        // LineMnemonic(i) relies on the caller having compared the line counts first. The ENT
        // faults below continue instead of returning, so that this comparison still reaches the
        // last line.
        if (m != compiler.LineMnemonic(i)) return false;
        if (m != Mnemonic::ENT || second) continue;
        // entryLine is set even when the first ENT is faulty, so a second ENT replaces that error
        // with its own. The flag then keeps a third one from overwriting the message.
        if (image.entryLine >= 0) {
            image.entryError = LineText(i) + ": a second ENT line (the first is " +
                               LineText(image.entryLine) + "); keep one entry point";
            image.entryFault = Fault(PlacementFault::Kind::SecondEntry, i);
            image.entryFault.other = image.entryLine;
            second = true;
            continue;
        }
        image.entryLine = i;
        if (operands.empty()) {
            image.entryError = LineText(i) + ": ENT needs the address to start the program at";
            image.entryFault = Fault(PlacementFault::Kind::EntryMissing, i);
            continue;
        }
        int64_t value = 0;
        if (!compiler.EvaluateWide(operands, value)) {
            image.entryError =
                LineText(i) + ": the operand of ENT cannot be computed (a number or known labels)";
            image.entryFault = Fault(PlacementFault::Kind::EntryNotComputed, i);
            continue;
        }
        // Checked on the 64-bit value, because the cast below would turn 65536 into 0.
        if (value < 0 || value > 0xFFFF) {
            image.entryError = LineText(i) + ": ENT gives " + std::to_string(value) +
                               ", not an address from 0 to 65535";
            image.entryFault = Fault(PlacementFault::Kind::EntryOutOfRange, i, value);
            continue;
        }
        image.entry = static_cast<uint16_t>(value);
    }
    return true;
}

}  // namespace

// A faulty ENT is no failure here: the result is true with entryError set, and CheckPlacement
// refuses it only for WithBasic. Whenever the result is false, image is left empty.
bool BuildProgramImage(const ZXCompiler& compiler, const SourceText& source, ProgramImage& image,
                       std::string& error, PlacementFault* fault) {
    image = ProgramImage();
    const std::string changed = "the source has changed since it was compiled; compile it again";
    if (compiler.lineAddress.size() != static_cast<size_t>(source.LineCount())) {
        error = changed;
        return Fail(fault, Fault(PlacementFault::Kind::SourceChanged));
    }
    const int32_t length = compiler.codeLength;
    // The image takes length bytes from the front of code, so code must hold at least that many;
    // it may hold more.
    if (!compiler.HasLinePlaces() || length <= 0 || compiler.code.size() < static_cast<size_t>(length)) {
        error = "the program has no code: no line produces bytes";
        return Fail(fault, Fault(PlacementFault::Kind::NoCode));
    }

    // The line that holds the first byte gives the load address.
    const int first = compiler.LineAtOffset(0);
    // This one address places the whole program: with 32768 here, the byte at offset 5 belongs at
    // 32773, whatever address its own line was assembled for.
    const int32_t load = compiler.Place(first).address;
    if (load < 0 || load > 0xFFFF) {
        error = LineText(first) + ": the code starts at " + std::to_string(load) +
                ", outside the 64K the Z80 addresses";
        return Fail(fault, Fault(PlacementFault::Kind::OutsideMemory, first, load));
    }

    image.loadAddress = static_cast<uint16_t>(load);
    image.entry = image.loadAddress;
    if (!ReadEntry(compiler, source, image)) {
        // ReadEntry may already have stored an ENT line or an error before it met the line that
        // differs.
        image = ProgramImage();
        error = changed;
        return Fail(fault, Fault(PlacementFault::Kind::SourceChanged));
    }
    // A second ENT turns up after the first has stored its value: with ENT 30000 and another ENT
    // below it, entry goes back from 30000 to the load address.
    if (!image.entryError.empty()) image.entry = image.loadAddress;
    image.bytes.assign(compiler.code.begin(), compiler.code.begin() + length);
    return true;
}

// The sum is one past the last byte: from 16384, 7168 bytes end exactly at 23552 and need no
// CLEAR, 7169 bytes do.
bool NeedsClear(const ProgramImage& image) {
    return image.loadAddress + static_cast<int64_t>(image.bytes.size()) > kSystemVariables;
}

bool CheckPlacement(const ProgramImage& image, Placement placement, std::string& error,
                    PlacementFault* fault) {
    const int64_t load = image.loadAddress;
    const int64_t size = static_cast<int64_t>(image.bytes.size());
    const int64_t end = load + size;
    const std::string where =
        std::to_string(size) + (size == 1 ? " byte" : " bytes") + " from address " + std::to_string(load);
    // Tested before the ROM check, since a default image has load address 0 and would otherwise be
    // reported as InRom.
    if (image.bytes.empty()) {
        error = "the program has no code";
        return Fail(fault, Fault(PlacementFault::Kind::NoCode));
    }
    // end is one past the last byte: one byte at 65535 gives 65536 and passes, two bytes do not.
    if (end > 0x10000) {
        error = "the code (" + where + ") runs past the end of memory at 65535";
        return Fail(fault, Fault(PlacementFault::Kind::PastMemoryEnd, -1, load, size));
    }
    if (load < kLowestRamAddress) {
        error = "the code starts at " + std::to_string(load) +
                ", in the ROM; a Spectrum loads code at 16384 or higher (use ORG)";
        return Fail(fault, Fault(PlacementFault::Kind::InRom, -1, load));
    }
    if (placement == Placement::CodeBlock) return true;

    if (!image.entryError.empty()) {
        error = image.entryError;
        // entryError can be set without entryFault; Other then keeps the caller from getting
        // NoFault along with a false result.
        return Fail(fault, image.entryFault.kind != PlacementFault::Kind::NoFault
                               ? image.entryFault
                               : Fault(PlacementFault::Kind::Other, image.entryLine));
    }
    // 1000 bytes from 23000 end at 24000, past 23552, and are refused; 500 bytes from there end at
    // 23500 and pass. From 24000 on, the size no longer matters here.
    if (NeedsClear(image) && load < kLowestAddressAboveBasic) {
        error = "the code (" + where + ") overlaps the system variables and BASIC; start it at " +
                std::to_string(kLowestAddressAboveBasic) +
                " or higher, or keep it below 23552 (use ORG)";
        return Fail(fault, Fault(PlacementFault::Kind::OverBasic, -1, load, size));
    }
    return true;
}

}  // namespace spectrum
