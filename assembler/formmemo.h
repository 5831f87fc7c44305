// Sizes and bytes of the lines seen so far in one compilation, by mnemonic and operand text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mnemonics.h"

// Programs repeat the same instruction all the time (RET, INC HL, PUSH BC, LD A,(HL)).
// Within one compilation the label table does not change, so a form that does not depend
// on the line's own address gives the same size and the same bytes wherever it stands;
// the memo answers repeats without sizing or encoding them again. Callers decide which
// forms qualify. Its size is capped, so a source of all-different lines costs little.
class FormMemo {
public:
    static constexpr int kNone = -1;
    static constexpr int32_t kUnknown = INT32_MIN;

    void Clear();
    // Room for the forms of a source of this many lines, one of `shares` memos that
    // together keep no more forms than one would.
    void Reserve(size_t lines, size_t shares = 1);
    // The entry of this form, made when new; kNone when the form is too long or the memo is full.
    int Find(Mnemonic m, std::string_view operands);
    std::string_view Key(int entry) const {
        const Entry& e = entries_[static_cast<size_t>(entry)];
        return std::string_view(keys_.data() + e.keyBegin, e.keyLength);
    }
    int32_t Size(int entry) const { return entries_[static_cast<size_t>(entry)].size; }
    void SetSize(int entry, int size);
    // The bytes recorded for the entry: false when it has none yet.
    bool Bytes(int entry, std::string_view& hex) const;
    void SetBytes(int entry, std::string_view hex);

private:
    struct Entry {  // sixteen bytes
        uint32_t keyBegin;
        uint32_t hexBegin;
        int32_t size;
        uint8_t keyLength;
        uint8_t hexLength;  // kNoBytes until encoded
        Mnemonic mnemonic;
        uint8_t tag;  // eight bits of the hash, to pass over most other keys unread
    };
    static constexpr size_t kMaxKey = 48;
    static constexpr size_t kMaxHex = 64;
    static constexpr uint8_t kNoBytes = UINT8_MAX;
    static constexpr size_t kMaxEntries = 1 << 16;

    std::vector<int32_t> slots_;
    std::vector<Entry> entries_;
    std::string keys_;
    std::string hexes_;
    size_t mask_ = 0;
    size_t limit_ = 0;  // the most entries, never above kMaxEntries
    // The first finds tell whether forms repeat at all; if not, the memo stays idle.
    static constexpr size_t kTrialFinds = 4096;
    size_t finds_ = 0;
    size_t hits_ = 0;
    bool idle_ = false;
    void Grow();
};
