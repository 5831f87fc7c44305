// The directives, sized and encoded: DEFB DEFW DEFM DEFS ORG ENT EQU.
#include "z80tables.h"

namespace {

// The operand list of DEFB, DEFW and DEFM: the second record put back behind the first.
void JoinList(VarElement& first, const VarElement& second)
{
    if (!second.text.empty()) {
        first.text += ',';
        first.text += second.text;
    }
}

// A DEFW list while the whole source is sized ahead of the first pass: an item that names
// any label counts, since the EQUs have no values yet. Its size, or -1.
int SizeWordListAhead(const ZXCompiler& compiler, std::string_view list)
{
    if (list.empty())
        return -1;
    int items = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string_view item =
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!IsWordText(item) && compiler.FindLabel(item) < 0)
            return -1;
        ++items;
        if (comma == std::string_view::npos)
            return 2 * items;
        start = comma + 1;
    }
}

}  // namespace

int ZXCompiler::SizeDirective(Mnemonic m, VarElement& first, VarElement& second, int32_t& org, bool ahead) const
{
    const auto listSize = [&](bool accepted) { return accepted ? static_cast<int>(first.hex.size() / 2) : -1; };
    switch (m) {
    case Mnemonic::DEFB:
        JoinList(first, second);
        return listSize(first.IsByteList());
    case Mnemonic::DEFW:
        JoinList(first, second);
        if (ahead)
            return SizeWordListAhead(*this, first.text);
        return listSize(first.IsWordList(*this));
    case Mnemonic::DEFM:
        JoinList(first, second);
        return listSize(first.IsString());
    case Mnemonic::DEFS:
        if (!second.text.empty() || first.text.empty() || !first.IsWord())
            return -1;
        return first.HexValue();
    case Mnemonic::ORG:
        if (!second.text.empty() || !first.IsWord())
            return -1;
        org = first.HexValue();
        return 0;
    default:  // ENT, EQU
        return 0;
    }
}

std::string ZXCompiler::EncodeDirective(Mnemonic m)
{
    const std::string error(kEncodeError);
    switch (m) {
    case Mnemonic::DEFB:
        JoinList(operand1, operand2);
        return operand1.IsByteList() ? operand1.hex : error;
    case Mnemonic::DEFW:
        JoinList(operand1, operand2);
        return operand1.IsWordList(*this) ? operand1.hex : error;
    case Mnemonic::DEFM:
        JoinList(operand1, operand2);
        return operand1.IsString() ? operand1.hex : error;
    case Mnemonic::DEFS:
        if (!operand2.IsEmpty() || operand1.IsEmpty() || !operand1.IsWord())
            return error;
        return std::string(2 * static_cast<size_t>(operand1.HexValue()), '0');
    case Mnemonic::ORG:
        if (!operand2.IsEmpty() || operand1.IsEmpty() || !operand1.IsWord())
            return error;
        origin = operand1.HexValue();
        return {};
    default:  // ENT and EQU produce nothing and check nothing: the first pass did
        return {};
    }
}
