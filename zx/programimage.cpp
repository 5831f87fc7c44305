// The program image: load address from the first line with bytes, entry from ENT.
#include "programimage.h"

namespace spectrum {

namespace {

std::string LineText(int index) { return "line " + std::to_string(index + 1); }

// The entry of the source's ENT line, or the reason why it gives none.
void FindEntry(const ZXCompiler& compiler, const SourceText& source, ProgramImage& image) {
    std::string label, mnemonic, operands;
    for (int i = 0; i < source.LineCount(); ++i) {
        ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
        if (mnemonic != "ENT") continue;
        if (image.entryLine >= 0) {
            image.entryError = LineText(i) + ": a second ENT line (the first is " +
                               LineText(image.entryLine) + "); keep one entry point";
            return;
        }
        image.entryLine = i;
        if (operands.empty()) {
            image.entryError = LineText(i) + ": ENT needs the address to start the program at";
            continue;
        }
        VarElement record;
        record.text = operands;
        if (!compiler.Evaluate(record)) {
            image.entryError =
                LineText(i) + ": the operand of ENT cannot be computed (a number or known labels)";
            continue;
        }
        if (record.value < 0 || record.value > 0xFFFF) {
            image.entryError = LineText(i) + ": ENT gives " + std::to_string(record.value) +
                               ", not an address from 0 to 65535";
            continue;
        }
        image.entry = static_cast<uint16_t>(record.value);
    }
}

}  // namespace

bool BuildProgramImage(ZXCompiler& compiler, const SourceText& source, ProgramImage& image,
                       std::string& error) {
    image = ProgramImage();
    if (compiler.lineAddress.size() != static_cast<size_t>(source.LineCount())) {
        error = "the source has changed since it was compiled; compile it again";
        return false;
    }
    const int32_t length = compiler.codeLength;
    if (length <= 0 || compiler.code.size() < static_cast<size_t>(length)) {
        error = "the program has no code: no line produces bytes";
        return false;
    }

    // The first line whose encoding is not empty holds the first byte. Encoding again is
    // exact (the label table is final) and stops early: only lines without bytes come first.
    const int32_t savedOrigin = compiler.origin;
    int first = -1;
    std::string label, mnemonic, operands;
    for (int i = 0; i < source.LineCount() && first < 0; ++i) {
        ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
        const std::string hex = compiler.EncodeLine(mnemonic, operands, i);
        if (hex == kEncodeError) break;
        if (!hex.empty()) first = i;
    }
    compiler.origin = savedOrigin;
    if (first < 0) {
        error = "the source has changed since it was compiled; compile it again";
        return false;
    }
    const int32_t load = compiler.lineAddress[static_cast<size_t>(first)];
    if (load < 0 || load > 0xFFFF) {
        error = LineText(first) + ": the code starts at " + std::to_string(load) +
                ", outside the 64K the Z80 addresses";
        return false;
    }

    image.bytes.assign(compiler.code.begin(), compiler.code.begin() + length);
    image.loadAddress = static_cast<uint16_t>(load);
    image.entry = image.loadAddress;
    FindEntry(compiler, source, image);
    if (!image.entryError.empty()) image.entry = image.loadAddress;
    return true;
}

bool NeedsClear(const ProgramImage& image) {
    return image.loadAddress + static_cast<int64_t>(image.bytes.size()) > kSystemVariables;
}

bool CheckPlacement(const ProgramImage& image, Placement placement, std::string& error) {
    const int64_t load = image.loadAddress;
    const int64_t end = load + static_cast<int64_t>(image.bytes.size());
    const std::string where = std::to_string(image.bytes.size()) + " bytes from address " +
                              std::to_string(load);
    if (image.bytes.empty()) {
        error = "the program has no code";
        return false;
    }
    if (end > 0x10000) {
        error = "the code (" + where + ") runs past the end of memory at 65535";
        return false;
    }
    if (load < kLowestRamAddress) {
        error = "the code starts at " + std::to_string(load) +
                ", in the ROM; a Spectrum loads code at 16384 or higher (use ORG)";
        return false;
    }
    if (placement == Placement::CodeBlock) return true;

    if (!image.entryError.empty()) {
        error = image.entryError;
        return false;
    }
    if (NeedsClear(image) && load < kLowestAddressAboveBasic) {
        error = "the code (" + where + ") overlaps the system variables and BASIC; start it at " +
                std::to_string(kLowestAddressAboveBasic) +
                " or higher, or keep it below 23552 (use ORG)";
        return false;
    }
    return true;
}

}  // namespace spectrum
