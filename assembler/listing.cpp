// The listing, formatted by hand a line at a time and in parts side by side: a million lines
// take less time than compiling them.
#include "listing.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "coreshare.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr size_t kBytesWidth = 3 * kListingBytesPerLine - 1;
constexpr size_t kTStatesWidth = 5;

size_t Digits(int64_t n) {
    size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Each writer puts its text at p and returns where it ends.
char* Blanks(char* p, size_t n) {
    std::memset(p, ' ', n);
    return p + n;
}

char* Number(char* p, int64_t n, size_t width) {
    char digits[24];
    size_t k = 0;
    do {
        digits[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (width > k) p = Blanks(p, width - k);
    while (k > 0) *p++ = digits[--k];
    return p;
}

// Four hex digits, or as many as the value needs; a "-" before a negative one.
char* Hex(char* p, int64_t v) {
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    int shift = 12;
    while (shift < 60 && (v >> (shift + 4)) != 0) shift += 4;
    for (; shift >= 0; shift -= 4) *p++ = kHex[(v >> shift) & 15];
    return p;
}

// The bytes column, padded to its width.
char* Bytes(char* p, std::span<const uint8_t> bytes) {
    char* const start = p;
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (k > 0) *p++ = ' ';
        *p++ = kHex[bytes[k] >> 4];
        *p++ = kHex[bytes[k] & 15];
    }
    return Blanks(p, kBytesWidth - static_cast<size_t>(p - start));
}

char* TStatesColumn(char* p, TStates t) {
    char text[8];
    char* e = text;
    if (t.kind != TStates::Kind::Empty) {
        e = Number(e, t.first, 0);
        if (t.kind != TStates::Kind::Fixed) {
            *e++ = '/';
            e = Number(e, t.second, 0);
        }
    }
    const auto n = static_cast<size_t>(e - text);
    p = Blanks(p, kTStatesWidth - std::min(kTStatesWidth, n));
    std::memcpy(p, text, n);
    return p + n;
}

char* TrimEnd(char* begin, char* p) {
    while (p > begin && p[-1] == ' ') --p;
    return p;
}

// The longest columns: number, address (a sign and 16 digits), bytes, T-states, blanks.
constexpr size_t kMostColumns = 24 + 2 + 17 + 2 + kBytesWidth + 2 + kTStatesWidth + 2 + 1;

// Line i of the listing, with its continuation lines, as pieces handed to emit(data, size):
// the columns are formatted on the stack, the source text is its own piece.
template <typename Emit>
void EmitLine(const ZXCompiler& compiler, const SourceText& source, int i, size_t width, const Emit& emit) {
    char columns[kMostColumns];
    const LinePlace place = compiler.Place(i);
    const Mnemonic m = compiler.LineMnemonic(i);
    char* p = Number(columns, i + 1, width);
    p = Blanks(p, 2);
    const std::span<const uint8_t> first = place.bytes.first(std::min(place.bytes.size(), kListingBytesPerLine));
    if (m == Mnemonic::EQU) {
        p = Hex(p, compiler.lineAddress[static_cast<size_t>(i)]);
        p = Blanks(p, 2);
        *p++ = '=';
        p = Blanks(p, kBytesWidth - 1);
    } else {
        // A line without bytes shows where the next byte goes; for an ORG that is past it.
        p = Hex(p, m == Mnemonic::ORG ? NextByteAddress(compiler, i) : place.address);
        p = Blanks(p, 2);
        p = Bytes(p, first);
    }
    p = Blanks(p, 2);
    const Group group = Facts(m).group;
    p = TStatesColumn(p, group == Group::Directive || group == Group::NoMnemonic ? TStates{}
                                                                                 : InstructionTStates(place.bytes));
    const std::string_view line = source.Line(i);
    if (line.empty()) {
        p = TrimEnd(columns, p);
        *p++ = '\n';
        emit(columns, static_cast<size_t>(p - columns));
    } else {
        p = Blanks(p, 2);
        emit(columns, static_cast<size_t>(p - columns));
        emit(line.data(), line.size());
        emit("\n", 1);
    }
    for (size_t k = first.size(); k < place.bytes.size(); k += kListingBytesPerLine) {
        p = Blanks(columns, width + 2);
        p = Hex(p, int64_t{place.address} + static_cast<int64_t>(k));
        p = Blanks(p, 2);
        p = Bytes(p, place.bytes.subspan(k, std::min(kListingBytesPerLine, place.bytes.size() - k)));
        p = TrimEnd(columns, p);
        *p++ = '\n';
        emit(columns, static_cast<size_t>(p - columns));
    }
}

// Tens of megabytes of fresh memory cost thousands of page faults, more than formatting
// them: where the system offers 2 MiB pages, the text takes them.
void AskForLargePages(char* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (start + size) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

// Runs work(k) for every part k, each on a thread of its own (the calling thread takes the
// first, and any part no thread could be started for); the first exception is thrown again.
template <typename Work>
void EachPart(int parts, const Work& work) {
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    const auto guarded = [&](int k) {
        try {
            work(k);
        } catch (...) {
            errors[static_cast<size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    int k = 1;
    try {
        for (; k < parts; ++k) workers.emplace_back(guarded, k);
    } catch (const std::system_error&) {
    }
    guarded(0);
    for (; k < parts; ++k) guarded(k);
    for (std::thread& w : workers) w.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace

std::string Listing(const ZXCompiler& compiler, const SourceText& source) {
    if (!compiler.HasLinePlaces() || compiler.lineAddress.size() != static_cast<size_t>(source.LineCount()))
        return {};
    const int lines = source.LineCount();
    if (lines == 0) return {};
    const size_t width = std::max<size_t>(4, Digits(lines));
    // A large source is formatted in parts side by side, as many as the compiler would take
    // threads for now.
    const int most = compiler.threads > 0 ? compiler.threads : std::min(8, CoreShare());
    const int parts = lines < compiler.linesForThreads
                          ? 1
                          : std::clamp(lines / std::max(1, compiler.linesPerThread), 1, std::max(1, most));
    const auto begin = [&](int k) { return static_cast<int>(int64_t{lines} * k / parts); };
    std::string out;
    if (parts == 1) {
        out.reserve(compiler.code.size() * 4 + static_cast<size_t>(lines) * (width + 45));
        AskForLargePages(out.data(), out.capacity());
        for (int i = 0; i < lines; ++i)
            EmitLine(compiler, source, i, width, [&](const char* data, size_t n) { out.append(data, n); });
        return out;
    }
    // Every part measures its text, the whole is made once, and every part then writes its
    // text into its place: no thread allocates anything.
    std::vector<size_t> at(static_cast<size_t>(parts) + 1, 0);
    EachPart(parts, [&](int k) {
        size_t size = 0;
        for (int i = begin(k); i < begin(k + 1); ++i)
            EmitLine(compiler, source, i, width, [&](const char*, size_t n) { size += n; });
        at[static_cast<size_t>(k) + 1] = size;
    });
    for (size_t k = 0; k < static_cast<size_t>(parts); ++k) at[k + 1] += at[k];
    out.reserve(at.back());
    AskForLargePages(out.data(), at.back());
    out.resize(at.back());
    EachPart(parts, [&](int k) {
        char* p = out.data() + at[static_cast<size_t>(k)];
        for (int i = begin(k); i < begin(k + 1); ++i)
            EmitLine(compiler, source, i, width, [&](const char* data, size_t n) {
                std::memcpy(p, data, n);
                p += n;
            });
    });
    return out;
}

int64_t NextByteAddress(const ZXCompiler& compiler, int line) {
    if (static_cast<size_t>(line) + 1 < compiler.lineAddress.size()) return compiler.Place(line + 1).address;
    const LinePlace place = compiler.Place(line);
    return int64_t{place.offset} + place.size + compiler.origin;  // the last ORG's value
}
