// The one catalogue of the assembler's reasons and warnings.
#include "diagnostic.h"

namespace {

std::string Quoted(const std::string& text) { return "«" + text + "»"; }

std::string LineNumber(int line) { return std::to_string(static_cast<int64_t>(line) + 1); }

// "300" alone, or "300 («TEN*30»)" when the operand is written otherwise.
std::string ValueOf(const Diagnostic& d) {
    const std::string number = std::to_string(d.value);
    return d.subject == number ? number : number + " (" + Quoted(d.subject) + ")";
}

}  // namespace

std::string Diagnostic::Text() const {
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
        return "у " + subject + " нет формы " + Quoted(other);
    case FaultKind::NoOperands:
        return subject + " требует операнд";
    case FaultKind::ExtraOperands:
        return subject + " не берёт операндов: " + Quoted(other) + " лишнее";
    case FaultKind::TooManyOperands:
        return "у " + subject + " лишний операнд: " + Quoted(other);
    case FaultKind::ByteRange:
        return "значение " + ValueOf(*this) + " не помещается в байт: можно от -256 до 255";
    case FaultKind::WordRange:
        return "значение " + ValueOf(*this) + " не помещается в 16 бит: можно от 0 до 65535";
    case FaultKind::Negative:
        return "значение " + s + " отрицательно (" + std::to_string(value) +
               "): отрицательным бывает только байт, записанный числом -N";
    case FaultKind::ByteOnly:
        return s + " — только байт: 16-битное значение пишется числом или меткой";
    case FaultKind::DisplacementRange:
        return "смещение " + std::to_string(value) + " в " + s + " вне -256..255";
    case FaultKind::JumpTooFar:
        return "цель " + s + " лежит на " + std::to_string(value < 0 ? -value : value) + " байт " +
               (value < 0 ? "позади" : "впереди") +
               ", а относительный переход достаёт на 127 байт вперёд и на 128 назад (считая от следующей команды)";
    case FaultKind::RelativeNeedsAddress:
        return "JR и DJNZ называют адрес цели (например метку), а не смещение: " + s;
    case FaultKind::BadRestart:
        return "RST берёт 0, 8, 16, 24, 32, 40, 48 или 56, а не " + ValueOf(*this);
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
    case FaultKind::OrgAddsCount:
        return "ORG " + std::to_string(value) + " после " + std::to_string(extra) +
               " байт кода: следующая строка получит адрес " + std::to_string(value + extra) + ", а не " +
               std::to_string(value) + " (ORG не возвращает счёт байт назад)";
    }
    return {};
}
