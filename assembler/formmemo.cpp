// The memo of repeated forms: an open-addressing table over packed keys and bytes.
#include "formmemo.h"

#include <algorithm>
#include <cstring>

#include "texthash.h"

namespace {

size_t HashForm(Mnemonic m, std::string_view operands) {
    return HashText(operands, static_cast<uint64_t>(m) << 32);
}

}  // namespace

void FormMemo::Clear() {
    slots_.clear();
    entries_.clear();
    keys_.clear();
    hexes_.clear();
    mask_ = 0;
    limit_ = 0;
    finds_ = 0;
    hits_ = 0;
    idle_ = false;
}

void FormMemo::Reserve(size_t lines, size_t shares) {
    // Most sources repeat a few thousand forms: the table starts small and grows with
    // them, so that a short source touches little memory.
    limit_ = std::min(lines, kMaxEntries / std::max<size_t>(shares, 1));
    finds_ = 0;
    hits_ = 0;
    idle_ = false;
    size_t capacity = 64;
    while (capacity < 2 * std::min(limit_, size_t{1024})) capacity *= 2;
    slots_.assign(capacity, kNone);
    mask_ = capacity - 1;
}

void FormMemo::Grow() {
    const size_t capacity = 2 * slots_.size();
    slots_.assign(capacity, kNone);
    mask_ = capacity - 1;
    for (size_t e = 0; e < entries_.size(); ++e) {
        const Entry& entry = entries_[e];
        size_t slot = HashForm(entry.mnemonic, std::string_view(keys_.data() + entry.keyBegin, entry.keyLength)) & mask_;
        while (slots_[slot] != kNone) slot = (slot + 1) & mask_;
        slots_[slot] = static_cast<int32_t>(e);
    }
}

int FormMemo::Find(Mnemonic m, std::string_view operands) {
    if (operands.size() > kMaxKey || slots_.empty() || idle_) return kNone;
    // A source whose lines hardly repeat (a label on every line, each named in the next)
    // gains nothing from the memo but the cost of asking it: it is left alone then.
    if (++finds_ == kTrialFinds && hits_ < kTrialFinds / 8) {
        idle_ = true;
        return kNone;
    }
    const size_t hash = HashForm(m, operands);
    size_t slot = hash & mask_;
    for (;;) {
        const int32_t e = slots_[slot];
        if (e == kNone) break;
        const Entry& entry = entries_[static_cast<size_t>(e)];
        if (entry.tag == static_cast<uint8_t>(hash >> 56) && entry.mnemonic == m && entry.keyLength == operands.size() &&
            std::memcmp(keys_.data() + entry.keyBegin, operands.data(), operands.size()) == 0) {
            ++hits_;
            return e;
        }
        slot = (slot + 1) & mask_;
    }
    if (entries_.size() >= limit_) return kNone;
    // Half the slots stay free, so probes stay short.
    if (2 * (entries_.size() + 1) > slots_.size()) {
        Grow();
        slot = hash & mask_;
        while (slots_[slot] != kNone) slot = (slot + 1) & mask_;
    }
    entries_.push_back({static_cast<uint32_t>(keys_.size()), 0, kUnknown, static_cast<uint8_t>(operands.size()), kNoBytes,
                        m, static_cast<uint8_t>(hash >> 56)});
    keys_.append(operands);
    slots_[slot] = static_cast<int32_t>(entries_.size() - 1);
    return slots_[slot];
}

void FormMemo::SetSize(int entry, int size) { entries_[static_cast<size_t>(entry)].size = size; }

bool FormMemo::Bytes(int entry, std::string_view& hex) const {
    const Entry& e = entries_[static_cast<size_t>(entry)];
    if (e.hexLength == kNoBytes) return false;
    hex = std::string_view(hexes_.data() + e.hexBegin, e.hexLength);
    return true;
}

void FormMemo::SetBytes(int entry, std::string_view hex) {
    if (hex.size() > kMaxHex) return;
    Entry& e = entries_[static_cast<size_t>(entry)];
    e.hexBegin = static_cast<uint32_t>(hexes_.size());
    e.hexLength = static_cast<uint8_t>(hex.size());
    hexes_.append(hex);
}
