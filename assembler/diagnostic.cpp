// The one catalogue of the assembler's reasons and warnings.
#include "diagnostic.h"

namespace {

// How many bytes the well-formed UTF-8 character at text[i] takes, or 0: a stray byte, an
// overlong form, a surrogate or past U+10FFFF.
size_t Utf8Length(std::string_view text, size_t i) {
    // The cast comes first because plain char may be signed: a byte such as 0xD0 would then be
    // negative and pass the ASCII test below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    // Leads 0xC0 and 0xC1 are left out on purpose: they could only spell characters below U+0080,
    // which fit in one byte, so they fall through to the 0 at the end of the chain.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // E0 9F BF would spell U+07FF, which two bytes already hold, so the second byte has to
        // start at A0.
        if (c == 0xE0) low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate; stopping at 9F ends the range at U+D7FF.
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // F0 8F BF BF would be U+FFFF, which belongs in three bytes.
        if (c == 0xF0) low = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point there is.
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A character cut off by the end of the text counts as malformed. This has to come before the
    // reads of text[i + 1] and beyond.
    if (i + n > text.size()) return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return 0;
    // Only the second byte has a narrowed range; the third and fourth just need the continuation
    // pattern 10xxxxxx. For a two-byte character the loop does not run.
    for (size_t k = 2; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// Source text as a terminal or a window shows it whole: a NUL would end the printed line,
// other control characters move the cursor, and bytes that are no UTF-8 garble the text
// around them. Those come out as \xNN, every byte of a C1 control (U+0080..U+009F) too.
std::string Visible(std::string_view text) {
    std::string out;
    // A lower bound, not the final size: each escaped byte grows to four characters.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text, i);
        // C1 controls are the pairs C2 80 to C2 9F, while C2 A0 (U+00A0) passes as text. Testing n
        // == 2 first guarantees that text[i + 1] exists.
        const bool control = c < 32 || c == 127 || (c == 0xC2 && n == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
        if (n > 0 && !control) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        // A malformed byte is escaped alone, so reading resumes right behind it and a good
        // character there survives: E2 followed by 'A' comes out as \xE2A. A control has n of 1 or
        // 2, so i moves forward in either case.
        const size_t bytes = control ? n : 1;  // both bytes of a C1 control
        for (size_t k = 0; k < bytes; ++k) {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            const auto b = static_cast<unsigned char>(text[i + k]);
            out += "\\x";
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
        i += bytes;
    }
    return out;
}

// Adds the marks only. Text() has already passed its arguments through Visible, so nothing is
// escaped here.
std::string Quoted(const std::string& text) { return "«" + text + "»"; }

// Lines are counted from 0 inside and from 1 for the reader: 4 prints as "5". Widening before the
// addition keeps the largest int from overflowing, and an otherLine left at -1 prints as "0".
std::string LineNumber(int line) { return std::to_string(static_cast<int64_t>(line) + 1); }

// "300" alone, or "300 («TEN*30»)" when the operand is written otherwise.
std::string ValueOf(int64_t value, const std::string& written) {
    // The comparison is of spellings, not of values: #12C is 300 too, but prints as "300 («#12C»)"
    // so that the reader finds the operand in the line.
    const std::string number = std::to_string(value);
    return written == number ? number : number + " (" + Quoted(written) + ")";
}

}  // namespace

// Copies both texts, so the result does not depend on the source buffer staying alive. The fields
// value, extra and otherLine keep their defaults; a kind whose text uses them needs them set
// afterwards.
Diagnostic Diagnostic::Warning(int line, FaultKind kind, std::string_view subject, std::string_view other) {
    Diagnostic d;
    d.line = line;
    d.severity = Severity::Warning;
    d.kind = kind;
    d.subject.assign(subject);
    d.other.assign(other);
    return d;
}

// Chooses the sentence by kind alone and trusts that the fields this kind uses were filled in;
// neither the line nor the severity appears in the result. The locals deliberately hide the
// members of the same name, so no case can print raw source text by accident.
std::string Diagnostic::Text() const {
    // Both texts come from the source.
    const std::string subject = Visible(this->subject), other = Visible(this->other);
    const std::string s = Quoted(subject);
    switch (kind) {
    case FaultKind::EquWithoutLabel:
        return "у EQU нет метки: имя пишется в первой колонке, например «TEN EQU 10»";
    case FaultKind::EquNamesLaterEqu:
        return s + " — EQU ниже, в строке " + LineNumber(otherLine) +
               ": EQU может называть только EQU выше себя; перенесите ту строку выше этой";
    case FaultKind::EquNamesItself:
        return "EQU " + s + " называет саму себя";
    case FaultKind::EquWithoutValue:
        return "у " + s + " нет значения: её EQU в строке " + LineNumber(otherLine) + " с ошибкой";
    case FaultKind::UnknownLabel:
        // Without a similar label the hint is dropped whole, rather than shown with empty quotes.
        return "метки " + s + " нет" + (other.empty() ? "" : "; похожая метка: " + Quoted(other));
    case FaultKind::LabelWithColon:
        return "метки " + s + " нет: в строке " + LineNumber(otherLine) + " метка записана " + Quoted(other) +
               ", а двоеточие — часть метки; уберите его там";
    case FaultKind::LowerCase:
        return s + " написано строчными: мнемоники, регистры и шестнадцатеричные цифры пишутся заглавными, " +
               Quoted(other);
    case FaultKind::BadExpression:
        return s + " — не выражение: операнд складывает и вычитает только числа и метки (+ и -)";
    case FaultKind::NumberTooLong:
        return "число " + s + " слишком длинное";
    case FaultKind::SumTooLarge:
        return "сумма " + s + " выходит за 32 бита";
    case FaultKind::UnknownMnemonic:
        return "нет команды " + s;
    case FaultKind::InstructionInColumnOne:
        return s + " в первой колонке — метка, а не команда: поставьте перед командой пробел или табуляцию";
    case FaultKind::NoForm:
        // The mnemonic stands bare and only the operands are quoted, which is why this case and
        // its neighbours use subject instead of s.
        return "у " + subject + " нет формы " + Quoted(other);
    case FaultKind::NoOperands:
        return subject + " требует операнд";
    case FaultKind::ExtraOperands:
        return subject + " не берёт операндов: " + Quoted(other) + " лишнее";
    case FaultKind::TooManyOperands:
        return "у " + subject + " лишний операнд: " + Quoted(other);
    case FaultKind::ByteRange:
        return "значение " + ValueOf(value, subject) + " не помещается в байт: можно от -256 до 255";
    case FaultKind::WordRange:
        return "значение " + ValueOf(value, subject) + " не помещается в 16 бит: можно от 0 до 65535";
    case FaultKind::Negative:
        return "значение " + s + " отрицательно (" + std::to_string(value) +
               "): отрицательным бывает только байт, записанный числом -N";
    case FaultKind::ByteOnly:
        return s + " — только байт: 16-битное значение пишется числом или меткой";
    case FaultKind::DisplacementRange:
        return "смещение " + std::to_string(value) + " в " + s + " вне -256..255";
    case FaultKind::JumpTooFar:
        // The sign gives the direction and the text shows the magnitude: -130 reads as 130 bytes
        // behind, 128 as 128 bytes ahead.
        return "цель " + s + " лежит на " + std::to_string(value < 0 ? -value : value) + " байт " +
               (value < 0 ? "позади" : "впереди") +
               ", а относительный переход достаёт на 127 байт вперёд и на 128 назад (считая от следующей команды)";
    case FaultKind::RelativeNeedsAddress:
        return "JR и DJNZ называют адрес цели (например метку), а не смещение: " + s;
    case FaultKind::BadRestart:
        return "RST берёт 0, 8, 16, 24, 32, 40, 48 или 56, а не " + ValueOf(value, subject);
    case FaultKind::BadInterruptMode:
        return "IM берёт 0, 1 или 2, а не " + s;
    case FaultKind::BadBitNumber:
        return "номер бита " + s + " вне 0..7";
    case FaultKind::BadCondition:
        return "JR берёт только условия NZ, Z, NC и C, а не " + s + "; для " + s + " нужен JP";
    case FaultKind::QuotedComma:
        return "запятая в кавычках делит список " + other + ": " + s + "; запишите код запятой, 44";
    case FaultKind::EmptyItem:
        return "в списке " + other + " пустой элемент: " + s;
    case FaultKind::DefbItem:
        return "элемент " + s + " — не байт: DEFB берёт числа от -256 до 255 и символы в кавычках, но не метки и выражения";
    case FaultKind::DefwItem:
        return "элемент " + s + " — не слово: DEFW берёт числа от 0 до 65535 и метки, но не выражения";
    case FaultKind::DefwNamesLaterEqu:
        return "DEFW называет EQU " + s + " из строки " + LineNumber(otherLine) +
               " ниже: DEFW может называть только EQU выше себя";
    case FaultKind::BadCharacter:
        return "символ с кодом " + std::to_string(value) + " в " + s + ": можно коды от 32 до 127";
    case FaultKind::SemicolonInString:
        return "«;» внутри кавычек начинает комментарий, и строка обрезана: " + s + "; код 59 запишите в DEFB";
    case FaultKind::UnclosedQuote:
        return "строка " + s + " не закрыта: в конце нет второй кавычки";
    case FaultKind::TextAfterString:
        return "после строки в DEFM ничего не ставится: " + s + " — эти байты запишите строкой DEFB";
    case FaultKind::NotAString:
        return "DEFM берёт одну строку в кавычках, а не " + s;
    case FaultKind::NeedsNumber:
        return other + " берёт число (например 32768 или #8000), а не " + s;
    case FaultKind::DefsFill:
        return "DEFS заполняет только нулями: второй операнд " + s + " лишний";
    case FaultKind::CodeTooLong:
        // The limits here and in the next case are written into the words, not taken from a
        // constant, so they must be kept in step by hand with the checks that enforce them.
        return "код перерастает 16 МБ на этой строке";
    case FaultKind::TooManyLines:
        return "в исходнике больше 16777216 строк";
    case FaultKind::LabelLikeOperand:
        return "метка " + s + " из строки " + LineNumber(otherLine) + " пишется как регистр, и операнд " +
               Quoted(other) + " стал её значением: переименуйте метку";
    case FaultKind::DuplicateLabel:
        return "метка " + s + " уже определена в строке " + LineNumber(otherLine) + ": все ссылки ведут туда";
    case FaultKind::LabelLikeMnemonic:
        return "метка " + s +
               " пишется как команда: в первой колонке команда становится меткой; если это команда, поставьте перед ней пробел";
    case FaultKind::LabelLikeRegister:
        return "метка " + s + " пишется как регистр или условие: операнд " + s + " станет её значением";
    case FaultKind::CodePast64K:
        return "код выходит за адрес 65535: строка кончается на " + std::to_string(value);
    case FaultKind::BlankInOperand:
        return "пробел внутри " + s + " пропадает: читается " + Quoted(other) + "; не пропущена ли запятая?";
    case FaultKind::DisplacementMissing:
        // substr(1, 3) takes the register and the plus sign: "(IX+)" gives "IX+", shown as
        // "(IX+0)". It throws on an empty subject, so this kind must always carry its operand.
        return "в " + s + " после + нет смещения: читается как (" + subject.substr(1, 3) + "0)";
    case FaultKind::OrgAddsCount:
        // An address is the ORG value plus all the code bytes counted so far, as AheadAddress also
        // computes it. ORG 32768 after 10 bytes therefore puts the next line at 32778.
        return "ORG " + std::to_string(value) + " после " + std::to_string(extra) +
               " байт кода: следующая строка получит адрес " + std::to_string(value + extra) + ", а не " +
               std::to_string(value) + " (ORG не возвращает счёт байт назад)";
    }
    // Reached only by a kind without a case. The switch has no default, so a compiler that checks
    // enum switches can point out a new FaultKind that still lacks its text.
    return {};
}
