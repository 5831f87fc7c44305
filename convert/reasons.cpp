// Why a line was left unconverted, or what the converter changed to keep its meaning.
#include "reasons.h"

namespace convert {

namespace {

// %1 and %2 stand for the details.
const char* Pattern(Reason reason) {
    // No default case, so compilers that warn about unhandled enumerators can point out a Reason
    // added without a message. Case order has no effect. A pattern may use one detail, both or
    // neither, and a detail it does not mention simply never shows.
    switch (reason) {
    case Reason::Macro: return "макрос %1 не переводится, строки %2 оставлены комментариями";
    case Reason::MacroCall: return "вызов макроса %1 не переводится";
    case Reason::Conditional: return "условная сборка не переводится, строки %2 оставлены комментариями";
    case Reason::Repeat: return "повторение блока не переводится, строки %2 оставлены комментариями";
    case Reason::Stray: return "%1 без начала блока";
    case Reason::IndexHalf: return "недокументированный регистр %1";
    case Reason::Undocumented: return "недокументированная команда %1";
    case Reason::UnknownWord: return "неизвестная команда %1";
    case Reason::Unsupported: return "директива %1 не переводится";
    case Reason::NoForm: return "команды %1 в таком виде нет";
    case Reason::BadExpression: return "не разобрано выражение %1";
    case Reason::Ambiguous: return "порядок действий в %1 у ассемблеров разный, нужны скобки";
    // In this and the next two patterns %2 is the whole expression, while %1 is the name inside it
    // that is no number. The other two have no such name and leave %1 out, so the expression keeps
    // its place in all three.
    case Reason::NotANumber: return "%1 не число, выражение %2 не свести к числу";
    case Reason::HereUnknown: return "адрес $ здесь неизвестен, выражение %2 не свести к числу";
    case Reason::DivideByZero: return "деление на ноль в %2";
    case Reason::ByteRange: return "%1 не помещается в байт";
    case Reason::WordRange: return "%1 не помещается в 16 бит";
    case Reason::EquLoop: return "значение %1 не вычислить: EQU ссылаются друг на друга или на $ ниже";
    case Reason::OrgUnknown: return "ORG %1: адрес перед ним неизвестен, адреса не сохранить";
    case Reason::OrgBackward: return "ORG %1 назад: код уже дошёл до %2";
    case Reason::AlignUnknown: return "ALIGN %1: адрес перед ним неизвестен";
    case Reason::NoLabel: return "%1 без метки";
    case Reason::Redefinition: return "метке %1 значение дают не раз";
    case Reason::DuplicateLabel: return "метка %1 уже есть (%2)";
    case Reason::ReservedName: return "метка %1 названа как регистр или команда";
    case Reason::AmbiguousSpelling: return "%1: меток с таким именем несколько, они различаются только регистром букв";
    case Reason::NumberedLabel: return "безымянной метки %1 нет";
    case Reason::FileNotFound: return "файл %1 не найден";
    case Reason::FileUnreadable: return "файл %1 не читается";
    case Reason::NotText: return "%1 не текстовый файл";
    case Reason::IncludeCycle: return "включение по кругу: %1";
    case Reason::IncbinRange: return "в файле %1 нет этих байтов (в нём %2)";
    case Reason::IncbinTooLarge: return "INCBIN больше 64 КБ";
    case Reason::Malformed: return "строка не разобрана";
    case Reason::UnclosedQuote: return "кавычка не закрыта";
    case Reason::LeftEarlier: return "оставлено при прошлом переводе";
    case Reason::OrgGap: return "ORG %1 заменён на DEFS %2, адреса те же";
    case Reason::AlignGap: return "ALIGN %1 заменён на DEFS %2";
    case Reason::HereFolded: return "адрес $ подставлен числом %1";
    case Reason::ConditionTaken: return "IF %1: условие %2, невыбранная ветка оставлена комментариями";
    case Reason::AfterEnd: return "строки после END оставлены комментариями";
    }
    // Reached only for a value outside the enumerators above. The empty pattern makes ReasonText
    // return an empty string instead of reading through a null pointer.
    return "";
}

}  // namespace

// Builds the message in one pass over the pattern, and inserted details are never scanned again.
// This matters because an expression can itself hold a binary number: with detail %1010,
// BadExpression ends in %1010 as written, whereas repeated search and replace would take its first
// two characters for a placeholder.
std::string ReasonText(Reason reason, const std::string& detail, const std::string& detail2) {
    std::string text;
    for (const char* p = Pattern(reason); *p != '\0'; ++p) {
        // Reading p[1] stays inside the pattern: p[0] is not the terminator here, so p[1] is at
        // worst the terminator itself. Only one digit is looked at, so there can be no %10, and a
        // % before anything else is copied as it stands.
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            text += p[1] == '1' ? detail : detail2;
            // Steps over the digit; the loop's own increment then leaves the placeholder behind.
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

}  // namespace convert
