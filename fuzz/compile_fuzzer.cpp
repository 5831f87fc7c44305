// Fuzz target: a whole source through Compile, twice on one compiler and in other ways, compared.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "listing.h"
#include "source.h"
#include "symbolfile.h"
#include "zxcompiler.h"

namespace {

struct Result {
    bool compiled = false;
    std::vector<uint8_t> code;
    int32_t codeLength = 0;
    std::vector<std::string> lineLabel;
    std::vector<int32_t> lineAddress;
    std::vector<std::string> messages;
    // Per line: address, offset and size of its bytes, as Place gives them, and its T-states.
    std::vector<int64_t> places;
    std::string listing;
    std::string symbols;
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "compile_fuzzer: %s\n", what);
    std::abort();
}

Result Run(ZXCompiler& compiler, const SourceText& source) {
    MessageLog log;
    Result r;
    r.compiled = compiler.Compile(source, log);
    r.code = compiler.code;
    r.codeLength = compiler.codeLength;
    r.lineLabel = compiler.lineLabel;
    r.lineAddress = compiler.lineAddress;
    r.messages = log.lines;
    if (compiler.HasLinePlaces()) {
        for (int i = 0; i < source.LineCount(); ++i) {
            const LinePlace p = compiler.Place(i);
            const TStates t = compiler.LineTStates(i);
            r.places.insert(r.places.end(), {p.address, p.offset, p.size, static_cast<int>(t.kind), t.first, t.second});
        }
        r.listing = Listing(compiler, source);
        r.symbols = SymbolFile(compiler);
    }
    return r;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A failed compilation ends with exactly one "Строка N: reason" line for a line that exists.
void CheckFailureLine(const Result& r, int lineCount) {
    if (r.messages.empty()) Fail("failed without a message");
    const std::string_view last = r.messages.back();
    const std::string_view prefix = msg::kLinePrefix;
    if (last.substr(0, prefix.size()) != prefix) Fail("failure line lacks the line prefix");
    size_t i = prefix.size();
    int64_t number = 0;
    while (i < last.size() && last[i] >= '0' && last[i] <= '9' && number <= lineCount)
        number = number * 10 + (last[i++] - '0');
    if (number < 1 || number > lineCount) Fail("failure line names a line outside the source");
    const std::string_view reason = last.substr(i);
    for (const char* known : {msg::kNoLabel, msg::kBadExpression, msg::kNoCommand, msg::kError,
                              msg::kCodeTooLong, msg::kTooManyLines})
        if (reason == known) return;
    Fail("failure line has an unknown reason");
}

void CheckSuccess(const ZXCompiler& compiler, const Result& r, int lineCount) {
    if (r.lineLabel.size() != static_cast<size_t>(lineCount) ||
        r.lineAddress.size() != static_cast<size_t>(lineCount))
        Fail("label table does not have one entry per line");
    if (r.codeLength < 0 || static_cast<size_t>(r.codeLength) != r.code.size() ||
        compiler.hexCode.size() / 2 != r.code.size())
        Fail("code length disagrees with the code");
    if (compiler.hexCode.size() % 2 != 0) Fail("odd number of hexadecimal digits");
    for (char c : compiler.hexCode)
        if (HexDigitValue(c) < 0) Fail("hexCode holds a character that is no hexadecimal digit");
    if (r.code.size() > static_cast<size_t>(kMaxCodeBytes)) Fail("code past the size limit");
    if (r.messages.empty() || !EndsWith(r.messages.back(), msg::kCodeDone))
        Fail("success without the closing message");
    // Every line's bytes, laid end to end, are the code; each at its offset, each byte
    // found again from its offset.
    if (!compiler.HasLinePlaces()) Fail("success without line places");
    std::vector<uint8_t> laid;
    for (int i = 0; i < lineCount; ++i) {
        const LinePlace p = compiler.Place(i);
        if (p.offset != laid.size() || p.bytes.size() != p.size) Fail("a line's place is not where the line before ends");
        if (p.size > 0 && (compiler.LineAtOffset(p.offset) != i || compiler.LineAtOffset(p.offset + p.size - 1) != i))
            Fail("a line's bytes are found under another line");
        if (p.size > 0 && compiler.LineMnemonic(i) != Mnemonic::EQU && p.address != r.lineAddress[static_cast<size_t>(i)])
            Fail("a line's place gives another address than its label");
        // Every instruction the encoders write is one whose T-states are known.
        const Group group = Facts(compiler.LineMnemonic(i)).group;
        if (p.size > 0 && group != Group::Directive && compiler.LineTStates(i).kind == TStates::Kind::Empty)
            Fail("an encoded instruction has no T-states");
        laid.insert(laid.end(), p.bytes.begin(), p.bytes.end());
    }
    if (laid != r.code) Fail("the lines' bytes laid end to end are not the code");
    // The listing: a line for every source line, and one for every further four bytes.
    size_t expected = static_cast<size_t>(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        const size_t size = compiler.Place(i).size;
        if (size > kListingBytesPerLine) expected += (size - 1) / kListingBytesPerLine;
    }
    if (static_cast<size_t>(std::count(r.listing.begin(), r.listing.end(), '\n')) != expected)
        Fail("the listing has another number of lines");
}

void Same(const Result& a, const Result& b, const char* what) {
    const char* differs = a.compiled != b.compiled                                  ? "result"
                          : a.code != b.code || a.codeLength != b.codeLength         ? "code"
                          : a.lineLabel != b.lineLabel                               ? "labels"
                          : a.lineAddress != b.lineAddress                           ? "addresses"
                          : a.messages != b.messages                                 ? "messages"
                          : a.places != b.places                                     ? "line places"
                          : a.listing != b.listing                                   ? "listing"
                          : a.symbols != b.symbols                                   ? "symbol file"
                                                                                     : nullptr;
    if (!differs) return;
    std::fprintf(stderr, "compile_fuzzer: the %s gave other %s\n", what, differs);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LineViews source(SplitSourceLines(text));
    const int lineCount = source.LineCount();

    // kovrask-asm holds a file as one buffer with line offsets: the same lines.
    SourceBuffer buffer;
    if (!buffer.Assign(std::string(text))) Fail("a small source was refused");
    if (buffer.LineCount() != lineCount) Fail("the source buffer counts other lines");
    for (int i = 0; i < lineCount; ++i)
        if (buffer.Line(i) != source.Line(i)) Fail("the source buffer gives another line");

    ZXCompiler compiler;
    const Result first = Run(compiler, source);
    if (first.compiled)
        CheckSuccess(compiler, first, lineCount);
    else
        CheckFailureLine(first, lineCount);

    if (first.compiled) {
        // Line by line, without the passes' caches: the same text as the whole compilation.
        std::string label, mnemonic, operands, hex;
        for (int i = 0; i < lineCount; ++i) {
            ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
            hex += compiler.EncodeLine(mnemonic, operands, i);
        }
        if (hex != compiler.hexCode) Fail("lines encoded one by one give other code");
    }

    const Result second = Run(compiler, source);
    Same(first, second, "second compilation");

    // Repeated forms are answered from a memo; without it every result must stay the same.
    ZXCompiler plain;
    plain.reuseRepeatedForms = false;
    Same(first, Run(plain, source), "compilation without the memo");

    // The buffer lets line scans read past a line's end: that must change nothing either.
    ZXCompiler fromBuffer;
    Same(first, Run(fromBuffer, buffer), "compilation of the source buffer");

    // The check goes on after errors: none exactly when the source compiles, the reason of
    // Compile's error line among them, every line once, in order; the same on threads.
    ZXCompiler checker;
    const CheckResult check = checker.Check(source);
    if (check.errors.empty() != first.compiled) Fail("the check and Compile disagree on whether the source has errors");
    int previous = -1;
    for (const Diagnostic& d : check.errors) {
        if (d.line <= previous || d.line >= std::max(lineCount, kMaxSourceLines + 1)) Fail("the check's errors are not one a line, in order");
        if (d.Text().empty() || d.severity != Severity::Error) Fail("an error without a reason");
        previous = d.line;
    }
    if (!first.compiled) {
        const Diagnostic* reason = compiler.FirstError();
        if (reason == nullptr) Fail("a failed compilation without a reason");
        if (std::find(check.errors.begin(), check.errors.end(), *reason) == check.errors.end())
            Fail("the reason of Compile's error line is not among the check's errors");
    } else if (compiler.Warnings() != check.warnings) {
        Fail("the warnings of Compile and of the check differ");
    }
    for (const Diagnostic& d : check.warnings)
        if (d.Text().empty() || d.severity != Severity::Warning || d.line < 0 || d.line >= lineCount)
            Fail("a warning without a text or a line");
    ZXCompiler spreadCheck;
    spreadCheck.threads = 3;
    spreadCheck.linesPerThread = 1;
    spreadCheck.linesForThreads = 0;
    const CheckResult spreadResult = spreadCheck.Check(source);
    if (spreadResult.errors != check.errors || spreadResult.warnings != check.warnings)
        Fail("the check on threads found other faults");

    // Spans of a line or more on threads of their own, cut in two ways.
    for (int threads : {2, 5}) {
        ZXCompiler spread;
        spread.threads = threads;
        spread.linesPerThread = 1;
        spread.linesForThreads = 0;
        Same(first, Run(spread, source), "compilation on threads");
    }
    return 0;
}
